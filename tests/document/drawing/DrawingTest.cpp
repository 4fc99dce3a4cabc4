// The 2-D drawing of a sub-project written as an enhanced metafile: the file's header and records
// read back byte by byte, the scale and text height, the print options, the square extent, the
// refusals, and the bitmap made from the written "export2D.emf".

#include "LanguageTexts.h"
#include "document/ProjectTestSupport.h"
#include "document/ServicesTestSupport.h"

#include "document/drawing/EmfBackend.h"
#include "document/drawing/Export2D.h"
#include "document/drawing/MetafileBitmap.h"

#include <cmath>
#include <cstring>
#include <fmt/xchar.h>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace drawing_test {

// Named here: another test of this program brings names of the same spelling into reach.
using servicestest::MakeVars;

namespace
{

using namespace projtest;
using namespace servicestest;

uint32_t le32(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
int32_t sle32(const std::string& b, size_t at)
{
    return static_cast<int32_t>(le32(b, at));
}

struct EmfRecord {
    uint32_t type;
    std::string bytes;
};

// Walks the records of a metafile as the format defines them; fails the test on a malformed one.
std::vector<EmfRecord> parseRecords(const std::string& file)
{
    std::vector<EmfRecord> records;
    size_t at = 0;
    while (at + 8 <= file.size()) {
        const uint32_t type = le32(file, at), size = le32(file, at + 4);
        EXPECT_TRUE(size >= 8 && size % 4 == 0 && at + size <= file.size()) << "record " << records.size();
        if (!(size >= 8 && size % 4 == 0 && at + size <= file.size()))
            break;
        records.push_back({type, file.substr(at, size)});
        at += size;
    }
    EXPECT_EQ(at, file.size()) << "no bytes after the last record";
    return records;
}

struct Pen {
    uint32_t style;
    int32_t width;
    uint32_t colour;
    bool operator==(const Pen&) const = default;
};

std::vector<Pen> pensOf(const std::vector<EmfRecord>& records)
{
    std::vector<Pen> pens;
    for (const EmfRecord& r : records)
        if (r.type == 38) // CREATEPEN
            pens.push_back({le32(r.bytes, 12), sle32(r.bytes, 16), le32(r.bytes, 24)});
    return pens;
}

// The test's stand-in for the assembly layer's 2-D drawing: each item of the type as a filled box
// of 0.2 x 0.2 model units (inside the scene box) around its position, in the colour of the pen selected by the caller.
struct DrawLog {
    std::vector<std::wstring> calls;
} g_log;

DrawPen g_lastPen;

void drawItems(SolarDoc& sub, const std::wstring& type, bool numbers, DrawingContext& dc)
{
    g_log.calls.push_back(type + (numbers ? L" numbered" : L""));
    const DrawPen pen = dc.SelectPen(DrawPen{});
    dc.SelectPen(pen);
    const DrawBrush previous = dc.SelectBrush(DrawBrush{false, pen.colour});
    for (SolarObject* item : sub.items) {
        if (item->object->ObjType() != type)
            continue;
        const double x = item->object->world.m[3][0], y = item->object->world.m[3][1];
        const double s = sub.drawScale;
        dc.DrawRectangle(static_cast<int>((x - 0.1) * s), static_cast<int>(-(y + 0.1) * s),
                         static_cast<int>((x + 0.1) * s), static_cast<int>(-(y - 0.1) * s));
    }
    dc.SelectBrush(previous);
}

void drawDimensions(int pass, double, double, DrawingContext& dc, SolarDoc&)
{
    g_log.calls.push_back(fmt::format(L"dimensions {}", pass));
    dc.MoveTo(0, 0);
    dc.LineTo(1, 1);
}

// What draws the items and the dimension lines here: the two recorders above.
const Drawing2DPainters kPainters{&drawItems, &drawDimensions};

class DrawingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.calls.clear();
        LanguageStrings()[105] = L"Si";
        LanguageStrings()[106] = L"No";
    }
    SolarObject* place(int id, const wchar_t* objType, float x, float y)
    {
        SolarObject* item = AddPlainItem(sub, id, {{L"OBJ_TYPE", objType}, {L"GROUP", L"PYRX_CHIMNEY"}});
        item->object->SetPosition(x, y, 0);
        return item;
    }
    std::wstring path(const char* name) const { return app.folder() + Utf8ToWide(name); }

    testsupport::TempAppFolder app;
    StateGuard state;
    SolarDoc sub{nullptr, L"pyr-x", L"2d", L"Prospetto", L"G"};
};

TEST_F(DrawingTest, PrintWritesAValidMetafileWithThePensAndTheFrame)
{
    // Without models each object is its position; the scene box adds 0.15 on every side: 3.5 x 7.
    place(1, L"STANDARD", 0, 0);
    place(2, L"STANDARD", 3.2f, 6.7f);
    place(3, L"ACCESSORY", 1.6f, 3.0f);
    // The print of a 2-D sub-project, with this file's painters.
    sub.services.export2DMetafile = [](Vars* options, SolarDoc& drawn, const std::wstring& file) {
        return Export2DMetafile(options, drawn, file, kPainters);
    };
    ASSERT_TRUE(sub.is2d);
    sub.Print();

    const std::string file = ReadFile(app.path() / "export2D.emf");
    ASSERT_GE(file.size(), 108u);
    const std::vector<EmfRecord> records = parseRecords(file);
    ASSERT_GE(records.size(), 3u);
    // Header: type 1, the signature, format version 1.0, the file's own size and record count.
    EXPECT_EQ(records[0].type, 1u);
    EXPECT_EQ(file.substr(40, 4), " EMF");
    EXPECT_EQ(le32(file, 44), 0x10000u);
    EXPECT_EQ(le32(file, 48), file.size());
    EXPECT_EQ(le32(file, 52), records.size());
    EXPECT_EQ(records.back().type, 14u) << "ends with the end-of-file record";

    EXPECT_NEAR(sub.drawScale, 100, 1e-3);
    EXPECT_EQ(sub.drawTextHeight, 85);
    // item, accessory, extension (dashed) and frame pens in order of first use; the dimension
    // pen equals the item pen and is made once.
    const std::vector<Pen> pens = pensOf(records);
    EXPECT_EQ(pens, (std::vector<Pen>{{0, 1, 0x000000}, {0, 1, 0xA0A0A0}, {1, 1, 0xA0A0A0}, {0, 1, 0xFFFFFF}}));
    EXPECT_EQ(g_log.calls,
              (std::vector<std::wstring>{L"ACCESSORY", L"STANDARD numbered", L"FLEXIBLE numbered", L"dimensions 0", L"dimensions 1"}));

    // The frame: move to (minX - mx, minY - my), then three lines, in logical units (y down).
    std::vector<std::pair<int, int>> path;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].type == 27 || records[i].type == 54)
            path.emplace_back(sle32(records[i].bytes, 8), sle32(records[i].bytes, 12));
    ASSERT_GE(path.size(), 4u);
    const std::vector<std::pair<int, int>> frame(path.end() - 4, path.end());
    // box x -0.15..3.35, y -0.15..6.85; f = 7, mx = 1.75, my = 0
    EXPECT_NEAR(frame[0].first, -190, 1);
    EXPECT_NEAR(frame[0].second, 15, 1);
    EXPECT_NEAR(frame[1].first, -190, 1);
    EXPECT_NEAR(frame[1].second, -685, 1);
    EXPECT_NEAR(frame[2].first, 510, 1);
    EXPECT_NEAR(frame[3].second, 15, 1);
    // The picture's bounds hold that square.
    const int32_t width = sle32(file, 16) - sle32(file, 8), height = sle32(file, 20) - sle32(file, 12);
    EXPECT_NEAR(width, height, 2) << "a drawing twice as high as wide still spans a square";
    EXPECT_GE(width, 700);
}

TEST_F(DrawingTest, BitmapOfTheWrittenMetafileShowsItemsAccessoriesAndWhiteGround)
{
    place(1, L"STANDARD", 0, 0);
    place(2, L"STANDARD", 3.2f, 6.7f);
    place(3, L"ACCESSORY", 1.6f, 3.0f);
    Vars options;
    options.Set(L"PRINT_ENABLE_QUOTE", L"No");
    const std::wstring emf = path("export2D.emf");
    ASSERT_TRUE(Export2DMetafile(&options, sub, emf, kPainters));
    const std::string bmp = WideToUtf8(path("export2D.bmp"));
    ASSERT_EQ(MetafileToBitmapFile(WideToUtf8(emf), bmp), 1);

    const std::string metafile = ReadFile(app.path() / "export2D.emf");
    const std::string picture = ReadFile(bmp);
    ASSERT_GE(picture.size(), 54u);
    EXPECT_EQ(picture.substr(0, 2), "BM");
    EXPECT_EQ(le32(picture, 2), picture.size());
    EXPECT_EQ(le32(picture, 10), 54u) << "true colour: no colour table, bits at 54";
    EXPECT_EQ(le32(picture, 14), 40u);
    const int32_t w = sle32(picture, 18), h = sle32(picture, 22);
    EXPECT_EQ(static_cast<uint8_t>(picture[28]), 32);
    // The frame in pixels of the reference device: 1024 px on 320 mm.
    const int left = static_cast<int>(int64_t(sle32(metafile, 24)) * 1024 / 32000);
    const int right = static_cast<int>(int64_t(sle32(metafile, 32)) * 1024 / 32000);
    const int top = static_cast<int>(int64_t(sle32(metafile, 28)) * 768 / 24000);
    const int bottom = static_cast<int>(int64_t(sle32(metafile, 36)) * 768 / 24000);
    EXPECT_EQ(w, std::abs(right - left));
    EXPECT_EQ(h, std::abs(bottom - top));
    ASSERT_EQ(picture.size(), 54u + size_t(w) * h * 4);

    // Pixel of a logical point (rows are stored bottom up), as 0xRRGGBB.
    auto pixel = [&](double lx, double ly) {
        const int x = static_cast<int>(std::lround(lx)) - left, y = static_cast<int>(std::lround(ly)) - top;
        EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << x << "," << y;
        const size_t at = 54 + (size_t(h - 1 - y) * w + x) * 4;
        return uint32_t(uint8_t(picture[at + 2])) << 16 | uint32_t(uint8_t(picture[at + 1])) << 8 |
               uint8_t(picture[at]);
    };
    const double s = sub.drawScale;
    EXPECT_EQ(pixel(0, 0), 0x000000u) << "first item";
    EXPECT_EQ(pixel(3.2 * s, -6.7 * s), 0x000000u) << "second item";
    EXPECT_EQ(pixel(1.6 * s, -3.0 * s), 0xA0A0A0u) << "accessory, grey";
    EXPECT_EQ(pixel(1.6 * s, -0.5 * s), 0xFFFFFFu) << "empty ground";
    EXPECT_EQ(pixel(-1.0 * s, -3.0 * s), 0xFFFFFFu) << "margin of the square";
    EXPECT_EQ(g_log.calls, (std::vector<std::wstring>{L"ACCESSORY", L"STANDARD numbered", L"FLEXIBLE numbered"}));
}

struct ScaleCase {
    const char* name;
    float x2, y2; // second object; the first is at the origin (box grows 0.15 on each side)
    double scale;
    int textHeight;
};

class DrawingScaleTest : public DrawingTest, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(DrawingScaleTest, ScaleFollowsTheLargerExtent)
{
    const ScaleCase& c = GetParam();
    place(1, L"STANDARD", 0, 0);
    place(2, L"STANDARD", c.x2, c.y2);
    ASSERT_TRUE(Export2DMetafile(nullptr, sub, path("a.emf"), kPainters));
    EXPECT_NEAR(sub.drawScale, c.scale, 1e-3);
    EXPECT_EQ(sub.drawTextHeight, c.textHeight);
}

const ScaleCase kScaleCases[] = {
    {"Extent7HeightClampsTextTo85", 3.2f, 6.7f, 100, 85},     // h = 0.5
    {"Extent1p4TruncatesHalfSteps", 1.1f, 0.5f, 500, 170},    // h = 2.5
    {"Extent0p4GivesEightWholeSteps", 0.1f, 0.0f, 1750, 680}, // h = 8.75
};

INSTANTIATE_TEST_SUITE_P(Extents, DrawingScaleTest, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OptionCase {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> options;
    bool withOptions;
    std::vector<std::wstring> calls;
};

class DrawingOptionTest : public DrawingTest, public ::testing::WithParamInterface<OptionCase>
{
};

TEST_P(DrawingOptionTest, OptionIsOffOnlyForText106)
{
    const OptionCase& c = GetParam();
    place(1, L"STANDARD", 0, 0);
    Vars options = MakeVars(c.options);
    ASSERT_TRUE(Export2DMetafile(c.withOptions ? &options : nullptr, sub, path("o.emf"), kPainters));
    EXPECT_EQ(g_log.calls, c.calls);
    if (c.withOptions) {
        for (const wchar_t* key : {L"PRINT_ENABLE_NUM", L"PRINT_ENABLE_ACC", L"PRINT_ENABLE_QUOTE"})
            EXPECT_TRUE(options.Contains(key)) << "a missing option is added";
    }
}

const OptionCase kOptionCases[] = {
    {"NoOptionsDrawEverything", {}, false, {L"ACCESSORY", L"STANDARD numbered", L"FLEXIBLE numbered", L"dimensions 0", L"dimensions 1"}},
    {"AccessoriesOffWithText106",
     {{L"PRINT_ENABLE_ACC", L"No"}},
     true,
     {L"STANDARD numbered", L"FLEXIBLE numbered", L"dimensions 0", L"dimensions 1"}},
    {"EmptyValueKeepsAccessories",
     {{L"PRINT_ENABLE_ACC", L""}},
     true,
     {L"ACCESSORY", L"STANDARD numbered", L"FLEXIBLE numbered", L"dimensions 0", L"dimensions 1"}},
    {"NumbersAndDimensionsOff",
     {{L"PRINT_ENABLE_NUM", L"No"}, {L"PRINT_ENABLE_QUOTE", L"No"}},
     true,
     {L"ACCESSORY", L"STANDARD", L"FLEXIBLE"}},
    {"Text106IsComparedExactly",
     {{L"PRINT_ENABLE_QUOTE", L"no"}},
     true,
     {L"ACCESSORY", L"STANDARD numbered", L"FLEXIBLE numbered", L"dimensions 0", L"dimensions 1"}},
};

INSTANTIATE_TEST_SUITE_P(Options, DrawingOptionTest, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingTest, EmptyPathIsRefusedWithoutTouchingAnything)
{
    place(1, L"STANDARD", 0, 0);
    sub.drawScale = 42;
    EXPECT_FALSE(Export2DMetafile(nullptr, sub, L"", kPainters));
    EXPECT_EQ(sub.drawScale, 42);
    EXPECT_TRUE(state.ui.messages.empty());
    EXPECT_TRUE(g_log.calls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(app.path()));
}

TEST_F(DrawingTest, MetafileThatCannotBeCreatedIsReportedWithoutBlockingABatchRun)
{
    const testsupport::ShippedLanguageTexts texts(testsupport::ShippedLanguageTexts::English);
    BatchMode = true;
    place(1, L"STANDARD", 0, 0);
    sub.drawScale = 42;
    sub.drawTextHeight = 7;
    EXPECT_FALSE(Export2DMetafile(nullptr, sub, path("no-such-folder/export2D.emf"), kPainters));
    ASSERT_EQ(state.ui.messages.size(), 1u);
    EXPECT_EQ(state.ui.messages[0].text, L"Unable to create MetaFile");
    EXPECT_EQ(state.ui.messages[0].caption, L"Error!");
    EXPECT_EQ(state.ui.messages[0].flags, MB_OK);
    EXPECT_EQ(sub.drawScale, 42);
    EXPECT_EQ(sub.drawTextHeight, 7);
    EXPECT_TRUE(g_log.calls.empty());
}

TEST(DrawingFontTest, ArialFontHasTheDrawingsFixedFields)
{
    DrawFont font;
    font.italic = true;
    CreateArialFont(font, 170, 900);
    DrawFont expected;
    expected.face = L"Arial";
    expected.height = 170;
    expected.escapement = 900;
    expected.pitchAndFamily = kFontFamilySwiss;
    EXPECT_EQ(font, expected);
    EXPECT_EQ(font.weight, 400);
    EXPECT_EQ(font.width, 0);
    EXPECT_FALSE(font.italic);
}

} // namespace

}  // namespace drawing_test
