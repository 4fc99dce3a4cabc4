// Why a solar case missed its target, said by the case's judge from the case alone: the field's
// count, its collectors' absorber area and model bound, the roof surfaces, the store and what it
// serves, and whether the sizing made the field. A field the calculation sized and the same field
// the designer applied give the same sentence. The texts are the shipped language workbook's, the
// expected sentences written out here in Italian and in English.
//
// The house of the samples: collectors of 1.85 m2 (SOLIS F20, MAXNUMCOLL 8), a 300 l store for the
// hot water, a target of 90 % reached to 84.29 %. The f-chart method's range ends at 37.5 l of
// store per m2 of collector: 300 / (4 x 1.85) = 40.5 l/m2, 300 / (5 x 1.85) = 32.4 l/m2, so four
// collectors is the most the store allows.

#include "document/ProjectTestSupport.h"

#include "calc/drivers/CaseVerdict.h"
#include "catalogue/Language.h"
#include "core/Globals.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "solar/SolarBatchChecks.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace missed_target_reason_test
{

using VarList = std::vector<std::pair<std::wstring, std::wstring>>;

// The shipped texts of a language ("ita", "eng"), read once.
const std::vector<std::wstring>& ShippedTexts(const std::wstring& code)
{
    static std::map<std::wstring, std::vector<std::wstring>> read;
    auto found = read.find(code);
    if (found == read.end()) {
        const std::vector<std::wstring> before = LanguageStrings();
        LanguageStrings().clear();
        const std::wstring path = (std::filesystem::path(TOVRA_SOURCE_DIR) / "Data" / "DbLanguages.xml").wstring();
        EXPECT_TRUE(LoadLanguageFromWorkbook(path, code));
        found = read.emplace(code, LanguageStrings()).first;
        LanguageStrings() = before;
    }
    return found->second;
}

VarList With(VarList base, const VarList& more)
{
    for (const auto& [name, value] : more) {
        bool replaced = false;
        for (auto& [n, v] : base)
            if (n == name)
                v = value, replaced = true;
        if (!replaced)
            base.emplace_back(name, value);
    }
    return base;
}

// A building in Aosta (latitude 45.737), the hot-water load aiming at 90 %.
const VarList kBuilding = {{L"GROUP", L"BUILDING"}, {L"SOLAR_TYPE", L"BUILDING"}, {L"latitude", L"45.737"}};
const VarList kLoad = {{L"GROUP", L"LOAD_ACS"}, {L"frazioneF", L"90"}};
const VarList kCollector = {{L"GROUP", L"SOLARCOLL"}, {L"SOLAR_TYPE", L"SOLARCOLL"}, {L"NAME", L"SOLIS F20"},
                            {L"AREA_ABSOR", L"1.85"}, {L"MAXNUMCOLL", L"8"},         {L"numColl1", L"4"}};
const VarList kStore = {
    {L"GROUP", L"TANK"}, {L"SOLAR_TYPE", L"TANK_1S"}, {L"VOL_TANK", L"0.3"}, {L"plAccType", L"ACS"}};
// The run's yearly results: the hot water's share, and its load alone (QrisY 0: the store serves
// the hot water whole).
const VarList kResults = {{L"FPrimRinnacsY", L"0.8429"}, {L"QacsY", L"9.16734e+09"}, {L"QrisY", L"0"}};

class MissedTarget : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        LanguageStrings() = ShippedTexts(L"ita");
        sub.resultMaps.resize(1);
        sub.inputMaps.resize(1);
    }

    // An item placed as the program places it (its design object names its group), with its
    // entry in the case.
    void Place(int id, const VarList& entry)
    {
        auto object = std::make_unique<Object>();
        Vars values;
        for (const auto& [name, value] : entry) {
            if (name == L"GROUP" || name == L"SOLAR_TYPE")
                object->vars.Edit().Set(name, value);
            values.Set(name, value);
        }
        auto* item = new SolarObject();
        item->id = id;
        item->object = object.get();
        sub.items.push_back(item);
        objects.push_back(std::move(object));
        sub.resultMaps[0].Set(id, values);
    }
    void Results(const VarList& results)
    {
        Vars P;
        for (const auto& [name, value] : results)
            P.Set(name, value);
        sub.resultMaps[0].Set(0, P);
    }
    // The house with the collector, the store and the results as given.
    void House(const VarList& collector, const VarList& store, const VarList& results)
    {
        Place(2, kBuilding);
        Place(3, kLoad);
        Place(4, collector);
        if (!store.empty())
            Place(5, store);
        Results(results);
    }

    projtest::StateGuard state;
    std::vector<std::unique_ptr<Object>> objects; // the items' design objects, outliving the items
    SolarDoc sub{nullptr, L"solar", L"", L"", L""};
};

struct LimitRow {
    const char* name;
    VarList collector, store, results;
    std::wstring said; // "" nothing: the target is reached, or no reason is known
};

void PrintTo(const LimitRow& row, std::ostream* os)
{
    *os << row.name;
}

class MissedTargetReason : public MissedTarget, public ::testing::WithParamInterface<LimitRow>
{
};

TEST_P(MissedTargetReason, IsSaidFromTheCase)
{
    const LimitRow& row = GetParam();
    House(row.collector, row.store, row.results);
    const CaseMap before = sub.resultMaps[0];
    EXPECT_EQ(SolarTargetLimit(sub, 0), row.said);
    // The judge says it among the case's warnings, once, and reads the case without adding to it.
    const std::vector<std::wstring> warnings = JudgeSolarCase(sub, 0).Warnings();
    int said = 0;
    for (const std::wstring& w : warnings)
        said += w.rfind(L"Obiettivo di copertura non raggiunto", 0) == 0;
    EXPECT_EQ(said, row.said.empty() ? 0 : 1);
    if (!row.said.empty()) {
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), row.said), warnings.end());
    }
    EXPECT_EQ(sub.resultMaps[0].Find(0)->names, before.Find(0)->names);
    EXPECT_EQ(sub.resultMaps[0].Find(4)->names, before.Find(4)->names);
}

const std::wstring kStoreSentence =
    L"Obiettivo di copertura non raggiunto (84.3 %): 4 collettori, il massimo con cui l'accumulo di 300 l resta nel "
    L"campo del metodo f-chart (almeno 37.5 l per m\u00B2 di collettore); un obiettivo pi\u00F9 alto chiede un "
    L"accumulo pi\u00F9 grande";

const LimitRow kLimits[] = {
    // Four collectors sized by the calculation (it made 9 runs), and the same four applied by the
    // designer: one sentence, naming the store.
    {"StoreBoundsASizedField", kCollector, kStore, With(kResults, {{L"SIZING_RUNS", L"9"}}), kStoreSentence},
    {"StoreBoundsAnAppliedField", kCollector, kStore, kResults, kStoreSentence},
    // A store for the hot water and the heating, shared by the hot water's share of the load
    // (3 / (3 + 1) = 0.75): each use keeps 500 l / (n x 1.85) per m2 of its share of the field,
    // 37.5 l/m2 up to n = 7 (38.6), not 8 (33.8).
    {"StoreSharedByTwoUses", With(kCollector, {{L"numColl1", L"7"}}),
     With(kStore, {{L"VOL_TANK", L"0.5"}, {L"plAccType", L"ACS+RIS"}}),
     With(kResults, {{L"QacsY", L"3"}, {L"QrisY", L"1"}}),
     L"Obiettivo di copertura non raggiunto (84.3 %): 7 collettori, il massimo con cui l'accumulo di 500 l resta nel "
     L"campo del metodo f-chart (almeno 37.5 l per m\u00B2 di collettore); un obiettivo pi\u00F9 alto chiede un "
     L"accumulo pi\u00F9 grande"},
    // Three collectors, the most the model allows, on a 500 l store (4 would keep 67.6 l/m2).
    {"ModelBound", With(kCollector, {{L"numColl1", L"3"}, {L"MAXNUMCOLL", L"3"}}),
     With(kStore, {{L"VOL_TANK", L"0.5"}}), kResults,
     L"Obiettivo di copertura non raggiunto (84.3 %): 3 collettori, il massimo che il modello di collettore ammette "
     L"(MAXNUMCOLL 3)"},
    // Collectors lying on a roof of their own tilt (45 degrees), 2 m long and 1 m wide, no gap: a
    // surface of 6 x 4 m holds floor(6 / 2) = 3 rows of floor(4 / 1) = 4, 12 collectors; a 2 m3
    // store keeps 2000 / (13 x 1.85) = 83 l/m2 with one more.
    {"RoofBound",
     With(kCollector, {{L"numColl1", L"12"},
                       {L"MAXNUMCOLL", L"0"},
                       {L"HEIGHT", L"2"},
                       {L"WIDTH", L"1"},
                       {L"zonaPerim", L"0"},
                       {L"supLunghezza1", L"6"},
                       {L"supLarghezza1", L"4"},
                       {L"supInclinazT1", L"45"},
                       {L"inclinazColl1", L"45"}}),
     With(kStore, {{L"VOL_TANK", L"2"}}), With(kResults, {{L"SIZING_RUNS", L"6"}}),
     L"Obiettivo di copertura non raggiunto (84.3 %): 12 collettori, il massimo che le superfici del tetto ospitano "
     L"(12)"},
    // The same roof with its check switched off bounds nothing: the twelve were given.
    {"RoofCheckSwitchedOff",
     With(kCollector, {{L"numColl1", L"12"},
                       {L"MAXNUMCOLL", L"0"},
                       {L"HEIGHT", L"2"},
                       {L"WIDTH", L"1"},
                       {L"zonaPerim", L"0"},
                       {L"supLunghezza1", L"6"},
                       {L"supLarghezza1", L"4"},
                       {L"supInclinazT1", L"45"},
                       {L"inclinazColl1", L"45"},
                       {L"CHECK_AREA", L"FALSE"}}),
     With(kStore, {{L"VOL_TANK", L"2"}}), kResults,
     L"Obiettivo di copertura non raggiunto (84.3 %): 12 collettori, il numero dato al campo; con il numero di "
     L"collettori vuoto il calcolo dimensiona il campo per l'obiettivo"},
    // A sizing stopped by the most runs a case may make (100), its field within every other bound
    // (6 x 1.85 = 11.1 m2 keep 45 l/m2 of a 500 l store).
    {"RunsBound", With(kCollector, {{L"numColl1", L"5"}}), With(kStore, {{L"VOL_TANK", L"0.5"}}),
     With(kResults, {{L"SIZING_RUNS", L"100"}}),
     L"Obiettivo di copertura non raggiunto (84.3 %): 5 collettori dopo il numero massimo di calcoli del caso (100)"},
    // The most the sizing tries, without a model bound or a roof (100 m3 keep 54 l/m2 of 1001).
    {"SizingBound", With(kCollector, {{L"numColl1", L"1000"}, {L"MAXNUMCOLL", L"0"}}),
     With(kStore, {{L"VOL_TANK", L"100"}}), With(kResults, {{L"SIZING_RUNS", L"14"}}),
     L"Obiettivo di copertura non raggiunto (84.3 %): 1000 collettori, il massimo che il dimensionamento prova "
     L"(1000)"},
    // Three given: a fourth keeps 40.5 l/m2, so the store does not bound three.
    {"GivenOneBelowTheStoresBound", With(kCollector, {{L"numColl1", L"3"}}), kStore, kResults,
     L"Obiettivo di copertura non raggiunto (84.3 %): 3 collettori, il numero dato al campo; con il numero di "
     L"collettori vuoto il calcolo dimensiona il campo per l'obiettivo"},
    // Two collectors the designer gave (three would keep 54 l/m2): the count is what to change.
    {"GivenBelowEveryBound", With(kCollector, {{L"numColl1", L"2"}}), kStore, kResults,
     L"Obiettivo di copertura non raggiunto (84.3 %): 2 collettori, il numero dato al campo; con il numero di "
     L"collettori vuoto il calcolo dimensiona il campo per l'obiettivo"},
    // Six given, already beyond the store's range (27.0 l/m2): not "the most the store allows".
    {"GivenBeyondTheStore", With(kCollector, {{L"numColl1", L"6"}}), kStore, kResults,
     L"Obiettivo di copertura non raggiunto (84.3 %): 6 collettori, il numero dato al campo; con il numero di "
     L"collettori vuoto il calcolo dimensiona il campo per l'obiettivo"},
    // Nine given against the model's eight: beyond the bound, not at it.
    {"GivenBeyondTheModel", With(kCollector, {{L"numColl1", L"9"}}), With(kStore, {{L"VOL_TANK", L"1"}}), kResults,
     L"Obiettivo di copertura non raggiunto (84.3 %): 9 collettori, il numero dato al campo; con il numero di "
     L"collettori vuoto il calcolo dimensiona il campo per l'obiettivo"},
    // A target reached says nothing; nor does a plant without its target's load result.
    {"TargetReached", kCollector, kStore, With(kResults, {{L"FPrimRinnacsY", L"0.9"}}), L""},
};
INSTANTIATE_TEST_SUITE_P(Bounds, MissedTargetReason, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

// The case's stored warnings. A run keeps the solver's warnings with their codes, and every reader
// says them in its own language. A run of an earlier version kept them in its language, and the
// reason for the missed target among them: that reason is said once, from the case; what else it
// kept is kept; a line not in the reader's language is kept too, with one sentence saying whose
// words it holds.
struct StoredRow {
    const char* name;
    const wchar_t* language;
    std::wstring stored;                // CALC_DRIVER_WARNINGS
    std::vector<std::wstring> warnings; // the judge's, in order
};

void PrintTo(const StoredRow& row, std::ostream* os)
{
    *os << row.name;
}

class StoredWarnings : public MissedTarget, public ::testing::WithParamInterface<StoredRow>
{
};

TEST_P(StoredWarnings, AreSaidInTheReadersLanguage)
{
    const StoredRow& row = GetParam();
    LanguageStrings() = ShippedTexts(row.language);
    House(kCollector, kStore, With(kResults, {{L"CALC_DRIVER_WARNINGS", row.stored}}));
    const CaseJudgement judgement = JudgeSolarCase(sub, 0);
    EXPECT_EQ(judgement.Warnings(), row.warnings);
    EXPECT_EQ(judgement.verdict, Verdict::Failed);
}

const std::wstring kItalianYBeyond =
    L"Metodo f-chart fuori dal suo campo: per l'utenza acqua calda sanitaria il parametro Y supera 3 in 5 mesi, nei "
    L"quali la correlazione \u00E8 estrapolata";
const std::wstring kEnglishYBeyond =
    L"f-chart method outside its range: the hot-water load's Y is beyond 3 in 5 month(s), where the correlation is "
    L"extrapolated";
const std::wstring kItalianAbove80 = L"Obiettivo di copertura dell'acqua calda sanitaria superiore all'80%";
const std::wstring kEnglishAbove80 = L"Hot-water target above 80%";
const std::wstring kEnglishStoreSentence =
    L"Coverage target not met (84.3 %): 4 collectors, the most with which the store of 300 L stays within the "
    L"f-chart method's range (at least 37.5 L per m\u00B2 of collector); a higher target needs a larger store";
const std::wstring kCodedYBeyond = L"[beyondY;acs;5] Y beyond 3 in 5 months for the acs load";
const std::wstring kOlderWordsItalian =
    L"Alcuni avvisi sono come li ha scritti il calcolo che ha dato questi risultati, con una versione precedente del "
    L"programma e nella sua lingua: calcolando di nuovo il progetto sono detti in questa lingua.";
const std::wstring kOlderWordsEnglish =
    L"Some warnings are as the calculation that gave these results wrote them, with an earlier version of the "
    L"program and in its language: calculating the project again says them in this language.";

const StoredRow kStored[] = {
    // A run's coded warning, read in Italian and in English.
    {"CodedInItalian", L"ita", kCodedYBeyond, {kItalianYBeyond, kStoreSentence, kItalianAbove80}},
    {"CodedInEnglish", L"eng", kCodedYBeyond, {kEnglishYBeyond, kEnglishStoreSentence, kEnglishAbove80}},
    // A line of the solver without a code, as the run keeps it: the solver's words.
    {"UncodedSolverLine",
     L"ita",
     L"[] the store is outside the range",
     {L"the store is outside the range", kStoreSentence, kItalianAbove80}},
    // An earlier run's words in Italian, read in Italian: its reason for the target (here the
    // model's, as it said it) gives way to the case's, said once; its solver warning stays.
    {"EarlierRunInTheReadersLanguage",
     L"ita",
     kItalianYBeyond + L"\nObiettivo di copertura non raggiunto (84.3 %): 4 collettori, il massimo che il modello di "
                       L"collettore ammette (MAXNUMCOLL 4)",
     {kItalianYBeyond, kStoreSentence, kItalianAbove80}},
    {"EarlierRunSayingTheSame",
     L"ita",
     kItalianYBeyond + L"\n" + kStoreSentence,
     {kItalianYBeyond, kStoreSentence, kItalianAbove80}},
    // The same words read in English: nothing lost, the case's reason in English, and one sentence
    // saying whose words the others are.
    {"EarlierRunInAnotherLanguage",
     L"eng",
     kItalianYBeyond + L"\n" + kStoreSentence,
     {kItalianYBeyond, kStoreSentence, kEnglishStoreSentence, kEnglishAbove80, kOlderWordsEnglish}},
    // A line the reader knows from no text: kept, with the sentence.
    {"EarlierRunUnknownLine",
     L"ita",
     L"la pompa \u00E8 rumorosa",
     {L"la pompa \u00E8 rumorosa", kStoreSentence, kItalianAbove80, kOlderWordsItalian}},
};
INSTANTIATE_TEST_SUITE_P(Words, StoredWarnings, ::testing::ValuesIn(kStored),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace missed_target_reason_test
