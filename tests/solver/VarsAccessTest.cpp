#include "solver/api/VarsAccess.h"

#include "core/Xml.h"
#include "solver/LogCapture.h"

namespace
{

namespace vars = dravix::vars;

Vars MakeVars(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries)
{
    Vars v;
    for (const auto& [name, value] : entries) {
        v.names.push_back(name);
        v.values.push_back(value);
    }
    return v;
}

TEST(LibraryVars, GetMatchesWithoutCaseAndReportsFound)
{
    Vars v = MakeVars({{L"METHOD", L"UNI 10640"}});
    EXPECT_EQ(vars::Get(v, L"method", L"x"), L"UNI 10640");
    EXPECT_EQ(v.found, 1);
    EXPECT_EQ(v.Count(), 1);
}

TEST(LibraryVars, GetFloatStoresTheDefaultAsPercentF)
{
    Vars v;
    EXPECT_EQ(vars::GetFloat(v, L"AREA", 0.0f), 0.0f);
    EXPECT_EQ(v.found, 0);
    ASSERT_EQ(v.Count(), 1);
    EXPECT_EQ(v.values[0], L"0.000000");
    vars::GetFloat(v, L"AREA", 5.0f);
    EXPECT_EQ(v.found, 1);
    EXPECT_NEAR(vars::GetFloat(v, L"T", 293.15f), 293.15f, 1e-4);
    EXPECT_EQ(v.values[1], L"293.149994");
}

TEST(LibraryVars, SetMatchesExactlyAndAppends)
{
    Vars v = MakeVars({{L"method", L"a"}});
    vars::Set(v, L"METHOD", L"x");
    EXPECT_EQ(v.found, 0);
    ASSERT_EQ(v.Count(), 2);
    EXPECT_EQ(v.values[0], L"a");
    vars::Set(v, L"method", L"b");
    EXPECT_EQ(v.found, 1);
    EXPECT_EQ(v.values[0], L"b");
    vars::Set(v, L"", L"ignored");
    EXPECT_EQ(v.Count(), 2);
}

TEST(LibraryVars, TypedReadersAndWriters)
{
    Vars v = MakeVars({{L"N", L"12abc"}, {L"B", L"0"}});
    EXPECT_EQ(vars::GetInt(v, L"n", 3), 12);
    EXPECT_FALSE(vars::GetBool(v, L"B"));
    EXPECT_FALSE(vars::GetBool(v, L"MISSING"));
    EXPECT_EQ(v.values.back(), L"");
    vars::SetFloat(v, L"F", 0.25f);
    vars::SetInt(v, L"I", 7);
    EXPECT_EQ(vars::Peek(v, L"f"), L"0.25");
    EXPECT_EQ(vars::Peek(v, L"I"), L"7");
    EXPECT_EQ(vars::IndexOf(v, L"i"), -1);
    EXPECT_EQ(v.found, 0);
    EXPECT_EQ(vars::IndexOf(v, L"I"), v.Count() - 1);
    EXPECT_EQ(v.found, 1);
}

TEST(LibraryVars, LoggedReadersWriteTheirTextOnlyWhenMissing)
{
    solvertest::LogCapture log;
    Vars v = MakeVars({{L"ALTEZZA", L"3"}});
    vars::GetFloatLogged(v, L"ALTEZZA", 1.0f, L"\tWARNING present");
    vars::GetFloatLogged(v, L"SVILUPPO", 1.0f, L"\tWARNING SVILUPPO iPiano/iGen:1/1");
    vars::LogAll(v, L"HEADER");
    const auto lines = log.lines();
    EXPECT_FALSE(solvertest::HasLine(lines, "\tWARNING present"));
    EXPECT_TRUE(solvertest::HasLine(lines, "\tWARNING SVILUPPO iPiano/iGen:1/1"));
    EXPECT_TRUE(solvertest::HasLine(lines, "HEADER"));
    EXPECT_TRUE(solvertest::HasLine(lines, "    SVILUPPO : 1.000000"));
}

TEST(LibraryVars, ReadXmlPrefixesChildNames)
{
    XmlTree tree;
    const std::string text = "<vars><GROUP>PYRX_BOILER</GROUP><!-- c --><SOLAR_TYPE>T</SOLAR_TYPE></vars>";
    ASSERT_TRUE(tree.Parse(text.data(), static_cast<int>(text.size())));
    Vars v = MakeVars({{L"0_GROUP", L"old"}});
    EXPECT_TRUE(vars::ReadXml(v, tree.root, L"0_"));
    EXPECT_EQ(v.Count(), 2);
    EXPECT_EQ(vars::Peek(v, L"0_GROUP"), L"PYRX_BOILER");
    EXPECT_EQ(vars::Peek(v, L"0_SOLAR_TYPE"), L"T");
    EXPECT_FALSE(vars::ReadXml(v, nullptr, L""));
    tree.Free();
}

// Set replaces the first of two equal names; a repeated element is set twice.
TEST(LibraryVars, ReadXmlReplacesTheFirstOfTwoEqualNames)
{
    XmlTree tree;
    const std::string text = "<vars><X>9</X><Y>1</Y><Y>2</Y></vars>";
    ASSERT_TRUE(tree.Parse(text.data(), static_cast<int>(text.size())));
    Vars v = MakeVars({{L"X", L"1"}, {L"X", L"2"}});
    ASSERT_TRUE(vars::ReadXml(v, tree.root, L""));
    EXPECT_EQ(v.names, (std::vector<std::wstring>{L"X", L"X", L"Y"}));
    EXPECT_EQ(v.values, (std::vector<std::wstring>{L"9", L"2", L"2"}));
    EXPECT_EQ(v.found, 1);
    tree.Free();
}

// An element of some hundred children, read into a set that already holds names of it (one of
// them twice): each child replaces the first entry of its exact name, or is appended once.
TEST(LibraryVars, ReadXmlOfALongElementKeepsTheFirstEntryOfEachName)
{
    std::string text = "<vars>";
    for (int i = 0; i < 300; ++i)
        text += "<V" + std::to_string(i % 200) + ">" + std::to_string(i) + "</V" + std::to_string(i % 200) + ">";
    text += "<v7>lower</v7></vars>";
    XmlTree tree;
    ASSERT_TRUE(tree.Parse(text.data(), static_cast<int>(text.size())));
    Vars v = MakeVars({{L"V150", L"a"}, {L"K", L"k"}, {L"V150", L"b"}, {L"V3", L"c"}});
    ASSERT_TRUE(vars::ReadXml(v, tree.root, L""));
    // The 4 entries before, then V0..V199 but V3 and V150, then v7.
    ASSERT_EQ(v.Count(), 4 + 198 + 1);
    EXPECT_EQ(v.values[0], L"150");
    EXPECT_EQ(v.values[1], L"k");
    EXPECT_EQ(v.values[2], L"b");
    EXPECT_EQ(v.values[3], L"203");
    EXPECT_EQ(v.names[4], L"V0");
    EXPECT_EQ(v.values[4], L"200");
    EXPECT_EQ(v.names[4 + 7], L"V8"); // V3 was there already
    EXPECT_EQ(v.values[4 + 7], L"208");
    EXPECT_EQ(v.names[4 + 6], L"V7");
    EXPECT_EQ(v.values[4 + 6], L"207");
    EXPECT_EQ(v.names[4 + 198 - 1], L"V199");
    EXPECT_EQ(v.values[4 + 198 - 1], L"199");
    EXPECT_EQ(v.names.back(), L"v7");
    EXPECT_EQ(v.values.back(), L"lower");
    EXPECT_EQ(v.found, 0);
    tree.Free();
}

// The setter of many names gives what Set and SetFloat give one by one: the first entry of the
// exact name replaced, else the name appended (never an empty one), found as the last call left it.
TEST(LibraryVars, SetterSetsAsSetDoes)
{
    Vars v = MakeVars({{L"A", L"1"}, {L"B", L"2"}, {L"A", L"3"}});
    vars::Setter setter(v);
    setter.Set(L"A", L"x");
    EXPECT_EQ(v.found, 1);
    setter.Set(L"a", L"y");
    EXPECT_EQ(v.found, 0);
    setter.Set(L"", L"ignored");
    EXPECT_EQ(v.found, 0);
    for (int i = 0; i < 100; ++i)
        setter.SetFloat(L"R" + std::to_wstring(i % 60), static_cast<float>(i) + 0.5f);
    EXPECT_EQ(v.found, 1);
    setter.Set(L"B", L"z");
    ASSERT_EQ(v.Count(), 3 + 1 + 60);
    EXPECT_EQ(v.values[0], L"x");
    EXPECT_EQ(v.values[1], L"z");
    EXPECT_EQ(v.values[2], L"3");
    EXPECT_EQ(v.names[3], L"a");
    EXPECT_EQ(v.values[3], L"y");
    EXPECT_EQ(v.names[4], L"R0");
    EXPECT_EQ(v.values[4], L"60.5");
    EXPECT_EQ(v.names[4 + 59], L"R59");
    EXPECT_EQ(v.values[4 + 59], L"59.5");
}

TEST(LibraryVars, MergeSetsEveryVariableInOrder)
{
    Vars a = MakeVars({{L"X", L"1"}, {L"Y", L"2"}});
    const Vars b = MakeVars({{L"Y", L"3"}, {L"Z", L"4"}});
    vars::Merge(a, b);
    EXPECT_EQ(a.names, (std::vector<std::wstring>{L"X", L"Y", L"Z"}));
    EXPECT_EQ(a.values, (std::vector<std::wstring>{L"1", L"3", L"4"}));
    EXPECT_EQ(a.found, 0);
    vars::Merge(a, a);
    EXPECT_EQ(a.Count(), 3);
}

} // namespace
