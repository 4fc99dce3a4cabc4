/*
 * Pins down the behaviour of the named-value set Vars: look-ups, merging, copying, choice lists,
 * number formats, XML form, the VarsIndex over a set and placeholder replacement. Most tests are
 * tables whose rows give a set, an operation, the expected result and often the set afterwards, so
 * that entries added by a mere read are caught too. Set matches names exactly while Get ignores
 * case and takes the first match, and many rows turn on that difference. The language code and the
 * C locale are shared by the whole program, so the tests that change them put them back.
 */
#include "core/Vars.h"
#include "core/Globals.h"
#include "core/GridCell.h"
#include "core/LanguageText.h"
#include "core/Xml.h"
#include "VarsEntries.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using varstest::Entries;
// MakeVars fills the two lists directly instead of calling Set, which is how repeated and empty
// names get into a starting set.
constexpr auto makeVars = varstest::MakeVars;
constexpr auto entriesOf = varstest::EntriesOf;

// Sets LanguageCode for one test and restores it.
class LanguageScope
{
  public:
    // The old code is copied in the initializer, before the body overwrites the shared value.
    explicit LanguageScope(const std::wstring& code) : m_saved(LanguageCode()) { LanguageCode() = code; }
    // Runs also when a failed assertion leaves the test early, so the next test does not inherit
    // the language.
    ~LanguageScope() { LanguageCode() = m_saved; }

  private:
    std::wstring m_saved;
};

// One look-up or update on a set: the set before, the operation (returning its text result, or ""
// for operations without one), the expected result and the set after.
struct LookupCase {
    const char* name;
    Entries before;
    // Receives the set itself, not a copy, so whatever it adds or removes shows in the comparison
    // with "after".
    std::function<std::wstring(Vars&)> operation;
    std::wstring result;
    Entries after;
};

class VarsLookup : public testing::TestWithParam<LookupCase>
{
};

// The language is fixed to ITA because the localized rows look for entries such as "DESC.ITA" and
// "ITA". The operation must run before the entries are compared, since even a read may append one.
TEST_P(VarsLookup, ResultAndSideEffects)
{
    const LookupCase& c = GetParam();
    LanguageScope language(L"ITA");
    Vars vars = makeVars(c.before);
    EXPECT_EQ(c.operation(vars), c.result);
    EXPECT_EQ(entriesOf(vars), c.after);
    EXPECT_EQ(vars.found, 0);
}

// The rows without a body of their own lines hold some surprises too. AppendToValue(L"note", L"c")
// reads "ab" from NOTE ignoring case but writes "abc" under the exact name, so a second entry
// appears. GetLocalized needs the exact "DESC.ITA"; "desc.ita" is passed over and the plain name
// answers. GetLabel without an ITA entry returns the ID list and leaves an empty ITA entry behind.
const std::vector<LookupCase> kLookupCases = {
    {"SetEmptyNameOnSetWithoutEmptyNameChangesNothing",
     {{L"A", L"1"}},
     [](Vars& v) {
         // An empty name is not appended as other missing names are.
         v.Set(L"", L"x");
         return std::wstring();
     },
     L"",
     {{L"A", L"1"}}},
    {"SetEmptyNameReplacesValueOfExistingEmptyName",
     {{L"A", L"1"}, {L"", L"old"}},
     [](Vars& v) {
         // An entry with an empty name that is already there can still be changed.
         v.Set(L"", L"new");
         return std::wstring();
     },
     L"",
     {{L"A", L"1"}, {L"", L"new"}}},
    {"SetMatchesExactlySoOtherCaseIsAppended",
     {{L"ABC", L"2"}},
     [](Vars& v) {
         // Set adds "abc" as a second entry, but Get ignores case and stops at ABC, so it gives
         // "2" and not the "1" just stored.
         v.Set(L"abc", L"1");
         return v.Get(L"abc", L"9");
     },
     L"2",
     {{L"ABC", L"2"}, {L"abc", L"1"}}},
    {"SetChangesFirstExactMatchOnly",
     {{L"A", L"1"}, {L"A", L"2"}},
     [](Vars& v) {
         // The second A keeps "2"; a repeated name is not brought into line with the first.
         v.Set(L"A", L"3");
         return std::wstring();
     },
     L"",
     {{L"A", L"3"}, {L"A", L"2"}}},
    {"GetMissingNameAppendsDefault", {}, [](Vars& v) { return v.Get(L"x", L"5"); }, L"5", {{L"x", L"5"}}},
    {"GetSecondCallKeepsFirstDefault",
     {},
     [](Vars& v) {
         // This read already stored x = "5", so the default "7" of the next read is not used.
         v.Get(L"x", L"5");
         return v.Get(L"x", L"7");
     },
     L"5",
     {{L"x", L"5"}}},
    {"GetEmptyNameReturnsDefaultAndAppendsNothing",
     {{L"A", L"1"}},
     [](Vars& v) { return v.Get(L"", L"d"); },
     L"d",
     {{L"A", L"1"}}},
    {"GetIgnoresCaseAndTakesFirstMatch",
     {{L"Lang", L"ita"}, {L"LANG", L"eng"}},
     [](Vars& v) { return v.Get(L"lang", L"x"); },
     L"ita",
     {{L"Lang", L"ita"}, {L"LANG", L"eng"}}},
    {"FindNoCaseReadsWhatGetReadsWithoutAdding",
     {{L"Lang", L"ita"}, {L"LANG", L"eng"}},
     [](Vars& v) {
         // A missing name gives a null pointer and leaves the set as it was, where Get would have
         // appended it.
         const std::wstring* found = v.FindNoCase(L"lang");
         const std::wstring* missing = v.FindNoCase(L"x");
         // The index is 0, that of "Lang", as case is ignored; an exact search for LANG would give
         // 1.
         return (found ? *found : L"<none>") + L"/" + (missing ? *missing : L"<none>") + L"/" +
                std::to_wstring(v.IndexOfNoCase(L"LANG"));
     },
     L"ita/<none>/0",
     {{L"Lang", L"ita"}, {L"LANG", L"eng"}}},
    {"GetTextAppendsEmptyValue", {}, [](Vars& v) { return v.GetText(L"NAME"); }, L"", {{L"NAME", L""}}},
    {"GetLocalizedPrefersLanguageEntry",
     {{L"DESC", L"x"}, {L"DESC.ITA", L"y"}},
     [](Vars& v) { return v.GetLocalized(L"DESC"); },
     L"y",
     {{L"DESC", L"x"}, {L"DESC.ITA", L"y"}}},
    {"GetLocalizedFallsBackToPlainName",
     {{L"DESC", L"x"}},
     [](Vars& v) { return v.GetLocalized(L"DESC"); },
     L"x",
     {{L"DESC", L"x"}}},
    {"GetLocalizedOfMissingNameAppendsEmptyEntry",
     {},
     [](Vars& v) { return v.GetLocalized(L"DESC"); },
     L"",
     {{L"DESC", L""}}},
    {"GetLocalizedLanguageEntryMustMatchExactly",
     {{L"DESC", L"x"}, {L"desc.ita", L"y"}},
     [](Vars& v) { return v.GetLocalized(L"DESC"); },
     L"x",
     {{L"DESC", L"x"}, {L"desc.ita", L"y"}}},
    {"RemoveTakesFirstExactMatch",
     {{L"a", L"1"}, {L"A", L"2"}, {L"A", L"3"}},
     [](Vars& v) {
         // Entry 0 is "a" and does not match; the A with "2" goes and the later A stays.
         v.Remove(L"A");
         return std::wstring();
     },
     L"",
     {{L"a", L"1"}, {L"A", L"3"}}},
    {"RemoveOfAbsentNameDoesNothing",
     {{L"a", L"1"}},
     [](Vars& v) {
         v.Remove(L"A");
         return std::wstring();
     },
     L"",
     {{L"a", L"1"}}},
    {"ContainsAndIndexOfAreExact",
     {{L"a", L"1"}, {L"B", L"2"}},
     [](Vars& v) {
         // The expected "1-1yn" reads as index 1 for B, -1 for the absent b, then yes for a and no
         // for A.
         return std::to_wstring(v.IndexOf(L"B")) + std::to_wstring(v.IndexOf(L"b")) + (v.Contains(L"a") ? L"y" : L"n") +
                (v.Contains(L"A") ? L"y" : L"n");
     },
     L"1-1yn",
     {{L"a", L"1"}, {L"B", L"2"}}},
    {"MergeSetsEveryEntryExactly",
     {{L"A", L"1"}, {L"b", L"2"}},
     [](Vars& v) {
         // A takes "9"; B is appended beside b because the match is exact, even with an empty
         // value; the empty name is dropped because the target has none.
         v.Merge(makeVars({{L"A", L"9"}, {L"B", L""}, {L"", L"e"}}));
         return std::wstring();
     },
     L"",
     {{L"A", L"9"}, {L"b", L"2"}, {L"B", L""}}},
    {"MergeNonEmptySkipsEmptyValues",
     {{L"A", L"1"}},
     [](Vars& v) {
         // The empty value would have erased the "1" of A under Merge; here it is passed over.
         v.MergeNonEmpty(makeVars({{L"A", L""}, {L"C", L"3"}}));
         return std::wstring();
     },
     L"",
     {{L"A", L"1"}, {L"C", L"3"}}},
    {"AppendToValueReadsIgnoringCaseAndWritesExactly",
     {{L"NOTE", L"ab"}},
     [](Vars& v) { return std::to_wstring(v.AppendToValue(L"note", L"c")); },
     L"1",
     {{L"NOTE", L"ab"}, {L"note", L"abc"}}},
    {"AssignWithPrefixRenamesEveryEntry",
     {{L"old", L"0"}},
     [](Vars& v) {
         // The former contents are replaced, and an empty name is kept because the prefix turns it
         // into "P_".
         v.AssignWithPrefix(L"P_", makeVars({{L"A", L"1"}, {L"", L"2"}}));
         return std::wstring();
     },
     L"",
     {{L"P_A", L"1"}, {L"P_", L"2"}}},
    {"ToTextListsEveryEntry",
     {{L"A", L"1"}, {L"B", L""}},
     [](Vars& v) { return v.ToText(); },
     L"A 1\nB \n",
     {{L"A", L"1"}, {L"B", L""}}},
    {"GetLabelUsesLanguageEntry",
     {{L"ID", L"1\r\n2"}, {L"ITA", L"uno\r\ndue"}},
     [](Vars& v) { return v.GetLabel(); },
     L"uno\r\ndue",
     {{L"ID", L"1\r\n2"}, {L"ITA", L"uno\r\ndue"}}},
    {"GetLabelFallsBackToIdsAndAppendsLanguageEntry",
     {{L"ID", L"1\r\n2"}},
     [](Vars& v) { return v.GetLabel(); },
     L"1\r\n2",
     {{L"ID", L"1\r\n2"}, {L"ITA", L""}}},
};

// The row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Rules, VarsLookup, testing::ValuesIn(kLookupCases),
                         [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

// Three ways to copy a set, with two different results: the copy constructor and Assign keep the
// entry with the empty name, operator= drops it. Repeated names survive in all three.
TEST(VarsCopy, CopyConstructionKeepsEmptyNamesAssignmentDropsThem)
{
    const Vars source = makeVars({{L"A", L"1"}, {L"", L"e"}, {L"A", L"2"}});
    const Vars copy(source);
    EXPECT_EQ(entriesOf(copy), entriesOf(source));

    Vars assigned = makeVars({{L"old", L"x"}});
    assigned = source;
    EXPECT_EQ(entriesOf(assigned), (Entries{{L"A", L"1"}, {L"A", L"2"}}));

    Vars exact;
    EXPECT_TRUE(exact.Assign(source));
    EXPECT_EQ(entriesOf(exact), entriesOf(source));
}

// Moving follows the same split as copying: construction and Assign keep an empty name, operator=
// drops it.
TEST(VarsCopy, MoveKeepsEverythingMoveAssignmentDropsEmptyNames)
{
    Vars source = makeVars({{L"A", L"1"}, {L"", L"e"}, {L"B", L"2"}});
    // Noted before the move, since the source cannot be relied on to hold its entries afterwards.
    const Entries all = entriesOf(source);
    Vars moved(std::move(source));
    EXPECT_EQ(entriesOf(moved), all);

    Vars assigned = makeVars({{L"old", L"x"}});
    assigned = std::move(moved);
    EXPECT_EQ(entriesOf(assigned), (Entries{{L"A", L"1"}, {L"B", L"2"}}));
    // With only an empty name to assign nothing remains, and the two earlier entries are gone as
    // well.
    assigned = makeVars({{L"", L"only"}});
    EXPECT_TRUE(assigned.IsEmpty());

    // Assign from a temporary takes the entries over exactly, empty names included.
    Vars exact = makeVars({{L"old", L"x"}});
    Vars taken = makeVars({{L"A", L"1"}, {L"", L"e"}, {L"B", L"2"}});
    EXPECT_TRUE(exact.Assign(std::move(taken)));
    EXPECT_EQ(entriesOf(exact), all);
    // Unlike a general moved-from object, a set given to Assign is expected to be empty
    // afterwards.
    EXPECT_TRUE(taken.IsEmpty());
}

// The drop of empty names applies here too, while A must survive: clearing the target before
// reading the source would lose it.
TEST(VarsCopy, SelfAssignmentKeepsNamedEntries)
{
    Vars vars = makeVars({{L"A", L"1"}, {L"", L"e"}});
    Vars& alias = vars;
    vars = alias;
    EXPECT_EQ(entriesOf(vars), (Entries{{L"A", L"1"}}));
}

// Add returns the index of the new set, and what it stores follows the rule of operator=, without
// empty names.
TEST(VarsCopy, ArrayAddDropsEmptyNames)
{
    VarsArray array;
    EXPECT_EQ(array.Add(makeVars({{L"", L"e"}, {L"B", L"2"}})), 0);
    EXPECT_EQ(array.Add(makeVars({{L"C", L"3"}})), 1);
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(entriesOf(array[0]), (Entries{{L"B", L"2"}}));
}

// A field put before or between these, or a virtual function in Vars, would shift the offsets.
// With vectors of 24 bytes, found must stand at offset 48.
TEST(VarsLayout, FieldsAreNamesValuesFound)
{
    // The calculation library reads these fields by position.
    EXPECT_EQ(offsetof(Vars, names), 0u);
    EXPECT_EQ(offsetof(Vars, values), sizeof(std::vector<std::wstring>));
    EXPECT_EQ(offsetof(Vars, found), 2 * sizeof(std::vector<std::wstring>));
    EXPECT_EQ(sizeof(Vars::found), 4u);
}

// Choice lists: "ID" and the language entry are "\r\n" lists that correspond by position.
struct ChoiceCase {
    // Used as the test name, so it may hold only letters and digits.
    const char* name;
    Entries vars;
    std::wstring cellType; // empty: the look-up is GetLabelById
    std::wstring argument;
    std::wstring expected;
};

class VarsChoice : public testing::TestWithParam<ChoiceCase>
{
};

// An empty cell type selects the id to label look-up; otherwise the label to id look-up runs, with
// the type passed through a real GridCell so that the type names are tested as well.
TEST_P(VarsChoice, LabelAndIdLookups)
{
    const ChoiceCase& c = GetParam();
    LanguageScope language(L"ITA");
    Vars vars = makeVars(c.vars);
    if (c.cellType.empty()) {
        EXPECT_EQ(vars.GetLabelById(c.argument), c.expected);
    } else {
        GridCell cell;
        cell.attributes.texts[GridAttributes::kType] = c.cellType;
        EXPECT_EQ(vars.GetComboId(cell.Type(), c.argument), c.expected);
    }
}

// By position, 1 belongs to "uno" and 2 to "due".
const Entries kUnoDue = {{L"ID", L"1\r\n2"}, {L"ITA", L"uno\r\ndue"}};

// When no match can be made the argument itself comes back, be it an unknown id or label, an empty
// set or lists of different length. Runs of separators and one at the end make no empty items:
// "1\r\n\r\n2" and "uno\r\ndue\r\n" both count two, so 2 still finds "due". Only the two combobox
// types translate a label; an edit box gets the whole ID text whatever the argument.
const std::vector<ChoiceCase> kChoiceCases = {
    {"LabelOfKnownId", kUnoDue, L"", L"2", L"due"},
    {"LabelOfUnknownIdIsTheId", kUnoDue, L"", L"3", L"3"},
    {"LabelWhenListsDifferInLengthIsTheId", {{L"ID", L"1\r\n2"}, {L"ITA", L"uno"}}, L"", L"2", L"2"},
    {"LabelOnEmptySetIsTheId", {}, L"", L"2", L"2"},
    {"LabelRunsOfSeparatorsCountAsOne", {{L"ID", L"1\r\n\r\n2"}, {L"ITA", L"uno\r\ndue\r\n"}}, L"", L"2", L"due"},
    {"LabelFallsBackToIdList", {{L"ID", L"1\r\n2"}}, L"", L"2", L"2"},
    {"ComboIdOfLabelForCombobox", kUnoDue, L"combobox", L"due", L"2"},
    {"ComboIdOfLabelForComboboxfit", kUnoDue, L"comboboxfit", L"uno", L"1"},
    {"ComboIdForOtherCellTypeIsWholeIdText", kUnoDue, L"editbox", L"due", L"1\r\n2"},
    {"ComboIdOfUnknownLabelIsTheLabel", kUnoDue, L"combobox", L"tre", L"tre"},
    {"ComboIdWhenListsDifferIsTheLabel", {{L"ID", L"1"}, {L"ITA", L"uno\r\ndue"}}, L"combobox", L"due", L"due"},
    {"ComboIdOnEmptySetIsTheLabel", {}, L"combobox", L"due", L"due"},
};

INSTANTIATE_TEST_SUITE_P(Lists, VarsChoice, testing::ValuesIn(kChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// For a cell that is no combobox the ID entry is read in the way that appends a missing name, so a
// look-up alone leaves an empty ID in the set.
TEST(VarsChoiceSideEffects, ComboIdOnOtherCellAppendsMissingId)
{
    Vars vars = makeVars({{L"X", L"1"}});
    GridCell cell; // type "" (an edit box)
    EXPECT_EQ(vars.GetComboId(cell.Type(), L"a"), L"");
    EXPECT_EQ(entriesOf(vars), (Entries{{L"X", L"1"}, {L"ID", L""}}));
}

// The two answers are whole numbers, 1 for yes and 0 for no.
struct NumberCase {
    const char* name;
    std::wstring text;
    int isNumber;
    int isDigits;
};

class VarsNumberText : public testing::TestWithParam<NumberCase>
{
};

TEST_P(VarsNumberText, IsNumberAndIsDigits)
{
    EXPECT_EQ(IsNumber(GetParam().text), GetParam().isNumber);
    EXPECT_EQ(IsDigits(GetParam().text), GetParam().isDigits);
}

// The rows show a check of characters and their counts, not of their order: two minus signs pass,
// as "-1e-5" needs, while three minus signs, or two points, exponents or plus signs, fail. So
// "1-2" and the empty text pass as numbers, and a yes does not mean that the text can be
// converted.
const std::vector<NumberCase> kNumberCases = {
    {"Integer", L"42", 1, 1},
    {"Empty", L"", 1, 1},
    {"NegativeDecimal", L"-2.5", 1, 0},
    {"ExponentWithSign", L"1e-5", 1, 0},
    {"PositionsAreNotChecked", L"1-2", 1, 0},
    {"TwoMinusSigns", L"--1", 1, 0},
    {"ThreeMinusSigns", L"1-2-3-4", 0, 0},
    {"TwoPoints", L"1.2.3", 0, 0},
    {"TwoExponents", L"1e5E", 0, 0},
    {"TwoPlusSigns", L"+1+", 0, 0},
    {"LeadingBlank", L" 1", 0, 0},
    {"Letters", L"abc", 0, 0},
    {"Comma", L"1,5", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, VarsNumberText, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// "%g" keeps six significant digits and turns to exponent form from 1e6 up, so 0.1234567 becomes
// 0.123457 and 1e7 becomes 1e+07.
TEST(VarsFormat, FormatFloatShortUsesPercentG)
{
    EXPECT_EQ(FormatFloatShort(2.5f), L"2.5");
    EXPECT_EQ(FormatFloatShort(0.1234567f), L"0.123457");
    EXPECT_EQ(FormatFloatShort(1e7f), L"1e+07");
    EXPECT_EQ(FormatFloatShort(-3.0f), L"-3");
}

// XML form of a set and of an array of sets.
TEST(VarsXml, SetRoundTripKeepsOrderSpecialCharactersAndEmptyValues)
{
    // The values hold markup characters, both kinds of quote, a line break and non-ASCII letters,
    // which have to survive escaping and encoding; B is empty and must not vanish.
    const Vars source = makeVars(
        {{L"A", L"A & B"}, {L"B", L""}, {L"C", L"<x> \"q\" 'a'"}, {L"D", L"riga1\nriga2"}, {L"E", L"\u00e8\u20ac"}});
    XmlTree tree;
    XmlNode* root = tree.New("vars");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(source.WriteXml(root));
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(tree.doc, &bytes, &size);
    // The dumped bytes are a buffer of their own, so the tree can go first. In these tests a tree
    // made with New is released by FreeBuilt and a parsed one by Free.
    tree.FreeBuilt();

    XmlTree parsed;
    ASSERT_TRUE(parsed.Parse(reinterpret_cast<const char*>(bytes), size));
    // libxml2 allocated the buffer, so xmlFree releases it; the parsed tree is still read after
    // this and must not depend on it.
    xmlFree(bytes);
    Vars read;
    EXPECT_TRUE(read.ReadXml(parsed.root));
    // The set is compared after the tree is gone, so it must hold its own copies of the texts.
    parsed.Free();
    EXPECT_EQ(entriesOf(read), entriesOf(source));
}

// Elements are set one after another by exact name. Starting from a = "0", the first A is appended
// with "1", the a element changes a to "2", and the last A overwrites "1" with "3".
TEST(VarsXml, ReadXmlSetsExactlySoLaterDuplicatesWin)
{
    const std::string xml = "<v><A>1</A><a>2</a><A>3</A></v>";
    XmlTree tree;
    ASSERT_TRUE(tree.Parse(xml.data(), static_cast<int>(xml.size())));
    Vars vars = makeVars({{L"a", L"0"}});
    EXPECT_TRUE(vars.ReadXml(tree.root));
    tree.Free();
    EXPECT_EQ(entriesOf(vars), (Entries{{L"a", L"2"}, {L"A", L"3"}}));
    // A null node is refused with false in both directions.
    EXPECT_FALSE(vars.ReadXml(nullptr));
    EXPECT_FALSE(vars.WriteXml(nullptr));
}

// The shape is one group element named by the first argument, with one child per set named by the
// second, and in it one child per entry.
TEST(VarsXml, ArrayOfSetsHasThePartsShapeAndReadsBack)
{
    VarsArray rows;
    rows.Add(makeVars({{L"A", L"1"}, {L"B", L"x"}}));
    rows.Add(makeVars({{L"A", L"2"}}));
    XmlTree tree;
    XmlNode* root = tree.New("doc");
    ASSERT_TRUE(WriteVarsArrayXml(L"rows", L"row", &rows, root));

    XmlNode* group = XmlNode::FindChild(root, L"rows");
    ASSERT_NE(group, nullptr);
    // Stops the test here on a wrong count, because the first child and the one after it are read
    // below.
    ASSERT_EQ(XmlNode::ChildCount(group), 2);
    XmlNode* first = XmlNode::FirstChild(group);
    EXPECT_EQ(XmlNode::GetName(first), L"row");
    EXPECT_EQ(XmlNode::ChildCount(first), 2);
    EXPECT_EQ(XmlNode::GetChildText(first, L"B"), L"x");
    EXPECT_EQ(XmlNode::GetChildText(XmlNode::Next(first), L"A"), L"2");

    // The array is appended to, not emptied; other children of the group are ignored.
    XmlNode::AddChildText(group, "other", L"z");
    // Starts with one set, so reading the two rows gives three; the "other" element must not make
    // it four.
    VarsArray read;
    read.Add(makeVars({{L"K", L"0"}}));
    EXPECT_TRUE(ReadVarsArrayXml(L"row", &read, group));
    tree.FreeBuilt();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(entriesOf(read[1]), (Entries{{L"A", L"1"}, {L"B", L"x"}}));
    EXPECT_EQ(entriesOf(read[2]), (Entries{{L"A", L"2"}}));
}

// An empty name or a null pointer gives false.
TEST(VarsXml, ArrayFunctionsRefuseMissingArguments)
{
    VarsArray rows;
    XmlTree tree;
    XmlNode* root = tree.New("doc");
    EXPECT_FALSE(WriteVarsArrayXml(L"", L"row", &rows, root));
    EXPECT_FALSE(WriteVarsArrayXml(L"rows", L"", &rows, root));
    EXPECT_FALSE(WriteVarsArrayXml(L"rows", L"row", nullptr, root));
    EXPECT_FALSE(WriteVarsArrayXml(L"rows", L"row", &rows, nullptr));
    // The refused writes left nothing behind, not even an empty group element.
    EXPECT_EQ(XmlNode::ChildCount(root), 0);
    EXPECT_FALSE(ReadVarsArrayXml(L"", &rows, root));
    EXPECT_FALSE(ReadVarsArrayXml(L"row", nullptr, root));
    EXPECT_FALSE(ReadVarsArrayXml(L"row", &rows, nullptr));
    // An empty array still gives its group element.
    EXPECT_TRUE(WriteVarsArrayXml(L"rows", L"row", &rows, root));
    EXPECT_EQ(XmlNode::ChildCount(XmlNode::FindChild(root, L"rows")), 0);
    tree.FreeBuilt();
}

} // namespace

// Numbers are stored as text, and the form depends on the way in: SetFloat writes the short "0.1",
// while the default of a missing GetFloat is stored with six decimals.
TEST(VarsTypedAccess, NumbersAndFlagsUseTheirFixedFormats)
{
    Vars vars;
    vars.Set(L"A", L"2.75");
    // Reads the entry "A" by the name "a": typed reads ignore case as Get does.
    EXPECT_FLOAT_EQ(vars.GetFloat(L"a", 1.0f), 2.75f);
    EXPECT_FLOAT_EQ(vars.GetFloat(L"B", 1.5f), 1.5f);
    EXPECT_EQ(vars.GetText(L"B"), L"1.500000");  // a missing name is appended with "%f"
    vars.SetBool(L"C", true);
    EXPECT_EQ(vars.GetText(L"C"), L"1");
    vars.SetBool(L"C", false);
    EXPECT_EQ(vars.GetText(L"C"), L"0");
    vars.SetFloat(L"F", 0.1f);
    EXPECT_EQ(vars.GetText(L"F"), L"0.1");
    vars.SetInt(L"OFFER_PLANT_ENABLE", 0);
    EXPECT_EQ(vars.GetText(L"OFFER_PLANT_ENABLE"), L"0");
    vars.SetInt(L"", 3);  // never an empty name
    EXPECT_FALSE(vars.Contains(L""));

    EXPECT_FALSE(vars.GetBool(L"bShowCollisions", L""));  // missing: appended empty, false
    EXPECT_TRUE(vars.Contains(L"bShowCollisions"));
    // A text that starts with a nonzero number counts as true, whatever follows it.
    vars.Set(L"flag", L"2 yes");
    EXPECT_TRUE(vars.GetBool(L"FLAG", L"0"));
    // "no" is false although the default says "1": the default matters only for a missing name.
    vars.Set(L"off", L"no");
    EXPECT_FALSE(vars.GetBool(L"off", L"1"));
}

// The numbers the program writes into its sets and texts keep the point whatever the C library's
// locale: a user's comma locale must not reach stored values, reports or data texts. Each locale
// not installed on the machine is skipped.
class NumbersInLocale : public ::testing::TestWithParam<const char*>
{
  protected:
    // setlocale returns null for an unknown locale and changes nothing. Skipping in SetUp keeps
    // the test body from running, and TearDown still restores the locale.
    void SetUp() override
    {
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

  private:
    // Read while the fixture is built, before SetUp changes the locale, and copied because a later
    // setlocale call may overwrite the returned text.
    std::string m_saved = std::setlocale(LC_ALL, nullptr);
};

// Under the Italian and German locales plain printf would write "0,25". The last line also covers
// width and rounding: 7.26 with "%6.1f" is "7.3" padded with three blanks to six characters.
TEST_P(NumbersInLocale, AreWrittenWithAPoint)
{
    Vars vars;
    vars.SetFloat(L"G", 0.25f);          // "%g"
    vars.SetFloatDec(L"TWO", 1.5f, 2);   // "%.2f"
    vars.SetFloatDec(L"NONE", 1.5f, -1); // "%.*f" with a negative count: printf's default six
    vars.SetFloatDec(L"ZERO", 2.75f, 0); // 2.75 rounds to 3
    EXPECT_EQ(vars.GetText(L"G"), L"0.25");
    EXPECT_EQ(vars.GetText(L"TWO"), L"1.50");
    EXPECT_EQ(vars.GetText(L"NONE"), L"1.500000");
    EXPECT_EQ(vars.GetText(L"ZERO"), L"3");
    EXPECT_FLOAT_EQ(vars.GetFloat(L"MISSING", 0.5f), 0.5f);
    EXPECT_EQ(vars.GetText(L"MISSING"), L"0.500000"); // appended with "%f"
    // A text from the language workbook takes its numbers the same way.
    EXPECT_EQ(FormatLanguageText(L"%.2f m, %g kW, [%6.1f]%%", {3.14159, 12.5, 7.26f}), L"3.14 m, 12.5 kW, [   7.3]%");
}

INSTANTIATE_TEST_SUITE_P(Locales, NumbersInLocale, ::testing::Values("C", "it_IT.UTF-8", "de_DE.UTF-8"),
                         [](const auto& info) {
                             // Test names allow no points or hyphens, so "it_IT.UTF-8" becomes
                             // "it_IT_UTF_8".
                             std::string name = info.param;
                             // The cast below is needed because isalnum is undefined for negative
                             // values, which a plain char may hold.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Large sets merge entry by entry as small ones do: the first entry of a name takes the value, a
// repeated name of the target keeps its later entry, names differing in case are other names, an
// empty name is only set where the target has one, and new names follow in the source's order.
TEST(VarsMerge, LargeSetsMergeAsEntryByEntry)
{
    // The target gets N0 to N39 at indices 0 to 39 and a second N5 at 40. The source overlaps it
    // in N30 to N39 and brings N40 to N59 as new names.
    Vars target, source;
    for (int i = 0; i < 40; ++i)
        target.Set(L"N" + std::to_wstring(i), L"t" + std::to_wstring(i));
    target.names.push_back(L"N5"); // a repeated name: only its first entry is set
    target.values.push_back(L"second");
    for (int i = 30; i < 60; ++i)
        source.Set(L"N" + std::to_wstring(i), L"s" + std::to_wstring(i));
    source.Set(L"n1", L"lower");
    // Pushed directly into both lists, as Set would not append an empty name and would change the
    // first N50 instead of repeating it.
    source.names.push_back(L"");
    source.values.push_back(L"empty");
    source.names.push_back(L"N5");
    source.values.push_back(L"five");
    source.names.push_back(L"N50"); // set again further on: the later value stays
    source.values.push_back(L"again");

    target.Merge(source);
    // 41 entries were there, N40 to N59 add 20 and n1 adds one; the empty name, N5 and the second
    // N50 add none.
    ASSERT_EQ(target.names.size(), 41u + 20u + 1u);
    EXPECT_EQ(target.values[5], L"five");
    EXPECT_EQ(target.values[40], L"second");
    EXPECT_EQ(target.values[29], L"t29");
    EXPECT_EQ(target.values[30], L"s30");
    // New names start right after the 41 old entries, so N40 is at 41, N49 at 50, N50 at 51 and n1
    // at 61.
    EXPECT_EQ(target.names[41], L"N40");
    EXPECT_EQ(target.values[41], L"s40");
    EXPECT_EQ(target.names[50], L"N49");
    EXPECT_EQ(target.values[51], L"again");
    EXPECT_EQ(target.names[61], L"n1");
    // The source's n1 did not touch N1, as the match is exact.
    EXPECT_EQ(target.values[1], L"t1");
    EXPECT_FALSE(target.Contains(L""));

    // Into itself: every name keeps its value, but the first N5 takes that of its repetition.
    Vars expected = target;
    expected.values[5] = L"second";
    // Source and target are the same object here, so the merge must not disturb the entries it is
    // still reading. N5 is met twice: first it sets itself to "five", then entry 40 sets it to
    // "second".
    target.Merge(target);
    EXPECT_EQ(target.names, expected.names);
    EXPECT_EQ(target.values, expected.values);
}

// The index over a set answers as the set's own scans do. Each case runs the same steps on two
// copies of a set: one through the set's functions, one through a VarsIndex built at the start
// (steps that change the set behind the index's back are applied to the set itself in both).
struct IndexStep {
    // Get, Set and IndexOf go through the set in one copy and through the index in the other. The
    // three Direct kinds change the lists of both sets without telling the index.
    enum Kind { Get, Set, IndexOf, RemoveDirect, AppendDirect, RenameDirect } kind;
    std::wstring name;
    std::wstring value; // Get: the default; Set/AppendDirect: the value; RenameDirect: the new name
};

struct IndexCase {
    const char* name;
    Entries before;
    std::vector<IndexStep> steps;
    std::vector<std::wstring> results; // what each Get / IndexOf step gives
    Entries after;
};

class VarsIndexLookup : public testing::TestWithParam<IndexCase>
{
};

// Both result lists are compared with the expected ones and not merely with each other, so an
// error common to the set and the index would still show.
TEST_P(VarsIndexLookup, AnswersAsTheSetsOwnLookups)
{
    const IndexCase& c = GetParam();
    Vars plain = makeVars(c.before);
    Vars indexed = makeVars(c.before);
    // Refers to the set "indexed", which must outlive it; being declared later, the index is
    // destroyed first.
    VarsIndex index(indexed);
    std::vector<std::wstring> plainResults, indexResults;
    // Returns nothing because ASSERT_GE leaves the lambda with a plain return; a name that is not
    // found then fails the test and is not used as index -1.
    auto renameFirst = [](Vars& vars, const IndexStep& step) {
        const int at = vars.IndexOf(step.name);
        ASSERT_GE(at, 0) << "the renamed entry must exist";
        vars.names[static_cast<size_t>(at)] = step.value;
    };
    for (const IndexStep& step : c.steps) {
        switch (step.kind) {
        case IndexStep::Get:
            plainResults.push_back(plain.Get(step.name, step.value));
            indexResults.push_back(index.Get(step.name, step.value));
            break;
        case IndexStep::Set:
            plain.Set(step.name, step.value);
            index.Set(step.name, step.value);
            break;
        case IndexStep::IndexOf:
            plainResults.push_back(std::to_wstring(plain.IndexOf(step.name)));
            indexResults.push_back(std::to_wstring(index.IndexOf(step.name)));
            break;
        // No Reindex follows: the index has to notice by itself that entries have moved up.
        case IndexStep::RemoveDirect:
            plain.Remove(step.name);
            indexed.Remove(step.name);
            break;
        case IndexStep::AppendDirect:
            for (Vars* vars : {&plain, &indexed}) {
                // Names and values correspond by position, so both lists must grow together.
                vars->names.push_back(step.name);
                vars->values.push_back(step.value);
            }
            break;
        case IndexStep::RenameDirect:
            renameFirst(plain, step);
            renameFirst(indexed, step);
            // Of the direct changes a rename is the one followed by Reindex, before the index is
            // asked again.
            index.Reindex();
            break;
        }
    }
    EXPECT_EQ(plainResults, c.results);
    EXPECT_EQ(indexResults, c.results);
    EXPECT_EQ(entriesOf(plain), c.after);
    EXPECT_EQ(entriesOf(indexed), c.after);
}

using S = IndexStep;
// The removal row starts as A, B, A, C. Removing the first A leaves B, A, C, so A is now at 1 and
// C at 2. Setting A changes that remaining one, and a second removal leaves B, C, where A gives -1
// and reading "a" appends it with "6". In the rename row B becomes C, so the exact search for B
// gives -1, yet reading B still finds "b" by ignoring case and gives "3".
const std::vector<IndexCase> kIndexCases = {
    {"GetIgnoresCaseAndTakesTheFirstOfRepeatedNames",
     {{L"Lang", L"ita"}, {L"LANG", L"eng"}, {L"lang", L"deu"}},
     {{S::Get, L"lAnG", L"x"}, {S::IndexOf, L"LANG", L""}, {S::IndexOf, L"lang", L""}, {S::IndexOf, L"lAnG", L""}},
     {L"ita", L"1", L"2", L"-1"},
     {{L"Lang", L"ita"}, {L"LANG", L"eng"}, {L"lang", L"deu"}}},
    {"SetIsExactSoAnotherCaseIsAppendedAndGetStillFindsTheFirst",
     {{L"ABC", L"2"}},
     {{S::Set, L"abc", L"1"}, {S::Get, L"abc", L"9"}, {S::Set, L"abc", L"3"}, {S::IndexOf, L"abc", L""}},
     {L"2", L"1"},
     {{L"ABC", L"2"}, {L"abc", L"3"}}},
    {"SetChangesOnlyTheFirstOfRepeatedNames",
     {{L"A", L"1"}, {L"B", L"x"}, {L"A", L"2"}},
     {{S::Set, L"A", L"3"}},
     {},
     {{L"A", L"3"}, {L"B", L"x"}, {L"A", L"2"}}},
    {"GetOfAMissingNameAppendsItsDefaultOnce",
     {{L"A", L"1"}},
     {{S::Get, L"New", L"5"}, {S::Get, L"NEW", L"7"}, {S::IndexOf, L"New", L""}, {S::IndexOf, L"NEW", L""}},
     {L"5", L"5", L"1", L"-1"},
     {{L"A", L"1"}, {L"New", L"5"}}},
    {"EmptyNamesAreNeverAppendedButAnExistingOneIsFound",
     {{L"A", L"1"}},
     {{S::Set, L"", L"x"}, {S::Get, L"", L"d"}, {S::AppendDirect, L"", L"e"}, {S::Get, L"", L"d"},
      {S::Set, L"", L"f"}, {S::IndexOf, L"", L""}},
     {L"d", L"e", L"1"},
     {{L"A", L"1"}, {L"", L"f"}}},
    {"AnEntryRemovedBehindTheIndexIsNoLongerFoundAndTheNextOneIs",
     {{L"A", L"1"}, {L"B", L"2"}, {L"A", L"3"}, {L"C", L"4"}},
     {{S::Get, L"c", L""}, {S::RemoveDirect, L"A", L""}, {S::IndexOf, L"A", L""}, {S::IndexOf, L"C", L""},
      {S::Set, L"A", L"5"}, {S::RemoveDirect, L"A", L""}, {S::IndexOf, L"A", L""}, {S::Get, L"a", L"6"}},
     {L"4", L"1", L"2", L"-1", L"6"},
     {{L"B", L"2"}, {L"C", L"4"}, {L"a", L"6"}}},
    {"AnEntryAppendedBehindTheIndexIsFoundUnlessAnEarlierOneHasItsName",
     {{L"A", L"1"}},
     {{S::AppendDirect, L"B", L"2"}, {S::AppendDirect, L"A", L"9"}, {S::Get, L"b", L""}, {S::Get, L"a", L""},
      {S::Set, L"B", L"3"}},
     {L"2", L"1"},
     {{L"A", L"1"}, {L"B", L"3"}, {L"A", L"9"}}},
    {"ARenamedEntryIsFoundByItsNewNameAfterReindex",
     {{L"A", L"1"}, {L"B", L"2"}, {L"b", L"3"}},
     {{S::RenameDirect, L"B", L"C"}, {S::IndexOf, L"B", L""}, {S::Get, L"B", L""}, {S::IndexOf, L"C", L""},
      {S::Set, L"C", L"4"}},
     {L"-1", L"3", L"1"},
     {{L"A", L"1"}, {L"C", L"4"}, {L"b", L"3"}}},
    {"NonAsciiNamesAreFoundByTheirOwnSpelling",
     {{L"\u00e9t\u00e9", L"1"}, {L"\u00c9T\u00c9", L"2"}},
     {{S::Get, L"\u00e9t\u00e9", L""}, {S::IndexOf, L"\u00c9T\u00c9", L""}, {S::Set, L"\u00c9T\u00c9", L"3"}},
     {L"1", L"1"},
     {{L"\u00e9t\u00e9", L"1"}, {L"\u00c9T\u00c9", L"3"}}},
};

INSTANTIATE_TEST_SUITE_P(Steps, VarsIndexLookup, testing::ValuesIn(kIndexCases),
                         [](const testing::TestParamInfo<IndexCase>& info) { return info.param.name; });

// A large set built and read the way an engine's monthly results are: through the index the same
// entries, in the same order, with the same values, as through the set's own functions.
TEST(VarsIndexLookup, ManyMonthsOfResultsGiveTheSameSet)
{
    Vars plain, indexed;
    VarsIndex index(indexed);
    std::vector<std::wstring> plainRead, indexRead;
    // The first pass appends the names, the second overwrites them, so both adding and changing
    // are compared at size.
    for (int pass = 0; pass < 2; ++pass)
        for (int month = 0; month < 12; ++month)
            for (int k = 0; k < 60; ++k) {
                // For k from 20 to 59 the MM_ names repeat after 20 steps, so each is set twice in
                // a pass. That makes 40 names a month, 480 in a year.
                const std::wstring name = L"Series" + std::to_wstring(k % 20) + (k < 20 ? L"GG_" : L"MM_") +
                                          std::to_wstring(month);
                // The value tells its origin: pass 1, month 2, k 5 gives 1205.
                const std::wstring value = std::to_wstring(pass * 1000 + month * 100 + k);
                plain.Set(name, value);
                index.Set(name, value);
                // For k below 20 this finds the name just set, ignoring case. From 20 on no such
                // name was set, so the first pass appends it with "-" and the second finds it,
                // which adds another 480 entries.
                plainRead.push_back(plain.Get(L"series" + std::to_wstring(k) + L"gg_" + std::to_wstring(month), L"-"));
                indexRead.push_back(index.Get(L"series" + std::to_wstring(k) + L"gg_" + std::to_wstring(month), L"-"));
            }
    // Compared as whole lists, so a difference in the order of appended entries fails as well.
    EXPECT_EQ(indexRead, plainRead);
    EXPECT_EQ(indexed.names, plain.names);
    EXPECT_EQ(indexed.values, plain.values);
}

// Variables are replaced one after another in the order of the set. An unknown placeholder stays
// as written, and without a set the text comes back unchanged.
TEST(ListTextPlaceholders, ReplaceVarsInText)
{
    Vars vars;
    vars.Set(L"X", L"Y");
    EXPECT_EQ(ReplaceVarsInText(L"@X@@X@", &vars), L"YY");
    EXPECT_EQ(ReplaceVarsInText(L"a @X@ b @Z@", &vars), L"a Y b @Z@");
    EXPECT_EQ(ReplaceVarsInText(L"@X@", nullptr), L"@X@");
    // A comes before B, so "[@A@]" turns into "[@B@!]" and B's turn then makes it "[b!]".
    vars.Set(L"A", L"@B@!");
    vars.Set(L"B", L"b");
    EXPECT_EQ(ReplaceVarsInText(L"[@A@]", &vars), L"[b!]") << "a later variable is replaced again";
    Vars reversed;
    // Here B has its turn while the text holds no @B@; the one A brings in later is left alone.
    reversed.Set(L"B", L"b");
    reversed.Set(L"A", L"@B@!");
    EXPECT_EQ(ReplaceVarsInText(L"[@A@]", &reversed), L"[@B@!]") << "an earlier one is not";
}

TEST(ListTextPlaceholders, ValuesThatNameEachOtherCannotDoubleTheTextWithoutEnd)
{
    // V0 = @V1@@V1@, V1 = @V2@@V2@, ... : replaced in order, every variable doubles the text, so
    // 40 of them would make 2^40 copies of the last value. The text stops short of the bound with
    // the placeholders it could not replace, the earlier ones replaced as usual.
    Vars vars;
    // Set in the order of the chain, so each variable finds the placeholders the one before it
    // brought in; otherwise the text would not grow at all.
    for (int i = 0; i < 40; ++i)
        vars.Set(L"V" + std::to_wstring(i), L"@V" + std::to_wstring(i + 1) + L"@@V" + std::to_wstring(i + 1) + L"@");
    vars.Set(L"V40", L"x");
    const std::wstring text = ReplaceVarsInText(L"@V0@", &vars);
    EXPECT_LE(text.size(), kMaxReplacedText);
    // The first variable was replaced, yet some placeholders further along the chain remain:
    // replacement went on up to the bound and did not give up at the start.
    EXPECT_EQ(text.find(L"@V0@"), std::wstring::npos);
    EXPECT_NE(text.find(L"@V"), std::wstring::npos);
    // 16 doublings stay far below the bound and are made in full.
    Vars few;
    for (int i = 0; i < 16; ++i)
        few.Set(L"V" + std::to_wstring(i), L"@V" + std::to_wstring(i + 1) + L"@@V" + std::to_wstring(i + 1) + L"@");
    few.Set(L"V16", L"x");
    // V0 to V15 double the text 16 times and V16 puts in the letter: 2^16 = 65536 of them.
    EXPECT_EQ(ReplaceVarsInText(L"@V0@", &few), std::wstring(1u << 16, L'x'));
}
