// Applying the ticked case, the charts of "GRAPHCALC_" buttons, the result layouts and sets.

#include "ResultsTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/ResultLayouts.h"
#include "core/Log.h"
#include "solar/SolarDriver.h"

#include <algorithm>
#include <filesystem>

using namespace resultstest;
using results::ApplyOutcome;
using results::CalcResultModel;

namespace
{

class Apply : public ResultsFixture
{
  protected:
    void SetUp() override
    {
        item = place({{L"GROUP", L"PYRX_CHIMNEY"}}, {{L"NAME", L"keep"}, {L"CALC_X", L"stale"}});
        result(0, 0, {{L"VER_GLOBALE", L"SI"}, {L"P", L"0"}});
        result(0, item->id, {{L"CALC_Y", L"1"}});
        result(1, 0, {{L"VER_GLOBALE", L"NO"}, {L"P", L"1"}});
        result(1, item->id, {{L"CALC_X", L"5"}, {L"CALC_Y", L"2"}});
    }
    SolarObject* item = nullptr;
};

TEST_F(Apply, NoTickClosesWithoutChangingAnything)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    EXPECT_EQ(m.ApplyTickedCase(&owner), ApplyOutcome::NothingTicked);
    EXPECT_FALSE(owner.IsModified());
    EXPECT_FALSE(sub.projectVars.Contains(L"P"));
    EXPECT_EQ(sub.dataChanged, 0);
}

TEST_F(Apply, TwoTicksAreRefusedWithAMessage)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    tick(1, true);
    EXPECT_EQ(m.ApplyTickedCase(&owner), ApplyOutcome::SeveralTicked);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Al progetto puo' essere applicata una sola soluzione.");
    EXPECT_FALSE(owner.IsModified()); // the ticks are checked before the document is touched
    EXPECT_FALSE(sub.projectVars.Contains(L"P"));
    EXPECT_EQ(item->varsDbObj.Get(L"CALC_X", L""), L"stale");
    EXPECT_EQ(sub.dataChanged, 0);
    EXPECT_EQ(sub.drawingOutdated, 0);
}

TEST_F(Apply, TheTickedCaseReplacesTheCalculatedValues)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    EXPECT_EQ(m.ApplyTickedCase(&owner), ApplyOutcome::Applied);
    EXPECT_TRUE(owner.IsModified());
    EXPECT_EQ(sub.dataChanged, 1);
    EXPECT_EQ(sub.drawingOutdated, 1); // the drawing made from the data is to be made again
    EXPECT_EQ(sub.projectVars.Get(L"P", L"?"), L"0");
    EXPECT_EQ(sub.projectVars.Get(L"VER_GLOBALE", L"?"), L"SI");
    EXPECT_EQ(item->varsDbObj.Get(L"CALC_Y", L"?"), L"1");
    EXPECT_EQ(item->varsDbObj.Get(L"NAME", L"?"), L"keep");
    // CALC_X is a calculated value this case did not produce: it does not stay behind.
    EXPECT_FALSE(item->varsDbObj.Contains(L"CALC_X"));
    ASSERT_GE(sub.panelFlags.size(), 4u);
    EXPECT_TRUE(sub.panelFlags[3]);
}

// The design made for the quote is of the data: a case applied again, changing none of them, leaves
// it as it was (the next quote asks nothing about it); a case that changes one, or a project whose
// design was never made, has it made again at the next quote.
TEST_F(Apply, TheDesignForTheQuoteIsMadeAgainOnlyWhenTheCaseChangesTheData)
{
    CalcResultModel& m = model(2048);
    m.FillSummary();
    auto apply = [&](int c) {
        tick(0, c == 0);
        tick(1, c == 1);
        EXPECT_EQ(m.ApplyTickedCase(&owner), ApplyOutcome::Applied) << c;
        const int outdated = sub.drawingOutdated;
        sub.drawingOutdated = 0; // the design made again at the quote
        return outdated;
    };
    // No design made yet: every case has it made.
    EXPECT_EQ(apply(0), 1);
    EXPECT_EQ(apply(0), 1);
    owner.subProjects.push_back(std::make_unique<SolarDoc>(&owner, L"pyr-x", L"2d", L"#1524", L"Test"));
    EXPECT_EQ(apply(0), 0) << "the same case applied again";
    EXPECT_EQ(apply(1), 1) << "another case's values";
    EXPECT_EQ(apply(1), 0);
    EXPECT_EQ(apply(0), 1);
    // A design of another project group is not this one's.
    owner.subProjects.back()->parentName = L"Other";
    EXPECT_EQ(apply(0), 1);
}

// Results the project changed after while the window showed them (an item deleted): the window
// says so in the program's language, and applying them would overwrite the change, so nothing is
// applied and the document is not touched; the results stay to be read.
TEST_F(Apply, ResultsOfAProjectChangedSinceAreNotApplied)
{
    LanguageStrings().resize(27700);
    LanguageStrings()[27670] = L"The project changed after this calculation.";
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    EXPECT_TRUE(m.OutdatedNote().empty());
    sub.MarkDesignChanged(DesignEdit::ItemChanged); // what the design view's deletion ends with
    owner.SetModifiedFlag(false);
    EXPECT_EQ(m.OutdatedNote(), L"The project changed after this calculation.");
    EXPECT_EQ(m.ApplyTickedCase(&owner), ApplyOutcome::Outdated);
    EXPECT_FALSE(owner.IsModified());
    EXPECT_FALSE(sub.projectVars.Contains(L"P"));
    EXPECT_EQ(item->varsDbObj.Get(L"CALC_X", L""), L"stale");
    EXPECT_EQ(sub.resultMaps.size(), 2u);
}

// The project changed after the case applied to it, then calculated again: the new results are
// applied, and with them the project's results are the design's again (the results step, greyed by
// the change, is reached again). Before they are, whatever is ticked, "Apply" is not offered on the
// results of the design before the change, and no report is written from them.
TEST_F(Apply, ResultsOfTheDesignAsItStandsAppliedMakeTheProjectsCurrent)
{
    LanguageStrings().resize(27800);
    LanguageStrings()[27781] = L"No report from results that are out of date.";
    sub.panelFlags.assign(7, true); // a case applied before the change
    sub.projectVars.Set(L"VER_GLOBALE", L"NO");
    CalcResultModel& m = model(2048);
    m.FillSummary();
    tick(0, true);
    m.FillResults();
    EXPECT_TRUE(m.CanApply());
    sub.MarkDesignChanged(DesignEdit::ValuesChanged);
    EXPECT_TRUE(ResultsOutdated(sub));
    EXPECT_FALSE(sub.panelFlags[2]);
    const std::pair<bool, bool> ticks[] = {{true, false}, {false, true}, {true, true}, {false, false}, {true, false}};
    for (const auto& [first, second] : ticks) {
        tick(0, first);
        tick(1, second);
        m.FillResults();
        EXPECT_FALSE(m.CanApply()) << first << second;
    }
    std::wstring path, error;
    EXPECT_FALSE(m.MakeReport(L"Fumi", 0, path, error));
    EXPECT_EQ(error, L"No report from results that are out of date.");
    EXPECT_TRUE(path.empty());

    // Calculated again (the case maps are the design's as it stands): offered, applied.
    NoteCalculated(sub);
    m.FillResults();
    EXPECT_TRUE(m.CanApply());
    EXPECT_TRUE(ResultsOutdated(sub)) << "results shown, not applied, made the project's current";
    EXPECT_EQ(m.ApplyTickedCase(&owner), ApplyOutcome::Applied);
    EXPECT_FALSE(ResultsOutdated(sub));
    EXPECT_TRUE(sub.panelFlags[2]);
    EXPECT_EQ(sub.projectVars.Get(L"P", L"?"), L"0");
}

// The designer's notes of the Note tab are the project's as soon as they change: kept in the
// sub-project with their line breaks and the document marked modified, so that closing it asks to
// save them; notes as they were change nothing, whichever button then closes the window.
TEST_F(Apply, TheDesignersNotesAreKeptAndMarkTheDocumentModified)
{
    CalcResultModel& m = model(2048);
    sub.projectVars.Set(L"NOTE_CALC", L"first");
    EXPECT_FALSE(m.KeepDesignersNotes(L"first"));
    EXPECT_FALSE(owner.IsModified());
    EXPECT_TRUE(m.KeepDesignersNotes(L"first\nsecond line"));
    EXPECT_EQ(sub.projectVars.Get(L"NOTE_CALC", L""), L"first\nsecond line");
    EXPECT_TRUE(owner.IsModified());
    owner.SetModifiedFlag(false);
    EXPECT_FALSE(m.KeepDesignersNotes(L"first\nsecond line"));
    EXPECT_FALSE(owner.IsModified());
}

class GraphCalc : public ResultsFixture
{
  protected:
    void SetUp() override
    {
        other = place({{L"GROUP", L"X"}});
        other->id = 5;
        result(0, 0,
               {{L"GRAPHCALC_HBAR1_ROW", L"(Wall,Roof)"},
                {L"GRAPHCALC_HBAR1_VALUE", L"(a,b)"},
                {L"GRAPHCALC_HBAR1_DATA", L"(v1,v2,v3,v4)"},
                {L"GRAPHCALC_HBAR1_AXIS", L"(Length,)"},
                {L"v1", L"1"},
                {L"v2", L"2"},
                {L"v3", L"3"},
                {L"v4", L"4"},
                {L"GRAPHCALC_XY1_DATA", L"(5_X,v1,v2,v3)"},
                {L"GRAPHCALC_XY1_COLOR", L"(RED)"},
                {L"GRAPHCALC_XY1_STYLE", L"(DOT)"},
                {L"GRAPHCALC_XY1_OBJ", L"(SQUARE)"},
                {L"GRAPHCALC_XY2_DATA", L"(v1,v2,v3,v4,v1,v2,v3)"},
                {L"GRAPHCALC_XY2_COLOR", L"(RED,BLUE)"},
                {L"GRAPHCALC_XY2_STYLE", L"(A,B)"},
                {L"GRAPHCALC_XY2_OBJ", L"(A,B)"}});
        result(0, 5,
               {{L"X", L"7.5"},
                {L"GRAPHCALC_XY3_DATA", L"(5_X,X,X,X)"},
                {L"GRAPHCALC_XY3_COLOR", L"(RED)"},
                {L"GRAPHCALC_XY3_STYLE", L"(A)"},
                {L"GRAPHCALC_XY3_OBJ", L"(A)"}});
        result(1, 0, {});
    }
    SolarObject* other = nullptr;
};

TEST_F(GraphCalc, BarChartCarriesRunningTotalsAndOnlyTheTitleUnderThePlot)
{
    CalcResultModel& m = model(128);
    m.FillSummary();
    tick(0, true);
    // No digits after "_TITLE_": the project's own entry.
    const results::GraphCalcChart g = m.BuildGraphCalc(L"GRAPHCALC_HBAR1_TITLE_");
    ASSERT_TRUE(g.valid);
    EXPECT_EQ(g.data.kind, chart::ChartKind::HorizontalBar);
    EXPECT_EQ(g.data.categories, (std::vector<std::wstring>{L"Wall", L"Roof"}));
    ASSERT_EQ(g.data.series.size(), 2u);
    EXPECT_EQ(g.data.series[0].y, (std::vector<double>{1, 3}));
    EXPECT_EQ(g.data.series[1].y, (std::vector<double>{3, 7}));
    EXPECT_EQ(g.data.xTitle, L"Length");
    EXPECT_EQ(g.data.yTitle, L"");
}

TEST_F(GraphCalc, XYReferencesAndCounts)
{
    CalcResultModel& m = model(128);
    m.FillSummary();
    tick(0, true);
    // In the project's chart "5_X" reads object 5's X.
    const results::GraphCalcChart g = m.BuildGraphCalc(L"GRAPHCALC_XY1_TITLE_0");
    ASSERT_TRUE(g.valid);
    ASSERT_EQ(g.data.series.size(), 1u);
    EXPECT_EQ(g.data.series[0].x, (std::vector<double>{7.5, 2}));
    EXPECT_EQ(g.data.series[0].y, (std::vector<double>{1, 3}));
    EXPECT_TRUE(g.data.series[0].style.dotted);
    EXPECT_EQ(g.data.series[0].style.marker, chart::Marker::Square);
    // Two colours and seven values: a chart with no points.
    const results::GraphCalcChart g2 = m.BuildGraphCalc(L"GRAPHCALC_XY2_TITLE_");
    ASSERT_TRUE(g2.valid);
    EXPECT_TRUE(g2.data.series.empty());
    // In another object's chart the same reference is not found: logged and read as 0.
    const results::GraphCalcChart g3 = m.BuildGraphCalc(L"GRAPHCALC_XY3_TITLE_5");
    ASSERT_TRUE(g3.valid);
    EXPECT_EQ(g3.data.series[0].x, (std::vector<double>{0, 7.5}));
}

TEST_F(GraphCalc, NothingWithoutExactlyOneTickedCase)
{
    CalcResultModel& m = model(128);
    m.FillSummary();
    EXPECT_FALSE(m.BuildGraphCalc(L"GRAPHCALC_HBAR1_TITLE_").valid);
    tick(0, true);
    tick(1, true);
    EXPECT_FALSE(m.BuildGraphCalc(L"GRAPHCALC_HBAR1_TITLE_").valid);
    tick(1, false);
    EXPECT_FALSE(m.BuildGraphCalc(L"GRAPHCALC_HBAR1_TITLE_x").valid); // not digits
    EXPECT_FALSE(m.BuildGraphCalc(L"GRAPHCALC_NONE_TITLE_").valid);   // neither kind
}

TEST_F(GraphCalc, CaseChartsAreWrittenForEveryChartButton)
{
    grid(2, 2,
         Cell("GRAPHCALC_HBAR1_TITLE_", 1, 1, "button") + Cell("GRAPHCALC_XY3_TITLE_5", 1, 2, "button") +
             Cell("GRAPHCALC_XY1_TITLE_x", 2, 1, "button"));
    CalcResultModel& m = model(128);
    m.FillSummary();
    tick(1, true);
    const std::wstring out = folder.path().wstring() + L"/";
    EXPECT_EQ(m.RenderCaseCharts(0, out, 200, 100), 2);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "GRAPHCALC_HBAR1.dib"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "GRAPHCALC_XY3.dib"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "GRAPHCALC_XY1.dib")); // "_TITLE_x": no number
    EXPECT_EQ(m.TickedCases(), std::vector<int>{0});
}

class Layouts : public ResultsFixture
{
  protected:
    Layouts() : ResultsFixture(L"plant") {}
    void file(const std::string& name)
    {
        std::filesystem::create_directories(folder.path() / "Data/Gui");
        std::ofstream(folder.path() / "Data/Gui" / name) << "<form/>";
    }
    std::vector<std::wstring> names(const std::vector<std::wstring>& paths)
    {
        std::vector<std::wstring> out;
        for (const std::wstring& p : paths)
            out.push_back(std::filesystem::path(p).filename().wstring());
        return out;
    }
    std::wstring data() const { return folder.path().wstring() + L"/Data/"; }
};

TEST_F(Layouts, FileChoice)
{
    EXPECT_TRUE(results::ChooseResultLayouts(data(), L"pyr-x", L"").empty());
    file("CalcResultGrid.xml");
    EXPECT_EQ(names(results::ChooseResultLayouts(data(), L"pyr-x", L"")),
              std::vector<std::wstring>{L"CalcResultGrid.xml"});
    file("veltar_CalcResultGrid_0.xml");
    file("veltar_CalcResultGrid_1.xml");
    file("veltar_CalcResultGrid_2.xml");
    struct Case {
        std::wstring type;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {L"10036", {L"veltar_CalcResultGrid_1.xml", L"veltar_CalcResultGrid_2.xml"}},
        {L"10034", {L"veltar_CalcResultGrid_0.xml", L"veltar_CalcResultGrid_1.xml", L"veltar_CalcResultGrid_2.xml"}},
        {L"", {L"veltar_CalcResultGrid_2.xml"}},
        // The translated text of a type is not its code: the choice does not follow the language.
        {L"Riscaldamento", {L"veltar_CalcResultGrid_2.xml"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(results::ChooseResultLayouts(data(), L"veltar", c.type)), c.expected) << WideToUtf8(c.type);
    file("pyr-x_CalcResultGrid.xml");
    EXPECT_EQ(names(results::ChooseResultLayouts(data(), L"pyr-x", L"")),
              std::vector<std::wstring>{L"pyr-x_CalcResultGrid.xml"});
    // A type read from a project that is not a plain name reaches no file, in Data/Gui or outside.
    file("x_CalcResultGrid.xml");
    for (const wchar_t* type : {L"../Gui/x", L"/tmp/x", L"a\\b", L"c:x"})
        EXPECT_TRUE(results::ChooseResultLayouts(data(), type, L"").empty()) << WideToUtf8(type);
}

TEST_F(Layouts, TabTitles)
{
    EXPECT_EQ(results::ResultTabTitle(L"Condizione %d", nullptr, true, 3), L"Condizione 3");
    // The title is text, never a format: other conversions stay as they are.
    EXPECT_EQ(results::ResultTabTitle(L"%s %d%% %n", nullptr, true, 2), L"%s 2%% %n");
    EXPECT_EQ(results::ResultTabTitle(L"Tab %d", nullptr, false, 2), L"Tab %d");
    EXPECT_EQ(results::ResultTabTitle(L"", nullptr, false, 1), T(922));
    const Vars set = MakeVars({{L"NAME", L"Pump"}, {L"objectID", L"7"}});
    EXPECT_EQ(results::ResultTabTitle(L"Results", &set, false, 2), L"Pump (7)");
}

// The report sets the window offers: the kind's own set and sets of no known kind, never another
// kind's (a flue project's "Simulazione" report would be written from results it does not hold).
struct ReportKind {
    const wchar_t* typeKey;
    std::vector<std::wstring> offered;
};

class ReportModels : public ::testing::TestWithParam<ReportKind>
{
  protected:
    // The kinds' report sets come from the disciplines the program registers.
    void SetUp() override
    {
        RegisterCalcDrivers();
        RegisterSolarDriver();
    }
};

TEST_P(ReportModels, OfTheProjectsKind)
{
    const std::vector<std::wstring> shipped = {L"Fumi", L"Simulazione", L"Solare", L"Veltar", L"Zindo", L"Breve"};
    EXPECT_EQ(results::ReportModelsOfKind(GetParam().typeKey, shipped), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReportModels,
                         ::testing::Values(ReportKind{L"pyr-x", {L"Fumi", L"Breve"}},
                                           ReportKind{L"zin-do", {L"Zindo", L"Breve"}},
                                           ReportKind{L"solar", {L"Solare", L"Breve"}},
                                           ReportKind{L"plant", {L"Simulazione", L"Breve"}},
                                           ReportKind{L"veltar", {L"Veltar", L"Breve"}}),
                         [](const auto& info) {
                             std::string name = WideToUtf8(info.param.typeKey);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_F(Layouts, PlantResultSetsAndTheErrorAndWarningList)
{
    file("plant_CalcResultGrid.xml");
    const Fields objectResults = {{L"OUTPUT_T1", L"(0,1)"}, {L"NAME", L"Room"}};
    SolarObject* a = place({{L"GROUP", L"A"}});
    SolarObject* b = place({{L"GROUP", L"B"}});
    SolarObject* c = place({{L"GROUP", L"C"}});
    result(0, 0,
           {{L"T1_graph_lastVal_st", L"WAR"},
            {L"T1_text", L"Temperature"},
            {L"T1_um", L"C"},
            {L"T2_graph_lastVal_st", L"OK"}});
    result(0, a->id, objectResults);
    result(0, b->id, {{L"OUTPUT_T2", L"(1)"}, {L"NAME", L"Hall"}});
    result(0, c->id, {{L"GRAPHCALC_XY1_DATA", L"(1)"}});
    std::vector<std::wstring> layouts = results::ChooseResultLayouts(data(), L"plant", L"");
    const std::vector<Vars> sets = results::BuildResultSets(sub, data(), layouts);
    // Set 0 and one set per object; the single layout once per set.
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(layouts.size(), 4u);
    Vars s1 = sets[1];
    EXPECT_EQ(s1.Get(L"T1_graph", L""), L"(0,1)");
    EXPECT_EQ(s1.Get(L"NAME", L""), L"Room");
    EXPECT_EQ(s1.Get(L"objectID", L""), std::to_wstring(a->id));
    // WAR: the twelve LISTERRWAR entries in the project results of case 0.
    Vars P = *sub.resultMaps[0].Find(0);
    int listed = 0;
    for (const std::wstring& name : P.names)
        listed += name.rfind(L"LISTERRWAR_T1", 0) == 0;
    EXPECT_EQ(listed, 12);
    // Named as the object's tab: its name and its number, so that two rooms of one name stay apart.
    EXPECT_EQ(P.Get(L"LISTERRWAR_T1_text", L""), L"Temperature \u2013 Room (" + std::to_wstring(a->id) + L")");
    EXPECT_EQ(P.Get(L"LISTERRWAR_T1_um", L""), L"C");
    // A status that is neither ERR nor WAR lists nothing.
    for (const std::wstring& name : P.names)
        EXPECT_NE(name.rfind(L"LISTERRWAR_T2", 0), 0u) << WideToUtf8(name);
}

} // namespace
