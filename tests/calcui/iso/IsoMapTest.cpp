// The velocity map of the air-duct sample without a window: plot fitting, levels, grid size,
// range, read-outs and the exported picture.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calc/veltar/VeltarSolver.h"
#include "calcui/iso/model/IsoMap.h"
#include "reports/rtf/RtfPicture.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>

namespace
{

// Keeps a decoded picture as a PNG in $TOVRA_KEEP_SHOTS (when set) so a person can look at it.
void KeepAsPng(const RgbImage& image, const std::string& name)
{
    const char* keep = std::getenv("TOVRA_KEEP_SHOTS");
    if (!keep || !*keep)
        return;
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
            *reinterpret_cast<uint32_t*>(data + y * stride + 4 * x) = (p[0] << 16) | (p[1] << 8) | p[2];
        }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (std::filesystem::path(keep) / (name + ".png")).string().c_str());
    cairo_surface_destroy(s);
}

TEST(IsoMapPlot, ThePlotKeepsItsTopLeftCornerAndFillsTheLimitingSide)
{
    struct Case {
        float aspect;
        PlotRect expected;
    };
    // Placeholder (10, 20)-(810, 620): 800 x 600.
    const Case cases[] = {
        {2.0f, {10, 20, 810, 420}},  // twice as long as high: the width limits
        {1.0f, {10, 20, 610, 620}},  // square: the height limits
        {0.5f, {10, 20, 310, 620}},  // taller than wide: the height limits
        {0.25f, {10, 20, 160, 620}}, // much taller
        {4.0f / 3.0f, {10, 20, 810, 620}},
    };
    for (const Case& c : cases) {
        const PlotRect r = FitPlotRect(10, 20, 810, 620, c.aspect);
        EXPECT_EQ(r.left, c.expected.left) << c.aspect;
        EXPECT_EQ(r.top, c.expected.top) << c.aspect;
        EXPECT_EQ(r.right, c.expected.right) << c.aspect;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.aspect;
    }
}

TEST(IsoMapPlot, LevelsStartAtOneStepFromZeroAndAtTheLowestOtherwise)
{
    float step = 0;
    const std::vector<float> fromZero = IsoLevels(0.0f, 2.0f, step);
    EXPECT_FLOAT_EQ(step, 0.2f);
    ASSERT_EQ(fromZero.size(), 10u);
    EXPECT_FLOAT_EQ(fromZero.front(), 0.2f);
    EXPECT_NEAR(fromZero.back(), 2.0f, 1e-5);
    const std::vector<float> fromLowest = IsoLevels(0.5f, 1.5f, step);
    ASSERT_EQ(fromLowest.size(), 11u);
    EXPECT_FLOAT_EQ(fromLowest.front(), 0.5f);
    EXPECT_NEAR(fromLowest.back(), 1.5f, 1e-5);
}

TEST(IsoMapPlot, ExportScaleFollowsTheRoom)
{
    struct Case {
        float length, height;
        double f;
        int z, font, width, bgHeight;
    };
    const Case cases[] = {
        {10, 3, 140.0, 85, 28, 1400, 420},        // f = 1400 / 10; z = 85 x max(1, 0)
        {3, 2, 1400.0 / 3.0, 170, 56, 1400, 933}, // f = 466.7; z = 85 x 2
        {2, 5, 280.0, 85, 28, 1400, 1400},        // taller than long: 1400 x 1400
    };
    for (const Case& c : cases) {
        const IsoExportGeometry g = IsoExportScale(c.length, c.height, 1);
        EXPECT_NEAR(g.f, c.f, 1e-9) << c.length;
        EXPECT_EQ(g.z, c.z) << c.length;
        EXPECT_EQ(g.fontHeight, c.font) << c.length;
        EXPECT_EQ(g.width, c.width) << c.length;
        EXPECT_EQ(g.height, c.bgHeight) << c.length;
    }
}

// The air-duct sample calculated on the shipped catalogue; its solver is kept by the sub-project.
class IsoMapSample : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(doc.OnOpenDocument(sample("AirDuct.tovra").wstring()));
        ASSERT_EQ(doc.subProjects.size(), 1u);
        sub = doc.subProjects[0].get();
        RegisterCalcDrivers();
        ASSERT_TRUE(RunCalculation(sub, testsupport::ProgramContext()));
        ASSERT_EQ(VeltarSolvers(*sub).size(), 1u);
        solver = VeltarSolvers(*sub)[0].get();
        ASSERT_GT(solver->m_gridRoomWidth, 0);
        ASSERT_GT(solver->m_gridRoomHeight, 0);
    }
    TovraDoc doc;
    SolarDoc* sub = nullptr;
    CSolverVeltar* solver = nullptr;
};

TEST_F(IsoMapSample, TheGridFollowsThePlotAndTheRangeIsCheckedBeforeUse)
{
    const PlotRect plot{0, 0, 800, 400};
    ASSERT_TRUE(SetupIsoGrid(*solver, plot, 2));
    EXPECT_EQ(solver->m_ni, 400);
    EXPECT_EQ(solver->m_nj, 200);
    EXPECT_FLOAT_EQ(solver->m_gridStep, solver->m_gridRoomWidth / 400.0f);
    ComputeIsoLines(*solver);
    // Default range 0..1: ten levels 0.1 .. 1.0.
    ASSERT_EQ(solver->m_isoLevels.size(), 10u);
    EXPECT_EQ(solver->m_isoLines.size(), 10u);
    // Lowest above highest changes nothing; neither does a text that is no number.
    EXPECT_FALSE(ApplyIsoRange(*solver, L"2", L"1"));
    EXPECT_FLOAT_EQ(solver->m_isoMax, 1.0f);
    EXPECT_FALSE(ApplyIsoRange(*solver, L"abc", L"0"));
    ASSERT_TRUE(ApplyIsoRange(*solver, L"0.5", L"1.5"));
    EXPECT_EQ(solver->m_isoLevels.size(), 11u);
    // The jets make the air move: some level has a line.
    size_t segments = 0;
    for (const auto& line : solver->m_isoLines)
        segments += line.size();
    EXPECT_GT(segments, 0u);

    // The top pixel row reads the last grid row; the read-outs name their units.
    const IsoReadout top = ReadIso(*solver, 10, 0, plot.Height(), 2);
    EXPECT_FLOAT_EQ(top.velocity, solver->m_gridSpeed[5][199]);
    EXPECT_FLOAT_EQ(top.y, solver->m_gridStep * 200);
    EXPECT_EQ(top.texts[0].substr(0, 3), L"x: ");
    EXPECT_EQ(top.texts[2].substr(top.texts[2].size() - 4), L" m/s");
    EXPECT_LT(top.distance, 1e30f);
}

// The scale's lowest velocity typed in the program's language (the shipped Italian texts), the
// highest 2000: read as written (by hand, "0,5" is 0.5 and "1.850,50" 1850.5) and the lines drawn
// again, or refused naming the field, the scale as it was.
TEST_F(IsoMapSample, TheScaleTypedIsReadAsWrittenOrRefused)
{
    ASSERT_TRUE(SetupIsoGrid(*solver, PlotRect{0, 0, 200, 100}, 2));
    struct Case {
        const wchar_t* typed;
        float lowest; // the scale's lowest afterwards
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {L"0,5", 0.5f, L""},
        {L"1.850,50", 1850.5f, L""},
        {L"0x3", 1850.5f, L"Minimo: «0x3» non è un numero, che si scrive come 12,5"},
        {L"", 1850.5f, L"Minimo: «» non è un numero, che si scrive come 12,5"},
        {L" ", 1850.5f, L"Minimo: «» non è un numero, che si scrive come 12,5"},
        {L"1e308", 1850.5f, L"Minimo: «1e308» non è un numero, che si scrive come 12,5"},
    };
    for (const Case& c : cases) {
        std::wstring refusal = L"?";
        EXPECT_EQ(ApplyIsoRange(*solver, c.typed, L"2000", &refusal), *c.refusal == 0) << WideToUtf8(c.typed);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_FLOAT_EQ(solver->m_isoMin, c.lowest) << WideToUtf8(c.typed);
        EXPECT_FLOAT_EQ(solver->m_isoMax, 2000.0f);
    }
    std::wstring refusal;
    EXPECT_FALSE(ApplyIsoRange(*solver, L"1", L"2,5,1", &refusal));
    EXPECT_EQ(refusal, L"Massimo: «2,5,1» non è un numero, che si scrive come 12,5");
}

TEST_F(IsoMapSample, ZeroVelocityHighlightsNoLineWhenTheScaleStartsAtZero)
{
    ASSERT_TRUE(SetupIsoGrid(*solver, PlotRect{0, 0, 400, 200}, 2));
    ComputeIsoLines(*solver);
    // Find a still node and read it.
    for (int i = 0; i < solver->m_ni; ++i)
        for (int j = 0; j < solver->m_nj; ++j)
            if (solver->m_gridSpeed[i][j] == 0.0f) {
                const IsoReadout r = ReadIso(*solver, i * 2, 200 - j * 2, 200, 2);
                EXPECT_EQ(r.highlight, static_cast<int>(solver->m_isoLevels.size()));
                return;
            }
    GTEST_SKIP() << "no still node in the sample's field";
}

TEST_F(IsoMapSample, TheExportWritesAColouredPictureWithoutAWindow)
{
    // The results dialog's export: iso-lines off, colour map on (the "_IdOnlymesh" picture).
    const PlotRect plot = FitPlotRect(0, 0, 1156, 844, solver->m_gridRoomWidth / solver->m_gridRoomHeight);
    ASSERT_TRUE(SetupIsoGrid(*solver, plot, 2));
    solver->m_isoMax = 2.0f;
    ComputeIsoLines(*solver);
    IsoMapSettings settings;
    settings.showIsoLines = true;
    const std::filesystem::path base = work() / "IMG_veltar";
    ASSERT_TRUE(ExportIsoImage(*solver, settings, base.wstring()));
    const std::string bytes = projtest::ReadFile(base.string() + ".jpeg");

    ASSERT_GT(bytes.size(), 1000u);
    RgbImage image;
    ASSERT_TRUE(DecodePicture(std::vector<uint8_t>(bytes.begin(), bytes.end()), image));
    KeepAsPng(image, "iso-export");
    const IsoExportGeometry g = IsoExportScale(solver->m_gridRoomWidth, solver->m_gridRoomHeight, 1);
    EXPECT_EQ(image.width, std::max(g.width, 260) + 1);
    // The picture holds the scale's blue (lowest) and red (highest) swatches.
    auto at = [&](int x, int yFromBottom) {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(image.height - 1 - yFromBottom) * image.width + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto blue = at(120, 60 + 32 + 16);          // swatch k = 0: y from -92 to -60
    const auto red = at(120, 60 + 32 * 11 + 16 - 32); // swatch k = 10
    EXPECT_LT(blue[0], 60);
    EXPECT_GT(blue[2], 200);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 60);
    EXPECT_NE(projtest::ReadFile(GetLogFilePath()).find("CDlgIsoCurve::ExportImage("), std::string::npos);
}

} // namespace
