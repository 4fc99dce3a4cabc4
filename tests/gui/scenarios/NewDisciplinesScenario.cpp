// Every discipline started from New as a designer starts it: the start dialog's New, the
// discipline's document model picked in the new-document dialog (its folder in the tree, the model
// in the list with its preview), "Calcolo" pressed before anything is placed (the message names the
// items to add, in the program's language, without a path or a key, and the results button stays
// grey), the items the model leaves to the designer dragged from the catalogue tree onto the
// design, the project panel's "Calcolo" with its wizard gone through (a value the catalogue leaves
// to the designer asked for by its page, which refuses Avanti naming its row, then typed on it), and
// the results window read: every
// model leads to a calculation once its items are placed, its figures in the units the samples show,
// and its verdict with its reasons those of the unattended run of the project saved.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/Appliance.h"
#include "core/texts/CalculationCannotStartFormula.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/ChimneyBase.h"
#include "core/texts/Chimney_24692.h"
#include "core/texts/InvalidDataCorrectHighlighted.h"
#include "core/texts/MicroPerforatedDuct.h"
#include "core/texts/NumberOfCollectors.h"
#include "core/texts/SolarCollector_31110.h"
#include "core/texts/StorageTank.h"
#include "core/texts/Terminal.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Processes.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace guitest;

namespace
{

struct Discipline {
    const char* name;
    const char* folder;                          // the models' folder in the new-document dialog
    const char* model;                           // the model in its list
    const char* type;                            // the sub-project's type
    std::vector<std::vector<wxString>> placed;   // the tree entries the designer drags in
    bool wizard;                                 // whether the calculation asks its pages
    const wchar_t* figure;                       // a result the window must show ("" none)
    const wchar_t* unit;                         // the unit it shows beside it ("" none)
    std::function<std::wstring()> before;        // what the message says before the items are placed
    const wchar_t* unitCell = L"";               // the cell that shows the unit ("" the figure's own)
    // What the catalogue leaves to the designer once the items are placed: what the page of that
    // kind says when it refuses Avanti without it (empty: none), and the cell of the page where the
    // designer types the value.
    std::function<std::wstring()> placedLacks = nullptr;
    const wchar_t* pageKind = L"";
    const wchar_t* cell = L"";
    const char* typed = "";
    // The switch of its unattended calculation ("" for one the windows alone calculate): the
    // project saved and run so gives the case the window's verdict with the same reasons.
    const char* unattended = "";
};

// What a case's verdict and reasons read as: the summary's picture turned into the unattended
// table's word, and the errors and warnings in their order.
struct Verdicts {
    std::wstring word;
    std::vector<std::wstring> errors, warnings;
};

// The window's picture of a verdict as the unattended table's word.
std::wstring WordOfPicture(const std::wstring& picture)
{
    if (picture == L"\u2714")
        return L"valid";
    if (picture == L"\u26A0")
        return L"warning";
    if (picture == L"\u2718")
        return L"error";
    return L"(" + picture + L")";
}

// The first case of the solution table an unattended run wrote into the project (its word and the
// errors and warnings of its data table's notes, "<li>" items after the heading of each).
Verdicts UnattendedVerdicts(const std::filesystem::path& project, const std::wstring& listName)
{
    Verdicts out;
    XmlTree tree;
    if (!tree.Load(project.wstring(), false))
        return out;
    XmlNode* list = nullptr;
    std::function<void(XmlNode*)> find = [&](XmlNode* node) {
        for (XmlNode* c = XmlNode::FirstChild(node); c && !list; c = XmlNode::Next(c))
            if (XmlNode::IsElement(c)) {
                if (XmlNode::GetName(c) == listName)
                    list = c;
                else
                    find(c);
            }
    };
    find(tree.root);
    auto rows = [](XmlNode* table) {
        std::vector<std::vector<std::wstring>> out;
        for (XmlNode* r = XmlNode::FirstChild(XmlNode::FindChild(table, L"result")); r; r = XmlNode::Next(r)) {
            std::vector<std::wstring> cols;
            for (XmlNode* c = XmlNode::FirstChild(r); c; c = XmlNode::Next(c))
                if (XmlNode::IsElement(c) && XmlNode::GetName(c) == L"col")
                    cols.push_back(XmlNode::GetText(c));
            out.push_back(cols);
        }
        return out;
    };
    if (list) {
        const auto summary = rows(XmlNode::FindChild(list, L"solutionName"));
        if (summary.size() > 1 && !summary[1].empty())
            out.word = summary[1][0];
        for (const auto& cols : rows(XmlNode::FindChild(list, L"dataResult1"))) {
            if (cols.size() < 2 || cols[0] != L"Note")
                continue;
            const std::wstring& html = cols[1];
            const size_t warningsAt = html.find(L"warning.gif");
            for (size_t at = html.find(L"<li>"); at != std::wstring::npos; at = html.find(L"<li>", at + 4)) {
                const std::wstring item = html.substr(at + 4, html.find(L"</li>", at) - at - 4);
                (warningsAt != std::wstring::npos && at > warningsAt ? out.warnings : out.errors).push_back(item);
            }
        }
    }
    tree.Free();
    return out;
}

// The text a form's cell shows, as the designer reads it.
std::wstring ShownText(GridFormWindow& form, const std::wstring& id)
{
    const GridCell* cell = form.Form().FindCell(id);
    return cell ? form.Form().Table().Text(cell->top, cell->left) : std::wstring(L"(no cell)");
}

// The language's sentence that the project lacks the items of the texts ids.
std::wstring Lacks(std::initializer_list<int> ids)
{
    std::wstring names;
    for (int id : ids)
        names += (names.empty() ? L"" : L", ") + GetLanguageString(id);
    return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartProject), {names});
}

void PrintTo(const Discipline& d, std::ostream* os)
{
    *os << d.name;
}

class NewDisciplines : public ShippedProgram, public ::testing::WithParamInterface<Discipline>
{
};

TEST_P(NewDisciplines, StartFromNewCalculateBeforeAndAfterPlacingTheItems)
{
    const Discipline& d = GetParam();
    TovraDoc* doc = NewFromStartDialog(d.folder, d.model);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->subProjects.empty());
    SolarDoc& sub = *doc->subProjects.front();
    EXPECT_EQ(WideToUtf8(sub.typeKey), d.type);
    Step(std::string("the new ") + d.name + " project");

    // Calcolo before anything is placed: no results window, the message says what to add.
    if (d.before) {
        auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
        ASSERT_NE(panel, nullptr);
        // The wizard's pages of what the model holds come first, gone through unchanged.
        SeenDialog pages;
        if (d.wizard)
            pages = WhenDialogShows<WizardDialog>([](WizardDialog& dialog) { NextToFinish(dialog); });
        const SeenDialog message = WhenMessageBoxShows(GetLanguageString(1699), wxID_OK, [&](const wxRect&) {
            Step("the message before the items are placed");
        });
        ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
        ASSERT_TRUE(Pump([&] { return message->ended; }, 120000)) << "no message";
        const std::wstring shown = message->message.ToStdWstring();
        EXPECT_NE(shown.find(d.before()), std::wstring::npos) << WideToUtf8(shown);
        for (const wchar_t* not_ : {L"/", L"SIM_COMPONENT", L"TUBAZIONE", L"SOLARCOLL", L"TovraEng", L"REPLACE",
                                    L"Errore nel pre-caricamento"})
            EXPECT_EQ(shown.find(not_), std::wstring::npos) << WideToUtf8(not_) << " in " << WideToUtf8(shown);
        EXPECT_TRUE(sub.resultMaps.empty()) << "a case of a model that lacks its items";
        // The refused calculation leaves nothing to show: the results button is grey again, with
        // or without wizard pages before the calculation.
        PumpFor(300);
        Step("the panel after the refusal");
        EXPECT_TRUE(panel->ShowsGreyed(panelui::kButtonResults)) << "the results button offers results that are not there";
    }
    if (d.placed.empty())
        return; // placed and calculated by the flue's own day (FlueDayScenario)
    const size_t before = sub.items.size();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    Step("the catalogue tree");
    for (const auto& path : d.placed)
        ASSERT_NE(PlaceFromTree(Frame(), path, sub, nullptr, path.back().utf8_string()), nullptr);
    EXPECT_EQ(sub.items.size(), before + d.placed.size());
    Step("the items placed");
    ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true);

    // Calcolo with the placed items as the catalogue gives them: a value the catalogue cannot know
    // is asked for by its page, which refuses Avanti naming the page and the row, as the run
    // refuses the project; the designer gives the wizard up and nothing is calculated.
    if (d.placedLacks) {
        auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
        ASSERT_NE(panel, nullptr);
        std::wstring said, left;
        const SeenDialog pages = WhenDialogShows<WizardDialog>([&](WizardDialog& dialog) {
            NextToTheLastPage(dialog, [&](WizardDialog& shown) {
                if (!shown.CurrentPage() || shown.CurrentPage()->Kind() != d.pageKind)
                    return true;
                const SeenDialog box = WhenMessageBoxShows(
                    GetLanguageString(txt::InvalidDataCorrectHighlighted), wxID_OK,
                    [&](const wxRect&) { Step("the page asks for the value the catalogue cannot know"); });
                EXPECT_TRUE(Click(shown.NextButton()));
                EXPECT_TRUE(Pump([&] { return box->ended; }, 10000)) << "no message";
                said = box->message.ToStdWstring();
                // Without a window manager the closed box leaves the main window above the wizard.
                shown.Raise();
                PumpFor(200);
                left = shown.CurrentPage() ? shown.CurrentPage()->Kind() : L"";
                return false;
            });
            EXPECT_TRUE(Click(FindById(&dialog, wxID_CANCEL)));
        });
        ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
        ASSERT_TRUE(Pump([&] { return pages->ended; }, 120000)) << "the wizard did not close";
        EXPECT_EQ(left, d.pageKind) << "the page was left";
        EXPECT_NE(said.find(d.placedLacks()), std::wstring::npos) << WideToUtf8(said);
        EXPECT_TRUE(sub.resultMaps.empty()) << "a case of a plant that lacks a value";
    }

    std::function<void(WizardDialog&)> wizard;
    bool typed = false;
    if (d.wizard)
        wizard = [&](WizardDialog& dialog) {
            NextToFinish(dialog, [&](WizardDialog& page) {
                if (d.pageKind[0] && page.CurrentPage() && page.CurrentPage()->Kind() == d.pageKind && !typed) {
                    typed = TypeInFormCell(page.CurrentGrid(), d.cell, d.typed);
                    PumpFor(200);
                    Step(std::string("typed on the ") + WideToUtf8(d.pageKind) + " page");
                }
                return true;
            });
        };
    std::wstring shown, unit;
    double need = 0, solar = 0;
    Verdicts window;
    guitest::CalculateFromPanel(Frame(), "Calcolo", wizard, [&](results::ResultsDialog& dialog) {
        PumpFor(300);
        window.word = WordOfPicture(dialog.Summary()->Form().Table().Text(1, 2));
        for (const results::CaseNote& note : dialog.Model().notes)
            (note.error ? window.errors : window.warnings).push_back(note.text);
        if (!dialog.ResultGrids().empty() && d.figure[0]) {
            GridFormWindow& grid = *dialog.ResultGrids()[0];
            shown = grid.Form().GetValue(d.figure);
            const std::wstring figure = d.figure;
            const size_t last = figure.rfind(L"_graph_lastVal_um");
            if (d.unitCell[0])
                unit = ShownText(grid, d.unitCell);
            else if (last != std::wstring::npos)
                unit = grid.Form().GetValue(figure.substr(0, last) + L"_um");
            if (d.pageKind[0]) {
                // The hot-water need and the solar part of it, a year, as the window shows them.
                need = std::atof(WideToUtf8(grid.Form().GetValue(L"EnRichAcsY")).c_str());
                solar = std::atof(WideToUtf8(shown).c_str());
            }
        }
        Click(FindById(&dialog, wxID_CANCEL));
    });
    if (d.pageKind[0]) {
        EXPECT_TRUE(typed) << "no " << WideToUtf8(d.pageKind) << " page";
    }
    ASSERT_FALSE(sub.resultMaps.empty()) << "nothing calculated";
    const Vars* project = sub.resultMaps[0].Find(0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(Vars(*project).Get(L"CALC_DRIVER_ERROR", L""), L"");
    if (d.figure[0]) {
        EXPECT_FALSE(shown.empty()) << "the window shows no " << WideToUtf8(d.figure);
    }
    if (d.unit[0] && d.unitCell[0]) {
        EXPECT_NE(unit.find(d.unit), std::wstring::npos) << WideToUtf8(unit);
    } else if (d.unit[0]) {
        EXPECT_EQ(unit, d.unit) << WideToUtf8(d.figure);
    }
    // Four collectors of 1.85 m2 in Milan: 7.4 m2 of absorber take some 9,000 kWh of sun a year on
    // the horizontal (about 1,250 kWh/m2), several times the hot water's need of some 2,500 kWh; at
    // a third of it collected they cover most of it, in no case less than a quarter and never more
    // than all. The field without its collectors gave the store's own few kWh a month.
    if (d.pageKind[0]) {
        EXPECT_GT(need, 2000.0) << "the hot water's need";
        EXPECT_GT(solar, 0.25 * need) << "the collectors typed do not count";
        EXPECT_LE(solar, need);
    }
    // Saved and calculated unattended as the program ships: the run's table gives the case the
    // window's verdict, with the same errors and warnings.
    if (d.unattended[0]) {
        const std::filesystem::path saved = Project(std::string("New") + d.name + ".tovra");
        const SeenDialog where = AnswerFileDialog(saved.string());
        ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
        TovraDoc* document = sub.owner;
        ASSERT_TRUE(Pump([&] { return std::filesystem::exists(saved) && !document->IsModified(); }, 20000))
            << "File > Save wrote nothing";
        const std::filesystem::path folder = Folder() / "unattended";
        std::filesystem::create_directories(folder);
        const std::filesystem::path copy = folder / saved.filename();
        std::filesystem::copy_file(saved, copy, std::filesystem::copy_options::overwrite_existing);
        const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
        const platform::ProcessResult run =
            platform::RunProcess(program, {program, d.unattended, copy.string()}, folder.string(), 600000);
        EXPECT_EQ(run.exitCode, 0);
        const std::wstring list =
            std::string(d.unattended) == "/ce" ? L"solutionList_hybrid" : std::wstring(L"solutionList");
        const Verdicts unattended = UnattendedVerdicts(copy, list);
        EXPECT_EQ(WideToUtf8(unattended.word), WideToUtf8(window.word));
        EXPECT_EQ(unattended.errors, window.errors);
        EXPECT_EQ(unattended.warnings, window.warnings);
    }
    // The rooms' mean temperature in degrees Celsius: both rooms cool from 20 degC towards the
    // outside air at 5 degC, so the mean ends between the two, never in kelvin (above 273).
    if (std::wstring(d.figure) == L"Tmedia_graph_lastVal_um") {
        const double mean = std::atof(WideToUtf8(shown).c_str());
        EXPECT_GT(mean, 5.0) << WideToUtf8(shown);
        EXPECT_LT(mean, 20.0) << WideToUtf8(shown);
    }
}

const Discipline kDisciplines[] = {
    // The flue model names the four items it lacks; its placing is the flue day's.
    {"Flue",
     "Camini",
     "Impianto fumario",
     "pyr-x",
     {},
     true,
     L"",
     L"",
     [] {
         return Lacks({txt::Appliance, txt::Chimney_24692, txt::ChimneyBase, txt::Terminal});
     }},
    // The solar model lacks its collectors and its store: without a store no load gets any solar
    // share, and the message names both (once a store is placed, a plant without collectors is
    // calculated with the collector the catalogue offers first).
    {"Solar",
     "Solare",
     "Impianto solare",
     "solar",
     {{"Collettori solari", "Collettori solari"}, {"Accumuli", "Accumuli a un serpentino"}},
     true,
     L"FacsY",
     L"",
     [] {
         return Lacks({txt::SolarCollector_31110, txt::StorageTank});
     },
     L"",
     nullptr,
     L"",
     L"",
     "",
     "/c"},
    // The room and its units are in the model: the duct is the designer's.
    // The static pressure at the duct's end, in pascal as the sample shows it.
    {"AirDuct",
     "Diffusione aria",
     "Canale microforato",
     "veltar",
     {{"Canali microforati", "Canali microforati"}},
     false,
     L"RISC_PressStJ",
     L"[Pa]",
     [] { return Lacks({txt::MicroPerforatedDuct}); },
     L"RISC_PressSt_text"},
    // The hybrid plant lacks its solar collectors and its store; the collector placed from the
    // catalogue does not say how many of it the field has: the designer types four on its page.
    // The solar part of the hot water, a year, in kWh as the sample shows it.
    {"EquationPlant",
     "Impianti",
     "Impianto a equazioni",
     "equation",
     {{"Collettori solari", "Collettori solari"}, {"Accumuli", "Accumuli a un serpentino"}},
     true,
     L"EnSolarAcsY",
     L"[kWh]",
     [] {
         return Lacks({txt::SolarCollector_31110, txt::StorageTank});
     },
     L"EnSolarAcs_text",
     [] { return L"riga «" + GetLanguageString(txt::NumberOfCollectors) + L"»: valore richiesto"; },
     L"SolarColl",
     L"numColl1",
     "4",
     "/ce"},
    // One room of the two its mean temperature averages.
    {"Simulation",
     "Simulazioni",
     "Simulazione di locali",
     "sim",
     {{"Componenti di simulazione", "Locali"}},
     false,
     L"Tmedia_graph_lastVal_um",
     L"\u00B0C",
     [] {
         return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartFormula),
                                   {L"Tmedia", L"T_2", 2, L"Locale riscaldato"});
     }},
};

INSTANTIATE_TEST_SUITE_P(Models, NewDisciplines, ::testing::ValuesIn(kDisciplines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
