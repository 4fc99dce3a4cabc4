// The generation of a flue assembly from the shipped sample flue design and catalogue: what is
// placed and joined, and the designs it refuses, which leave the project as it was.

#include "ProgramContext.h"
#include "assembly/generation/FlueAssembly.h"

#include "document/ProjectTestSupport.h"
#include "document/objects/Object.h"
#include "document/project/Hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

SolarObject* byGroupOf(SolarDoc& s, const wchar_t* group)
{
    std::vector<SolarObject*> found;
    SolarDoc::FindObjectsByVar(&s, L"GROUP", group, found, true);
    return found.empty() ? nullptr : found.front();
}

class FlueAssemblyGeneration : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(doc.OnOpenDocument(sample("FlueAssembly.tovra").wstring())) << WideToUtf8(doc.lastError);
        source = doc.subProjects[0].get();
        // Base, chimney, terminal and pipe, which the generation reads, beside the appliance, the
        // building and the fuel of the calculation.
        ASSERT_EQ(source->items.size(), 7u);
        source->PreparaDatiBatch(false, testsupport::ProgramContext());
        target.reset(new SolarDoc(nullptr, L"pyr-x", L"2d", L"#1524", L""));
        // Any table: the generation gives back the one it found.
        TheCommonDb().currentTable = L"catalog";
    }
    void TearDown() override
    {
        target.reset();
        ShippedCatalogueTest::TearDown();
    }

    // Everything of the source a failed generation must leave as it was.
    std::wstring sourceText()
    {
        std::wstring text = source->projectVars.ToText();
        for (SolarObject* item : source->items)
            text += L"|" + item->varsDbObj.ToText();
        return text + L"|" + std::to_wstring(source->quoteRows.size());
    }
    SolarObject* item(const std::wstring& name)
    {
        for (SolarObject* i : target->items)
            if (i->object && i->object->vars.GetText(L"NAME") == name)
                return i;
        return nullptr;
    }
    static Object* partnerOwner(SolarObject* item, int connection)
    {
        Connection* partner = item->object->connections[connection - 1].GetPartner();
        return partner ? partner->owner : nullptr;
    }

    TovraDoc doc;
    SolarDoc* source = nullptr;
    std::unique_ptr<SolarDoc> target;
    // The catalogue the fixture opened, read by the generation and its quote.
    const RunContext context = testsupport::ProgramContext();
};

TEST_F(FlueAssemblyGeneration, PlacesJoinsAndQuotesTheSample)
{
    source->projectVars.Set(L"SYSTEM_MESSAGE", L"Verificare le altezze");
    source->drawingOutdated = 1;
    FlueAssemblyRun run;
    run.unattended = true;
    ASSERT_EQ(GeneraDaConfDraw(source, target.get(), run, context), 1) << WideToUtf8(run.failure);
    EXPECT_EQ(source->drawingOutdated, 0);
    // Chimney: base, 1 m, tee, 1 m, 1 m, adjustable, terminal; pipe: reducer, 0.5 m, elbow, 1 m;
    // the bracket.
    EXPECT_EQ(run.elementsPlaced, 11);
    EXPECT_EQ(run.accessoriesPlaced, 1);
    EXPECT_EQ(target->items.size(), 12u);
    SolarObject* tee = item(L"Raccordo a T Inox parete singola DN 100 innesto 100");
    SolarObject* reducer = item(L"Riduzione Inox parete singola DN 80 a DN 100");
    SolarObject* adjustable = item(L"Elemento regolabile Inox parete singola DN 100");
    SolarObject* terminal = item(L"Terminale Inox parete singola DN 100");
    ASSERT_TRUE(tee && reducer && adjustable && terminal);
    // The reducer's outlet on the tee's inlet; the terminal on the adjustable piece, which is
    // stretched to 550 mm from its 300.
    EXPECT_EQ(partnerOwner(tee, 3), reducer->object);
    EXPECT_EQ(partnerOwner(terminal, 1), adjustable->object);
    EXPECT_FLOAT_EQ(adjustable->object->elongation, 550.0f / 300.0f);
    // The quote of the design is on the source.
    EXPECT_FALSE(source->quoteRows.empty());
    // Unattended: the project's message went to the log, no box was shown.
    EXPECT_TRUE(state.ui.messages.empty()) << (state.ui.messages.empty() ? "" : WideToUtf8(state.ui.messages[0].text));
    EXPECT_EQ(TheCommonDb().currentTable, L"catalog");
}

// A chimney placed from the catalogue tree that no wizard page has given its product holds only
// the applied case (its floor); its wall, diameter, tee and height are those of the catalogue item
// its design was made from, so the design comes out as for the sample's chimney that holds them.
TEST_F(FlueAssemblyGeneration, AChimneyWithoutValuesOfItsOwnIsReadFromItsCatalogueItem)
{
    SolarObject* chimney = byGroupOf(*source, L"PYRX_CHIMNEY");
    ASSERT_NE(chimney, nullptr);
    ASSERT_EQ(chimney->object->vars.Get(L"NAME", L""), L"Camino terminale Inox parete singola DN 100 innesto 100");
    chimney->varsDbObj.RemoveAll();
    chimney->varsDbObj.Set(L"CALC_iPiano", L"1");
    FlueAssemblyRun run;
    run.unattended = true;
    ASSERT_EQ(GeneraDaConfDraw(source, target.get(), run, context), 1) << WideToUtf8(run.failure);
    // As above: base, 1 m, tee, 1 m, 1 m, adjustable, terminal; pipe: reducer, 0.5 m, elbow, 1 m.
    EXPECT_EQ(run.elementsPlaced, 11);
    EXPECT_NE(item(L"Raccordo a T Inox parete singola DN 100 innesto 100"), nullptr);
}

// The sub-project's own entry: nothing without the generation among the target's services; with
// it, an unattended run (the mode is read, not changed) generates without any box.
TEST_F(FlueAssemblyGeneration, SubProjectEntryUsesTheInstalledGeneration)
{
    target->services.flueAssembly = nullptr;
    EXPECT_EQ(SolarDoc::GeneraDaConfDraw(source, target.get(), context), 0);
    EXPECT_TRUE(target->items.empty());
    target->services.flueAssembly = &GenerateFlueAssembly;
    BatchMode = true;
    EXPECT_EQ(SolarDoc::GeneraDaConfDraw(source, target.get(), context), 1);
    EXPECT_TRUE(BatchMode);
    EXPECT_EQ(target->items.size(), 12u);
    EXPECT_TRUE(state.ui.messages.empty());
}

struct BadDesign {
    const char* name;
    void (*spoil)(SolarDoc& source);
    std::wstring reason;
};

class FlueAssemblyRefused : public FlueAssemblyGeneration, public ::testing::WithParamInterface<BadDesign>
{
};

TEST_P(FlueAssemblyRefused, FailsWithTheReasonAndChangesNothing)
{
    const BadDesign& b = GetParam();
    b.spoil(*source);
    source->drawingOutdated = 1;
    const std::wstring before = sourceText();
    FlueAssemblyRun run;
    run.unattended = true;
    EXPECT_EQ(GeneraDaConfDraw(source, target.get(), run, context), 0);
    EXPECT_EQ(source->drawingOutdated, 1);
    EXPECT_NE(run.failure.find(b.reason), std::wstring::npos) << WideToUtf8(run.failure);
    EXPECT_EQ(sourceText(), before);
    EXPECT_TRUE(target->items.empty());
    EXPECT_TRUE(state.ui.messages.empty());
    EXPECT_EQ(TheCommonDb().currentTable, L"catalog");
}

// Outside unattended runs an incomplete design is reported in one error box; the run's mode is
// not touched.
TEST_F(FlueAssemblyGeneration, InteractiveRunShowsTheDesignErrorOnce)
{
    source->projectVars.Set(L"NUM_PIANI", L"3");
    FlueAssemblyRun run;
    run.unattended = false;
    EXPECT_EQ(GeneraDaConfDraw(source, target.get(), run, context), 0);
    ASSERT_EQ(state.ui.messages.size(), 1u);
    EXPECT_NE(state.ui.messages[0].text.find(L"3 floors (NUM_PIANI) but 1 chimney"), std::wstring::npos);
    EXPECT_FALSE(BatchMode);
    EXPECT_TRUE(target->items.empty());
}

// The catalogue's own fitting and terminal names stand for their element typologies.
TEST_F(FlueAssemblyGeneration, FittingAndTerminalNamesStandForTheirTypologies)
{
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"Tee", L"Tee"},                                              // a typology itself
        {L"Tee 90 gradi", L"Tee"},                                     // the chimney's fitting
        {L"Terminale aperto Inox parete singola DN 80", L"Terminale"}, // the terminal's name
        {L"Terminale", L"Terminale"},
        {L"Teepee", L"Teepee"},                                                     // no word of its own
        {L"Camino Inox parete singola DN 80", L"Camino Inox parete singola DN 80"}, // no typology
        {L"", L""},
    };
    for (const auto& [text, typology] : rows)
        EXPECT_EQ(TypologyNamed(TheCommonDb(), text), typology) << WideToUtf8(text);
}

// The full flue sample, calculated and its case applied (the chimney then knows its floor and the
// project its floors), is generated from its configuration: the catalogue's fitting "Tee 90
// gradi" and terminal "Terminale aperto ..." find their elements, and the 0.55 m base holds the
// base element (0.4 m) under the tee's inlet (0.15 m above the tee's foot).
TEST_F(FlueAssemblyGeneration, TheFullFlueSampleIsGeneratedOnceCalculated)
{
    TovraDoc full;
    ASSERT_TRUE(full.OnOpenDocument(sample("FlueSystemFull.tovra").wstring())) << WideToUtf8(full.lastError);
    SolarDoc* calculated = full.subProjects[0].get();
    calculated->projectVars.Set(L"NUM_PIANI", L"1");
    byGroupOf(*calculated, L"PYRX_CHIMNEY")->varsDbObj.Set(L"CALC_iPiano", L"1");
    FlueAssemblyRun run;
    run.unattended = true;
    ASSERT_EQ(GeneraDaConfDraw(calculated, target.get(), run, context), 1) << WideToUtf8(run.failure);
    EXPECT_EQ(run.countedErrors, 0);
    EXPECT_NE(item(L"Raccordo a T Inox parete singola DN 80 innesto 80"), nullptr);
    EXPECT_NE(item(L"Terminale Inox parete singola DN 80"), nullptr);
    EXPECT_NE(item(L"Base elemento Inox parete singola DN 80"), nullptr);
    EXPECT_FALSE(calculated->quoteRows.empty());
}

SolarObject* byGroup(SolarDoc& s, const wchar_t* group)
{
    std::vector<SolarObject*> found;
    SolarDoc::FindObjectsByVar(&s, L"GROUP", group, found, true);
    return found.empty() ? nullptr : found.front();
}

const BadDesign kBadDesigns[] = {
    {"NoBase", [](SolarDoc& s) { SolarDoc::DeleteObject(&s, byGroup(s, L"PYRX_BASE"), false); }, L"has no base"},
    // No floors at all: the design was never calculated, and the designer is told to do that first.
    {"NotCalculated", [](SolarDoc& s) { s.projectVars.Remove(L"NUM_PIANI"); },
     L"has not been calculated yet, so the floors of its chimney (NUM_PIANI) are not known: calculate it"},
    {"MoreFloorsThanChimneys", [](SolarDoc& s) { s.projectVars.Set(L"NUM_PIANI", L"2"); },
     L"2 floors (NUM_PIANI) but 1 chimney"},
    {"ChimneyOnFloorZero", [](SolarDoc& s) { byGroup(s, L"PYRX_CHIMNEY")->varsDbObj.Set(L"CALC_iPiano", L"0"); },
     L"floor number 0"},
    {"FloorWithoutHeight", [](SolarDoc& s) { byGroup(s, L"PYRX_CHIMNEY")->varsDbObj.Set(L"ALTEZZA", L""); },
     L"floor 1 has no height"},
    {"BaseWithoutHeight", [](SolarDoc& s) { byGroup(s, L"PYRX_BASE")->varsDbObj.Set(L"ALTEZZA_BASE", L"0"); },
     L"base has no height"},
    {"NoTerminal", [](SolarDoc& s) { SolarDoc::DeleteObject(&s, byGroup(s, L"PYRX_TERMINAL"), false); },
     L"no terminal"},
    {"UnknownConfiguration", [](SolarDoc& s) { s.projectVars.Set(L"CONF_FILE", L"Camino speciale"); },
     L"no configuration \"Camino speciale\""},
    {"NoFittingElement", [](SolarDoc& s) { byGroup(s, L"PYRX_CHIMNEY")->varsDbObj.Set(L"DIAM_INT", L"0.11"); },
     L"\n Classe:"},
    {"PipeWithoutItsBend",
     [](SolarDoc& s) { byGroup(s, L"PYRX_CONN_PIPE")->varsDbObj.Set(L"CURVA_SPOST1", L"Curva a S"); },
     L"typology \"Curva a S\""},
};

INSTANTIATE_TEST_SUITE_P(Designs, FlueAssemblyRefused, ::testing::ValuesIn(kBadDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

// A height of the design that the configuration's elements cannot make: the designer's window
// says, in the program's language, which height is short and by what; nothing is generated and
// nothing of the project changes (its design stays outdated, no quote row is added).
struct ShortHeight {
    const char* name;
    const wchar_t* group;
    const wchar_t* variable;
    const wchar_t* value;
    std::wstring reason;
    std::wstring heights; // the heights that can be made, as the message begins to list them
};

class FlueAssemblyShortHeight : public FlueAssemblyGeneration, public ::testing::WithParamInterface<ShortHeight>
{
};

TEST_P(FlueAssemblyShortHeight, TheWindowSaysWhichHeightAndNothingChanges)
{
    const ShortHeight& c = GetParam();
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ITA"));
    byGroup(*source, c.group)->varsDbObj.Set(c.variable, c.value);
    source->drawingOutdated = 1;
    const std::wstring before = sourceText();
    FlueAssemblyRun run;
    run.unattended = false;
    EXPECT_EQ(GeneraDaConfDraw(source, target.get(), run, context), 0);
    // The reason, then the heights of that part that can be made (the first of them).
    const std::wstring reason = c.reason + L" Altezze che si possono comporre (mm): " + c.heights;
    EXPECT_EQ(run.failure.substr(0, reason.size()), reason);
    ASSERT_EQ(state.ui.messages.size(), 1u);
    // The message says what happened and why, and nothing that is not the cause (no "chain" of the
    // configuration, no fault of the XML library).
    EXPECT_EQ(state.ui.messages[0].text,
              L"Il disegno non \u00e8 stato generato dalla configurazione del camino:\n" + run.failure);
    EXPECT_EQ(sourceText(), before);
    EXPECT_EQ(source->drawingOutdated, 1);
    EXPECT_TRUE(target->items.empty());
}

// The sample's DN 100 chimney on "Camino standard": under the tee's inlet the base element (0.4 m)
// and the tee's inlet (0.15 m above its foot) take 550 mm, the fillers there are 0.25, 0.5 and 1 m
// pieces placed within 20 mm: the bases that can be made are 550 mm and every 250 mm more, eight of
// them listed (2300 mm), more following. Above the inlet the tee's other 0.15 m and the 0.3 m
// terminal take 450 mm: a chimney of 450 mm (no filler) or 700 mm (one 0.25 m piece; the
// adjustable piece, 0.3 m at least, does not fit 250 mm) is the shortest.
const ShortHeight kShortHeights[] = {
    {"BaseLowerThanItsElementAndTheTeeInlet", L"PYRX_BASE", L"ALTEZZA_BASE", L"0.5",
     L"La base \u00e8 alta 500 mm, meno dei 550 mm occupati dall'elemento di base e dall'innesto del raccordo a T: "
     L"alzare la base.",
     L"550, 800, 1050, 1300, 1550, 1800, 2050, 2300 ..."},
    {"BaseThatNoPiecesMake", L"PYRX_BASE", L"ALTEZZA_BASE", L"0.66",
     L"La base \u00e8 alta 660 mm: i 110 mm tra l'elemento di base e l'innesto del raccordo a T non si possono "
     L"comporre con gli elementi del catalogo (scarto ammesso 20 mm).",
     L"550, 800, 1050, 1300, 1550, 1800, 2050, 2300 ..."},
    {"ChimneyShorterThanItsTeeAndTerminal", L"PYRX_CHIMNEY", L"ALTEZZA", L"0.3",
     L"Il camino del piano 1 \u00e8 alto 300 mm, meno dei 450 mm occupati dal raccordo a T e dal terminale: "
     L"allungare il camino.",
     L"450, 700, "},
};

INSTANTIATE_TEST_SUITE_P(Heights, FlueAssemblyShortHeight, ::testing::ValuesIn(kShortHeights),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
