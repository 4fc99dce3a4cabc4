// What an edit of a sub-project leaves out of date of what was worked out from it (its results, its
// quote, the flue design made for the quote), for each discipline and kind of edit; a calculation
// making the results current again; the state kept across a save and a reopening.

#include "document/ProjectTestSupport.h"

#include "document/project/CalculationState.h"

namespace
{

using namespace projtest;

constexpr size_t kResultsStep = 2;
constexpr size_t kQuoteStep = 3;

// What a sub-project holds when it is edited.
enum class Held {
    Nothing,          // never calculated nor quoted
    Results,          // calculated in this session (result maps and the results step)
    AppliedResults,   // opened with a case applied to it (the results step only, no result maps)
    ResultsAndQuote,  // calculated and quoted
};

struct EditCase {
    const char* name;
    const wchar_t* type;
    Held held;
    DesignEdit edit;
    // Expected afterwards.
    bool resultsOutdated;
    bool resultsStep;
    const wchar_t* kept; // the "outdated" attribute a save writes
};

class CalculationStateTest : public SmallCatalogueTest, public ::testing::WithParamInterface<EditCase>
{
  protected:
    SolarDoc* MakeSub(const wchar_t* type, Held held, const std::wstring& name = L"Home")
    {
        EXPECT_TRUE(doc.CreateSubProject(int(doc.subProjects.size()) + 1, type, L"3d", name, L"Group"));
        SolarDoc* sub = doc.currentSubDoc;
        if (held == Held::Results || held == Held::ResultsAndQuote) {
            CaseMap results;
            results.Set(0, Vars());
            sub->resultMaps.push_back(results);
        }
        if (held != Held::Nothing)
            sub->panelFlags[kResultsStep] = sub->panelFlags[kQuoteStep] = true;
        if (held == Held::ResultsAndQuote) {
            Vars row;
            row.Set(L"CODE", L"FN-AUREA24B");
            sub->quoteRows.Add(row);
        }
        return sub;
    }
    TovraDoc doc;
};

// Each row is the rule as the designer meets it: results of a design changed since are taken back
// from the results step (the designer calculates again), the quote and a flue system's design for
// the quote are made again; what is kept in the file says so for the parts the project holds.
TEST_P(CalculationStateTest, AnEditLeavesOutOfDateWhatWasWorkedOutBeforeIt)
{
    const EditCase& c = GetParam();
    SolarDoc* sub = MakeSub(c.type, c.held);
    NoteDesignEdit(*sub, c.edit);
    EXPECT_EQ(ResultsOutdated(*sub), c.resultsOutdated);
    EXPECT_EQ(bool(sub->panelFlags[kResultsStep]), c.resultsStep);
    EXPECT_EQ(OutdatedAttribute(*sub), std::wstring(c.kept));
    // Nothing the project held is dropped: a window may be showing it.
    EXPECT_EQ(sub->resultMaps.size(), c.held == Held::Results || c.held == Held::ResultsAndQuote ? 1u : 0u);
    EXPECT_EQ(sub->quoteRows.size(), c.held == Held::ResultsAndQuote ? 1u : 0u);
    EXPECT_EQ(bool(sub->panelFlags[kQuoteStep]), c.held != Held::Nothing) << "the quote step";
}

const EditCase kEdits[] = {
    // Flue systems: the quote is made from a design made from the data.
    {"FlueItemDeletedAfterCalculationAndQuote", L"pyr-x", Held::ResultsAndQuote, DesignEdit::ItemChanged, true, false,
     L"results quote drawing"},
    {"FlueValueChangedAfterCalculationAndQuote", L"pyr-x", Held::ResultsAndQuote, DesignEdit::ValuesChanged, true,
     false, L"results quote drawing"},
    {"FlueItemHiddenChangesNothing", L"pyr-x", Held::ResultsAndQuote, DesignEdit::Display, false, true, L""},
    {"FlueOpenedWithAnAppliedCase", L"pyr-x", Held::AppliedResults, DesignEdit::ItemChanged, true, false,
     L"results drawing"},
    {"ChimneyItemChanged", L"zin-do", Held::ResultsAndQuote, DesignEdit::ItemChanged, true, false,
     L"results quote drawing"},
    // The other disciplines make no design for their quote.
    {"SolarItemChanged", L"solar", Held::ResultsAndQuote, DesignEdit::ItemChanged, true, false, L"results quote"},
    {"SolarOpenedWithAnAppliedCase", L"solar", Held::AppliedResults, DesignEdit::ValuesChanged, true, false,
     L"results"},
    {"EquationPlantValueChanged", L"equation", Held::Results, DesignEdit::ValuesChanged, true, false, L"results"},
    {"SimulationItemChanged", L"sim", Held::ResultsAndQuote, DesignEdit::ItemChanged, true, false, L"results quote"},
    {"PlantItemChanged", L"plant", Held::ResultsAndQuote, DesignEdit::ItemChanged, true, false, L"results quote"},
    {"DuctValueChanged", L"veltar", Held::ResultsAndQuote, DesignEdit::ValuesChanged, true, false, L"results quote"},
    {"DuctItemHidden", L"veltar", Held::ResultsAndQuote, DesignEdit::Display, false, true, L""},
    // Nothing worked out yet: nothing to be out of date (the next quote is made from the design).
    {"FlueNeverCalculated", L"pyr-x", Held::Nothing, DesignEdit::ItemChanged, false, false, L""},
    {"SolarNeverCalculated", L"solar", Held::Nothing, DesignEdit::ItemChanged, false, false, L""},
};
INSTANTIATE_TEST_SUITE_P(Disciplines, CalculationStateTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// The flue design made for the quote belongs to the project of its group: a change of it leaves
// that project's quote out of date (not its results, and not the design itself, which the designer
// changed), and nothing of another group's project.
TEST_F(CalculationStateTest, AChangeOfTheDesignMadeForTheQuoteLeavesItsProjectsQuoteOutOfDate)
{
    SolarDoc* home = MakeSub(L"pyr-x", Held::ResultsAndQuote);
    SolarDoc* design = MakeSub(L"pyr-x", Held::Nothing, L"#1523");
    ASSERT_TRUE(doc.CreateSubProject(3, L"pyr-x", L"3d", L"Home", L"Other group"));
    SolarDoc* other = doc.currentSubDoc;
    other->quoteRows.Add(Vars());

    EXPECT_TRUE(NoteDesignEdit(*design, DesignEdit::ItemChanged));
    EXPECT_EQ(OutdatedAttribute(*home), L"quote");
    EXPECT_TRUE(home->panelFlags[kResultsStep]);
    EXPECT_EQ(design->drawingOutdated, 0);
    EXPECT_EQ(other->quoteOutdated, 0);
}

// A calculation that leaves results gives results of the design as it stands, which may be applied;
// the project's own results (the case applied to it before the edit, which its readers read) stay
// out of date until a case is applied. One that leaves none changes nothing.
TEST_F(CalculationStateTest, ACalculationWithResultsMakesThemCurrentOnceApplied)
{
    SolarDoc* sub = MakeSub(L"solar", Held::ResultsAndQuote);
    sub->projectVars.Set(L"FPrimRinnacsY", L"0.72");      // a case applied before the edit
    sub->resultMaps[0][0].Set(L"FPrimRinnacsY", L"0.28"); // the case of the design as it stands
    NoteDesignEdit(*sub, DesignEdit::ItemChanged);
    EXPECT_TRUE(CalculationOutdated(*sub)) << "results of the design before the edit may be applied";
    const std::vector<CaseMap> results = sub->resultMaps;
    sub->resultMaps.clear();
    EXPECT_FALSE(NoteCalculated(*sub));
    EXPECT_TRUE(ResultsOutdated(*sub));
    sub->resultMaps = results;
    EXPECT_TRUE(NoteCalculated(*sub));
    EXPECT_FALSE(CalculationOutdated(*sub));
    // Shown and closed without applying them: the project still holds the results of the design
    // before the edit, in the window and in the file.
    EXPECT_TRUE(ResultsOutdated(*sub));
    EXPECT_FALSE(sub->panelFlags[kResultsStep]);
    EXPECT_EQ(OutdatedAttribute(*sub), L"results quote");

    NoteResultsApplied(*sub);
    EXPECT_FALSE(ResultsOutdated(*sub));
    EXPECT_TRUE(sub->panelFlags[kResultsStep]) << "the results applied are not offered";
    // The quote is still the one made before the edit.
    EXPECT_EQ(OutdatedAttribute(*sub), L"quote");
}

// A project to which no case was ever applied holds no results of its own: results shown and
// closed, then an edit, leave them out of date; the next calculation is its results, applied or
// not.
TEST_F(CalculationStateTest, WithNothingAppliedTheNextCalculationIsTheProjectsResults)
{
    SolarDoc* sub = MakeSub(L"pyr-x", Held::Results);
    sub->resultMaps[0][0].Set(L"VER_GLOBALE", L"SI");
    NoteDesignEdit(*sub, DesignEdit::ItemChanged);
    ASSERT_TRUE(ResultsOutdated(*sub));
    ASSERT_FALSE(HoldsAppliedResults(*sub));
    sub->resultMaps[0][0].Set(L"VER_GLOBALE", L"NO");
    sub->panelFlags[kResultsStep] = true; // the wizard's Finish offers them
    EXPECT_TRUE(NoteCalculated(*sub));
    EXPECT_FALSE(ResultsOutdated(*sub));
    // The flue design for the quote is made again from the design as it stands all the same.
    EXPECT_EQ(OutdatedAttribute(*sub), L"drawing");
}

// A calculation whose case the design holds already (applying it would change no value: the edit
// changed nothing the calculation reads, or was taken back) makes the project's results current
// without "Applica"; a case differing in one value of one item, a case of an item the project no
// longer holds, or a project entry with a value the project lacks, does not.
TEST_F(CalculationStateTest, ACalculationTheDesignHoldsAlreadyMakesItsResultsCurrent)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::pair<const wchar_t*, const wchar_t*>>> entries; // id, name, value
        bool current;
    };
    // FPrimRinnacsY is the project's mark of a solar case applied to it.
    // The design as the case applied before left it: item 1 with plAc 7.40, the project with FacsY 0.72.
    const Case cases[] = {
        {"SameValues", {{1, {L"plAc", L"7.40"}}, {0, {L"FacsY", L"0.72"}}}, true},
        {"ItemValueDiffers", {{1, {L"plAc", L"11.10"}}, {0, {L"FacsY", L"0.72"}}}, false},
        {"ProjectValueDiffers", {{1, {L"plAc", L"7.40"}}, {0, {L"FacsY", L"0.28"}}}, false},
        {"ProjectValueNotHeld", {{1, {L"plAc", L"7.40"}}, {0, {L"QsY", L"2546"}}}, false},
        {"OnlyAnItemTheProjectLacks", {{9, {L"plAc", L"7.40"}}}, false},
        {"NameOfOtherCase", {{1, {L"PLAC", L"7.40"}}}, false}, // Applica merges by exact name
    };
    AddFlueItem(L"Collector", L"SOLARCOLL", L"(F,F)");
    FinishCatalogue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolarDoc* sub = MakeSub(L"solar", Held::AppliedResults);
        SolarObject* item = sub->AddSolarObject(QueryByName(L"Collector"), L"");
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->id, 1);
        item->varsDbObj.Set(L"plAc", L"7.40");
        sub->projectVars.Set(L"FacsY", L"0.72");
        sub->projectVars.Set(L"FPrimRinnacsY", L"0.72");
        NoteDesignEdit(*sub, DesignEdit::ValuesChanged);
        ASSERT_TRUE(ResultsOutdated(*sub));
        CaseMap results;
        for (const auto& [id, value] : c.entries) {
            Vars entry;
            entry.Set(value.first, value.second);
            results.Set(id, entry);
        }
        // A second case that differs does not matter when one is held.
        CaseMap other;
        Vars differs;
        differs.Set(L"FacsY", L"0.10");
        other.Set(0, differs);
        sub->resultMaps = {other, results};
        EXPECT_TRUE(NoteCalculated(*sub));
        EXPECT_EQ(!ResultsOutdated(*sub), c.current);
        EXPECT_EQ(OutdatedAttribute(*sub).find(L"results") == std::wstring::npos, c.current);
    }
}

struct AttributeCase {
    const char* name;
    const wchar_t* text;
    bool results, quote, drawing;
};

class OutdatedAttributeTest : public CalculationStateTest
{
};

// What a file holds is read as written; words of a later version are passed over.
TEST_F(OutdatedAttributeTest, IsReadWordByWord)
{
    const AttributeCase cases[] = {
        {"AllThree", L"results quote drawing", true, true, true},
        {"OrderAndBlanksDoNotMatter", L"  drawing\tresults ", true, false, true},
        {"QuoteAlone", L"quote", false, true, false},
        {"Empty", L"", false, false, false},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SolarDoc* sub = MakeSub(L"pyr-x", Held::AppliedResults);
        std::wstring unknown;
        EXPECT_TRUE(ReadOutdatedAttribute(*sub, c.text, &unknown));
        EXPECT_EQ(unknown, L"");
        EXPECT_EQ(sub->resultsOutdated != 0, c.results);
        EXPECT_EQ(bool(sub->panelFlags[kResultsStep]), !c.results);
        EXPECT_EQ(sub->quoteOutdated != 0, c.quote);
        EXPECT_EQ(sub->drawingOutdated != 0, c.drawing);
    }
}

// A word this program keeps no state for cannot be told current: it is named, and nothing of the
// state is set (not even the words before it).
TEST_F(OutdatedAttributeTest, AnUnknownWordIsNamedAndSetsNothing)
{
    const struct {
        const char* name;
        const wchar_t* text;
        const wchar_t* word;
    } cases[] = {
        {"Alone", L"report", L"report"},
        {"AfterKnownWords", L"results quote offer", L"offer"},
        {"KnownWordInAnotherCase", L"Results", L"Results"},
        {"JoinedToAKnownWord", L"results,quote", L"results,quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolarDoc* sub = MakeSub(L"pyr-x", Held::AppliedResults);
        sub->quoteRows.Add(Vars());
        std::wstring unknown;
        EXPECT_FALSE(ReadOutdatedAttribute(*sub, c.text, &unknown));
        EXPECT_EQ(unknown, c.word);
        EXPECT_EQ(OutdatedAttribute(*sub), L"");
        EXPECT_TRUE(sub->panelFlags[kResultsStep]);
    }
}

// A project whose mark names such a word is refused when it is opened, naming the word; the same
// project marked "results" opens with its results out of date.
TEST_F(OutdatedAttributeTest, AProjectMarkedWithAnUnknownWordIsRefusedOnOpen)
{
    SolarDoc* sub = MakeSub(L"solar", Held::AppliedResults);
    sub->projectVars.Set(L"FPrimRinnacsY", L"0.72"); // a solar case applied
    NoteDesignEdit(*sub, DesignEdit::ValuesChanged);
    const std::wstring path = app.folder() + L"marked.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string saved = ReadFile(app.path() / "marked.tovra");
    ASSERT_NE(saved.find("outdated=\"results\""), std::string::npos);
    {
        TovraDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path)) << WideToUtf8(back.lastError);
        EXPECT_TRUE(ResultsOutdated(*back.subProjects.front()));
    }
    for (const char* mark : {"results stale", "everything"}) {
        SCOPED_TRACE(mark);
        std::string edited = saved;
        edited.replace(edited.find("outdated=\"results\""), 18, std::string("outdated=\"") + mark + "\"");
        app.write("marked.tovra", edited);
        TovraDoc back;
        EXPECT_FALSE(back.OnOpenDocument(path));
        const std::string word = std::string(mark).substr(std::string(mark).rfind(' ') + 1);
        EXPECT_NE(WideToUtf8(back.lastError).find("\"" + word + "\""), std::string::npos) << WideToUtf8(back.lastError);
        EXPECT_NE(WideToUtf8(back.lastError).find("outdated"), std::string::npos) << WideToUtf8(back.lastError);
    }
}

// The project saved while its results and quote were out of date opens with them out of date: the
// case applied to it is in its variables (so it opens calculated) and its quote rows are kept, and
// neither may read as current. Saved again once calculated, it opens current.
TEST_F(CalculationStateTest, ASavedProjectKeepsWhatWasOutOfDate)
{
    SolarDoc* sub = MakeSub(L"pyr-x", Held::ResultsAndQuote);
    sub->projectVars.Set(L"VER_GLOBALE", L"SI"); // a flue case applied
    NoteDesignEdit(*sub, DesignEdit::ItemChanged);
    const std::wstring path = app.folder() + L"stale.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_NE(ReadFile(app.path() / "stale.tovra").find("outdated=\"results quote drawing\""), std::string::npos);
    {
        TovraDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path)) << WideToUtf8(back.lastError);
        SolarDoc& read = *back.subProjects.front();
        EXPECT_TRUE(ResultsOutdated(read));
        EXPECT_FALSE(read.panelFlags[kResultsStep]) << "results of the design before the change read as current";
        EXPECT_TRUE(read.panelFlags[kQuoteStep]);
        EXPECT_EQ(read.quoteOutdated, 1);
        EXPECT_EQ(read.drawingOutdated, 1);
    }

    // Calculated again, a case applied, and quoted from the design as it stands (the quote window's
    // filling and the design made for it clear their own flags): the file says nothing is out of
    // date.
    NoteCalculated(*sub);
    NoteResultsApplied(*sub);
    sub->quoteOutdated = 0;
    sub->drawingOutdated = 0;
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(ReadFile(app.path() / "stale.tovra").find("outdated="), std::string::npos);
    TovraDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path)) << WideToUtf8(back.lastError);
    SolarDoc& read = *back.subProjects.front();
    EXPECT_FALSE(ResultsOutdated(read));
    EXPECT_TRUE(read.panelFlags[kResultsStep]);
    EXPECT_EQ(read.quoteOutdated, 0);
    EXPECT_EQ(read.drawingOutdated, 0);
}

// The tree the calculation library reads is the design as it is calculated now: no state of the
// designer's project goes into it.
TEST_F(CalculationStateTest, TheExportTreeHoldsNoOutOfDateState)
{
    SolarDoc* sub = MakeSub(L"pyr-x", Held::ResultsAndQuote);
    NoteDesignEdit(*sub, DesignEdit::ItemChanged);
    XmlTree tree;
    ASSERT_TRUE(SolarDoc::BuildExportTree(tree, sub, nullptr));
    const XmlNode* project = XmlNode::FindChild(tree.root, L"project");
    ASSERT_NE(project, nullptr);
    std::wstring outdated;
    EXPECT_FALSE(XmlNode::ReadAttribute(project, "outdated", outdated)) << WideToUtf8(outdated);
}

} // namespace
