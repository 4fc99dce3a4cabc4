// Pictures in reports: scale percentages, JPEG re-encoding of pixel pictures, metafiles embedded
// byte for byte, unreadable pictures.

#include "reports/rtf/RtfPicture.h"
#include "RtfTestSupport.h"
#include "TestSupport.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <png.h>

namespace
{

using testsupport::TempAppFolder;

// Checks that a picture file turns into the RTF text a report embeds. Small pictures are written
// to a temporary folder, converted by RtfPictureFromFile, and compared by the exact start of the
// text; the bitmap and metafile tests also parse the text back to inspect the embedded bytes.
// Parameter tables cover the scale arithmetic, metafile bounds and unreadable input, for which the
// result is empty text.
struct ScaleCase {
    const char* name;
    int width;
    int height;
    double size;
    int expected;
};
class JpegScaleTest : public ::testing::TestWithParam<ScaleCase>
{
};
TEST_P(JpegScaleTest, FitsPictureIntoSquare)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(JpegScalePercent(c.width, c.height, c.size), c.expected);
}
const ScaleCase kScaleCases[] = {
    {"Landscape640At16cm", 640, 480, 16.0, 94},
    {"Landscape640NaturalSize", 640, 480, 0.0, 100},
    {"PortraitNaturalSizeHeightToWidth", 480, 640, 0.0, 75},
    {"Portrait480At16cm", 480, 640, 16.0, 94},
    {"Wide1000x200At16cm", 1000, 200, 16.0, 60},
};
// The case name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rtf, JpegScaleTest, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PictureFileTest : public ::testing::Test
{
  protected:
    // GoogleTest builds a new fixture for each test, so files written by one case are not seen
    // through another's folder.
    TempAppFolder m_app;
};

TEST_F(PictureFileTest, BitmapBecomesJpegWithFramingText)
{
    const auto path = m_app.write("a.bmp", rtftest::MakeBmp(640, 480, 10, 200, 30));
    const std::wstring text = RtfPictureFromFile(Utf8ToWide(path.string()), 16.0);
    // 640 x 480 pixels: 9600 x 7200 twips at 96 dots per inch (15 twips a pixel), shown at 94 %.
    ASSERT_EQ(text.rfind(L"{\\*\\shppict{\\pict\\picscalex94\\picscaley94\\picw640\\pich480\\picwgoal9600\\pichgoal7200"
                         L"\\jpegblip ffd8",
                         0),
              0u);
    // Must stop the test here: with a shorter text the unsigned size() - 3 below would wrap round.
    ASSERT_GE(text.size(), 3u);
    // Closes the \pict and \shppict groups.
    EXPECT_EQ(text.substr(text.size() - 3), L"}} ");
    EXPECT_EQ(text.find(L'.'), std::wstring::npos);

    // Read back: a complete JPEG (SOI .. EOI) that decodes to the same size and colour.
    const rtftest::RtfDocument doc = rtftest::ParseRtf("{\\rtf1 " + WideToAnsi(text) + "}");
    ASSERT_TRUE(doc.ok) << doc.error;
    ASSERT_EQ(doc.pictures.size(), 1u);
    const std::vector<uint8_t>& jpeg = doc.pictures[0].bytes;
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    RgbImage image;
    ASSERT_TRUE(DecodePicture(jpeg, image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    // JPEG is lossy, so the first pixel may differ by up to 3 from the colour given to MakeBmp.
    EXPECT_NEAR(image.pixels[0], 10, 3);
    EXPECT_NEAR(image.pixels[1], 200, 3);
    EXPECT_NEAR(image.pixels[2], 30, 3);
}

TEST_F(PictureFileTest, PngIsReadAndReencoded)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 8;
    png.height = 16;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(8 * 16 * 3, 128);
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes into a string
    // of that size.
    ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string bytes(size, '\0');
    ASSERT_TRUE(png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    const auto path = m_app.write("p.png", bytes);
    // Portrait at natural size: the height is brought down to the width, 50 %.
    EXPECT_EQ(RtfPictureFromFile(Utf8ToWide(path.string()), 0)
                  .rfind(L"{\\*\\shppict{\\pict\\picscalex50\\picscaley50\\picw8\\pich16\\picwgoal120\\pichgoal240\\jpegblip "
                         L"ffd8",
                         0),
              0u);
}

struct EmfCase {
    const char* name;
    int left;
    int right;
    double size;
    int expected;
};
// PictureFileTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class EmfScaleTest : public PictureFileTest, public ::testing::WithParamInterface<EmfCase>
{
};
TEST_P(EmfScaleTest, MetafileAlwaysSixteenCentimetresAcross)
{
    const EmfCase& c = GetParam();
    const std::string emf = rtftest::MakeEmf(c.left, c.right);
    const auto path = m_app.write("d.emf", emf);
    const std::wstring text = RtfPictureFromFile(Utf8ToWide(path.string()), c.size);
    // The bounds (|right - left| + 1 by 101 pixels) at 15 twips a pixel; the frame is 0 x 0.
    const int width = std::abs(c.right - c.left) + 1;
    const std::wstring head = L"{\\*\\shppict{\\pict\\picscalex" + std::to_wstring(c.expected) + L"\\picscaley" +
                              std::to_wstring(c.expected) + L"\\picw0\\pich0\\picwgoal" + std::to_wstring(width * 15) +
                              L"\\pichgoal1515\\emfblip 01000000";
    // The message is cut to 120 characters because the whole picture follows in hex.
    ASSERT_EQ(text.rfind(head, 0), 0u) << WideToUtf8(text.substr(0, 120));
    const rtftest::RtfDocument doc = rtftest::ParseRtf("{\\rtf1 " + WideToAnsi(text) + "}");
    ASSERT_TRUE(doc.ok) << doc.error;
    ASSERT_EQ(doc.pictures.size(), 1u);
    EXPECT_EQ(doc.pictures[0].goalWidth, width * 15);
    EXPECT_EQ(std::string(doc.pictures[0].bytes.begin(), doc.pictures[0].bytes.end()), emf);
}
// The requested size must not matter: 604 pixels give 100 % at both 22.2 and 0. A span of 1000
// gives 604.7 / 1000, 60 %, whichever bound is larger.
const EmfCase kEmfCases[] = {
    {"Span604AnySize", 0, 603, 22.2, 100},
    {"Span604SizeZero", 0, 603, 0.0, 100},
    {"Span1000", 0, 999, 16.0, 60},
    {"ReversedBounds", 999, 0, 16.0, 60},
};
INSTANTIATE_TEST_SUITE_P(Rtf, EmfScaleTest, ::testing::ValuesIn(kEmfCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureFileTest, LowerCaseEmfExtensionIsAMetafile)
{
    const auto path = m_app.write("x.EmF", rtftest::MakeEmf(0, 603));
    EXPECT_NE(RtfPictureFromFile(Utf8ToWide(path.string()), 0).find(L"\\emfblip "), std::wstring::npos);
}

struct BadCase {
    const char* name;
    const char* file;
    // Empty means that no file is written, and the file name is then unused.
    std::string bytes;
};
class UnreadablePictureTest : public PictureFileTest, public ::testing::WithParamInterface<BadCase>
{
};
TEST_P(UnreadablePictureTest, GivesEmptyText)
{
    const BadCase& c = GetParam();
    std::wstring path = m_app.folder() + L"missing.bmp";
    if (!c.bytes.empty())
        path = Utf8ToWide(m_app.write(c.file, c.bytes).string());
    EXPECT_EQ(RtfPictureFromFile(path, 16.0), L"");
}
// The JPEG bytes need the explicit length 10, since the literal holds a zero byte that would
// otherwise end the string after four bytes. The text file has a picture extension, so the
// extension alone must not make it a picture.
const BadCase kBadCases[] = {
    {"MissingFile", "missing.bmp", ""},
    {"TextFile", "note.jpeg", "not a picture"},
    {"TruncatedBitmap", "t.bmp", rtftest::MakeBmp(40, 40).substr(0, 200)},
    {"TruncatedJpeg", "t.jpeg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
    {"MetafileWithoutSignature", "b.emf", std::string(120, '\0')},
    {"MetafileLongerThanFile", "s.emf", rtftest::MakeEmf(0, 10).substr(0, 100)},
};
INSTANTIATE_TEST_SUITE_P(Rtf, UnreadablePictureTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
