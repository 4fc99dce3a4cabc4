// The project button panel's rules: buttons by the forms present, pictures by step, the picture
// size setting, and the quote command of a flue project whose drawing is out of date.

#include "TestSupport.h"
#include "LanguageTexts.h"

#include "calc/drivers/DriverFrame.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/texts/DrawingIsOutOf.h"
#include "core/texts/ProjectChangedAfterIts.h"
#include "core/texts/WindowsDoNotCalculate.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/panel/model/PanelModel.h"

#include <gtest/gtest.h>

#include <map>

using namespace panelui;

namespace
{

std::vector<int> Numbers(const std::vector<PanelButton>& buttons)
{
    std::vector<int> out;
    for (const PanelButton& b : buttons)
        out.push_back(b.number);
    return out;
}

class PanelModelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ConfigVars().RemoveAll();
        SetUi(&ui);
        RegisterCalcDrivers(); // the flue system's quote rule comes from its discipline, as in the program
    }
    void TearDown() override
    {
        SetUi(nullptr);
        ConfigVars().RemoveAll();
    }
    SolarDoc* AddSub(const std::wstring& type, const std::wstring& name, const std::wstring& parent)
    {
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, type, L"3d", name, parent));
        return doc.subProjects.back().get();
    }

    testsupport::TempAppFolder app;
    HeadlessUi ui;
    TovraDoc doc;
};

TEST_F(PanelModelTest, ButtonsFollowTheFormsPresent)
{
    SolarDoc* sub = AddSub(L"pyr-x", L"Flue", L"Flue");
    EXPECT_EQ(Numbers(VisibleButtons(*sub)), (std::vector<int>{1, 2, 3}));
    app.write("Data/Gui/BuildingDlg.xml", "<x/>");
    app.write("Data/Gui/PrjDlg.xml", "<x/>");
    EXPECT_EQ(Numbers(VisibleButtons(*sub)), (std::vector<int>{1, 2, 3}));
    app.write("Data/Gui/PrjRefDlg.xml", "<x/>");
    EXPECT_EQ(Numbers(VisibleButtons(*sub)), (std::vector<int>{0, 1, 2, 3}));
    app.write("Data/Gui/solar_infoProject.xml", "<x/>");
    SolarDoc* withInfo = AddSub(L"solar", L"Solar", L"Solar");
    EXPECT_EQ(Numbers(VisibleButtons(*withInfo)), (std::vector<int>{0, 4, 1, 2, 3}));
    // A new sub-project: general data reached, the calculation only without information form.
    EXPECT_EQ(PictureKey(*sub, kButtonGeneralData), 0);
    EXPECT_EQ(PictureKey(*sub, kButtonCalculation), 1);
    EXPECT_EQ(PictureKey(*withInfo, kButtonCalculation), 8);
    EXPECT_EQ(PictureKey(*sub, kButtonResults), 9);
    EXPECT_EQ(PictureKey(*sub, kButtonQuote), 10);
}

TEST_F(PanelModelTest, PictureSizeSetting)
{
    EXPECT_EQ(PictureSize(), 96);
    EXPECT_EQ(ConfigVars().Get(L"menuButtonPngSize", L""), L"96");
    for (const auto& [text, size] :
         std::vector<std::pair<std::wstring, int>>{{L"64", 64}, {L"255", 255}, {L"256", 96}, {L"0", 96}, {L"-3", 96}}) {
        ConfigVars().Set(L"menuButtonPngSize", text);
        EXPECT_EQ(PictureSize(), size) << WideToUtf8(text);
    }
}

TEST_F(PanelModelTest, StepsNotReachedAreRefused)
{
    SolarDoc* sub = AddSub(L"pyr-x", L"Flue", L"Flue");
    int opened = 0;
    PanelHooks hooks;
    hooks.quoteDialog = [&](SolarDoc&) { ++opened; };
    hooks.results = [&](SolarDoc&) { ++opened; };
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::Refused);
    ClickButton(*sub, kButtonResults, hooks);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui.messages.size(), 2u);
    sub->panelFlags[kButtonQuote] = true;
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DialogOpened);
    EXPECT_EQ(opened, 1);
}

// A quote reads the design's numbers as an unattended quote does: an air duct of -10 m would be
// priced at a negative total. The window says which item, key and value in the program's language
// (the duct has no page of its own: its name and key), and opens no quote.
TEST_F(PanelModelTest, AQuoteOfAnImpossibleNumberIsRefusedNamingIt)
{
    testsupport::ShippedLanguageTexts texts(testsupport::ShippedLanguageTexts::Italian);
    SolarDoc* sub = AddSub(L"veltar", L"Duct", L"Duct");
    sub->panelFlags[kButtonQuote] = true;
    auto* duct = new SolarObject;
    duct->owner = sub;
    duct->id = 1;
    duct->varsDbObj.Set(L"NAME", L"Canale microforato TD 400");
    duct->varsDbObj.Set(L"GROUP", L"TUBAZIONE");
    duct->varsDbObj.Set(L"L_CANALE", L"-10");
    sub->items.push_back(duct);
    int opened = 0;
    PanelHooks hooks;
    hooks.quoteDialog = [&](SolarDoc&) { ++opened; };
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::Refused);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(WideToUtf8(ui.messages[0].text), "«Canale microforato TD 400», dato L_CANALE: il valore -10 m è fuori "
                                                 "dal suo intervallo: oltre 0 m, fino a 500 m.");
    EXPECT_TRUE(sub->quoteRows.empty());

    duct->varsDbObj.Set(L"L_CANALE", L"12");
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DialogOpened);
    EXPECT_EQ(opened, 1);
}

// A solar field whose collector count is still empty, or blank, has nothing to bill: the quote
// window, which showed "pz 0" under no red line, is not opened, and the message names the item and
// the key. Only a calculation sizes the field.
TEST_F(PanelModelTest, AQuoteOfACollectorCountLeftEmptyIsRefusedNamingIt)
{
    testsupport::ShippedLanguageTexts texts(testsupport::ShippedLanguageTexts::Italian);
    SolarDoc* sub = AddSub(L"solar", L"Home", L"Plant");
    sub->panelFlags[kButtonQuote] = true;
    auto* collector = new SolarObject;
    collector->owner = sub;
    collector->id = 1;
    collector->varsDbObj.Set(L"NAME", L"SOLIS F20");
    collector->varsDbObj.Set(L"GROUP", L"SOLARCOLL");
    sub->items.push_back(collector);
    int opened = 0;
    PanelHooks hooks;
    hooks.quoteDialog = [&](SolarDoc&) { ++opened; };
    for (const wchar_t* count : {L"", L" "}) {
        SCOPED_TRACE("numColl1 = \"" + WideToUtf8(count) + "\"");
        ui.messages.clear();
        collector->varsDbObj.Set(L"numColl1", count);
        EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::Refused);
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string said = WideToUtf8(ui.messages[0].text);
        EXPECT_NE(said.find("SOLIS F20"), std::string::npos) << said;
        EXPECT_NE(said.find("numColl1"), std::string::npos) << said;
    }
    collector->varsDbObj.Set(L"numColl1", L"2");
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DialogOpened);
    EXPECT_EQ(opened, 1);
}

// A boiler cascade is chosen by the unattended run only: its "Calcolo", its results and the
// information form's calculation say so in one sentence, the cascade's own (never the flue
// calculation's list of missing items a calculation of another sub-project left behind), and open
// neither the wizard nor a results window. A flue project's "Calcolo" opens its wizard as before.
TEST_F(PanelModelTest, ACascadeSaysHowItIsCalculatedAndOpensNoWizard)
{
    const std::vector<std::wstring> saved = LanguageStrings();
    LanguageStrings().assign(31300, std::wstring());
    LanguageStrings()[size_t(txt::WindowsDoNotCalculate)] = L"The windows do not calculate boiler cascades: /cg.";
    SolarDoc* cascade = AddSub(L"tar-q", L"Home", L"Cascata");
    SolarDoc* flue = AddSub(L"pyr-x", L"Home", L"Fumi");
    for (SolarDoc* sub : {cascade, flue})
        for (int b : {kButtonCalculation, kButtonResults})
            sub->panelFlags[size_t(b)] = true;
    int wizards = 0, results = 0;
    PanelHooks hooks;
    hooks.calculationWizard = [&](SolarDoc&, int, bool&) {
        ++wizards;
        return false;
    };
    hooks.results = [&](SolarDoc&) { ++results; };
    hooks.infoForm = [](SolarDoc&) { return 0x3026; };
    for (int button : {kButtonCalculation, kButtonResults, kButtonInfoForm})
        ClickButton(*cascade, button, hooks);
    EXPECT_EQ(wizards, 0);
    EXPECT_EQ(results, 0);
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const HeadlessUi::Message& m : ui.messages)
        EXPECT_EQ(m.text, L"The windows do not calculate boiler cascades: /cg.");

    ClickButton(*flue, kButtonCalculation, hooks);
    ClickButton(*flue, kButtonResults, hooks);
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(ui.messages.size(), 3u);
    LanguageStrings() = saved;
}

struct ChangedDesignCase {
    const char* name;
    const wchar_t* type;
    bool designMadeFirst; // the flue's question whether to make the design again comes first
};

class ChangedDesignTest : public PanelModelTest, public ::testing::WithParamInterface<ChangedDesignCase>
{
};

// A calculated and quoted design of every discipline the windows calculate, changed afterwards:
// "Risultati del calcolo" is greyed and says in one sentence that the project changed after its
// calculation, opening no results; "Preventivo" does not show the quote made before as it is (a
// flue system's asks to make its design again, every other's quote window asks to make the quote
// again, quoteOutdated). Calculated again, they open only once a case of the new calculation is
// applied.
TEST_P(ChangedDesignTest, ResultsAreCalculatedAgainAndTheQuoteAskedAbout)
{
    const std::vector<std::wstring> saved = LanguageStrings();
    LanguageStrings().assign(31300, std::wstring());
    LanguageStrings()[size_t(txt::ProjectChangedAfterIts)] = L"changed after the calculation";
    LanguageStrings()[size_t(txt::DrawingIsOutOf)] = L"drawing out of date";
    SolarDoc* sub = AddSub(GetParam().type, L"Home", L"Group");
    CaseMap results;
    Vars verdict; // a result the project does not hold
    verdict.Set(L"VER_GLOBALE", L"SI");
    results.Set(0, verdict);
    sub->resultMaps.push_back(results);
    sub->panelFlags[kButtonResults] = sub->panelFlags[kButtonQuote] = true;
    sub->projectVars.Set(L"VER_GLOBALE", L"NO"); // a case applied before
    sub->quoteRows.Add(Vars());
    int shown = 0, quotes = 0;
    PanelHooks hooks;
    hooks.results = [&](SolarDoc&) { ++shown; };
    hooks.quoteDialog = [&](SolarDoc& quoted) {
        ++quotes;
        EXPECT_EQ(quoted.quoteOutdated, 1) << "the quote window would show the old quote as current";
    };

    sub->MarkDesignChanged(DesignEdit::ItemChanged);
    EXPECT_EQ(PictureKey(*sub, kButtonResults), kButtonResults + 7) << "the results button stays lit";
    ClickButton(*sub, kButtonResults, hooks);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"changed after the calculation");

    ui.yesNoAnswer = IDNO; // the flue's design is not made again here
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DialogOpened);
    EXPECT_EQ(quotes, 1);
    EXPECT_EQ(ui.messages.size(), GetParam().designMadeFirst ? 2u : 1u);
    if (GetParam().designMadeFirst) {
        EXPECT_EQ(ui.messages.back().text, L"drawing out of date");
    }

    // Calculated again (the wizard's Finish offers the step, the calculation leaves results) and
    // closed without applying them: the project's results are still those of the design before.
    sub->panelFlags[kButtonResults] = true;
    NoteCalculated(*sub);
    ClickButton(*sub, kButtonResults, hooks);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(ui.messages.size(), GetParam().designMadeFirst ? 3u : 2u);
    EXPECT_EQ(ui.messages.back().text, L"changed after the calculation");
    // A case applied: the results open.
    NoteResultsApplied(*sub);
    ClickButton(*sub, kButtonResults, hooks);
    EXPECT_EQ(shown, 1);
    LanguageStrings() = saved;
}

const ChangedDesignCase kChangedDesigns[] = {
    {"Flue", L"pyr-x", true},       {"Chimney", L"zin-do", true}, {"Solar", L"solar", false},
    {"EquationPlant", L"equation", false}, {"Plant", L"plant", false}, {"Duct", L"veltar", false},
};
INSTANTIATE_TEST_SUITE_P(Disciplines, ChangedDesignTest, ::testing::ValuesIn(kChangedDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelModelTest, OutdatedFlueDrawingIsRebuiltOnlyFromAnExistingModel)
{
    SolarDoc* sub = AddSub(L"pyr-x", L"Flue", L"Flue");
    SolarDoc* drawing = AddSub(L"pyr-x", L"#1524", L"Flue");
    SolarDoc* design = AddSub(L"pyr-x", L"#1523", L"Flue");
    SolarDoc* otherDrawing = AddSub(L"pyr-x", L"#1524", L"Other");
    doc.currentSubDoc = sub;
    sub->panelFlags[kButtonQuote] = true;
    std::vector<std::wstring> openedModels;
    int tabsRemoved = 0;
    int dialogs = 0;
    PanelHooks hooks;
    sub->drawingOutdated = 1;
    hooks.elementModelsAvailable = [] { return true; };
    std::vector<SolarDoc*> tabsOf;
    hooks.removeDesignTabs = [&](const std::vector<SolarDoc*>& designs) {
        ++tabsRemoved;
        tabsOf = designs;
    };
    hooks.openModelFile = [&](int flags, const std::wstring& path) {
        EXPECT_EQ(flags, 0x14);
        openedModels.push_back(path);
        return true;
    };
    hooks.quoteDialog = [&](SolarDoc&) { ++dialogs; };

    // Cancel in the drawing question: nothing changes.
    ui.yesNoAnswer = IDCANCEL;
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::Cancelled);
    EXPECT_EQ(doc.subProjects.size(), 4u);

    // The 2-D model is missing: refused before any design sub-project is removed.
    ui.yesNoAnswer = IDYES;
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::ModelMissing);
    EXPECT_EQ(doc.subProjects.size(), 4u);
    EXPECT_EQ(tabsRemoved, 0);
    EXPECT_TRUE(openedModels.empty());

    // With the model: this project's designs go (by identity), the other project's stays.
    app.write("Data/SubPrjModels/pyr-x/2d.tovra", "<document/>");
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DesignRebuilt);
    ASSERT_EQ(doc.subProjects.size(), 2u);
    EXPECT_EQ(doc.subProjects[0].get(), sub);
    EXPECT_EQ(doc.subProjects[1].get(), otherDrawing);
    EXPECT_EQ(tabsRemoved, 1);
    EXPECT_EQ(tabsOf, (std::vector<SolarDoc*>{drawing, design}));
    ASSERT_EQ(openedModels.size(), 1u);
    EXPECT_EQ(openedModels[0], app.folder() + L"Data/SubPrjModels/pyr-x/2d.tovra");
    // The design made, its quote opens in the same command.
    EXPECT_EQ(dialogs, 1);
    dialogs = 0;

    // The design made last is the current sub-project (its tab was the last one shown) when the
    // quote is asked again: it goes, and the new design is made into this project's group, the
    // project current again (with no current sub-project the model would be loaded nowhere).
    SolarDoc* shownDesign = AddSub(L"pyr-x", L"#1523", L"Flue");
    doc.currentSubDoc = shownDesign;
    SolarDoc* currentWhenMade = nullptr;
    hooks.openModelFile = [&](int, const std::wstring& path) {
        currentWhenMade = doc.currentSubDoc;
        openedModels.push_back(path);
        return true;
    };
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DesignRebuilt);
    ASSERT_EQ(doc.subProjects.size(), 2u);
    EXPECT_EQ(tabsOf, (std::vector<SolarDoc*>{shownDesign}));
    EXPECT_EQ(currentWhenMade, sub);
    EXPECT_EQ(openedModels.size(), 2u);
    EXPECT_EQ(dialogs, 1);
    dialogs = 0;

    // A design the configuration cannot fill: the command ends (the generation said why), no
    // dialog opens.
    hooks.openModelFile = [](int, const std::wstring&) { return false; };
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DesignFailed);
    EXPECT_EQ(dialogs, 0);

    // A quote that exists and No to rebuilding the drawing: the quote dialog opens.
    sub->quoteRows.Add(Vars());
    ui.yesNoAnswer = IDNO;
    EXPECT_EQ(OpenQuote(*sub, hooks), QuoteOutcome::DialogOpened);
    EXPECT_EQ(dialogs, 1);
}

} // namespace

namespace
{

TEST_F(PanelModelTest, SimulationQuoteCalculatesAndQuotesItsEnabledPlantsFirst)
{
    SolarDoc* sim = AddSub(L"sim", L"Sim", L"Sim");
    SolarDoc* plantA = AddSub(L"plant", L"A", L"A");
    SolarDoc* plantB = AddSub(L"plant", L"B", L"B");
    SolarDoc* plantOff = AddSub(L"plant", L"C", L"C");
    plantA->subDocId = 11;
    plantB->subDocId = 12;
    plantOff->subDocId = 13;
    plantA->projectVars.Set(L"OFFER_PLANT_ENABLE", L"1");
    plantB->projectVars.Set(L"OFFER_PLANT_ENABLE", L"1");
    sim->panelFlags[kButtonQuote] = true;
    std::vector<SolarDoc*> activated;
    std::vector<std::pair<SolarDoc*, int>> calculated;
    int dialogs = 0;
    PanelHooks hooks;
    hooks.activateSubProject = [&](SolarDoc* s) { activated.push_back(s); };
    hooks.calculationWizard = [&](SolarDoc& s, int mode, bool&) {
        calculated.emplace_back(&s, mode);
        return true;
    };
    hooks.generatePlantQuote = [](SolarDoc& s) {
        Vars row;
        row.Set(L"CODE", s.subName);
        s.quoteRows.Add(row);
        return true;
    };
    hooks.quoteDialog = [&](SolarDoc& s) {
        EXPECT_EQ(&s, sim);
        ++dialogs;
    };
    EXPECT_EQ(OpenQuote(*sim, hooks), QuoteOutcome::DialogOpened);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Started from the plant's quote: calculation mode 5.
    EXPECT_EQ(calculated, (std::vector<std::pair<SolarDoc*, int>>{{plantA, 5}, {plantB, 5}}));
    EXPECT_EQ(activated, (std::vector<SolarDoc*>{plantA, plantB, nullptr}));
    for (SolarDoc* plant : {plantA, plantB}) {
        ASSERT_EQ(plant->quoteRows.size(), 1u);
        EXPECT_EQ(plant->quoteRows[0].Get(L"ORIGIN_SUB_PREV", L""), L"PLANT");
    }
    EXPECT_TRUE(plantOff->quoteRows.empty());
    EXPECT_EQ(dialogs, 1);
}

// A plant that names a group of the simulation's quote (LEVEL1_REPLACE) has its rows offered for
// that group while the simulation's quote window is open, and only then: a plant without the name,
// a name of blanks and an entry an earlier command left are not offered, and nothing stays once
// the window is closed (the entries point into the plants' own rows).
TEST_F(PanelModelTest, PlantsNamingAGroupOfTheSimulationsQuoteOfferTheirRowsForIt)
{
    SolarDoc* sim = AddSub(L"sim", L"sim", L"Sim");
    SolarDoc* named = AddSub(L"plant", L"A", L"Sim");
    SolarDoc* unnamed = AddSub(L"plant", L"B", L"Sim");
    SolarDoc* blank = AddSub(L"plant", L"C", L"Sim");
    named->subDocId = 11;
    unnamed->subDocId = 12;
    blank->subDocId = 13;
    for (SolarDoc* plant : {named, unnamed, blank})
        plant->projectVars.Set(L"OFFER_PLANT_ENABLE", L"1");
    named->projectVars.Set(L"LEVEL1_REPLACE", L" 08 Impianti ");
    blank->projectVars.Set(L"LEVEL1_REPLACE", L"  ");
    sim->panelFlags[kButtonQuote] = true;
    VarsArray left;
    sim->quoteObjects[L"left by an earlier quote"] = &left;
    PanelHooks hooks;
    hooks.calculationWizard = [](SolarDoc&, int, bool&) { return true; };
    hooks.generatePlantQuote = [](SolarDoc&) { return true; };
    std::map<std::wstring, void*> offered;
    hooks.quoteDialog = [&](SolarDoc& s) { offered = s.quoteObjects; };
    EXPECT_EQ(OpenQuote(*sim, hooks), QuoteOutcome::DialogOpened);
    EXPECT_EQ(offered, (std::map<std::wstring, void*>{{L"08 Impianti", &named->quoteRows}}));
    EXPECT_TRUE(sim->quoteObjects.empty());
    EXPECT_EQ(unnamed->projectVars.IndexOf(L"LEVEL1_REPLACE"), -1) << "the name was added to the plant";
    // No quote of the simulation yet: nothing to make again.
    EXPECT_EQ(sim->quoteOutdated, 0);

    // A quote the simulation made before (its lump sum where the plant's rows go) is offered to be
    // made again; without a plant that names a group, it stands.
    struct Row {
        const char* name;
        const wchar_t* level; // the named plant's LEVEL1_REPLACE
        int outdated;
    } rows[] = {{"a plant names a group", L"08 Impianti", 1}, {"no plant names a group", L"", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        named->projectVars.Set(L"LEVEL1_REPLACE", row.level);
        sim->quoteRows.clear();
        sim->quoteRows.Add(Vars());
        sim->quoteOutdated = 0;
        EXPECT_EQ(OpenQuote(*sim, hooks), QuoteOutcome::DialogOpened);
        EXPECT_EQ(sim->quoteOutdated, row.outdated);
    }
}

} // namespace

// The calculation wizard's end as the panel goes on from it: Finish has run the calculation and its
// results already, a run-through that finished its last page by itself goes on to the results
// without having shown them, and every other end (the Calculate buttons, Cancel) stops there.
TEST(PanelWizardEnd, OnlyFinishAndARunThroughGoOn)
{
    struct Row {
        const char* name;
        int endCode;
        bool calculated;
        bool done;
    };
    const Row rows[] = {
        {"Finish", 0x3025, true, true},
        {"finished by itself", 0x3028, false, true},
        {"Calculate", 0x3026, false, false},
        {"Calculate and quote", 0x3027, false, false},
        {"Cancel", 2, false, false},
        {"closed without an end", 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CalculationWizardEnd end = ReadCalculationWizardEnd(row.endCode);
        EXPECT_EQ(end.calculated, row.calculated);
        EXPECT_EQ(end.done, row.done);
    }
}

// The quote follows the results window only after a calculation for a quote (mode 1) or the plant
// quote's run-through (mode 5), and only when the window ended with OK.
TEST(PanelQuoteAfterResults, OnlyACalculationForAQuoteEndedWithOkLeadsOn)
{
    struct Row {
        const char* name;
        int mode;
        bool resultsOk;
        bool quote;
    };
    const Row rows[] = {
        {"plain calculation", 0, true, false},      {"calculation and quote", 1, true, true},
        {"calculation and quote cancelled", 1, false, false}, {"single form", 3, true, false},
        {"project information", 4, true, false},    {"run through by the plant quote", 5, true, true},
        {"run through cancelled", 5, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QuoteFollowsResults(row.mode, row.resultsOk), row.quote);
    }
}

