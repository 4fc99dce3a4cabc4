/*
 * Checks how units and unit systems are loaded from the database, looked up, used to format
 * values, edited and stored again. The fixture creates both tables and a common set of units; a
 * test adds the unit systems it needs and then calls InitUnits, which fills the global lists that
 * FindUnit, CurrentUnitSystem and FormatInUnitSystem work on. A unit system refers to its units by
 * pointer, so both lists belong together and pointers taken from them should not be kept across a
 * reload. The tests of names, symbols, number formatting and single conversions run without the
 * database.
 */
#include "CatalogueTestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

// A 42-character quantity mask with the given quantities set.
std::wstring mask(std::initializer_list<int> quantities)
{
    // The character at position q stands for quantity q: mask({0, 14}) is a 1, thirteen 0s, a 1
    // and twenty-seven 0s.
    std::wstring text(kQuantityCount, L'0');
    for (int q : quantities)
        text[static_cast<size_t>(q)] = L'1';
    return text;
}

class UnitsTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(db().ExecText(L"CREATE TABLE units (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, "
                                  L"scale REAL NOT NULL, bias REAL NOT NULL, type TEXT)"));
        std::wstring sql = L"CREATE TABLE unitsystems (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, icon TEXT";
        // One text column for each quantity, in key order, because addSystem passes its values by
        // position and not by column name.
        for (const auto& key : QuantityKeys())
            sql += L", " + key + L" TEXT";
        ASSERT_TRUE(db().ExecText(sql + L")"));
        addUnit(L"m", L"1", L"0", mask({0, 14}));
        addUnit(L"mm", L"1000", L"0", mask({0, 14}));
        addUnit(L"cm", L"100", L"0", mask({0}));
        addUnit(L"K", L"1", L"0", mask({4}));
        addUnit(L"\u00b0C", L"1", L"-273.15", mask({4}));
        addUnit(L"kW", L"0.001", L"0", mask({5}));
        addUnit(L"short", L"1", L"0", L"1"); // a mask shorter than 42 characters
    }
    void TearDown() override
    {
        // The systems hold plain pointers to the units owned by the other list, so they go first
        // and never point to destroyed units. Both lists are global and would otherwise carry over
        // into the next test.
        UnitSystemList().clear();
        UnitList().clear();
        DbTest::TearDown();
    }
    void addUnit(const std::wstring& name, const std::wstring& scale, const std::wstring& bias,
                 const std::wstring& type)
    {
        ASSERT_NE(db().ReplaceInto(L"units", {L"", name, scale, bias, type}), 0);
    }
    // A unit system row: lists by quantity index.
    void addSystem(const std::wstring& name, std::map<int, std::wstring> lists)
    {
        // The values follow the column order of the table: id, name, icon, then one unit list for
        // each quantity. A quantity that is not in the map gets an empty text, so the row still
        // has a value for every column.
        std::vector<std::wstring> values = {L"", name, name + L".bmp"};
        for (int q = 0; q < kQuantityCount; ++q)
            values.push_back(lists.count(q) ? lists[q] : L"");
        ASSERT_NE(db().ReplaceInto(L"unitsystems", values), 0);
    }
    static std::vector<std::wstring> names(const std::vector<const Unit*>& units)
    {
        std::vector<std::wstring> out;
        for (const Unit* u : units)
            out.push_back(u->name);
        return out;
    }
};

TEST(QuantityTables, KeysAndLabelsKeepTheirSpelling)
{
    EXPECT_EQ(QuantityKeys()[0], L"length");
    EXPECT_EQ(QuantityKeys()[7], L"angolar_velocity");
    // The spelling is part of the stored data: the keys are also the column names of unitsystems,
    // so a corrected key would no longer match the column in an existing table.
    EXPECT_EQ(QuantityKeys()[35], L"electrical_potencial");
    EXPECT_EQ(QuantityKeys()[41], L"temperature_specific_power");
    EXPECT_EQ(QuantityLabels()[13], L"Thermal Resistance");
    EXPECT_EQ(QuantityLabels()[35], L"Electrical potencial");
    EXPECT_EQ(FindQuantityIndex(L"delta_temperature"), 40);
    // Keys are compared with their letter case, and -1 stands for no match.
    EXPECT_EQ(FindQuantityIndex(L"Length"), -1);
    EXPECT_EQ(FindQuantityIndex(L""), -1);
}

TEST(SplitUnitNames, BlanksAndSemicolonsInAnyMix)
{
    EXPECT_EQ(SplitUnitNames(L"m; mm;;cm "), (std::vector<std::wstring>{L"m", L"mm", L"cm"}));
    EXPECT_EQ(SplitUnitNames(L"m;mm;cm;"), (std::vector<std::wstring>{L"m", L"mm", L"cm"}));
    EXPECT_TRUE(SplitUnitNames(L" ; ;").empty());
}

TEST_F(UnitsTest, InitUnitsLoadsUnitsMasksAndSystemsInTableOrder)
{
    addSystem(L"SI", {{0, L"m; mm;;cm "}, {4, L"\u00b0C;K;"}});
    addSystem(L"Other", {{0, L"mm xyz m"}});
    ASSERT_TRUE(InitUnits());
    ASSERT_EQ(UnitList().size(), 7u);
    const Unit* m = FindUnit(L"m");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Measures(0));
    EXPECT_TRUE(m->Measures(14));
    EXPECT_FALSE(m->Measures(1));
    // The first character of the mask becomes bit 0, and the characters that the short text lacks
    // count as not set, so the text 1 gives the mask 1.
    EXPECT_EQ(FindUnit(L"short")->mask, 1u);
    EXPECT_EQ(FindUnit(L"M"), nullptr); // names are case-sensitive

    ASSERT_EQ(UnitSystemList().size(), 2u);
    // The current system is the first one in the list itself, compared here by address, and not a
    // copy of it; edits made through it therefore change the list.
    EXPECT_EQ(&CurrentUnitSystem(), UnitSystemList()[0].get());
    EXPECT_EQ(CurrentUnitSystem().name, L"SI");
    EXPECT_EQ(CurrentUnitSystem().icon, L"SI.bmp");
    EXPECT_EQ(names(CurrentUnitSystem().units[0]), (std::vector<std::wstring>{L"m", L"mm", L"cm"}));
    EXPECT_EQ(names(CurrentUnitSystem().units[4]), (std::vector<std::wstring>{L"\u00b0C", L"K"}));
    // An unknown name is skipped and logged, while the names around it are kept and InitUnits
    // still succeeds.
    EXPECT_EQ(names(UnitSystemList()[1]->units[0]), (std::vector<std::wstring>{L"mm", L"m"}));
    EXPECT_NE(folder.log().find("Impossibile trovare l'unit\xe0 specificata 'xyz'."), std::string::npos);
}

// An unattended run reads the units when it first asks for one: then, once, with what InitUnits
// logs, and the same units as InitUnits reads. InitUnits reads them at once whatever was left for
// later.
TEST_F(UnitsTest, UnitsLeftForTheirFirstUseAreReadThenAndOnce)
{
    addSystem(L"SI", {{0, L"m;xyz;mm"}});
    const std::string missing = "Impossibile trovare l'unit\xe0 specificata 'xyz'.";
    InitUnitsWhenUsed();
    // The unknown unit xyz serves as a trace of each read: its message enters the log once for
    // every time the tables are read.
    EXPECT_EQ(folder.log().find(missing), std::string::npos) << "read before its first use";
    // This lookup is the first use and sets off the read that was put off.
    const Unit* mm = FindUnit(L"mm");
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(mm->scale, 1000.0);
    EXPECT_EQ(UnitList().size(), 7u);
    ASSERT_EQ(UnitSystemList().size(), 1u);
    EXPECT_EQ(names(CurrentUnitSystem().units[0]), (std::vector<std::wstring>{L"m", L"mm"}));
    const auto count = [&] {
        const std::string log = folder.log();
        size_t n = 0;
        for (size_t at = log.find(missing); at != std::string::npos; at = log.find(missing, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 1u);

    // A second put-off read is overtaken by InitUnits, which reads at once and brings the count to
    // 2. Asking for the list after that must not read again, and 7 units instead of 14 show that a
    // reload replaces the list.
    InitUnitsWhenUsed();
    ASSERT_TRUE(InitUnits());
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(UnitList().size(), 7u);
    EXPECT_EQ(count(), 2u) << "read again after InitUnits";
}

TEST_F(UnitsTest, WithoutUnitSystemsTheCurrentSystemIsEmpty)
{
    ASSERT_TRUE(InitUnits());
    EXPECT_TRUE(UnitSystemList().empty());
    // With no system loaded there is still an empty one to refer to, so callers can index its
    // units without checking first.
    EXPECT_TRUE(CurrentUnitSystem().units[0].empty());
    std::wstring out = L"old";
    // No units to show means an empty text, and the old content is removed.
    FormatInUnitSystem(0, 2, out, 1.0f, nullptr);
    EXPECT_EQ(out, L"");
}

// Water freezes at 273.15 K: in single precision 273.15 lies just below it, 273.149994 K, which is
// -0.000006 degC. It shows as 0.0 degC, never "-0.0"; a temperature just below zero keeps its sign.
TEST_F(UnitsTest, FormatInUnitSystemShowsZeroWithoutASign)
{
    addSystem(L"SI", {{4, L"\u00b0C;K;"}});
    ASSERT_TRUE(InitUnits());
    std::wstring out;
    FormatInUnitSystem(4, 1, out, 273.15f, nullptr);
    // The second line shows the same value in K, so only the text before the line break is
    // compared.
    EXPECT_EQ(out.substr(0, out.find(L'\n')), L"0.0 \u00b0C");
    FormatInUnitSystem(4, 1, out, 272.95f, nullptr);
    EXPECT_EQ(out.substr(0, out.find(L'\n')), L"-0.2 \u00b0C");
}

TEST_F(UnitsTest, FormatInUnitSystemAdjustsDecimalsToTheReference)
{
    addSystem(L"SI", {{0, L"m;mm;"}});
    ASSERT_TRUE(InitUnits());
    std::wstring out;
    // The decimals apply to the reference unit, and the others are shifted by the power of ten
    // between the scales. With 2 decimals for m, mm is 1000 times finer and would need 2 - 3 = -1,
    // which is held at 0: 2500 mm. Without a reference each unit gets the 2 decimals as given.
    FormatInUnitSystem(0, 2, out, 2.5f, FindUnit(L"m"));
    EXPECT_EQ(out, L"2.50 m\n2500 mm");
    FormatInUnitSystem(0, 2, out, 2.5f, nullptr);
    EXPECT_EQ(out, L"2.50 m\n2500.00 mm");
    // A finer reference adds decimals to the coarser units.
    FormatInUnitSystem(0, 0, out, 2.5f, FindUnit(L"mm"));
    EXPECT_EQ(out, L"2.500 m\n2500 mm");
    // An index outside the quantities, such as 42 or -1 turned into a huge unsigned number,
    // returns before out is touched. A valid quantity without units, as in the last case, does
    // clear it.
    out = L"untouched";
    FormatInUnitSystem(42, 2, out, 2.5f, nullptr);
    EXPECT_EQ(out, L"untouched");
    FormatInUnitSystem(static_cast<unsigned>(-1), 2, out, 2.5f, nullptr);
    EXPECT_EQ(out, L"untouched");
    FormatInUnitSystem(5, 2, out, 2.5f, nullptr); // no power units offered
    EXPECT_EQ(out, L"");
}

// Unit names as a designer writes them: squares and cubes of metres and seconds raised, every other
// digit (a chemical formula in a pressure unit) kept.
TEST(UnitSymbol, SquaresAndCubesOfMetresAndSecondsAreRaised)
{
    // What counts is the letter just before the digit: in m2K/W the 2 follows an m and is raised,
    // in mmH2O it follows an H and stays.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"m2", L"m\u00b2"},           {L"cm2", L"cm\u00b2"},         {L"mm2", L"mm\u00b2"},
        {L"m3", L"m\u00b3"},           {L"dm3", L"dm\u00b3"},         {L"m3/h", L"m\u00b3/h"},
        {L"m/s2", L"m/s\u00b2"},       {L"rad/s2", L"rad/s\u00b2"},   {L"kg/h/m2", L"kg/h/m\u00b2"},
        {L"m2K/W", L"m\u00b2K/W"},     {L"W/m2/K", L"W/m\u00b2/K"},   {L"mm2/s", L"mm\u00b2/s"},
        {L"mmH2O", L"mmH2O"},           {L"kWh", L"kWh"},               {L"m", L"m"},
        {L"2", L"2"},                   {L"", L""},
    };
    for (const auto& [name, symbol] : cases)
        EXPECT_EQ(UnitSymbol(name), symbol) << WideToUtf8(name);
}

TEST_F(UnitsTest, AUnitIsFoundByItsNameOrItsSymbolAndListedWithItsSymbol)
{
    const int area = FindQuantityIndex(L"area");
    addUnit(L"m2", L"1", L"0", mask({area}));
    addUnit(L"cm2", L"10000", L"0", mask({area}));
    addSystem(L"SI", {{area, L"m2;cm2;"}});
    ASSERT_TRUE(InitUnits());
    const Unit* cm2 = FindUnit(L"cm2");
    ASSERT_NE(cm2, nullptr);
    // Values are shown with the symbol, so a symbol read back from such a text must lead to the
    // same unit as the stored name.
    EXPECT_EQ(FindUnit(L"cm\u00b2"), cm2);
    EXPECT_EQ(FindUnit(L"cm\u00b3"), nullptr);
    std::wstring out;
    FormatInUnitSystem(static_cast<unsigned>(area), 2, out, 0.25f, nullptr);
    EXPECT_EQ(out, L"0.25 m\u00b2\n2500.00 cm\u00b2");
}

TEST_F(UnitsTest, UnitWithScaleZeroKeepsTheGivenDecimals)
{
    addUnit(L"broken", L"0", L"0", mask({0}));
    addSystem(L"SI", {{0, L"m;broken;"}});
    ASSERT_TRUE(InitUnits());
    std::wstring out;
    // A scale of 0 has no power of ten to compare with that of m, so the 2 decimals are used
    // unshifted, and the value is 2.5 * 0 + 0 = 0.00.
    FormatInUnitSystem(0, 2, out, 2.5f, FindUnit(L"m"));
    EXPECT_EQ(out, L"2.50 m\n0.00 broken");
}

struct NumberCase {
    const char* name;
    float value;
    std::wstring text;
};

class FormatConvertedNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(FormatConvertedNumberTest, DecimalsFollowTheIntegerPart)
{
    EXPECT_EQ(FormatConvertedNumber(GetParam().value), GetParam().text);
}

// From one upwards, each further digit before the point takes away one decimal: 5.432, 45.68,
// 293.1, 12500. The count is chosen from the value before rounding, so 9.9996 gets three decimals
// and becomes 10.000. 293.15 is slightly less in single precision, hence 293.1. A positive value
// below one is cut after three significant digits and may be shorter, as 0.5 is, while -0.5 gets
// three fixed decimals. NaN gives a text instead of a number.
INSTANTIATE_TEST_SUITE_P(Table, FormatConvertedNumberTest,
                         ::testing::ValuesIn(std::vector<NumberCase>{
                             {"Thousands", 12500.0f, L"12500"},
                             {"HundredsOneDecimal", 293.15f, L"293.1"},
                             {"TensTwoDecimals", 45.678f, L"45.68"},
                             {"UnitsThreeDecimals", 5.4321f, L"5.432"},
                             {"DecimalsChosenBeforeRounding", 9.9996f, L"10.000"},
                             {"BelowOneThreeDigitsCut", 0.123456f, L"0.123"},
                             {"SmallThreeSignificant", 0.000123456f, L"0.000123"},
                             {"ShortTextStaysWhole", 0.5f, L"0.5"},
                             {"BelowTenThousandth", 0.00005f, L"0.000"},
                             {"NegativeBelowOne", -0.5f, L"-0.500"},
                             {"NegativeTens", -12.5f, L"-12.50"},
                             {"Zero", 0.0f, L"0.000"},
                             {"NotANumber", std::nanf(""), L"Error!"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitsTest, ConvertTextFromInternalConvertsNumbersOnly)
{
    ASSERT_TRUE(InitUnits());
    const Unit* mm = FindUnit(L"mm");
    // Only the number is converted, 12.5 * 1000 = 12500; the unit written after it is ordinary
    // text and stays m.
    EXPECT_EQ(mm->ConvertTextFromInternal(L"L=12.5 m"), L"L=12500 m");
    // Letters, lone signs and points are text, not the number 0.
    EXPECT_EQ(mm->ConvertTextFromInternal(L"Test"), L"Test");
    EXPECT_EQ(mm->ConvertTextFromInternal(L"a - b."), L"a - b.");
    // A minus directly after a number does not join the two: both sides are converted on their
    // own, each with the decimals that its size calls for.
    EXPECT_EQ(mm->ConvertTextFromInternal(L"0.1-0.2"), L"100.0-200.0");
    // The exponent belongs to the number: 1e-3 * 1000 is 1.000, and 2E1 below is 20 * 1000.
    EXPECT_EQ(mm->ConvertTextFromInternal(L"1e-3 m"), L"1.000 m");
    EXPECT_EQ(mm->ConvertTextFromInternal(L"2E1"), L"20000");
    const Unit* celsius = FindUnit(L"\u00b0C");
    EXPECT_EQ(celsius->ConvertTextFromInternal(L"T=293.15"), L"T=20.00");
}

struct RoundTripCase {
    const char* name;
    double scale;
    double bias;
    double internal;
};

class UnitRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(UnitRoundTripTest, ToInternalUndoesFromInternal)
{
    Unit unit;
    unit.scale = GetParam().scale;
    unit.bias = GetParam().bias;
    const double shown = unit.FromInternal(GetParam().internal);
    EXPECT_NEAR(shown, GetParam().internal * GetParam().scale + GetParam().bias, 1e-9);
    double back = 0.0;
    ASSERT_TRUE(unit.ToInternal(shown, back));
    // The allowed error grows with the value above 1, because a double keeps a fixed number of
    // digits: about 0.0001 for 101325, and 1e-9 for values up to 1.
    EXPECT_NEAR(back, GetParam().internal, 1e-9 * std::max(1.0, std::fabs(GetParam().internal)));
}

INSTANTIATE_TEST_SUITE_P(Units, UnitRoundTripTest,
                         ::testing::ValuesIn(std::vector<RoundTripCase>{
                             {"MetreToMillimetre", 1000.0, 0.0, 2.5},
                             {"KelvinToCelsius", 1.0, -273.15, 293.15},
                             {"KelvinToFahrenheit", 1.8, -459.67, 300.0},
                             {"WattToKilowatt", 0.001, 0.0, 24000.0},
                             {"PascalToBar", 1e-5, 0.0, 101325.0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitConversion, ScaleZeroIsRefused)
{
    Unit unit; // a new unit has scale 0
    double value = 7.0;
    EXPECT_FALSE(unit.ToInternal(3.0, value));
    // A refused conversion leaves the result variable as it was, so the return value has to be
    // checked.
    EXPECT_EQ(value, 7.0);
}

TEST_F(UnitsTest, EditsAreStoredAtOnceAndKeepTheSystemCurrent)
{
    addSystem(L"SI", {{0, L"m;mm;"}});
    addSystem(L"Imperial", {{0, L"cm"}});
    ASSERT_TRUE(InitUnits());
    UnitSystem& si = CurrentUnitSystem();
    const int id = si.id;
    // The list goes from m;mm to m;mm;cm, then cm at index 2 moves up one place to m;cm;mm, and
    // removing m leaves cm;mm. The calls that return false change nothing: a move past either end,
    // or the removal of a unit that is not listed. No Save is called here, since each edit writes
    // the row itself.
    ASSERT_TRUE(si.AddUnit(0, FindUnit(L"cm")));
    ASSERT_TRUE(si.MoveUnit(0, 2, -1));
    EXPECT_FALSE(si.MoveUnit(0, 0, -1)); // nothing moves past the ends
    EXPECT_FALSE(si.MoveUnit(0, 2, +1));
    ASSERT_TRUE(si.RemoveUnit(0, FindUnit(L"m")));
    EXPECT_FALSE(si.RemoveUnit(0, FindUnit(L"K")));
    // The edits rewrite the row under its old id. With a new id the system would load after
    // Imperial and no longer be the current one.
    EXPECT_EQ(si.id, id);
    EXPECT_EQ(scalar(L"SELECT length FROM unitsystems WHERE name='SI'"), L"cm;mm;");

    // The lists are built anew here, so si must not be used from this point on; the system is
    // fetched again instead.
    ASSERT_TRUE(InitUnits());
    EXPECT_EQ(CurrentUnitSystem().name, L"SI");
    EXPECT_EQ(names(CurrentUnitSystem().units[0]), (std::vector<std::wstring>{L"cm", L"mm"}));
}

TEST_F(UnitsTest, NewSystemGetsAFreshIdAndLoadsLast)
{
    addSystem(L"SI", {{0, L"m"}});
    ASSERT_TRUE(InitUnits());
    auto added = std::make_unique<UnitSystem>();
    added->name = L"Mine";
    added->units[5].push_back(FindUnit(L"kW"));
    ASSERT_TRUE(added->Save());
    // Save gives the new system an id above the existing ones, and this is what puts it last when
    // the table is read again.
    EXPECT_GT(added->id, CurrentUnitSystem().id);
    UnitSystemList().push_back(std::move(added));
    ASSERT_TRUE(InitUnits());
    ASSERT_EQ(UnitSystemList().size(), 2u);
    EXPECT_EQ(UnitSystemList()[1]->name, L"Mine");
    EXPECT_EQ(names(UnitSystemList()[1]->units[5]), (std::vector<std::wstring>{L"kW"}));
}

TEST_F(UnitsTest, DeletingTheCurrentSystemMakesTheNextOneCurrent)
{
    addSystem(L"SI", {{0, L"m"}});
    addSystem(L"Other", {{0, L"mm"}});
    ASSERT_TRUE(InitUnits());
    // The system passed in is removed from the table and from the list, so the pointer is no
    // longer valid after the call. The next system moves to the front and thereby becomes current.
    EXPECT_TRUE(DeleteUnitSystem(&CurrentUnitSystem()));
    ASSERT_EQ(UnitSystemList().size(), 1u);
    EXPECT_EQ(CurrentUnitSystem().name, L"Other");
    EXPECT_EQ(scalar(L"SELECT count(*) FROM unitsystems"), L"1");
}

} // namespace
