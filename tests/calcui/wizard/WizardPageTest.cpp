// A wizard page's check and commit, its activation, the parameter copy between objects, and the
// sheet's choice of pages.

#include "ItalianTyping.h"
#include "WizardTestSupport.h"

#include "core/Formula.h"
#include "core/Log.h"

#include <array>

using namespace wiztest;

namespace
{

class CommitTest : public WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        WriteForm(L"ChimneyTerm", {{"ALTEZZA", ""}, {"ENABLE_SPOST", ""}, {"CURVA_SPOST", ""}},
                  "<id name=\"ALTEZZA\" grandezza=\"length\" um=\"m\" ndecimali=\"2\" min=\"1\" max=\"50\" "
                  "minwarning=\"2\" maxwarning=\"30\"/>");
        item = Place(L"Camino", L"PYRX_CHIMNEY", L"ChimneyTerm",
                     {{L"ALTEZZA", L"10"}, {L"CURVA_SPOST", L"Curva 45"}, {L"ENABLE_SPOST", L"1"}});
        ASSERT_NE(item, nullptr);
        OpenSheet();
    }
    SolarObject* item = nullptr;
};

TEST_F(CommitTest, AnInvalidPageStoresNothingAndSaysTheDataIsInvalid)
{
    const std::wstring before = item->varsDbObj.ToText();
    TypeInto(L"ALTEZZA", L"80");
    TypeInto(L"ENABLE_SPOST", L"0");
    EXPECT_EQ(Page().ValidatePage(false), -1);
    EXPECT_EQ(item->varsDbObj.ToText(), before);
    // The box names the first refused value by the page's title and its row's label.
    LanguageStrings().resize(32000);
    LanguageStrings()[31914] = L"page %s, row %s: %s";
    EXPECT_FALSE(Page().OnWizardNext(false));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind(L"text 1242\npage " + Page().title + L", row ALTEZZA: ", 0), 0u)
        << WideToUtf8(Messages()[0]);
    EXPECT_EQ(item->varsDbObj.ToText(), before);
    EXPECT_FALSE(item->object->defined);
    EXPECT_EQ(sub->dataChanged, 0);
    EXPECT_EQ(sub->quoteOutdated, 0);
    EXPECT_EQ(sub->drawingOutdated, 0);
}

TEST_F(CommitTest, ADeclinedWarningStoresNothingAndSaysWhy)
{
    const std::wstring before = item->varsDbObj.ToText();
    TypeInto(L"ALTEZZA", L"40"); // above the warning limit
    state.ui.yesNoAnswer = IDNO;
    EXPECT_EQ(Page().ValidatePage(false), 0);
    EXPECT_EQ(item->varsDbObj.ToText(), before);
    EXPECT_EQ(Page().status, L"text 22510 [%s]");
    EXPECT_EQ(sub->dataChanged, 0);
    EXPECT_EQ(sub->quoteOutdated, 0);
    // Declining is not reported as invalid data.
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"text 1705"});
    state.ui.yesNoAnswer = IDYES;
    EXPECT_EQ(Page().ValidatePage(false), 1);
    EXPECT_FLOAT_EQ(item->varsDbObj.GetFloat(L"ALTEZZA", 0), 40.0f);
    EXPECT_TRUE(Page().status.empty());
}

TEST_F(CommitTest, AValidPageIsStoredAndAnOffsetSwitchedOffClearsItsBends)
{
    item->varsDbObj.Set(L"CURVA_SPOST1", L"Curva 30");
    TypeInto(L"ALTEZZA", L"12");
    TypeInto(L"ENABLE_SPOST", L"0");
    EXPECT_TRUE(Page().OnWizardNext(false));
    EXPECT_FLOAT_EQ(item->varsDbObj.GetFloat(L"ALTEZZA", 0), 12.0f);
    for (const wchar_t* bend : {L"CURVA_SPOST", L"CURVA_SPOST1", L"CURVA_SPOST2"})
        EXPECT_EQ(item->varsDbObj.Get(bend, L"?"), L"") << WideToUtf8(bend);
    EXPECT_TRUE(item->object->defined);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Messages().empty());
    // Stored data: the results, the quote and the drawing made from the data are no longer up
    // to date.
    EXPECT_EQ(sub->dataChanged, 1);
    EXPECT_EQ(sub->quoteOutdated, 1);
    EXPECT_EQ(sub->drawingOutdated, 1);
}

// The height typed with a decimal comma, as Italian writes it, is the one stored: 13.5 m. A text
// that is no number is refused as it is typed and the cell keeps 10 m; the window says so once the
// edit is over, and a page left before it has (Next clicked while the cell was being edited) stays,
// saying why, and stores nothing.
TEST_F(CommitTest, AHeightTypedWithADecimalCommaIsStoredAndARefusedOneKeepsThePage)
{
    typingtest::ItalianTyping italian;
    CGridWnd& form = Form();
    std::vector<std::wstring> toSay;
    form.onTypingRefused = [&](const std::wstring& sentence) { toSay.push_back(sentence); };
    const GridCell* height = form.FindCell(L"ALTEZZA");
    ASSERT_NE(height, nullptr);
    const std::wstring before = item->varsDbObj.ToText();
    form.OnGridEditStarted(height->top, height->left);
    form.OnGridEditEnded(height->top, height->left, L"13,5,1");
    ASSERT_EQ(toSay.size(), 1u);
    EXPECT_EQ(toSay[0], L"ALTEZZA: «13,5,1» non è un numero, che si scrive come 12,5");
    EXPECT_FALSE(Page().OnWizardNext(false));
    EXPECT_EQ(Page().status, toSay[0]);
    EXPECT_EQ(item->varsDbObj.ToText(), before);
    form.OnGridEditStarted(height->top, height->left);
    form.OnGridEditEnded(height->top, height->left, L"13,5");
    EXPECT_TRUE(Page().OnWizardNext(false));
    EXPECT_EQ(item->varsDbObj.Get(L"ALTEZZA", L""), L"13.5");
}

// A value stored on a page of a calculated project: its results are no longer the design's, and
// the results step waits for the next calculation; the results themselves stay.
TEST_F(CommitTest, AValueStoredAfterACalculationTakesTheResultsStepBack)
{
    CaseMap results;
    results.Set(0, Vars());
    sub->resultMaps.push_back(results);
    sub->panelFlags[2] = true;
    TypeInto(L"ALTEZZA", L"12");
    EXPECT_TRUE(Page().OnWizardNext(false));
    EXPECT_EQ(sub->resultsOutdated, 1);
    EXPECT_FALSE(sub->panelFlags[2]);
    EXPECT_EQ(sub->resultMaps.size(), 1u);
}

// A page of a defined item gone through as it shows: nothing is stored, the document stays
// unmodified and the results, the quote and the drawing stay current. Changing a value afterwards
// modifies it.
TEST_F(CommitTest, APageGoneThroughUnchangedLeavesTheDocumentUnmodified)
{
    item->object->defined = true;
    doc.SetModifiedFlag(false);
    const std::wstring before = item->varsDbObj.ToText();
    EXPECT_TRUE(Page().OnWizardNext(false));
    EXPECT_EQ(item->varsDbObj.ToText(), before);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(sub->dataChanged, 0);
    EXPECT_EQ(sub->quoteOutdated, 0);
    EXPECT_EQ(sub->drawingOutdated, 0);
    TypeInto(L"ALTEZZA", L"11");
    EXPECT_TRUE(Page().OnWizardNext(false));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(sub->dataChanged, 1);
}

TEST_F(CommitTest, ANoticeIsShownFirstAtEveryCheck)
{
    Page().notice = L"check the curves";
    EXPECT_TRUE(Page().OnWizardNext(false));
    EXPECT_TRUE(Page().OnWizardBack(false));
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"check the curves", L"check the curves"}));
}

// --- activation -----------------------------------------------------------------------------------

class ActivationTest : public WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        WriteForm(L"Terminal", {{"COEFF", ""}}, "", "text=\"Terminale\"");
        WriteForm(L"Base", {{"COEFF", ""}});
    }
};

// In English a page names its item by the item's English name where the catalogue gives one
// (NAME.ENG), else by its own name.
TEST_F(ActivationTest, InEnglishTheTitleNamesTheItemInEnglish)
{
    Place(L"Edificio residenziale", L"PYRX_BUILDING", L"Terminal", {{L"NAME.ENG", L"Residential building"}});
    Place(L"Cappello", L"PYRX_TERMINAL", L"Base");
    const std::wstring language = LanguageCode();
    LanguageCode() = L"ENG";
    OpenSheet();
    ASSERT_EQ(sheet->pages.size(), 2u);
    std::vector<std::wstring> titles;
    for (size_t i = 0; i < sheet->pages.size(); ++i)
        titles.push_back(Page(i).Activate(i == 0, i + 1 == sheet->pages.size()).title);
    LanguageCode() = language;
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Cappello", L"Terminale : Residential building"}));
}

TEST_F(ActivationTest, ButtonsAndTitleFollowThePagesPlace)
{
    SolarObject* base = Place(L"Base A", L"PYRX_BASE", L"Base");
    Place(L"Cappello", L"PYRX_TERMINAL", L"Terminal");
    OpenSheet();
    ASSERT_EQ(sheet->pages.size(), 2u);
    PageActivation first = Page(0).Activate(true, false);
    EXPECT_FALSE(first.back);
    EXPECT_TRUE(first.next);
    EXPECT_EQ(first.title, L"Base A"); // no grid title: the name alone
    PageActivation last = Page(1).Activate(false, true);
    EXPECT_TRUE(last.back && last.finish);
    EXPECT_FALSE(last.next);
    EXPECT_EQ(last.title, L"Terminale : Cappello");
    EXPECT_FALSE(last.show1187 || last.show1188 || last.checkVisible);

    // Opened for one object: Finish only, and finishing sets no panel flag.
    sheet = std::make_unique<WizardSheet>(kModePlain, sub, base, nullptr, L"", L"");
    ASSERT_EQ(sheet->pages.size(), 2u);
    EXPECT_EQ(sheet->FirstPage(), 0);
    CGridWnd form;
    ASSERT_TRUE(sheet->pages[0]->Setup(form));
    PageActivation single = sheet->pages[0]->Activate(true, false);
    EXPECT_TRUE(single.finish);
    EXPECT_FALSE(single.back || single.next);
    const std::vector<bool> flags = sub->panelFlags;
    EXPECT_TRUE(sheet->pages[0]->OnWizardFinish(false));
    EXPECT_EQ(sub->panelFlags, flags);
}

TEST_F(ActivationTest, SkippedAndInactivePagesArePassedOver)
{
    SolarObject* base = Place(L"Base A", L"PYRX_BASE", L"Base");
    base->varsDbObj.Set(L"bNotWizard", L"TRUE");
    SolarObject* terminal = Place(L"Cappello", L"PYRX_TERMINAL", L"Terminal");
    terminal->object->vars.Set(L"ACTIVE_WIZARD", L"0");
    OpenSheet(kModePlain);
    EXPECT_EQ(Page(0).Activate(true, false).navigation, PageActivation::PassOver);
    EXPECT_EQ(Page(1).Activate(false, true).navigation, PageActivation::Show); // inactive counts in mode 1 only
    OpenSheet(kModeToQuote);
    EXPECT_EQ(Page(1).Activate(false, true).navigation, PageActivation::PassOver);
    // "yes" is no true word; a sheet opened on the item itself shows it.
    base->varsDbObj.Set(L"bNotWizard", L"yes");
    OpenSheet(kModePlain);
    EXPECT_EQ(Page(0).Activate(true, false).navigation, PageActivation::Show);
    base->varsDbObj.Set(L"bNotWizard", L"TRUE");
    OpenSheet(kModePlain, base);
    EXPECT_EQ(Page(0).Activate(true, false).navigation, PageActivation::Show);
}

TEST_F(ActivationTest, ModeFiveRunsThroughAndTheLastPageEndsTheSheet)
{
    Place(L"Base A", L"PYRX_BASE", L"Base");
    Place(L"Cappello", L"PYRX_TERMINAL", L"Terminal");
    OpenSheet(kModeAutoRun);
    EXPECT_EQ(Page(0).Activate(true, false).navigation, PageActivation::PassOver);
    const PageActivation last = Page(1).Activate(false, true);
    EXPECT_EQ(last.navigation, PageActivation::EndSheet);
    EXPECT_EQ(last.endCode, kWizardAutoFinish);
}

// Three bases of one catalogue item, two of them without data: the check box is checked and
// locked, and Finish gives every base the values while each keeps its own id.
TEST_F(ActivationTest, ValuesAreCopiedToEveryItemOfTheSameQuery)
{
    sub->projectVars.Set(L"enableCopyObjects", L"1");
    SolarObject* a = Place(L"Base A", L"PYRX_BASE", L"Base", {{L"COEFF", L"1"}});
    SolarObject* b = sub->AddSolarObject(QueryByGroup(L"PYRX_BASE"), L"Base A");
    SolarObject* c = sub->AddSolarObject(QueryByGroup(L"PYRX_BASE"), L"Base A");
    ASSERT_TRUE(b && c);
    OpenSheet();
    ASSERT_EQ(sheet->pages.size(), 1u); // one page for the three
    const PageActivation act = Page().Activate(true, true);
    EXPECT_TRUE(act.checkVisible && act.checkChecked);
    EXPECT_FALSE(act.checkEnabled);
    TypeInto(L"COEFF", L"0.7");
    EXPECT_TRUE(Page().OnWizardFinish(true));
    EXPECT_TRUE(sheet->dataCopied);
    for (SolarObject* item : {a, b, c}) {
        EXPECT_EQ(item->varsDbObj.Get(L"COEFF", L""), L"0.7") << item->id;
        EXPECT_TRUE(item->object->defined);
    }
    EXPECT_EQ(b->varsDbObj.Get(L"objectID", L""), std::to_wstring(b->id));
    EXPECT_EQ(c->varsDbObj.Get(L"objectID", L""), std::to_wstring(c->id));
    EXPECT_TRUE(sub->panelFlags[2]);
}

// --- the sheet ------------------------------------------------------------------------------------

TEST_F(ActivationTest, ASheetHasPagesOnlyForItemsWithAFormAndADocument)
{
    SolarObject* base = Place(L"Base A", L"PYRX_BASE", L"Base");
    SolarObject* pipe = Place(L"Canale", L"PYRX_CONN_PIPE", L"ConnPipe"); // no form
    OpenSheet();
    EXPECT_EQ(sheet->pages.size(), 1u);
    // On an item without a page the sheet has none at all (and is not shown).
    OpenSheet(kModePlain, pipe);
    EXPECT_FALSE(sheet->HasPages());
    OpenSheet(kModePlain, base);
    EXPECT_EQ(sheet->startPage, 0);
    CurrentDoc() = nullptr;
    OpenSheet();
    EXPECT_FALSE(sheet->HasPages());
}

// --- parameter copy -------------------------------------------------------------------------------

TEST_F(ActivationTest, CopyFromTakesAValueOfAnotherObject)
{
    SolarObject* terminal = Place(L"Cappello", L"PYRX_TERMINAL", L"Terminal", {{L"DIAM", L"0.08"}});
    sub->projectVars.Set(L"TOWN", L"Torino");
    struct Case {
        const char* copyFrom;
        const wchar_t* expected; // "" when nothing is copied
        const char* log;         // what the log says then
    } cases[] = {
        {"(objectID,0,TOWN)", L"Torino", nullptr},       {"(GROUP,PYRX_TERMINAL,DIAM)", L"0.08", nullptr},
        {"(objectID,-1,TOWN)", L"", "VAL-ID not valid"}, {"(objectID,99,TOWN)", L"", "Obj(VAL-ID) not found"},
        {"(GROUP,NOTHING,DIAM)", L"", "obj not found"},  {"(GROUP,DIAM)", L"", "not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyFrom);
        WriteForm(L"Terminal", {{"COPY", std::string("copyFrom=\"") + c.copyFrom + "\""}});
        OpenSheet();
        Vars target;
        GridCell* cell = Form().FindCell(L"COPY");
        EXPECT_EQ(Page().ApplyCopyFrom(*cell, &target), *c.expected ? 1 : 0);
        EXPECT_EQ(target.Get(L"COPY", L""), c.expected);
        if (c.log) {
            CloseLogFile();
            const std::string log = projtest::ReadFile(app.path() / "test.log");
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            OpenLogFileNamed(app.folder() + L"test.log");
        }
    }
    (void)terminal;
}

// An item placed from the catalogue holds no product of its own until its page is passed (the
// calculation reads it from its design): a copy from it takes the value of the catalogue item its
// design was built from, and leaves it as it was. Once through its page, its own value is copied.
TEST_F(ActivationTest, CopyFromAnItemNotThroughItsPageYetTakesItsDesignsValue)
{
    SolarObject* room = Place(L"Locale", L"SIM_COMPONENT", L"", {{L"PARAMETER_UA", L"40"}});
    room->varsDbObj.RemoveAll();
    Place(L"Cappello", L"PYRX_TERMINAL", L"Terminal");
    WriteForm(L"Terminal", {{"COPY", "copyFrom=\"(GROUP,SIM_COMPONENT,PARAMETER_UA)\""}});
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, std::wstring>> own; // the room's own variables
        const wchar_t* expected;
    } cases[] = {
        {"placed, its page not passed", {}, L"40"},
        {"through its page with another value", {{L"NAME", L"Locale"}, {L"PARAMETER_UA", L"45"}}, L"45"},
        // A product of its own that lacks the value copies nothing of the design's.
        {"through its page without the value", {{L"NAME", L"Locale"}}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room->varsDbObj.RemoveAll();
        for (const auto& [name, value] : c.own)
            room->varsDbObj.Set(name, value);
        const Vars before(room->varsDbObj);
        OpenSheet();
        Vars target;
        EXPECT_EQ(Page().ApplyCopyFrom(*Form().FindCell(L"COPY"), &target), 1);
        EXPECT_EQ(target.Get(L"COPY", L"(none)"), c.expected);
        EXPECT_EQ(room->varsDbObj.names, before.names) << "the copy added a name to the room";
    }
}

} // namespace

namespace
{

// --- choice lists -------------------------------------------------------------------------------

class ListsTest : public WizardTest
{
  protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        WriteForm(L"Boiler", {{"MANUFACTURER", "type=\"combobox\""},
                              {"FUEL", "type=\"combobox\" filter=\"true\""},
                              {"NAME", "type=\"combobox\" strOptimize=\"text 880\""}});
        // Two makers; the first one's gas and oil boilers, the second one's gas boiler.
        for (const auto& [maker, fuel, name] : std::vector<std::array<const wchar_t*, 3>>{
                 {L"Alfa", L"Gas", L"A-gas"}, {L"Alfa", L"Olio", L"A-olio"}, {L"Beta", L"Gas", L"B-gas"}})
            AddItem({{L"NAME", name},
                     {L"MANUFACTURER", maker},
                     {L"GROUP", L"PYRX_BOILER"},
                     {L"SOLAR_TYPE", L"PYRX_BOILER"},
                     {L"FUEL", fuel},
                     {L"SOLAR_WIZ_CALC", L"Boiler"}});
        item = sub->AddSolarObject(QueryByGroup(L"PYRX_BOILER"), L"A-olio");
        ASSERT_NE(item, nullptr);
        item->varsDbObj.Assign(item->object->vars);
        IsReservedName(L""); // the reserved-name map is made on first use
        LanguageStrings()[880] = L"text 880";
    }
    std::wstring list(const wchar_t* id)
    {
        const GridCell* cell = Form().FindCell(id);
        return Form().Table().Style(cell->top, cell->left).choiceList.value_or(L"");
    }
    SolarObject* item = nullptr;
};

TEST_F(ListsTest, TheFiltersNarrowEachOtherAndTheProducts)
{
    OpenSheet();
    EXPECT_EQ(Page().filterNames, (std::vector<std::wstring>{L"MANUFACTURER", L"FUEL"}));
    // At set-up the item's own values govern: maker Alfa, fuel Olio.
    EXPECT_EQ(list(L"MANUFACTURER"), L"Alfa\nBeta\n");
    EXPECT_EQ(list(L"FUEL"), L"Gas\nOlio\n");
    EXPECT_EQ(Cell(L"NAME"), L"A-olio");
    // Another maker: its fuels only, and its products after the automatic choice.
    TypeInto(L"MANUFACTURER", L"Beta");
    EXPECT_EQ(list(L"MANUFACTURER"), L"Alfa\nBeta\n");
    EXPECT_EQ(list(L"FUEL"), L"Gas\n");
    EXPECT_EQ(Cell(L"FUEL"), L"Gas");
    EXPECT_EQ(list(L"NAME"), L"text 880\nB-gas\n");
    // The narrowed query goes into the item with the page's commit, not while the user chooses.
    EXPECT_EQ(item->varsDbObj.Get(L"QUERY_NAME", L"").find(L"'Beta'"), std::wstring::npos);
    ASSERT_TRUE(Page().OnWizardNext(false));
    EXPECT_NE(item->varsDbObj.Get(L"QUERY_NAME", L"").find(L"'Beta'"), std::wstring::npos);
    // In mode 1 the list never offers the automatic choice.
    OpenSheet(kModeToQuote);
    TypeInto(L"MANUFACTURER", L"Beta");
    EXPECT_EQ(list(L"NAME"), L"B-gas\n");
}

TEST_F(ListsTest, AssemblyConfigurationsOfTheChosenSystem)
{
    const std::vector<std::array<const wchar_t*, 3>> confs = {{L"Camino standard", L"\"Sistema A\"", L"camino.xml"},
                                                              {L"Senza file", L"\"Sistema A\"", L""},
                                                              {L"Altro", L"\"Sistema B\"", L"altro.xml"}};
    for (const auto& [name, system, file] : confs)
        AddItem({{L"NAME", name},
                 {L"GROUP", L"CONF_DRAW"},
                 {L"SOLAR_TYPE", L"CONF_DRAW"},
                 {L"FILTER_CONF_DRAW", L"ALL"},
                 {L"FILTER_SYSTEM", system},
                 {L"CONF_FILE", file},
                 {L"CONF_POSIZIONE", L"1"},
                 {L"CONF_TOLL", L"0.1"},
                 {L"CONF_TOLL_TT", L"0.2"}});
    app.write("Data/Gui/pyr-x_infoProject.xml",
              formtest::Definition(2, 2,
                                   "<rows/><columns/><cells><cell id=\"NAME\" row=\"1\" col=\"2\" type=\"combobox\"/>"
                                   "<cell id=\"CONF_DRAW\" row=\"2\" col=\"2\" type=\"combobox\"/></cells>"));
    Vars project;
    sheet = std::make_unique<WizardSheet>(kModeProjectInfo, sub, nullptr, &project, L"", L"");
    ASSERT_EQ(sheet->pages.size(), 1u);
    EXPECT_EQ(project.Get(L"SOLAR_WIZ_CALC", L""), L"pyr-x_infoProject");
    CGridWnd form;
    ASSERT_TRUE(sheet->pages[0]->Setup(form));
    WizardPage& page = *sheet->pages[0];
    const auto confList = [&] {
        const GridCell* c = form.FindCell(L"CONF_DRAW");
        return form.Table().Style(c->top, c->left).choiceList.value_or(L"");
    };
    // Without a system every configuration; with one, those made for it.
    EXPECT_EQ(confList(), L"Altro\nCamino standard\nSenza file\n");
    form.CellSetValue(*form.FindCell(L"NAME"), L"Sistema A");
    EXPECT_EQ(confList(), L"Camino standard\nSenza file\n");
    form.CellSetValue(*form.FindCell(L"CONF_DRAW"), L"Camino standard");
    EXPECT_EQ(project.Get(L"CONF_FILE", L""), L"camino.xml");
    EXPECT_EQ(project.Get(L"CONF_CONF_TOLL_TT", L""), L"0.2");
    // A configuration without its file changes none of the four.
    form.CellSetValue(*form.FindCell(L"CONF_DRAW"), L"Senza file");
    EXPECT_EQ(project.Get(L"CONF_FILE", L""), L"camino.xml");
    // A system no configuration is made for leaves one blank.
    form.CellSetValue(*form.FindCell(L"NAME"), L"Sistema Z");
    EXPECT_EQ(form.GetValue(L"CONF_DRAW"), L" ");
    // The project information form offers the calculation buttons, the second one with a configuration.
    project.Set(L"CONF_DRAW", L"Camino standard");
    const PageActivation a = page.Activate(true, true);
    EXPECT_TRUE(a.show1187 && a.show1188);
}

} // namespace
