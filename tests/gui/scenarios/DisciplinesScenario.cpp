// Every discipline calculated as a user calculates it: a sample opened from the start dialog, the
// project panel's "Calcolo" pressed, the wizard's pages gone through unchanged with Next and
// Finish, and the results window read. The figures it shows are those of the unattended run of the
// same sample (the result table that run writes into its copy of the project), to the precision the
// table prints them.

#include "BivalentPlantByHand.h"
#include "FlueHandBalance.h"
#include "calc/veltar/VeltarSolver.h"
#include "calcui/chart/ChartControl.h"
#include "calcui/iso/IsoCurveDialog.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "catalogue/CommonDb.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/CompletePreviousStepsFirst.h"
#include "core/texts/WindowsDoNotCalculate.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Platform.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <fstream>
#include <random>
#include <regex>

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// One row of a result table the unattended run wrote: its cells as printed.
using TableRow = std::vector<std::string>;

// The rows of the element named table (any depth) of a project file, each a list of its "col"
// texts (the "idrow" left out), in file order; grouped by the child of the table they belong to.
std::map<std::string, std::vector<TableRow>> ResultTable(const fs::path& project, const std::string& table)
{
    std::map<std::string, std::vector<TableRow>> out;
    XmlTree tree;
    if (!tree.Load(project.wstring()))
        return out;
    std::vector<XmlNode*> found;
    std::function<void(XmlNode*)> walk = [&](XmlNode* node) {
        for (XmlNode* c = XmlNode::FirstChild(node); c; c = XmlNode::Next(c))
            if (XmlNode::IsElement(c)) {
                if (WideToUtf8(XmlNode::GetName(c)) == table)
                    found.push_back(c);
                walk(c);
            }
    };
    walk(tree.root);
    if (found.empty())
        return out;
    for (XmlNode* part = XmlNode::FirstChild(found.front()); part; part = XmlNode::Next(part)) {
        if (!XmlNode::IsElement(part))
            continue;
        std::vector<TableRow>& rows = out[WideToUtf8(XmlNode::GetName(part))];
        std::function<void(XmlNode*)> rowsOf = [&](XmlNode* node) {
            for (XmlNode* r = XmlNode::FirstChild(node); r; r = XmlNode::Next(r)) {
                if (!XmlNode::IsElement(r))
                    continue;
                if (XmlNode::GetName(r) != L"row") {
                    rowsOf(r);
                    continue;
                }
                TableRow row;
                for (XmlNode* col = XmlNode::FirstChild(r); col; col = XmlNode::Next(col))
                    if (XmlNode::IsElement(col) && XmlNode::GetName(col) == L"col")
                        row.push_back(WideToUtf8(XmlNode::GetText(col)));
                rows.push_back(row);
            }
        };
        rowsOf(part);
    }
    return out;
}

// The texts of every cell of a form's table, row by row.
std::vector<std::wstring> TableTexts(CGridWnd& form, int onlyRow = -1)
{
    std::vector<std::wstring> out;
    const GridTable& t = form.Table();
    for (int r = 0; r <= t.RowCount(); ++r)
        for (int c = 0; c <= t.ColCount(); ++c)
            if (onlyRow < 0 || r == onlyRow)
                out.push_back(t.Text(r, c));
    return out;
}

bool HasText(const std::vector<std::wstring>& texts, const std::string& wanted)
{
    return std::find(texts.begin(), texts.end(), Utf8ToWide(wanted)) != texts.end();
}

int DecimalsOf(const std::string& text)
{
    const size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string Rounded(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

class Disciplines : public ShippedProgram
{
  protected:
    // The sample opened through the start dialog's Open; its first sub-project.
    SolarDoc* OpenSample(const std::string& name)
    {
        TovraDoc* doc = OpenFromStartDialog(name);
        if (!doc || doc->subProjects.empty())
            return nullptr;
        Step("the sample " + name + " open");
        return doc->subProjects.front().get();
    }

    // The sample calculated by the unattended program (the switch as the user's guide gives it) in a
    // folder of its own; the path of its copy of the project, with the run's tables in it.
    fs::path Unattended(const std::string& sample, const std::string& mode)
    {
        const fs::path folder = Folder() / "unattended";
        fs::create_directories(folder);
        const fs::path copy = folder / sample;
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample, copy, fs::copy_options::overwrite_existing);
        const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
        const platform::ProcessResult run =
            platform::RunProcess(program, {program, mode, copy.string()}, folder.string(), 600000);
        lastRunStatus = run.exitCode;
        return copy;
    }
    int lastRunStatus = -1;

    // Presses the panel's "Calcolo" and goes through the wizard's pages unchanged with Next, then
    // Finish; results runs inside the results window that opens (it must end it).
    void CalculateFromPanel(std::function<void(results::ResultsDialog&)> results, bool expectWizard = true)
    {
        std::function<void(WizardDialog&)> wizard;
        if (expectWizard)
            wizard = [](WizardDialog& dialog) { NextToFinish(dialog); };
        guitest::CalculateFromPanel(Frame(), "Calcolo", wizard, results);
    }

    // The sample calculated by the unattended program in mode; the rows of part of its result table
    // named table, at least minRows of them (and the path of the run's copy of the project in
    // project when given).
    void UnattendedTable(const std::string& sample, const std::string& mode, const std::string& table,
                         const std::string& part, size_t minRows, std::vector<TableRow>& rows,
                         fs::path* project = nullptr)
    {
        const fs::path unattended = Unattended(sample, mode);
        if (project)
            *project = unattended;
        ASSERT_EQ(lastRunStatus, 0);
        const auto tables = ResultTable(unattended, table);
        ASSERT_EQ(tables.count(part), 1u);
        rows = tables.at(part);
        ASSERT_GE(rows.size(), minRows);
    }
};

} // namespace

namespace
{

// How many pixels of the chart's plot area are drawn in a series colour (blue, red, green, orange:
// the first four of the palette), as the screen shows them now.
int SeriesPixels(chart::ChartControl* control)
{
    const wxRect area(control->GetScreenPosition(), control->GetSize());
    const wxImage image = ScreenImage(area);
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            const bool blue = b > 200 && r < 60 && g < 60, red = r > 200 && g < 60 && b < 60;
            const bool green = g > 130 && r < 60 && b < 60, orange = r > 200 && g > 100 && g < 160 && b < 60;
            count += blue || red || green || orange;
        }
    return count;
}

// Clicks the check box cell of a result grid (by its cell name) as the user ticks a series.
bool TickSeries(GridFormWindow* grid, const std::wstring& cell)
{
    const GridCell* box = grid->Form().FindCell(cell);
    if (!box) {
        ADD_FAILURE() << "no cell " << WideToUtf8(cell);
        return false;
    }
    return ClickGridCell(grid, box->top, box->left);
}

} // namespace

// Whether a figure shown is the value worked out by hand, to half a unit of its last decimal (or
// of the whole unit when the figure is kept whole, decimals 0).
::testing::AssertionResult ShowsByHand(const std::wstring& shownText, double hand, int decimals = -1)
{
    const std::string shown = WideToUtf8(shownText);
    const double tolerance = 0.5 * std::pow(10.0, -(decimals >= 0 ? decimals : DecimalsOf(shown))) + 1e-9;
    if (!shown.empty() && std::fabs(std::atof(shown.c_str()) - hand) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown \"" << shown << "\", by hand " << hand;
}

// The solar sample: the house in Aosta with its hot-water load. The window shows the case of the
// unattended run: its collector, and the hot-water fraction, demand and solar yield of the year and
// of every month as the run's table prints them. Its hot-water demand, by hand: 200 l a day heated
// from 15 to 45 degC, 4186 J/(kg K) and a kilogram a litre, 31 x 200 x 4186 x 30 / 3 600 000 =
// 216.28 kWh in January, 365 x 200 x 4186 x 30 / 3 600 000 = 2546.48 kWh in the year.
TEST_F(Disciplines, TheSolarSampleShowsTheUnattendedRunsFigures)
{
    std::vector<TableRow> months;
    ASSERT_NO_FATAL_FAILURE(UnattendedTable("SolarPlantFull.tovra", "/c", "solutionList", "dataResult1", 4, months));

    SolarDoc* sub = OpenSample("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        ASSERT_EQ(dialog.ResultGrids().size(), 1u);
        CGridWnd& grid = dialog.ResultGrids()[0]->Form();
        // Rows 1 to 3 of the table: fraction (%), demand and solar yield (kWh); the window's
        // cells of the year and of the months, rounded as the table rounds them (one decimal of a
        // per cent, whole kWh).
        const char* stems[] = {"Facs", "Qacs", "QSacs"};
        for (int r = 0; r < 3; ++r) {
            const TableRow& row = months[static_cast<size_t>(r + 1)];
            ASSERT_EQ(row.size(), 14u);
            for (int k = 0; k < 13; ++k) {
                const std::string cell = stems[r] + std::string(1, k == 0 ? 'Y' : static_cast<char>('A' + k - 1));
                EXPECT_EQ(WideToUtf8(grid.GetValue(Utf8ToWide(cell))), row[static_cast<size_t>(k + 1)]) << cell;
            }
        }
        EXPECT_TRUE(ShowsByHand(grid.GetValue(L"QacsA"), 31 * 200 * 4186.0 * 30 / 3.6e6)) << "January's demand";
        EXPECT_TRUE(ShowsByHand(grid.GetValue(L"QacsY"), 365 * 200 * 4186.0 * 30 / 3.6e6)) << "the year's demand";
        // Every row shown holds its figures: the rows of what the plant has not are hidden.
        const GridTable& t = grid.Table();
        for (int r = 1; r <= t.RowCount(); ++r)
            if (!t.IsRowHidden(r)) {
                EXPECT_FALSE(Trim(t.Text(r, 3)).empty()) << "an empty row shown: " << WideToUtf8(t.Text(r, 2));
            }
        // The collector's area is headed as an area, in m2.
        const auto header = TableTexts(dialog.Summary()->Form(), 0);
        EXPECT_TRUE(HasText(header, WideToUtf8(GetLanguageString(940)))) << "no area column";
        EXPECT_NE(GetLanguageString(940).find(L"m\u00B2"), std::wstring::npos);
        PumpFor(300);
        EXPECT_GT(SeriesPixels(dialog.Chart()), 50) << "the chart shows no curve";
        Click(FindById(&dialog, wxID_CANCEL));
    });
}


// The solar sample with a hot-water target of 90 % and a 500 L store (as a designer received it):
// the sizing reaches the target with six collectors laid out in shorter series that a circulation
// unit serves, so the case passes, but the f-chart method is used beyond its range (its X and Y in
// summer) and the design is outside what is advised (a high target): the summary shows the warning
// sign, never a plain tick. The window's Note tab lists what the unattended run's table notes,
// each warning in the same words and in the program's language; the status line shows the first
// one whole.
TEST_F(Disciplines, TheNoteTabOfASolarCaseAimingAt90PercentListsTheTablesWarnings)
{
    const fs::path source = fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarPlantFull.tovra";
    std::ifstream in(source);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int replaced = 0;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<frazioneF>60</frazioneF>",
                                                                       "<frazioneF>90</frazioneF>"},
                                   {"ACCUMULO 300 S1", "ACCUMULO 500 S2"},
                                   {"<VOL_TANK>0.3</VOL_TANK>", "<VOL_TANK>0.5</VOL_TANK>"}})
        for (size_t at; (at = text.find(from)) != std::string::npos; ++replaced)
            text.replace(at, from.size(), to);
    ASSERT_GE(replaced, 4);
    std::ofstream(Project("SolarTarget90.tovra")) << text;
    // The unattended run of the same project, in a folder of its own: its table's note row.
    const fs::path folder = Folder() / "unattended";
    fs::create_directories(folder);
    std::ofstream(folder / "SolarTarget90.tovra") << text;
    const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
    const fs::path copy = folder / "SolarTarget90.tovra";
    platform::RunProcess(program, {program, "/c", copy.string()}, folder.string(), 600000);
    const auto tables = ResultTable(copy, "solutionList");
    ASSERT_EQ(tables.count("dataResult1"), 1u);
    std::string noted;
    for (const TableRow& row : tables.at("dataResult1"))
        if (row.size() > 1 && row[1].find("<li>") != std::string::npos)
            noted = row[1];
    ASSERT_FALSE(noted.empty()) << "the table notes nothing";
    std::vector<std::wstring> items;
    for (size_t at = noted.find("<li>"); at != std::string::npos; at = noted.find("<li>", at + 1)) {
        const size_t end = noted.find("</li>", at);
        items.push_back(Utf8ToWide(noted.substr(at + 4, end - at - 4)));
    }
    ASSERT_GE(items.size(), 2u);

    SolarDoc* sub = OpenSample("SolarTarget90.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        EXPECT_EQ(dialog.Summary()->Form().Table().Text(1, 2), L"\u26A0");
        // Shown whole: wrapped into lines, never cut.
        wxString label = dialog.StatusLine()->GetLabel();
        label.Replace("\n", " ");
        const std::wstring status = label.ToStdWstring();
        EXPECT_NE(status.find(items.front()), std::wstring::npos) << WideToUtf8(status);
        ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
        const std::wstring notes = dialog.CaseMessages()->GetValue().ToStdWstring();
        Step("the Note tab of the case aiming at 90 %");
        for (const std::wstring& item : items)
            EXPECT_NE(notes.find(item), std::wstring::npos) << WideToUtf8(item) << "\nnot in\n" << WideToUtf8(notes);
        EXPECT_NE(notes.find(L"Metodo f-chart fuori dal suo campo"), std::wstring::npos) << WideToUtf8(notes);
        for (const wchar_t* english : {L"the ", L" load", L"outside the", L"is taken"})
            EXPECT_EQ(notes.find(english), std::wstring::npos) << WideToUtf8(english) << " in " << WideToUtf8(notes);
        Click(FindById(&dialog, wxID_CANCEL));
    });
}

// The designer's notes typed in the results window are the project's: two lines typed on the Note
// tab mark the document modified, File > Save keeps them, and the project closed and opened again
// calculates as before (a note of two lines stays on its line of the solver's input) and shows
// them; the report written from the window then states them on its first page, with the case's
// target, the share it reached and its verdict.
TEST_F(Disciplines, TheDesignersTwoLineNoteIsSavedReportedAndNeverStopsTheCalculation)
{
    SolarDoc* sub = OpenSample("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr);
    TovraDoc* doc = sub->owner;
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->IsModified());
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
        ASSERT_TRUE(Click(dialog.Notes()));
        Type("Tetto da verificare.");
        Key(WXK_RETURN);
        Type("Accumulo in cantina.");
        PumpFor(200);
        Step("two lines of notes typed");
        Click(FindById(&dialog, wxID_CANCEL));
    });
    EXPECT_TRUE(doc->IsModified()) << "the notes typed left the document unmodified";
    const std::wstring typed = sub->projectVars.Get(L"NOTE_CALC", L"");
    EXPECT_NE(typed.find(L"Tetto da verificare."), std::wstring::npos) << WideToUtf8(typed);
    EXPECT_NE(typed.find(L"\nAccumulo in cantina."), std::wstring::npos) << WideToUtf8(typed);

    MainFrame* frame = Frame();
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved");
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().empty(); })) << "File > Close left the document";
    PumpFor(200);
    const SeenDialog again = AnswerFileDialog(Project("SolarPlantFull.tovra").string());
    ASSERT_NE(frame->StartPage(), nullptr);
    ClickAt(frame->StartPage(), wxPoint(600, 500)); // an empty place of the page: the frame has the keyboard
    Key('O', wxMOD_CONTROL);
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 1; }, 20000)) << "Ctrl+O opened nothing";
    PumpFor(500);
    Step("opened again");
    TovraDoc* reopened = frame->Documents().Documents().front().get();
    ASSERT_FALSE(reopened->subProjects.empty());

    std::wstring opened, shownNotes;
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        // Calculated as before: the case passes (60 % aimed at, reached), never "0.00 %".
        EXPECT_EQ(dialog.Summary()->Form().Table().Text(1, 2), L"\u2714");
        ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
        shownNotes = dialog.Notes()->GetValue().ToStdWstring();
        Step("the notes after opening again");
        ASSERT_TRUE(ClickTab(dialog.Tabs(), dialog.Tabs()->GetPageText(0)));
        CGridWnd& summary = dialog.Summary()->Form();
        const GridCell* report = nullptr;
        for (const auto& cell : summary.cells)
            if (cell->attributes.texts[GA_ID] == L"idRELAZ_Solare")
                report = cell.get();
        ASSERT_NE(report, nullptr) << "no report button";
        dialog.openDocument = [&](const std::wstring& path) { opened = path; };
        ASSERT_TRUE(ClickGridCell(dialog.Summary(), report->top, report->left));
        ASSERT_TRUE(Pump([&] { return !opened.empty(); }, 30000)) << "no report written";
        Step("the report written");
        Click(FindById(&dialog, wxID_CANCEL));
    });
    EXPECT_NE(shownNotes.find(L"Tetto da verificare."), std::wstring::npos) << WideToUtf8(shownNotes);
    EXPECT_NE(shownNotes.find(L"Accumulo in cantina."), std::wstring::npos) << WideToUtf8(shownNotes);
    const Vars* results = reopened->subProjects.front()->resultMaps.empty()
                              ? nullptr
                              : reopened->subProjects.front()->resultMaps[0].Find(0);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(Vars(*results).Get(L"CALC_DRIVER_ERROR", L""), L"");
    ASSERT_FALSE(opened.empty());
    const rtftest::RtfDocument report = rtftest::ParseRtf(ReadFileText(WideToUtf8(opened)));
    ASSERT_TRUE(report.ok) << report.error;
    const std::string& text = report.text;
    // Both lines on the first page, in the row of the designer's notes.
    const size_t notes = text.find("Note del progettista");
    ASSERT_NE(notes, std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("Tetto da verificare.", notes), std::string::npos) << text.substr(notes, 300);
    EXPECT_NE(text.find("Accumulo in cantina.", notes), std::string::npos) << text.substr(notes, 300);
    // The target of the hot water (60 %) beside the share reached, and the case's verdict.
    auto cellBeside = [&report](const std::string& label) {
        for (const auto& row : report.tableRows)
            if (row.size() >= 2 && row[0] == label)
                return row[1];
        return std::string("(no row)");
    };
    EXPECT_EQ(cellBeside("Obiettivo di quota rinnovabile [%]"), "60");
    EXPECT_GE(std::atof(cellBeside("Quota rinnovabile raggiunta [%]").c_str()), 60.0);
    EXPECT_EQ(cellBeside("Esito"), "Verificato");
}

// The solar sample's hot-water page as a user changes it: the dwelling's floor area typed into the
// users' cell (150 m2) gives its daily volume by UNI/TS 11300-2, 1.067 x 150 + 36.67 = 196.72 l
// (kept as 1.3115 l x 150 = 196.7 l), and the months follow at 196.7 l a day: January 6097.7 l.
// Finish calculates what the page now says: a year's demand of 365 x 196.7 l x 4186 J/(kg K) x
// 30 K = 2504.47 kWh (the sample's own 200 l a day give 2546.48 kWh).
TEST_F(Disciplines, TheUsersOnTheHotWaterPageChangeTheSolarDemand)
{
    SolarDoc* sub = OpenSample("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr);
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_NE(panel, nullptr);
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([](WizardDialog& dialog) {
        const auto hotWater = [](WizardDialog& shown) { return shown.CurrentPage() && shown.CurrentPage()->Kind() == L"Acs"; };
        if (!NextToTheLastPage(dialog, [&](WizardDialog& shown) { return !hotWater(shown); }) || !hotWater(dialog)) {
            ADD_FAILURE() << "no hot-water page reached: " << dialog.StatusLine()->GetLabel().utf8_string();
            dialog.CancelWizard();
            return;
        }
        GridFormWindow* form = dialog.CurrentGrid();
        CGridWnd& grid = form->Form();
        PumpFor(200);
        Step("the hot-water page as the sample holds it");
        EXPECT_EQ(grid.GetValue(L"GG_LOADTOT"), L"200");
        const GridCell* users = grid.FindCell(L"numPersone");
        ASSERT_NE(users, nullptr) << "the hot-water page has no users' cell";
        ASSERT_TRUE(TypeInFormCell(form, L"numPersone", "150"));
        ASSERT_TRUE(Pump([&] { return grid.GetValue(L"GG_LOADTOT") != L"200"; }, 3000))
            << "the daily volume did not follow the users";
        Step("the users changed: the daily demand follows");
        EXPECT_EQ(grid.GetValue(L"GG_LOAD"), L"1.3115");
        EXPECT_EQ(grid.GetValue(L"GG_LOADTOT"), L"196.7");
        EXPECT_NEAR(std::atof(WideToUtf8(grid.GetValue(L"gennaio")).c_str()), 6097.7, 0.01);
        EXPECT_NEAR(std::atof(WideToUtf8(grid.GetValue(L"febbraio")).c_str()), 5507.6, 0.01);
        // The month rows, as the user scrolls down to them.
        const GridCell* january = grid.FindCell(L"gennaio");
        ASSERT_NE(january, nullptr);
        const wxRect usersRect = form->CellToRect(users->top, users->left);
        WheelAt(form->GetGridWindow(), usersRect.GetPosition() + wxPoint(5, 5), -5);
        PumpFor(300);
        Step("the months of the new demand");
        NextToFinish(dialog);
    });
    std::wstring demand;
    const SeenDialog shown = WhenDialogShows<results::ResultsDialog>([&demand](results::ResultsDialog& dialog) {
        PumpFor(300);
        Step("the results of the new demand");
        if (!dialog.ResultGrids().empty())
            demand = dialog.ResultGrids()[0]->Form().GetValue(L"QacsY");
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return shown->ended; }, 180000)) << "no results window after the calculation";
    EXPECT_TRUE(wizard->ended);
    EXPECT_EQ(WideToUtf8(demand), "2504"); // whole kWh, as the result table prints it
    std::vector<SolarObject*> loads;
    SolarDoc::FindObjectsByVar(sub, L"GROUP", L"LOAD_ACS", loads, true);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]->varsDbObj.Get(L"numPersone", L""), L"150");
    EXPECT_NEAR(loads[0]->varsDbObj.GetFloat(L"gennaio", 0), 6097.7f, 0.01f);
}

// The simulation sample: two rooms cooling towards 5 C outside, T = TE + (T0 - TE) exp(-UA t / C)
// with TE = 278.15 K, T0 = 293.15 K, C = 1.5 MJ/K and UA = 40 and 80 W/K. After the day (86 400 s):
// room 1 exp(-2.304) = 0.09986, T = 279.648 K = 6.498 C; room 2 exp(-4.608) = 0.009972,
// T = 278.300 K = 5.150 C; Tmedia = (279.648 + 278.300) / 2 = 278.974 K = 5.824 C. The window
// shows each last value with one decimal of the value the engine reader keeps with three, every
// temperature in C beside its unit and the time in s; the two rooms' rows are told apart by their
// numbers. Room 2 ends below its error limit of 5.5 C (room 1 below its warning limit of 16 C),
// so the case is not passed and the Note tab says why with both figures; its chart draws the
// curves (the rooms' temperatures) as soon as it opens.
TEST_F(Disciplines, TheSimulationSampleShowsItsRoomsCoolingDown)
{
    SolarDoc* sub = OpenSample("SimulationRooms.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel(
        [&](results::ResultsDialog& dialog) {
            ASSERT_GE(dialog.ResultGrids().size(), 1u);
            CGridWnd& grid = dialog.ResultGrids()[0]->Form();
            const struct {
                const wchar_t* cell;
                double celsius;
            } rooms[] = {{L"LISTERRWAR_T_1_graph_lastVal_um", 6.498}, {L"LISTERRWAR_T_2_graph_lastVal_um", 5.150}};
            for (const auto& room : rooms) {
                const double shown = std::atof(WideToUtf8(grid.GetValue(room.cell)).c_str());
                EXPECT_NEAR(shown, room.celsius, 0.0505) << WideToUtf8(room.cell);
            }
            EXPECT_NEAR(std::atof(WideToUtf8(grid.GetValue(L"Tmedia_graph_lastVal_um")).c_str()), 5.824, 0.0505);
            for (const wchar_t* cell : {L"Tmedia_um", L"LISTERRWAR_T_1_um", L"LISTERRWAR_T_2_um"})
                EXPECT_EQ(grid.GetValue(cell), L"\u00B0C") << WideToUtf8(cell);
            EXPECT_EQ(grid.GetValue(L"Time_um"), L"s");
            EXPECT_NE(grid.GetValue(L"LISTERRWAR_T_1_text"), grid.GetValue(L"LISTERRWAR_T_2_text"));
            EXPECT_NE(grid.GetValue(L"LISTERRWAR_T_2_text").find(L"(2)"), std::wstring::npos);
            EXPECT_EQ(dialog.Summary()->Form().Table().Text(1, 2), L"\u2718") << "a room in error passed";
            // Room 2's row in the error colour, room 1's in the warning colour, as the window shows
            // them, from the first column to the last.
            const results::ResultColours& colours = dialog.Model().colours;
            ASSERT_NE(colours.invalid, colours.warning);
            const struct {
                const wchar_t* caption;
                GridColour colour;
                const char* what;
            } painted[] = {{L"LISTERRWAR_T_2_text", colours.invalid, "room 2, below its error limit"},
                           {L"LISTERRWAR_T_1_text", colours.warning, "room 1, below its warning limit"}};
            GridFormWindow* form = dialog.ResultGrids()[0];
            for (const auto& p : painted) {
                const GridCell* caption = grid.FindCell(p.caption);
                ASSERT_NE(caption, nullptr) << WideToUtf8(p.caption);
                for (int c = 0; c < form->GetNumberCols(); ++c)
                    EXPECT_EQ(form->GetCellBackgroundColour(caption->top, c),
                              wxColour(p.colour.red, p.colour.green, p.colour.blue))
                        << p.what << ", column " << c;
            }
            PumpFor(300);
            EXPECT_GT(SeriesPixels(dialog.Chart()), 50) << "the chart shows no curve";
            Step("the curves of the day");
            ASSERT_TRUE(TickSeries(dialog.ResultGrids()[0], L"Time_checkbox"));
            PumpFor(300);
            Step("the time axis ticked too");
            ASSERT_TRUE(TickSeries(dialog.ResultGrids()[0], L"LISTERRWAR_T_1_checkbox"));
            PumpFor(300);
            Step("room 1 ticked");
            ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
            const std::wstring notes = dialog.CaseMessages()->GetValue().ToStdWstring();
            Step("the Note tab");
            const size_t error = notes.find(L"(2): 5.2 \u00B0C"), warning = notes.find(L"(1): 6.5 \u00B0C");
            EXPECT_NE(error, std::wstring::npos) << WideToUtf8(notes);
            EXPECT_NE(notes.find(L"(5.5 \u00B0C)"), std::wstring::npos) << WideToUtf8(notes);
            EXPECT_NE(warning, std::wstring::npos) << WideToUtf8(notes);
            EXPECT_LT(error, warning) << "errors come first";
            Click(FindById(&dialog, wxID_CANCEL));
        },
        false);
}

// The equation plant: a house with a heat pump, a back-up heater and solar hot water. The wizard's
// pages gone through unchanged, the window shows every row of the unattended run's table (the
// year and the twelve months of each energy, share and COP), and its chart the hot water's demand
// and solar share month by month. The hot water's need, by hand: the load's litres of the month
// (6200 in January, 73 000 in the year) heated from 15 to 45 degC, 4186 J/(kg K) and a kilogram a
// litre: 6200 x 4186 x 30 / 3 600 000 = 216.28 kWh in January, 2546.48 kWh in the year.
TEST_F(Disciplines, TheEquationPlantShowsTheUnattendedRunsTable)
{
    std::vector<TableRow> rows;
    ASSERT_NO_FATAL_FAILURE(UnattendedTable("EquationPlant.tovra", "/ce", "solutionList_hybrid", "dataResult1", 19, rows));

    SolarDoc* sub = OpenSample("EquationPlant.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        ASSERT_EQ(dialog.ResultGrids().size(), 1u);
        CGridWnd& grid = dialog.ResultGrids()[0]->Form();
        int compared = 0;
        for (size_t r = 1; r <= 18; ++r) {
            const TableRow& row = rows[r];
            ASSERT_EQ(row.size(), 14u) << r;
            // The row of the window whose caption is the table's.
            std::wstring key;
            for (const auto& cell : grid.cells) {
                const std::wstring& id = cell->attributes.texts[GA_ID];
                if (id.size() > 5 && id.compare(id.size() - 5, 5, L"_text") == 0 && WideToUtf8(grid.GetValue(id)) == row[0])
                    key = id.substr(0, id.size() - 5);
            }
            ASSERT_FALSE(key.empty()) << "no row " << row[0];
            for (int k = 0; k < 13; ++k) {
                const std::wstring cell = key + (k == 0 ? L"Y" : std::wstring(1, wchar_t(L'A' + k - 1)));
                // As the table prints it: the COP with two decimals, energies without.
                EXPECT_EQ(WideToUtf8(grid.GetValue(cell)), row[size_t(k + 1)]) << row[0] << " " << WideToUtf8(cell);
                ++compared;
            }
        }
        EXPECT_EQ(compared, 18 * 13);
        // The plant's results keep whole kWh.
        EXPECT_TRUE(ShowsByHand(grid.GetValue(L"EnRichAcsA"), 6200 * 4186.0 * 30 / 3.6e6, 0)) << "January's hot water";
        EXPECT_TRUE(ShowsByHand(grid.GetValue(L"EnRichAcsY"), 73000 * 4186.0 * 30 / 3.6e6, 0)) << "the year's hot water";
        // The months drawn over their names, January to December.
        const chart::ChartData& drawn = dialog.Chart()->Data();
        EXPECT_EQ(drawn.kind, chart::ChartKind::Line);
        ASSERT_EQ(drawn.categories.size(), 12u);
        EXPECT_EQ(drawn.categories[0], GetLanguageString(925));
        EXPECT_EQ(drawn.categories[11], GetLanguageString(936));
        PumpFor(300);
        EXPECT_GT(SeriesPixels(dialog.Chart()), 50) << "the chart shows no curve";
        Step("the hot water month by month");
        Click(FindById(&dialog, wxID_CANCEL));
    });
}

// The bivalent plant of tests/fixtures/calc, whose small heat pump leaves the rooms to the boiler
// beside it (every figure worked out by hand in tests/BivalentPlantByHand.h), calculated through
// the wizard: the window shows the boiler's heat for the rooms, for the hot water and the two
// together, the heat pump's heat and the renewable heat and share, month and year, as worked out
// by hand. Its chart draws each month of a ticked row at that month's name with the figure the
// table shows for the month: the boiler's whole heat, ticked, month by month as by hand (hot
// water only from March on).
TEST_F(Disciplines, TheBivalentPlantsBoilerShowsAsByHandAndEachMonthAtItsName)
{
    const std::string name = "HeatPumpBelowTheHeatingPeak.tovra";
    fs::copy_file(fs::path(TOVRA_FIXTURES_DIR) / "calc" / name, Project(name));
    SolarDoc* sub = OpenSample(name);
    ASSERT_NE(sub, nullptr);
    const bivalent::Month january = bivalent::January(), february = bivalent::February(), year = bivalent::Year();
    const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double boiler[12];
    for (int m = 0; m < 12; ++m)
        boiler[m] = bivalent::HotWaterMonth(days[m]);
    boiler[0] = january.boiler;
    boiler[1] = february.boiler;
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        ASSERT_EQ(dialog.ResultGrids().size(), 1u);
        GridFormWindow* form = dialog.ResultGrids()[0];
        CGridWnd& grid = form->Form();
        const struct {
            const wchar_t* cell;
            double hand;
        } figures[] = {
            {L"EnCaldRiscY", year.boilerRooms},
            {L"EnCaldRiscA", january.boilerRooms},
            {L"EnCaldRiscB", february.boilerRooms},
            {L"EnCaldRiscC", 0},
            {L"EnCaldAcsY", year.hotWater},
            {L"EnCaldAcsA", january.hotWater},
            {L"EnCaldTotY", year.boiler},
            {L"EnCaldTotA", january.boiler},
            {L"EnCaldTotB", february.boiler},
            {L"EnHPRiscY", year.heatPump},
            {L"EnRichRiscY", year.rooms},
            {L"EnRinnTotY", year.renewable},
            {L"EnRinnTotA", january.renewable},
            {L"PercRinnTotY", bivalent::RenewableShare(year)},
            {L"PercRinnTotA", bivalent::RenewableShare(january)},
        };
        for (const auto& f : figures) {
            const std::string shown = WideToUtf8(grid.GetValue(f.cell));
            EXPECT_TRUE(!shown.empty() &&
                        bivalent::PrintedAsByHand(std::atof(shown.c_str()), f.hand, DecimalsOf(shown)))
                << WideToUtf8(f.cell) << " shows \"" << shown << "\", by hand " << f.hand;
        }
        PumpFor(300);
        Step("the bivalent plant's year and months");

        // The boiler's months ticked as the user ticks them.
        ASSERT_TRUE(TickSeries(form, L"EnCaldTot_checkbox"));
        ASSERT_TRUE(Pump([&] { return dialog.Chart()->Data().series.size() >= 3; }, 5000)) << "no curve added";
        PumpFor(300);
        Step("the boiler's months ticked");
        const chart::ChartData& drawn = dialog.Chart()->Data();
        ASSERT_EQ(drawn.categories.size(), 12u);
        const std::wstring caption = grid.GetValue(L"EnCaldTot_text");
        const chart::Series* curve = nullptr;
        for (const chart::Series& series : drawn.series)
            if (series.name == caption)
                curve = &series;
        ASSERT_NE(curve, nullptr) << "no curve named " << WideToUtf8(caption);
        ASSERT_EQ(curve->y.size(), 12u);
        for (int m = 0; m < 12; ++m) {
            SCOPED_TRACE("month " + std::to_string(m + 1));
            EXPECT_EQ(drawn.categories[size_t(m)], GetLanguageString(925 + m));
            const std::wstring shown = grid.GetValue(L"EnCaldTot" + std::wstring(1, wchar_t(L'A' + m)));
            EXPECT_EQ(curve->y[size_t(m)], std::wcstod(shown.c_str(), nullptr))
                << "the table shows " << WideToUtf8(shown);
            EXPECT_TRUE(bivalent::PrintedAsByHand(curve->y[size_t(m)], boiler[m], 0))
                << curve->y[size_t(m)] << ", by hand " << boiler[m];
        }
        // Every other curve drawn too at its months' figures of the table.
        for (const auto& cell : grid.cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            if (id.size() <= 9 || id.compare(id.size() - 9, 9, L"_checkbox") != 0 || grid.GetValue(id) != L"1")
                continue;
            const std::wstring stem = id.substr(0, id.size() - 9);
            for (const chart::Series& series : drawn.series) {
                if (series.name != grid.GetValue(stem + L"_text"))
                    continue;
                for (int m = 0; m < 12 && size_t(m) < series.y.size(); ++m)
                    EXPECT_EQ(series.y[size_t(m)],
                              std::wcstod(grid.GetValue(stem + std::wstring(1, wchar_t(L'A' + m))).c_str(), nullptr))
                        << WideToUtf8(stem) << " month " << m + 1;
            }
        }
        Click(FindById(&dialog, wxID_CANCEL));
    });
}

namespace
{

// One check of a load case as the unattended run's JSON file gives it.
struct JsonCheck {
    std::string check;
    double value = 0;
    std::string lowerLimit, upperLimit; // "null" when there is none

    // As the window writes a check: "(lower)<value<(upper)", a missing limit left out.
    std::string Shown() const
    {
        auto limit = [](const std::string& l) { return "(" + Rounded(std::atof(l.c_str()), 1) + ")"; };
        return (lowerLimit == "null" ? "" : limit(lowerLimit) + "<") + Rounded(value, 1) +
               (upperLimit == "null" ? "" : "<" + limit(upperLimit));
    }
};

// The checks of each load case ("loadCase": 1, 2 ...) of the first case of a flue run's JSON file,
// and the gas outlet temperature of its chimney element (first load case).
struct FlueJson {
    std::vector<std::vector<JsonCheck>> loadCases;
    double chimneyOutlet = -1000;
};

FlueJson ReadFlueJson(const fs::path& file)
{
    FlueJson out;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "\"loadCase\":";
    std::vector<size_t> starts;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        starts.push_back(at);
    const std::regex check(R"re("check":\s*"([A-Z]+)"[^{}]*?"value":\s*([-0-9.eE]+)[^{}]*?"lowerLimit":\s*([-0-9.eE]+|null)[^{}]*?"upperLimit":\s*([-0-9.eE]+|null))re");
    const std::regex chimney(R"re("group":\s*"PYRX_CHIMNEY"[^{}]*?"gasOutletTemperature_degC":\s*([-0-9.eE]+))re");
    for (size_t i = 0; i < starts.size(); ++i) {
        const std::string part = text.substr(starts[i], (i + 1 < starts.size() ? starts[i + 1] : text.size()) - starts[i]);
        std::vector<JsonCheck>& checks = out.loadCases.emplace_back();
        for (std::sregex_iterator m(part.begin(), part.end(), check), end; m != end; ++m)
            checks.push_back({(*m)[1].str(), std::atof((*m)[2].str().c_str()), (*m)[3].str(), (*m)[4].str()});
        std::smatch t;
        if (i == 0 && std::regex_search(part, t, chimney))
            out.chimneyOutlet = std::atof(t[1].str().c_str());
    }
    return out;
}

class FlueSamples : public Disciplines, public ::testing::WithParamInterface<std::string>
{
};

} // namespace

// The flue samples: the summary shows the unattended run's verdict, chimney, connecting pipe,
// velocity, pressure check and the chimney's gas outlet temperature (its table
// "solutionList_pyrx", and the last two as its JSON file gives them), and each condition's tab
// every check of that load case with its value and limit as the JSON file gives them. The
// velocity, by hand: the boiler's 0.0115 kg/s of natural gas flue gas at 9 % CO2 through the top
// module's section (DN 80 in the full sample, DN 100 in the assembly sample), at the density of
// the gas at the module's mean temperature (the case's), w = m / (rho pi D^2 / 4),
// rho = p_L M / (8314 T_m), Milan at 122 m, 15 degC.
TEST_P(FlueSamples, ShowTheUnattendedRunsFigures)
{
    const std::string sample = GetParam() + ".tovra";
    const bool full = GetParam() == "FlueSystemFull";
    const int topModule = full ? 3 : 2;
    const double diameter = full ? 0.08 : 0.10;
    fs::path unattended;
    std::vector<TableRow> rows;
    ASSERT_NO_FATAL_FAILURE(UnattendedTable(sample, "/cc", "solutionList_pyrx", "solutionName", 2, rows, &unattended));
    const TableRow& row = rows[1]; // X, id, textV, text, text2, text2c, text3, text4, text5
    ASSERT_EQ(row.size(), 9u);
    const FlueJson json = ReadFlueJson(unattended.parent_path() / (GetParam() + "-CALC.json"));
    ASSERT_EQ(json.loadCases.size(), 4u);
    ASSERT_FALSE(json.loadCases[0].empty());
    ASSERT_EQ(json.loadCases[0][0].check, "VERPRESS");

    SolarDoc* sub = OpenSample(sample);
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        const auto summary = TableTexts(dialog.Summary()->Form(), 1);
        EXPECT_TRUE(HasText(summary, row[3])) << "verdict " << row[3];
        EXPECT_TRUE(HasText(summary, row[4])) << "chimney " << row[4];
        EXPECT_TRUE(HasText(summary, row[5])) << "pipe " << row[5];
        EXPECT_TRUE(HasText(summary, row[7])) << "velocity " << row[7];
        // The table's pressure check and outlet temperature are the figures the window shows.
        EXPECT_TRUE(HasText(summary, row[6])) << "pressure check of the table " << row[6];
        EXPECT_TRUE(HasText(summary, row[8])) << "outlet temperature of the table " << row[8];
        const JsonCheck& pressure = json.loadCases[0][0];
        EXPECT_TRUE(HasText(summary, pressure.Shown())) << "pressure check " << pressure.Shown();
        EXPECT_TRUE(HasText(summary, Rounded(json.chimneyOutlet, 0))) << "outlet temperature " << json.chimneyOutlet;
        {
            Vars* module = sub->resultMaps.empty() ? nullptr : sub->resultMaps[0].Find(topModule);
            ASSERT_NE(module, nullptr);
            fluehand::Design site;
            site.altitude = 122, site.airTemperature = 288.15;
            const double density = fluehand::outsidePressure(site) * fluehand::methaneFlueGasMolarMass(0.09) /
                                   (8314.0 * module->GetFloat(L"CALC_TFMED_C1", 0));
            const double w = 0.0115 / (density * fluehand::kPi * diameter * diameter / 4.0);
            CGridWnd& form = dialog.Summary()->Form();
            const std::wstring shown = form.Table().Text(1, 7);
            EXPECT_EQ(form.Table().Text(0, 7), GetLanguageString(1370));
            EXPECT_NEAR(std::atof(WideToUtf8(shown).c_str()), w, 0.005 + 0.003 * w) << WideToUtf8(shown);
        }
        ASSERT_GE(dialog.ResultGrids().size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            const auto texts = TableTexts(dialog.ResultGrids()[k]->Form());
            for (const JsonCheck& c : json.loadCases[k])
                EXPECT_TRUE(HasText(texts, c.Shown())) << "condition " << k + 1 << " " << c.check << " " << c.Shown();
        }
        Click(FindById(&dialog, wxID_CANCEL));
    });
}

INSTANTIATE_TEST_SUITE_P(Shipped, FlueSamples, ::testing::Values("FlueSystemFull", "FlueAssembly"),
                         [](const auto& info) { return info.param; });

namespace
{

// The value and the limit of a check as the window writes it, "v<(hi)" or "v>(lo)".
std::pair<double, double> ValueAndLimit(const std::wstring& text)
{
    const std::string s = WideToUtf8(text);
    const size_t open = s.find('(');
    return {std::atof(s.c_str()), open == std::string::npos ? NAN : std::atof(s.c_str() + open + 1)};
}

} // namespace

// A flue system on two floors (fluehand::FlueSampleOnTwoFloors: the ready sample's boiler, pipe and
// DN 80 chimney module on each floor, floor 1's module renamed "Camino piano 1"), at positive
// pressure with a room under-pressure of 3 Pa, saved among the projects, opened and calculated from
// the panel. The window shows each floor's figures in its place, each worked out by hand from the
// case's mean temperatures (floor 1's boiler runs, floor 2's stands idle, as EN 13384-1 checks one
// appliance): the summary names floor 1's module and gives the top module's velocity (0.0115 kg/s
// through its section at the gas's density there) and the temperature of the gas leaving it (its
// cooling along 3 m at 15 degC); the first condition's tab gives in each appliance's column the
// pressure check of that floor, value and limit (fluehand::twoFloorBalances), and so does the
// summary for floor 1.
TEST_F(Disciplines, TheTwoFloorFlueShowsEachFloorsFiguresInItsPlace)
{
    std::string text = fluehand::FlueSampleOnTwoFloors(ReadFileText(Project("FlueSystemFull.tovra")), true, 3);
    ASSERT_FALSE(text.empty()) << "the flue sample no longer holds a value the two-floor edit replaces";
    const size_t copy = text.find("<solarobject id=\"8\">");
    ASSERT_NE(copy, std::string::npos);
    const size_t end = text.find("</solarobject>", copy);
    std::string module = text.substr(copy, end - copy);
    module = std::regex_replace(module, std::regex("<NAME>[^<]*</NAME>"), "<NAME>Camino piano 1</NAME>");
    text.replace(copy, end - copy, module);
    std::ofstream(Project("FlueTwoFloors.tovra"), std::ios::binary) << text;

    SolarDoc* sub = OpenSample("FlueTwoFloors.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        ASSERT_FALSE(sub->resultMaps.empty());
        const fluehand::Calculated calc = [&](int id, const std::wstring& name) {
            Vars* vars = sub->resultMaps[0].Find(id);
            EXPECT_TRUE(vars && vars->Contains(name)) << id << " " << WideToUtf8(name);
            return vars ? static_cast<double>(vars->GetFloat(name, NAN)) : NAN;
        };
        fluehand::Design d;
        d.chimneyD = 0.08, d.chimneyL = 3, d.chimneyH = 3, d.chimneyZeta = 0;
        d.pipeD = 0.08, d.pipeL = 1.5, d.pipeH = 1, d.pipeZeta = 0.4;
        d.outletD = 0.08, d.terminalZeta = 1;
        d.altitude = 122, d.airTemperature = 288.15, d.roomPressure = 3, d.positive = true;
        const fluehand::Load full{L"_C1", 0.0115, 0.09, -110};
        const std::array<fluehand::FloorBalance, 2> hand = fluehand::twoFloorBalances(calc, d, {8, 3}, {2, 10}, full);

        CGridWnd& summary = dialog.Summary()->Form();
        EXPECT_EQ(summary.Table().Text(1, 4), L"Camino piano 1") << "the summary's chimney is floor 1's";
        const double density = fluehand::outsidePressure(d) * fluehand::methaneFlueGasMolarMass(0.09) /
                               (8314.0 * calc(3, L"CALC_TFMED_C1"));
        const double w = 0.0115 / (density * fluehand::kPi * 0.08 * 0.08 / 4.0);
        EXPECT_NEAR(std::atof(WideToUtf8(summary.Table().Text(1, 7)).c_str()), w, 0.005 + 0.003 * w)
            << "the top module's velocity";
        const double outlet = fluehand::cooling(calc, 3, L"_C1", 0.08, 3.0, 288.15).outlet - 273.15;
        EXPECT_NEAR(std::atof(WideToUtf8(summary.Table().Text(1, 8)).c_str()), outlet, 0.55)
            << "the gas leaving the top module";
        const auto [summaryValue, summaryLimit] = ValueAndLimit(summary.Table().Text(1, 6));
        EXPECT_NEAR(summaryValue, hand[0].value, 0.15);
        EXPECT_NEAR(summaryLimit, hand[0].limit, 0.15);

        ASSERT_FALSE(dialog.ResultGrids().empty());
        CGridWnd& first = dialog.ResultGrids()[0]->Form();
        for (int floor = 1; floor <= 2; ++floor) {
            SCOPED_TRACE(floor);
            const std::wstring shown = first.GetValue(L"VERPRESS_C1_V" + std::to_wstring(floor));
            const auto [value, limit] = ValueAndLimit(shown);
            EXPECT_NEAR(value, hand[static_cast<size_t>(floor - 1)].value, 0.15) << WideToUtf8(shown);
            EXPECT_NEAR(limit, hand[static_cast<size_t>(floor - 1)].limit, 0.15) << WideToUtf8(shown);
        }
        Step("each floor's figures in its place");
        Click(FindById(&dialog, wxID_CANCEL));
    });
}

namespace
{

// The air duct's summary as the user reads it on the screen: the headings and the case's row of
// every column the grid shows (the sample is calculated for heating and cooling, so every column
// is shown), in the program's language. The duct's column is headed with its diameter in
// millimetres over the duct's name; each two-figure cell gives the heating side's value, " - ",
// the cooling side's. The inlet velocity is the hand figure; the other figures are the case's
// results printed as the summary prints them (pressures and velocities with one decimal, the
// reference velocities with two).
void ReadTheDuctSummary(GridFormWindow& summary, SolarDoc& sub, const std::string& inlet)
{
    const Vars* found = sub.resultMaps.empty() ? nullptr : sub.resultMaps[0].Find(0);
    ASSERT_NE(found, nullptr);
    Vars P = *found;
    auto pair = [&P](const wchar_t* first, const wchar_t* second, int decimals) {
        return Rounded(P.GetFloat(first, 0.0f), decimals) + " - " + Rounded(P.GetFloat(second, 0.0f), decimals);
    };
    const std::vector<std::pair<std::string, std::string>> columns = {
        {"Scelta", "1"},
        {"Verifica", "\u2718"}, // the cross: the cooling side fails (below)
        {"Diametro [mm]", "Canale microforato TD 400"},
        {"Pressione [Pa]", pair(L"RISC_PressPs", L"RAFF_PressPs", 1)},
        {"Velocit\u00e0 di ingresso [m/s]", inlet + " - " + inlet},
        {"Velocit\u00e0 di riferimento [m/s]", pair(L"RISC_VelocMaxRef", L"RAFF_VelocMaxRef", 2)},
        {"Velocit\u00e0 in riscaldamento [m/s]", pair(L"RISC_VelocMin", L"RISC_VelocMax", 1)},
        {"Velocit\u00e0 in raffrescamento [m/s]", pair(L"RAFF_VelocMin", L"RAFF_VelocMax", 1)},
    };
    ASSERT_GE(summary.GetNumberCols(), static_cast<int>(columns.size()) + 2) << "a report button at least";
    for (size_t c = 0; c < columns.size(); ++c) {
        const int col = static_cast<int>(c) + 1;
        SCOPED_TRACE(columns[c].first);
        EXPECT_TRUE(summary.IsColShown(col));
        EXPECT_EQ(summary.GetCellValue(0, col).utf8_string(), columns[c].first);
        EXPECT_EQ(summary.GetCellValue(1, col).utf8_string(), columns[c].second);
    }
    EXPECT_EQ(summary.GetCellValue(0, static_cast<int>(columns.size()) + 1).utf8_string(), "Relazione");
}

} // namespace

// The air-duct sample: its wizard has no page, so the panel's Calcolo calculates at once and opens
// the results: both sides' tabs, the static pressure of each side drawn in the chart, the map
// button of the heating side opening the iso-line map of the case, and the duct report button
// writing the report with the case's charts and maps in it and no picture beside the project. The summary's inlet
// velocity of both sides, by hand: the unit's 0.8 m3/s into the duct 0.4 m across, 0.8 / (pi 0.4^2 / 4) = 6.37 m/s.
TEST_F(Disciplines, TheAirDuctOpensItsMapAndWritesItsReportWithItsPictures)
{
    SolarDoc* sub = OpenSample("AirDuct.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel(
        [&](results::ResultsDialog& dialog) {
            ASSERT_EQ(dialog.ResultGrids().size(), 2u);
            EXPECT_GT(SeriesPixels(dialog.Chart()), 50) << "the chart shows no curve";
            const std::string inlet = Rounded(0.8 / (fluehand::kPi * 0.4 * 0.4 / 4.0), 1);
            EXPECT_EQ(WideToUtf8(dialog.Summary()->Form().Table().Text(1, 5)), inlet + " - " + inlet)
                << "the inlet velocity of both sides";
            Step("the air duct's summary");
            ReadTheDuctSummary(*dialog.Summary(), *sub, inlet);
            // The legend tells the two static pressures apart by their side.
            const chart::ChartData& drawn = dialog.Chart()->Data();
            ASSERT_EQ(drawn.series.size(), 2u);
            EXPECT_NE(drawn.series[0].name, drawn.series[1].name);
            // The red cross of the case says why: in the cooling, the static pressure of 82.0 Pa
            // above the 80 Pa of the duct-end fan (the air-handling unit placed first gives no
            // pressure), the reference velocity of 0.35 m/s above the comfort velocity of
            // 0.25 m/s. The status line shows the first whole, the Note tab both.
            EXPECT_EQ(dialog.Summary()->Form().Table().Text(1, 2), L"\u2718");
            const std::wstring coolingSide = GetLanguageString(24611);
            const std::wstring pressure = FormatLanguageText(GetLanguageString(24612), {coolingSide, L"82.0", L"80"});
            const std::wstring comfort = FormatLanguageText(GetLanguageString(24615), {coolingSide, L"0.35", L"0.25"});
            wxString label = dialog.StatusLine()->GetLabel();
            label.Replace("\n", " ");
            const std::wstring status = label.ToStdWstring();
            EXPECT_NE(status.find(pressure), std::wstring::npos) << WideToUtf8(status);
            ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
            const std::wstring notes = dialog.CaseMessages()->GetValue().ToStdWstring();
            Step("the Note tab of the failed duct");
            EXPECT_NE(notes.find(pressure), std::wstring::npos) << WideToUtf8(notes);
            EXPECT_NE(notes.find(comfort), std::wstring::npos) << WideToUtf8(notes);
            ASSERT_TRUE(ClickTab(dialog.Tabs(), dialog.Tabs()->GetPageText(0)));
            GridFormWindow* heating = dialog.ResultGrids()[0];
            const GridCell* lines = heating->Form().FindCell(L"RISC_IdIsocurveJ");
            ASSERT_NE(lines, nullptr);
            bool plotted = false;
            const SeenDialog map = WhenDialogShows<IsoCurveDialog>([&](IsoCurveDialog& shown) {
                PumpFor(300);
                Step("the iso-line map");
                EXPECT_EQ(shown.GetTitle().ToStdWstring(), GetLanguageString(24670));
                plotted = shown.Plot() && shown.solver && !shown.solver->m_isoLines.empty() && shown.IsoLinesShown();
                Click(FindById(&shown, wxID_OK));
            });
            ASSERT_TRUE(ClickGridCell(heating, lines->top, lines->left));
            ASSERT_TRUE(Pump([&] { return map->ended; }, 20000)) << "no map";
            EXPECT_TRUE(plotted);

            // The report of the case: its button in the summary's first row.
            CGridWnd& summary = dialog.Summary()->Form();
            const GridCell* report = nullptr;
            for (const auto& cell : summary.cells)
                if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0)
                    report = cell.get();
            ASSERT_NE(report, nullptr) << "no report button";
            std::wstring opened;
            dialog.openDocument = [&](const std::wstring& path) { opened = path; };
            ASSERT_TRUE(ClickGridCell(dialog.Summary(), report->top, report->left));
            ASSERT_TRUE(Pump([&] { return !opened.empty(); }, 30000)) << "no report written";
            Step("the report written");
            PumpFor(300);
            EXPECT_GT(SeriesPixels(dialog.Chart()), 50) << "the chart lost its curves to the report";
            // The report holds the case's charts and maps; no picture is left beside the project.
            const fs::path folder = fs::path(WideToUtf8(opened)).parent_path();
            ASSERT_TRUE(fs::exists(opened)) << WideToUtf8(opened);
            const rtftest::RtfDocument written = rtftest::ParseRtf(ReadFileText(WideToUtf8(opened)));
            ASSERT_TRUE(written.ok) << written.error;
            EXPECT_EQ(written.pictures.size(), 10u) << "six charts and four maps";
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(entry.path().filename().string().rfind("IMG_", 0), std::string::npos) << entry.path();
            Click(FindById(&dialog, wxID_CANCEL));
        },
        false);
}

// The boiler cascade is chosen and quoted by the unattended runs alone: the cascade sample's
// "Calcolo" and "Risultati del calcolo" each say in one sentence how a cascade is calculated, never
// the flue calculation's list of missing objects, and open neither a wizard nor a results window;
// its "Preventivo" is grey and says to complete the steps before it, and no quote window opens.
TEST_F(Disciplines, TheCascadesCalculationSaysHowACascadeIsChosen)
{
    SolarDoc* cascade = OpenSample("BoilerCascade.tovra");
    ASSERT_NE(cascade, nullptr);
    // Saved as a flue sub-project holding the cascade's boilers, which the unattended run reads.
    ASSERT_EQ(cascade->CountObjectsOfGroup(L"BOILER_TARQ"), 1);
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(Frame());
    ASSERT_NE(panel, nullptr);
    const std::string sentence = WideToUtf8(GetLanguageString(txt::WindowsDoNotCalculate));
    for (const char* button : {"Calcolo", "Risultati del calcolo"}) {
        const SeenDialog said =
            WhenMessageBoxShows(wxString::FromUTF8("Le finestre non calcolano le cascate"), wxID_OK,
                                [button](const wxRect&) { Step(std::string("the sentence of ") + button); });
        ASSERT_TRUE(ClickListItem(panel->List(), button));
        ASSERT_TRUE(Pump([&] { return said->ended; }, 20000)) << button << " said nothing";
        EXPECT_EQ(said->message.utf8_string(), sentence);
        EXPECT_EQ(said->message.Find("edificio"), wxNOT_FOUND) << "the flue calculation's missing objects";
        EXPECT_EQ(said->message.Find("camino"), wxNOT_FOUND);
    }
    EXPECT_EQ(ShownTopLevel<WizardDialog>(), nullptr);
    EXPECT_EQ(ShownTopLevel<results::ResultsDialog>(), nullptr);
    EXPECT_TRUE(cascade->resultMaps.empty());

    EXPECT_TRUE(panel->ShowsGreyed(panelui::kButtonQuote));
    const SeenDialog refused = WhenMessageBoxShows(GetLanguageString(txt::CompletePreviousStepsFirst), wxID_OK,
                                                   [](const wxRect&) { Step("the quote of a cascade"); });
    ASSERT_TRUE(ClickListItem(panel->List(), "Preventivo"));
    ASSERT_TRUE(Pump([&] { return refused->ended; }, 20000)) << "Preventivo said nothing";
    EXPECT_EQ(refused->message.utf8_string(), WideToUtf8(GetLanguageString(txt::CompletePreviousStepsFirst)));
    EXPECT_EQ(ShownTopLevel<quoteui::QuoteDialog>(), nullptr) << "a quote window of a cascade";
}

namespace
{

// A sample the calculation cannot do: the driver's reason after text 1699, as the unattended run
// of the same project fails; one sentence in the program's language, without a path or a key.
struct Incomplete {
    const char* sample;
    const char* mode;
    bool wizard;
    int reason; // the language text naming what the project lacks, a part of the reason shown
};

class IncompleteSamples : public Disciplines, public ::testing::WithParamInterface<Incomplete>
{
};

} // namespace

TEST_P(IncompleteSamples, SayWhyNothingWasCalculated)
{
    const Incomplete& c = GetParam();
    Unattended(c.sample, c.mode);
    EXPECT_NE(lastRunStatus, 0);
    SolarDoc* sub = OpenSample(c.sample);
    ASSERT_NE(sub, nullptr);
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_NE(panel, nullptr);
    SeenDialog wizard;
    if (c.wizard)
        wizard = WhenDialogShows<WizardDialog>([](WizardDialog& dialog) { NextToFinish(dialog); });
    const SeenDialog message = AnswerMessageBox(GetLanguageString(1699), wxID_OK);
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return message->ended; }, 120000)) << "no message";
    Step("the message");
    const wxString shown = message->message;
    EXPECT_NE(shown.Find(wxString(GetLanguageString(c.reason))), wxNOT_FOUND) << shown.utf8_string();
    EXPECT_EQ(shown.Find("/"), wxNOT_FOUND) << "a path in the message: " << shown.utf8_string();
    EXPECT_EQ(shown.Find("BUILDING"), wxNOT_FOUND) << "a key in the message: " << shown.utf8_string();
    EXPECT_EQ(shown.Find("heliqor"), wxNOT_FOUND) << shown.utf8_string();
}

INSTANTIATE_TEST_SUITE_P(Shipped, IncompleteSamples,
                         ::testing::Values(Incomplete{"FlueSystem.tovra", "/cc", true, 24693},
                                           Incomplete{"SolarPlant.tovra", "/c", true, 24651},
                                           Incomplete{"SolarOffer.tovra", "/c", false, 24651}),
                         [](const auto& info) {
                             std::string name = info.param.sample;
                             return name.substr(0, name.find('.'));
                         });

namespace
{

class WizardUnchanged : public Disciplines, public ::testing::WithParamInterface<const char*>
{
};

// Every variable of the sub-project and of each of its items, as text, to compare before and after.
std::vector<std::wstring> StoredTexts(SolarDoc& sub)
{
    std::vector<std::wstring> texts{sub.projectVars.ToText()};
    for (SolarObject* item : sub.items)
        texts.push_back(item ? item->varsDbObj.ToText() : std::wstring());
    return texts;
}

} // namespace

// A designer who goes through the calculation wizard of a sample with Next on every page, changing
// nothing, and then cancels it finds the project as it was: not modified, no item with a variable
// more or a value changed, the same items.
TEST_P(WizardUnchanged, LeavesTheSampleAsItWas)
{
    SolarDoc* sub = OpenSample(GetParam());
    ASSERT_NE(sub, nullptr);
    TovraDoc* doc = Frame()->Documents().Documents().front().get();
    ASSERT_FALSE(doc->IsModified());
    const std::vector<std::wstring> before = StoredTexts(*sub);
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_NE(panel, nullptr);
    int pages = 0;
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([&pages](WizardDialog& dialog) {
        NextToTheLastPage(dialog);
        pages = dialog.CurrentIndex() + 1;
        Step("the last page, nothing changed");
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return wizard->ended; }, 60000)) << "the wizard did not end";
    EXPECT_GT(pages, 1) << "the wizard showed one page only";
    EXPECT_FALSE(doc->IsModified()) << "going through the wizard modified the project";
    const std::vector<std::wstring> after = StoredTexts(*sub);
    ASSERT_EQ(after.size(), before.size()) << "items added or removed";
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(WideToUtf8(after[i]), WideToUtf8(before[i])) << (i == 0 ? std::string("the sub-project") : "item " + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(Shipped, WizardUnchanged,
                         ::testing::Values("FlueSystemFull.tovra", "SolarPlantFull.tovra", "EquationPlant.tovra"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });
