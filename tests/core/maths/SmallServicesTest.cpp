// Colour names, the bitmap file writer and the sub-folder list.
#include "core/Globals.h"
#include "core/maths/Bmp.h"
#include "core/maths/ColorNames.h"
#include "core/maths/FolderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace small_services_test {

namespace fs = std::filesystem;

namespace
{

// The expected value is laid out as 0x00BBGGRR, so 0x005C5CFF is red 255 with green and blue at
// 92.
struct ColorCase {
    const char* name;
    const wchar_t* colorName;
    uint32_t want;
};

// Names must match exactly, including case and blanks. An unknown name gives 0, the same value as
// black, so the result alone cannot tell the two apart. Higher gray numbers are darker: GRAY40 is
// 152 per channel and GRAY90 is 25.
class ColorFromNameTest : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(ColorFromNameTest, GivesRedInLowestByte)
{
    EXPECT_EQ(ColorFromName(GetParam().colorName), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Maths, ColorFromNameTest,
                         ::testing::ValuesIn(std::vector<ColorCase>{
                             {"White", L"WHITE", 0x00FFFFFF},
                             {"RedIsLowestByte", L"RED", 0x000000FF},
                             {"BlueIsThirdByte", L"BLUE", 0x00FF0000},
                             {"LightRed", L"LTRED", 0x005C5CFF},
                             {"CoralMixesRedAndBlue", L"CORAL", 0x008000FF},
                             {"SeaGreen", L"SEAGREEN", 0x0080FF00},
                             {"LastEntryGray90", L"GRAY90", 0x00191919},
                             {"Gray40", L"GRAY40", 0x00989898},
                             {"LowerCaseIsUnknown", L"white", 0},
                             {"TrailingBlankIsUnknown", L"RED ", 0},
                             {"EmptyIsBlack", L"", 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// A temporary program folder of the test's own; AppFolder is restored afterwards.
class TempFolder : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The random number keeps runs that execute at the same time out of each other's folders,
        // since the test name alone would be the same in both.
        m_dir = fs::temp_directory_path() /
                ("tovra-maths-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(std::random_device{}()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Must be saved before the next line overwrites it: AppFolder returns a reference to state
        // shared by the whole program.
        m_savedAppFolder = AppFolder();
        AppFolder() = m_dir.wstring() + L"/";
    }
    // Runs even when an ASSERT ends the test early, so later tests do not inherit a folder that
    // has been deleted.
    void TearDown() override
    {
        AppFolder() = m_savedAppFolder;
        fs::remove_all(m_dir);
    }
    // Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives
    // an empty vector.
    static std::vector<uint8_t> ReadAll(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Needs at least four bytes from `at` on, as there is no range check. The top byte is cast
    // first because shifting it by 24 as a plain int could run into the sign bit.
    static uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
    {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }

    fs::path m_dir;
    std::wstring m_savedAppFolder;
};

// Builds a 40-byte header, a colour table for depths up to 8 bits, and the pixel rows, without the
// 14-byte file header that WriteDibFile has to add. Header fields not set here stay 0; for the
// number of colours used, 0 means the full table for the depth.
DibBlock MakeDib(int width, int height, int bitCount)
{
    DibBlock b(40, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    b[12] = 1; // planes
    b[14] = static_cast<uint8_t>(bitCount);
    // Four bytes per colour and 2^bitCount colours: 1024 bytes at 8 bits, 8 bytes at 1 bit.
    if (bitCount <= 8)
        b.resize(b.size() + (4u << bitCount), 0x11);
    // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, which round up
    // to 96 bits or 12 bytes.
    const size_t stride = ((bitCount * width + 31) / 32) * 4;
    b.resize(b.size() + stride * height, 0xAB);
    return b;
}

using WriteDibFileTest = TempFolder;

// The block is 40 + 2 * 12 = 64 bytes and the file 78. The pixel offset of 54 is the 14-byte file
// header plus the 40-byte info header, and the block itself must follow unchanged.
TEST_F(WriteDibFileTest, TrueColourBitsStartAt54)
{
    const DibBlock block = MakeDib(3, 2, 24);
    const fs::path file = m_dir / "plot.bmp";
    ASSERT_EQ(WriteDibFile(file.wstring(), block), 1);
    const auto bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), block.size() + 14);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le32(bytes, 2), block.size() + 14);
    EXPECT_EQ(Le32(bytes, 6), 0u);
    EXPECT_EQ(Le32(bytes, 10), 54u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + 14));
}

TEST_F(WriteDibFileTest, PaletteImageBitsFollowColourTable)
{
    const fs::path file = m_dir / "palette.bmp";
    ASSERT_EQ(WriteDibFile(file.wstring(), MakeDib(4, 4, 8)), 1);
    EXPECT_EQ(Le32(ReadAll(file), 10), 14u + 40u + 4u * 256u);
    // Writes to the same path again, so an existing file must be replaced. The offset falls from
    // 1078 to 62 because the table has 2 colours instead of 256.
    ASSERT_EQ(WriteDibFile(file.wstring(), MakeDib(4, 4, 1)), 1);
    EXPECT_EQ(Le32(ReadAll(file), 10), 14u + 40u + 4u * 2u);
}

TEST_F(WriteDibFileTest, FailedWriteIsReported)
{
    // The parent folder does not exist and must not be created silently; the call has to report 0.
    EXPECT_EQ(WriteDibFile((m_dir / "missing" / "x.bmp").wstring(), MakeDib(1, 1, 24)), 0);
    // Ten bytes cannot hold the 40-byte header, so the block must be refused before a file is
    // created.
    EXPECT_EQ(WriteDibFile((m_dir / "short.bmp").wstring(), DibBlock(10, 0)), 0);
    EXPECT_FALSE(fs::exists(m_dir / "short.bmp"));
    // On Linux this device accepts opening but fails writes as if the disk were full. With
    // buffered output the error may surface only on flush or close, so success must not be
    // reported before then. Elsewhere the step is skipped.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(WriteDibFile(L"/dev/full", MakeDib(64, 64, 24)), 0);
    }
}

using ListSubFoldersTest = TempFolder;

TEST_F(ListSubFoldersTest, LeavesOutFilesAndExactlyDisabled)
{
    // Needs a file system that tells upper from lower case, otherwise `Disabled` and `disabled`
    // are one folder. Only the first spelling is left out of the list.
    for (const char* d : {"Plugins/Alpha", "Plugins/Disabled", "Plugins/disabled", "Plugins/Beta"})
        fs::create_directories(m_dir / d);
    std::ofstream(m_dir / "Plugins" / "readme.txt") << "x";
    std::vector<std::wstring> out{L"stale"};
    // Asks for `plugins` although the folder is `Plugins`, so the lookup must ignore case.
    ASSERT_TRUE(ListSubFolders(out, L"plugins"));
    // Directory order is unspecified, so the names are sorted first; capitals sort before small
    // letters, which puts `disabled` last.
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::wstring>{L"Alpha", L"Beta", L"disabled"}));
}

// A missing folder counts as success with no entries, and the old content must still be cleared.
TEST_F(ListSubFoldersTest, MissingFolderGivesEmptyList)
{
    std::vector<std::wstring> out{L"stale"};
    ASSERT_TRUE(ListSubFolders(out, L"Nowhere"));
    EXPECT_TRUE(out.empty());
}

} // namespace

}  // namespace small_services_test
