// Metafiles this program writes turned back into pictures: every kind of drawing call through the
// metafile and the replay into the raster image, the bitmap file's layout, hand-made metafiles
// with a reversed frame or a damaged record, failures reported as 0, and long paths.

#include "TestSupport.h"

#include "core/Strings.h"
#include "document/drawing/EmfBackend.h"
#include "document/drawing/MetafileBitmap.h"
#include "document/drawing/MetafilePlayer.h"
#include "document/drawing/RasterBackend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::vector<uint8_t> readBytes(const std::filesystem::path& p)
{
    const std::string s = testsupport::TempAppFolder::read(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A minimal metafile: a 88-byte header with the given frame (0.01 mm) and bounds, then records.
std::vector<uint8_t> handMade(int32_t frameL, int32_t frameT, int32_t frameR, int32_t frameB,
                              const std::vector<std::vector<uint32_t>>& records)
{
    std::vector<uint8_t> b;
    uint32_t total = 88, count = 1;
    for (const auto& r : records) {
        total += static_cast<uint32_t>(r.size() * 4);
        ++count;
    }
    put32(b, 1);
    put32(b, 88);
    for (int32_t v : {0, 0, 0, 0, frameL, frameT, frameR, frameB})
        put32(b, static_cast<uint32_t>(v));
    b.insert(b.end(), {' ', 'E', 'M', 'F'});
    put32(b, 0x10000);
    put32(b, total);
    put32(b, count);
    put32(b, 1); // handles, reserved
    for (int i = 0; i < 3; ++i)
        put32(b, 0); // description, palette
    for (uint32_t v : {1024u, 768u, 320u, 240u})
        put32(b, v);
    for (const auto& r : records)
        for (uint32_t v : r)
            put32(b, v);
    return b;
}

void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class MetafileTest : public ::testing::Test
{
  protected:
    std::string path(const char* name) const { return WideToUtf8(app.folder()) + name; }
    testsupport::TempAppFolder app;
};

constexpr uint32_t kRed = MakeColour(255, 0, 0), kBlue = MakeColour(0, 0, 255), kGreen = MakeColour(0, 128, 0);

// Every drawing call goes through the metafile and comes back at the same pixels.
TEST_F(MetafileTest, ReplayDrawsWhatTheWriterRecorded)
{
    {
        auto dc = CreateMetafileContext(Utf8ToWide(path("calls.emf")));
        ASSERT_TRUE(dc);
        dc->SelectPen({PenStyle::Solid, 1, kRed});
        dc->MoveTo(10, 10);
        dc->LineTo(190, 10); // a red line along y = 10
        dc->SelectPen({PenStyle::Solid, 1, kBlue});
        dc->DrawPolyline({{10, 30}, {100, 30}, {100, 90}});
        dc->SelectBrush({false, kGreen});
        dc->DrawRectangle(120, 40, 180, 90); // green box, blue outline
        dc->SelectBrush({true, 0});
        dc->DrawEllipse(20, 100, 80, 160); // hollow blue circle
        dc->SelectBrush({false, kRed});
        dc->DrawPolygon({{120, 110}, {180, 110}, {150, 170}});
        DrawFont font;
        CreateArialFont(font, 20, 0);
        dc->SelectFont(font);
        dc->SetTextColour(kBlue);
        dc->SetTransparentText(true);
        dc->DrawString(10, 180, L"Tovra");
        dc->SelectPen({PenStyle::Solid, 1, MakeColour(255, 255, 255)});
        dc->DrawPolyline({{0, 0}, {199, 0}, {199, 199}, {0, 199}, {0, 0}}); // white border: extent 0..199
        ASSERT_TRUE(dc->Close());
    }
    const std::vector<uint8_t> image = readBytes(app.path() / "calls.emf");
    MetafileHeader header;
    ASSERT_TRUE(ReadMetafileHeader(image, header));
    EXPECT_EQ(header.bytes, image.size());

    RasterContext raster(200, 200);
    FillClipWhite(raster);
    ASSERT_TRUE(PlayMetafile(image, raster));
    EXPECT_EQ(raster.PixelAt(100, 10), kRed);
    EXPECT_EQ(raster.PixelAt(100, 11), MakeColour(255, 255, 255));
    EXPECT_EQ(raster.PixelAt(50, 30), kBlue);
    EXPECT_EQ(raster.PixelAt(100, 60), kBlue);
    EXPECT_EQ(raster.PixelAt(150, 65), kGreen) << "rectangle filled with the brush";
    EXPECT_EQ(raster.PixelAt(120, 65), kBlue) << "rectangle outlined with the pen";
    EXPECT_EQ(raster.PixelAt(50, 130), MakeColour(255, 255, 255)) << "hollow ellipse";
    EXPECT_EQ(raster.PixelAt(20, 130), kBlue) << "ellipse outline";
    EXPECT_EQ(raster.PixelAt(150, 130), kRed) << "filled polygon";
    int textPixels = 0;
    for (int y = 160; y < 200; ++y)
        for (int x = 10; x < 120; ++x)
            textPixels += raster.PixelAt(x, y) == kBlue;
    EXPECT_GT(textPixels, 0) << "the text is drawn in the text colour";
}

TEST_F(MetafileTest, DashedPenLeavesGaps)
{
    {
        auto dc = CreateMetafileContext(Utf8ToWide(path("dash.emf")));
        ASSERT_TRUE(dc);
        dc->SelectPen({PenStyle::Dash, 1, 0});
        dc->MoveTo(0, 5);
        dc->LineTo(100, 5);
        ASSERT_TRUE(dc->Close());
    }
    RasterContext raster(101, 10);
    FillClipWhite(raster);
    ASSERT_TRUE(PlayMetafile(readBytes(app.path() / "dash.emf"), raster));
    int ink = 0;
    for (int x = 0; x < 100; ++x)
        ink += raster.PixelAt(x, 5) == 0;
    EXPECT_GT(ink, 40);
    EXPECT_LT(ink, 95);
}

TEST_F(MetafileTest, BitmapFileHasTheFramesSizeAndTrueColourLayout)
{
    {
        auto dc = CreateMetafileContext(Utf8ToWide(path("box.emf")));
        ASSERT_TRUE(dc);
        dc->SelectPen({PenStyle::Solid, 1, kRed});
        dc->SelectBrush({false, kRed});
        dc->DrawRectangle(-50, -20, 150, 80);
        ASSERT_TRUE(dc->Close());
    }
    ASSERT_EQ(MetafileToBitmapFileA(path("box.bmp").c_str(), path("box.emf").c_str()), 1);
    const std::string bmp = testsupport::TempAppFolder::read(app.path() / "box.bmp");
    const std::vector<uint8_t> image = readBytes(app.path() / "box.emf");
    MetafileHeader header;
    ASSERT_TRUE(ReadMetafileHeader(image, header));
    const int32_t w =
        static_cast<int32_t>(int64_t(header.frameRight) * 1024 / 32000 - int64_t(header.frameLeft) * 1024 / 32000);
    const int32_t h =
        static_cast<int32_t>(int64_t(header.frameBottom) * 768 / 24000 - int64_t(header.frameTop) * 768 / 24000);
    ASSERT_GE(bmp.size(), 54u);
    uint32_t field[14];
    for (int i = 0; i < 13; ++i)
        std::memcpy(&field[i], bmp.data() + 2 + 4 * i, 4);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(field[0], bmp.size()); // file size
    EXPECT_EQ(field[1], 0u);         // reserved words
    EXPECT_EQ(field[2], 54u);        // bits offset: no colour table
    EXPECT_EQ(field[3], 40u);        // header size
    EXPECT_EQ(static_cast<int32_t>(field[4]), w);
    EXPECT_EQ(static_cast<int32_t>(field[5]), h);
    EXPECT_EQ(field[6], 1u | 32u << 16);      // planes, bits per pixel
    EXPECT_EQ(field[7], 0u);                  // no compression
    EXPECT_EQ(field[8], uint32_t(w) * h * 4); // image size
    EXPECT_GE(w, 200);
    EXPECT_GE(h, 100);
    // The middle of the box is red (stored blue, green, red, 0; rows bottom up).
    const size_t at = 54 + (size_t(h / 2) * w + w / 2) * 4;
    EXPECT_EQ(uint8_t(bmp[at]), 0);
    EXPECT_EQ(uint8_t(bmp[at + 1]), 0);
    EXPECT_EQ(uint8_t(bmp[at + 2]), 255);
    EXPECT_EQ(uint8_t(bmp[at + 3]), 0);
}

TEST_F(MetafileTest, ReversedFrameStillGivesAPositiveSize)
{
    // frame right (0) left of left (3200 = 102.4 px); bottom above top
    writeBytes(app.path() / "rev.emf", handMade(3200, 2400, 0, 0, {{14, 20, 0, 0, 20}}));
    ASSERT_EQ(MetafileToBitmapFile(path("rev.emf"), path("rev.bmp")), 1);
    const std::string bmp = testsupport::TempAppFolder::read(app.path() / "rev.bmp");
    ASSERT_GE(bmp.size(), 54u);
    int32_t w = 0, h = 0;
    std::memcpy(&w, bmp.data() + 18, 4);
    std::memcpy(&h, bmp.data() + 22, 4);
    EXPECT_EQ(w, 102);
    EXPECT_EQ(h, 76);
    EXPECT_EQ(uint8_t(bmp[54]), 255) << "a picture without records is white";
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> image;
};

class DamagedMetafileTest : public MetafileTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(DamagedMetafileTest, ReplayStopsWithoutReadingOutsideTheImage)
{
    RasterContext raster(50, 50);
    FillClipWhite(raster);
    EXPECT_FALSE(PlayMetafile(GetParam().image, raster));
}

std::vector<uint8_t> truncatedHeader()
{
    std::vector<uint8_t> b = handMade(0, 0, 1000, 1000, {});
    b.resize(60);
    return b;
}

const BadCase kBadCases[] = {
    {"RecordLongerThanTheFile", handMade(0, 0, 1000, 1000, {{27, 400, 1, 1}})},
    {"RecordSizeNotAMultipleOfFour", handMade(0, 0, 1000, 1000, {{27, 14, 1, 1}})},
    {"PolylineCountBeyondItsRecord", handMade(0, 0, 1000, 1000, {{87, 32, 0, 0, 0, 0, 1000, 0}})},
    {"TextOffsetBeyondItsRecord",
     handMade(0, 0, 1000, 1000, {{84, 76, 0, 0, 0, 0, 1, 0, 0, 5, 5, 4, 9000, 0, 0, 0, 0, 0, 0}})},
    {"NoEndRecord", handMade(0, 0, 1000, 1000, {{27, 16, 1, 1}})},
    {"NoSignature", std::vector<uint8_t>(120, 0)},
    {"HeaderCutShort", truncatedHeader()},
};

INSTANTIATE_TEST_SUITE_P(Images, DamagedMetafileTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MetafileTest, FailuresGiveZero)
{
    writeBytes(app.path() / "plain.emf", handMade(0, 0, 3200, 2400, {{14, 20, 0, 0, 20}}));
    app.write("not.emf", "this is not a metafile");
    EXPECT_EQ(MetafileToBitmapFile(path("missing.emf"), path("a.bmp")), 0);
    EXPECT_EQ(MetafileToBitmapFile(path("not.emf"), path("b.bmp")), 0);
    // A bitmap that cannot be written is not reported as converted.
    EXPECT_EQ(MetafileToBitmapFile(path("plain.emf"), path("no-folder/c.bmp")), 0);
    EXPECT_EQ(MetafileToBitmapFileA(nullptr, path("plain.emf").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(app.path() / "a.bmp"));
    EXPECT_FALSE(std::filesystem::exists(app.path() / "b.bmp"));
    // An empty picture has nothing to show.
    writeBytes(app.path() / "empty.emf", handMade(0, 0, 0, 0, {{14, 20, 0, 0, 20}}));
    EXPECT_EQ(MetafileToBitmapFile(path("empty.emf"), path("d.bmp")), 0);
}

TEST_F(MetafileTest, BitmapPathLongerThan256BytesIsWritten)
{
    writeBytes(app.path() / "plain.emf", handMade(0, 0, 3200, 2400, {{14, 20, 0, 0, 20}}));
    std::filesystem::path folder = app.path();
    for (int i = 0; i < 6; ++i)
        folder /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    const std::string target = (folder / "picture.bmp").string();
    ASSERT_GT(target.size(), 400u);
    EXPECT_EQ(MetafileToBitmapFileA(target.c_str(), path("plain.emf").c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(target));
}

// The metafile library writes the file as the drawing is closed and throws when a write fails (a
// full disk); the drawing then fails with the library's and the system's reason, from its Close
// and from its destructor alike, instead of ending the program. The child process may write
// files of 16 KB at most, as on a disk with 16 KB left.
TEST_F(MetafileTest, AMetafileTheDiskCannotHoldFailsWithItsReason)
{
    const std::string full = path("full.emf");
    const std::string dropped = path("dropped.emf");
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit sixteenKb{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &sixteenKb);
        int answer = 0;
        for (int pass = 0; pass < 2; ++pass) {
            std::unique_ptr<MetafileContext> dc = CreateMetafileContext(Utf8ToWide(pass == 0 ? full : dropped));
            if (!dc)
                ::_exit(10);
            dc->SelectPen(DrawPen{PenStyle::Solid, 1, kRed});
            // Some thousand records: far more than 16 KB.
            for (int i = 0; i < 4000; ++i)
                dc->LineTo(i, i % 97);
            if (pass == 0) {
                const bool closed = dc->Close();
                const std::string reason = WideToUtf8(dc->FailureReason());
                if (closed)
                    answer |= 1;
                if (reason.find("error writing EMF stream") == std::string::npos ||
                    reason.find("File too large") == std::string::npos)
                    answer |= 2;
                if (WideToUtf8(LastMetafileFailure()) != reason)
                    answer |= 4;
                if (dc->Close()) // a later call gives the first answer
                    answer |= 8;
            }
            // pass 1: destroyed without Close; the failing close inside must not end the process.
        }
        ::_exit(answer);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: closed, 2: reason, 4: last failure, 8: second close";
}

TEST(BitmapToDibTest, OnlyUncompressedTrueColourIsMade)
{
    RasterContext raster(3, 2);
    FillClipWhite(raster);
    const DibBlock block = BitmapToDib(raster, 0);
    ASSERT_EQ(block.size(), 40u + 3 * 2 * 4);
    EXPECT_EQ(block[14], 32);
    EXPECT_TRUE(BitmapToDib(raster, 1).empty()) << "run-length codes exist for 4 and 8 bits only";
    EXPECT_TRUE(BitmapToDib(RasterContext(-1, 5), 0).empty());
}

} // namespace
