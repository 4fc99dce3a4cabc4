// The solar summary and result grid, and the chart pictures of a solar case.

#include "ResultsTestSupport.h"

#include "calcui/results/model/ResultPictures.h"

#include <filesystem>
#include <regex>
#include <string>

using namespace resultstest;
using results::CalcResultModel;

namespace
{

// The 58 stems of the solar result grid, row by row.
const char* const kStems[58] = {"Facs",
                                "Qacs",
                                "QSacs",
                                "QSacsMx",
                                "QHPacs",
                                "QGENacs",
                                "EEHPacs",
                                "QHPPrimRinnacs",
                                "QSolPrimRinnacs",
                                "QPrimRinnacs",
                                "QPrimNRinnacs",
                                "FPrimRinnacs",
                                "FQGENacs",
                                "FQHPHPacs",
                                "Fris",
                                "Qris",
                                "QSris",
                                "QSrisMx",
                                "QHPris",
                                "QGENris",
                                "EEHPris",
                                "QHPPrimRinnris",
                                "QSolPrimRinnris",
                                "QPrimRinnris",
                                "QPrimNRinnris",
                                "FPrimRinnris",
                                "FQGENris",
                                "FQHPHPris",
                                "Fpsc",
                                "Qpsc",
                                "QSpsc",
                                "QSpscMx",
                                "QHPpsc",
                                "QGENpsc",
                                "EEHPpsc",
                                "QHPPrimRinnpsc",
                                "QSolPrimRinnpsc",
                                "QPrimRinnpsc",
                                "QPrimNRinnpsc",
                                "FPrimRinnpsc",
                                "FQGENpsc",
                                "FQHPHPpsc",
                                "F",
                                "Qp",
                                "Qs",
                                "QsMax",
                                "QsR",
                                "Qe",
                                "FGENtot",
                                "FHPtot",
                                "FPrimRinnTot",
                                "FPrimRinnACS_RIS",
                                "FPrimRinnACS_RIS_RAFF",
                                "CO2ProdPDC",
                                "CO2ProdGEN",
                                "QPrimRinnTot",
                                "EEHPtot",
                                "QCombGenTot"};

class SolarFills : public ResultsFixture
{
  protected:
    SolarFills() : ResultsFixture(L"solar") {}
    // The first result grid: per row a check box, the row's label in column 2, the yearly value.
    CGridWnd& solarGrid()
    {
        std::string cells;
        for (int r = 1; r <= 58; ++r) {
            const std::string stem = kStems[r - 1];
            cells += Cell(stem + "_checkbox", r, 1, "checkbox") + Cell("", r, 2, "static", "L" + stem) +
                     Cell(stem + "Y", r, 3);
        }
        return grid(58, 3, cells);
    }
};

// A run in which the solver refused a case: that case failed, shown with the cross and the
// failure colour even though an earlier count of it left a fraction above the 60 % asked for, and,
// ticked alone, the window's status line gives the driver's reason whole. A case that failed
// before any fraction, with no fraction asked for (limit 0), failed just the same.
TEST_F(SolarFills, ACaseTheDriverGaveUpOnShowsAsFailedWithItsReason)
{
    SolarObject* load = place({{L"GROUP", L"LOAD_ACS"}});
    place({{L"GROUP", L"SOLARCOLL"}, {L"SOLAR_TYPE", L"SOLARCOLL"}});
    result(0, load->id, {{L"frazioneF", L"60"}});
    result(1, load->id, {{L"frazioneF", L"60"}});
    result(0, 0, {{L"FPrimRinnacsY", L"0.7"}});
    result(1, 0, {{L"FPrimRinnacsY", L"0.65"}, {L"CALC_DRIVER_ERROR", L"the solver refused the store size"}});
    solarGrid();
    CalcResultModel& m = model(512);
    m.FillSummary();
    EXPECT_EQ(summary.Table().Text(1, 2), results::kTickPicture);
    EXPECT_EQ(summary.Table().Style(1, 1).background, m.colours.valid);
    EXPECT_EQ(summary.Table().Text(2, 2), results::kCrossPicture);
    EXPECT_EQ(summary.Table().Style(2, 1).background, m.colours.invalid);
    EXPECT_EQ(summary.Table().Style(2, 5).background, m.colours.invalid);
    tick(1, true);
    m.FillResults();
    EXPECT_EQ(m.note, L"the solver refused the store size");
    tick(1, false);
    tick(0, true);
    m.FillResults();
    EXPECT_TRUE(m.note.empty()) << WideToUtf8(m.note);

    // No fraction asked for: a case with no results but the driver's refusal still failed.
    result(0, load->id, {{L"frazioneF", L"0"}});
    result(1, load->id, {{L"frazioneF", L"0"}});
    sub.resultMaps[1].Set(0, MakeVars({{L"CALC_DRIVER_ERROR", L"no collector model fits"}}));
    CalcResultModel& again = model(512);
    again.FillSummary();
    EXPECT_EQ(summary.Table().Text(1, 2), results::kTickPicture);
    EXPECT_EQ(summary.Table().Text(2, 2), results::kCrossPicture);
}

TEST_F(SolarFills, SummaryColumnsFractionsAndTanks)
{
    place({{L"GROUP", L"LOAD_ACS"}});
    place({{L"GROUP", L"LOAD_ACS"}}); // three DHW loads would still give one DHW column
    SolarObject* coll = place({{L"GROUP", L"SOLARCOLL"}, {L"SOLAR_TYPE", L"SOLARCOLL"}});
    SolarObject* tank = place({{L"GROUP", L"TANK"}});
    // Each case holds the first load's target of 40 %, as a calculation stores it in every case.
    result(0, sub.items[0]->id, {{L"frazioneF", L"40"}});
    result(1, sub.items[0]->id, {{L"frazioneF", L"40"}});
    result(0, 0, {{L"FPrimRinnacsY", L"0.456"}});
    result(0, coll->id, {{L"NAME", L"Coll A"}, {L"numColl1", L"2"}, {L"numColl2", L"3"}, {L"plAc", L"tetto"}});
    result(0, tank->id, {{L"NAME", L"Boiler 300"}, {L"VOL_TANK", L"0.3"}, {L"VOL_TIT", L"0.25"}});
    result(1, 0, {{L"FPrimRinnacsY", L"abc"}}); // not a number: 0, below the 40 % limit
    result(1, tank->id, {{L"NAME", L"Boiler 300"}, {L"VOL_TANK", L"0.3"}, {L"VOL_TIT", L"0"}});
    CalcResultModel& m = model(512);
    m.reportModels = {L"Solare"};
    m.FillSummary();
    // 2 + 3 (collector) + 2 (tank) + 1 (DHW) + 1 report = 9 columns.
    ASSERT_EQ(summary.Table().ColCount(), 9);
    const std::vector<std::wstring> headers = {T(937), L"Verif.", T(938),  T(939), T(940),
                                               T(941), T(942),    T(1210), T(1220)};
    for (size_t c = 0; c < headers.size(); ++c)
        EXPECT_EQ(summary.Table().Text(0, int(c) + 1), headers[c]) << c;
    const std::vector<std::wstring> row1 = {results::kTickPicture, L"Coll A",  L"5",    L"tetto",
                                            L"Boiler 300",         L"300/250", L"45.60"};
    for (size_t c = 0; c < row1.size(); ++c)
        EXPECT_EQ(summary.Table().Text(1, int(c) + 2), row1[c]) << c;
    EXPECT_EQ(summary.Table().Text(2, 2), results::kCrossPicture);
    EXPECT_EQ(summary.Table().Text(2, 7), L"300");
    EXPECT_EQ(summary.Table().Text(2, 8), L"0.00");
    EXPECT_EQ(summary.FindCellAt(1, 9)->attributes.texts[GA_ID], L"idRELAZ_Solare");
}

TEST_F(SolarFills, DhwOnlyPlantHidesTheOtherBlocksAndShowsDisplayUnits)
{
    place({{L"GROUP", L"LOAD_ACS"}});
    place({{L"GROUP", L"SOLARCOLL"}});
    result(0, 0, {{L"FacsY", L"0.456"}, {L"QacsY", L"3600000"}, {L"QeY", L"0"}, {L"QsRY", L"7200000"}});
    CGridWnd& g = solarGrid();
    CalcResultModel& m = model(512);
    m.FillSummary();
    m.FillResults();
    auto hidden = [&](int r) { return g.Table().IsRowHidden(r); };
    for (int r = 15; r <= 42; ++r)
        EXPECT_TRUE(hidden(r)) << r;
    // A single DHW load: the totals that repeat it are hidden too.
    for (int r : {43, 44, 45, 46, 49, 50, 52, 53})
        EXPECT_TRUE(hidden(r)) << r;
    EXPECT_TRUE(hidden(48)); // QeY is 0
    EXPECT_FALSE(hidden(1));
    EXPECT_FALSE(hidden(2));
    EXPECT_FALSE(hidden(47));
    // A row of the block the case holds no yearly figure for is hidden (QSacsY, QHPacsY).
    EXPECT_TRUE(hidden(3));
    EXPECT_TRUE(hidden(5));
    // A fraction shows in percent with one decimal, an energy in kWh without decimals.
    EXPECT_EQ(g.GetValue(L"FacsY"), L"45.6");
    EXPECT_EQ(g.GetValue(L"QacsY"), L"1");
    EXPECT_TRUE(m.okEnabled);
}

// The specific yield (QsR, the solar yield per m2 of absorber: 7 200 000 J/m2 shows 2) is headed,
// in the shipped results layout, by a text that says kWh per m2 in both languages, not kWh.
TEST_F(SolarFills, TheSpecificYieldIsHeadedPerSquareMetre)
{
    place({{L"GROUP", L"LOAD_ACS"}});
    place({{L"GROUP", L"SOLARCOLL"}});
    result(0, 0, {{L"FacsY", L"0.456"}, {L"QacsY", L"3600000"}, {L"QsRY", L"7200000"}});
    CGridWnd& g = solarGrid();
    CalcResultModel& m = model(512);
    m.FillSummary();
    m.FillResults();
    EXPECT_EQ(g.GetValue(L"QsRY"), L"2");

    const std::string layout = testsupport::TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Data/Gui/solar_CalcResultGrid.xml");
    std::smatch value;
    ASSERT_TRUE(std::regex_search(layout, value, std::regex("id=\"QsRY\" row=\"(\\d+)\"")));
    std::smatch heading;
    ASSERT_TRUE(std::regex_search(layout, heading,
                                  std::regex("<cell row=\"" + value[1].str() + "\" col=\"2\" type=\"static\" text=\"#(\\d+)\"")));
    const std::string texts = testsupport::TempAppFolder::read(fs::path(TOVRA_SOURCE_DIR) / "Data/DbLanguages.xml");
    std::smatch row;
    ASSERT_TRUE(std::regex_search(texts, row,
                                  std::regex("<Data ss:Type=\"Number\">" + heading[1].str() +
                                             "</Data></Cell><Cell><Data ss:Type=\"String\">([^<]*)</Data></Cell><Cell>"
                                             "<Data ss:Type=\"String\">([^<]*)</Data>")));
    for (int language : {1, 2})
        EXPECT_NE(row[language].str().find("[kWh/m\xC2\xB2]"), std::string::npos) << row[language].str();
}

TEST_F(SolarFills, ChartSeriesKeyByKeyAndCaseByCase)
{
    place({{L"GROUP", L"LOAD_ACS"}});
    SolarObject* coll = place({{L"GROUP", L"SOLARCOLL"}});
    Fields monthly;
    for (int mth = 0; mth < 12; ++mth)
        monthly.push_back({std::wstring(L"Qacs") + wchar_t(L'A' + mth), std::to_wstring(3600000 * (mth + 1))});
    monthly.push_back({L"FacsA", L"0.5"});
    result(0, 0, monthly);
    result(1, 0, monthly);
    result(0, coll->id, {{L"NAME", L"C1"}});
    result(1, coll->id, {{L"NAME", L"C2"}});
    CGridWnd& g = solarGrid();
    CalcResultModel& m = model(512);
    m.FillSummary();
    // Qacs (key 2) and Facs (key 1) ticked through the grid's events; both cases ticked.
    g.SetValue(L"Qacs_checkbox", L"1");
    m.OnGridEvent(g, 1, g.FindCell(L"Qacs_checkbox"));
    g.SetValue(L"Facs_checkbox", L"1");
    m.OnGridEvent(g, 1, g.FindCell(L"Facs_checkbox"));
    tick(0, true);
    tick(1, true);
    m.FillResults();
    ASSERT_EQ(m.chart.series.size(), 4u);
    EXPECT_EQ(m.chart.series[0].name, L"C1(LFacs)");
    EXPECT_EQ(m.chart.series[1].name, L"C2(LFacs)");
    EXPECT_EQ(m.chart.series[2].name, L"C1(LQacs)");
    EXPECT_DOUBLE_EQ(m.chart.series[0].y[0], 50.0);
    ASSERT_EQ(m.chart.series[2].y.size(), 12u);
    for (int mth = 0; mth < 12; ++mth)
        EXPECT_NEAR(m.chart.series[2].y[size_t(mth)], mth + 1, 1e-9); // kWh
    EXPECT_EQ(m.chart.categories.front(), L"M1");
    // Two cases ticked: OK is off, the grid blank from column 3 on.
    EXPECT_FALSE(m.okEnabled);
    EXPECT_EQ(g.Table().Text(2, 3), L" ");
}

TEST_F(SolarFills, PicturesOfADhwPlantBesideTheProject)
{
    place({{L"GROUP", L"LOAD_ACS"}});
    result(0, 0, {{L"QacsA", L"3600000"}});
    result(1, 0, {{L"QacsA", L"7200000"}});
    CGridWnd& g = solarGrid();
    CalcResultModel& m = model(512);
    m.FillSummary();
    const std::wstring out = folder.path().wstring() + L"/";
    // Old pictures of the heating and pool groups are removed.
    for (const char* name : {"IMG_RIS_Fris.dib", "IMG_PSC_Qpsc_QSpscMx.dib"})
        std::ofstream(folder.path() / name) << "old";
    EXPECT_EQ(m.ExportResultImages(1, out, 300, 200), 8);
    for (const char* name :
         {"IMG_ACS_Facs", "IMG_ACS_Qacs_QSacsMx", "IMG_ACS_FPrimRinnacs", "IMG_ACS_Qacs_QPrimRinnacs", "IMG_TOT_F",
          "IMG_TOT_Qp_QsMax", "IMG_TOT_FPrimRinnTot", "IMG_TOT_Qp_QPrimRinnTot"})
        EXPECT_TRUE(std::filesystem::exists(folder.path() / (std::string(name) + ".dib"))) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "IMG_RIS_Fris.dib"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "IMG_PSC_Qpsc_QSpscMx.dib"));
    // Afterwards the case alone is ticked and no series is.
    EXPECT_EQ(m.TickedCases(), std::vector<int>{1});
    EXPECT_EQ(g.GetValue(L"Qacs_checkbox"), L"0");
    EXPECT_TRUE(m.chart.series.empty());
    // The picture is the size asked for.
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "IMG_ACS_Facs.dib"), 54u + 300u * 3u * 200u);
}

} // namespace
