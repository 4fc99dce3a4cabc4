/*
 * Checks the town tables and maker objects of the common database, and the conversion of typed
 * values into internal units. The town tests import small XML workbooks into the database set up
 * by the fixture's base class, then read them back through plain SQL or through the picker lists,
 * which narrow from state to country to town. Failures are looked for in the log as well as in the
 * return value. The conversion tests need no workbook: they fill the global unit list by hand and
 * empty it afterwards.
 */
#include "CatalogueTestSupport.h"

#include "catalogue/Items.h"
#include "catalogue/Towns.h"
#include "catalogue/Units.h"

#include <gtest/gtest.h>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace towns_test {

namespace
{

std::wstring fixture(const char* name)
{
    return Utf8ToWide(std::string(TOVRA_FIXTURES_DIR) + "/catalogue/content/" + name);
}

class TownsTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // UnknownColumnAndUnreadableWorkbookFail searches the log for the fixed part of this text,
        // so the two must change together.
        LanguageStrings()[87] = L"Cannot read the workbook %s";
    }
    cattest::KilowattUnit kw; // the maker workbook has a column in kW
    // A failed ASSERT_TRUE returns only from this helper, so the calling test still runs on after
    // a failed import.
    void importTowns() { ASSERT_TRUE(ImportTowns(TheCommonDb(), fixture("towns_two_states.xml"))); }
};

TEST_F(TownsTest, ImportStoresEveryTownWithItsCellsAsWritten)
{
    importTowns();
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM towns"), L"4");
    EXPECT_EQ(scalar(L"SELECT latitude FROM towns WHERE town='Centro'"), L"45.5");
    EXPECT_EQ(scalar(L"SELECT gradi_g FROM towns WHERE town='Centro'"), L"2404.0");
    // A double quote in a cell does not break the statement.
    EXPECT_EQ(scalar(L"SELECT country FROM towns WHERE town='Borgo \"Alto\"'"), L"BG");
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM sqlite_master WHERE name='index_towns'"), L"1");
}

TEST_F(TownsTest, RepeatedTownStopsTheImportKeepingTheTownsBefore)
{
    // The import stops at the repeated town without undoing its earlier inserts, so after a
    // failure the table holds a part of the workbook, here Uno and Due.
    EXPECT_FALSE(ImportTowns(TheCommonDb(), fixture("towns_repeated_town.xml")));
    EXPECT_NE(folder.log().find("ERROR CommonDb::ImportTowns - Exec(sqlcmd) : INSERT INTO towns"), std::string::npos);
    std::wstring towns;
    ASSERT_TRUE(GetTownsOfState(TheCommonDb(), L"IT", towns));
    EXPECT_EQ(towns, L"Due\nUno\n");
}

TEST_F(TownsTest, UnknownColumnAndUnreadableWorkbookFail)
{
    EXPECT_FALSE(ImportTowns(TheCommonDb(), fixture("towns_unknown_column.xml")));
    EXPECT_NE(folder.log().find("unknown column : mayor"), std::string::npos);
    EXPECT_FALSE(ImportTowns(TheCommonDb(), fixture("missing.xml")));
    EXPECT_NE(folder.log().find("Cannot read the workbook"), std::string::npos);
}

TEST_F(TownsTest, PickerListsGoStateCountryTown)
{
    importTowns();
    CommonDb& cdb = TheCommonDb();
    // The old text shows that a list replaces what out held and is not appended to it.
    std::wstring out = L"old";
    ASSERT_TRUE(GetStates(cdb, out));
    EXPECT_EQ(out, L"FR\nIT\n");
    ASSERT_TRUE(GetCountries(cdb, L"IT", out));
    EXPECT_EQ(out, L"BG\nMI\n");
    ASSERT_TRUE(GetTowns(cdb, L"IT", out, L"MI"));
    EXPECT_EQ(out, L"Angolo\nCentro\n");
    // An empty state means all states here, so the towns of IT and FR come back in one list; in
    // GetCountries and GetClimaticTowns an empty key gives an empty list.
    ASSERT_TRUE(GetTownsOfState(cdb, L"", out));
    EXPECT_EQ(out, L"Angolo\nBorgo \"Alto\"\nCentro\nParis\n");
    ASSERT_TRUE(GetTownsOfState(cdb, L"FR", out));
    EXPECT_EQ(out, L"Paris\n");
    // Empty keys give empty lists without a query.
    out = L"old";
    EXPECT_TRUE(GetCountries(cdb, L"", out));
    EXPECT_EQ(out, L"");
    out = L"old";
    EXPECT_TRUE(GetTowns(cdb, L"IT", out, L""));
    EXPECT_EQ(out, L"");
    out = L"old";
    EXPECT_TRUE(GetClimaticTowns(cdb, L"", out));
    EXPECT_EQ(out, L"");
    // An apostrophe in a key is a value, not a broken query.
    EXPECT_TRUE(GetTowns(cdb, L"I'T", out, L"MI"));
    EXPECT_EQ(out, L"");
}

TEST_F(TownsTest, LoadTownSetsEveryColumnOrNothing)
{
    importTowns();
    Vars vars;
    vars.Set(L"town", L"before");
    vars.Set(L"other", L"kept");
    ASSERT_TRUE(LoadTown(TheCommonDb(), vars, L"IT", L"Centro"));
    EXPECT_EQ(vars.GetText(L"town"), L"Centro");
    EXPECT_EQ(vars.GetText(L"proj_temp"), L"268.15");
    EXPECT_EQ(vars.GetText(L"other"), L"kept");
    EXPECT_TRUE(vars.Contains(L"load_hours"));
    // Paris is stored under FR, so the pair IT and Paris matches no row; the copy shows that a
    // failed load leaves names and values as they were.
    const Vars before = vars;
    EXPECT_FALSE(LoadTown(TheCommonDb(), vars, L"IT", L"Paris"));
    EXPECT_EQ(vars.names, before.names);
    EXPECT_EQ(vars.values, before.values);
}

TEST_F(TownsTest, DuplicateNamesAndElementModels)
{
    int counter = 0;
    // The same workbook goes in under two makers, so a name it holds once is stored twice: Pipe 9
    // is reported with a tab and its count, (2).
    ASSERT_TRUE(ImportManufacturerDb(TheCommonDb(), fixture("maker_items_units_numbers_and_quotes.xml"), &counter,
                                     L"Acme", L"objects", nullptr));
    ASSERT_TRUE(ImportManufacturerDb(TheCommonDb(), fixture("maker_items_units_numbers_and_quotes.xml"), &counter,
                                     L"Other", L"objects", nullptr));
    StringArray names = {L"earlier"};
    EXPECT_TRUE(CheckDuplicateNames(TheCommonDb(), L"objects", names));
    EXPECT_EQ(names.size(), 7u);
    EXPECT_NE(std::find(names.begin(), names.end(), L"Pipe 9\t(2)"), names.end());
    StringArray none;
    EXPECT_FALSE(CheckDuplicateNames(TheCommonDb(), L"objects; DROP TABLE objects", none));

    EXPECT_FALSE(CheckElementModels(TheCommonDb()));
    db().ExecText(
        L"CREATE TABLE IF NOT EXISTS elements (id INTEGER PRIMARY KEY, objid INTEGER, varname TEXT, varvalue TEXT)");
    db().ExecText(L"INSERT INTO elements VALUES (NULL,1,'GROUP','ELEMENTS'),(NULL,1,'SOLAR_TYPE','ELEMENTS'),"
                  L"(NULL,1,'SOLAR_M3D','a.dae'),(NULL,2,'GROUP','ELEMENTS'),(NULL,2,'SOLAR_TYPE','ELEMENTS'),"
                  L"(NULL,2,'SOLAR_M3D','door.dae')");
    EXPECT_TRUE(CheckElementModels(TheCommonDb()));
}

// Units: m (internal), mm (scale 1000), kW (scale 0.001), degC (bias 273.15 on K), and a unit of
// scale 0.
class ConvertUnitsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Texts such as 2.5 are read with a decimal point whatever locale an earlier test left
        // behind.
        std::setlocale(LC_ALL, "C");
        add(L"m", 1, 0);
        add(L"mm", 1000, 0);
        add(L"kW", 0.001, 0);
        // A shown value is internal * scale + bias, so the way back takes the bias off first: (20
        // + 273.15) / 1 = 293.15.
        add(L"C", 1, -273.15);
        add(L"broken", 0, 0);
    }
    void TearDown() override { UnitList().clear(); }
    static void add(const wchar_t* name, double scale, double bias)
    {
        auto u = std::make_unique<Unit>();
        u->name = name;
        u->scale = scale;
        u->bias = bias;
        UnitList().push_back(std::move(u));
    }
    cattest::TempFolder folder;
};

struct ConvertCase {
    const char* name;
    const wchar_t* value;
    const wchar_t* units;
    bool ok;
    const wchar_t* out; // checked when ok
};

class ConvertUnitsCaseTest : public ConvertUnitsTest, public ::testing::WithParamInterface<ConvertCase>
{
};

TEST_P(ConvertUnitsCaseTest, Converts)
{
    const ConvertCase& c = GetParam();
    std::wstring out = L"old";
    EXPECT_EQ(ConvertToInternalUnits(out, c.value, c.units), c.ok);
    if (c.ok) {
        EXPECT_EQ(out, c.out);
    }
}

// Each number is divided by its unit's scale, and the units start over when the list runs out: in
// (1000,2;3000;4) with mm,kW, 1000 mm gives 1, 2 kW gives 2000, 3000 mm gives 3 and 4 kW gives
// 4000. One bad item or unit fails the whole value, while an empty value succeeds with an empty
// result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertUnitsCaseTest,
    ::testing::ValuesIn(std::vector<ConvertCase>{
        {"PlainNumber", L"250", L"mm", true, L"0.25"},
        {"UnitsApplyCyclicallyAndSeparatorsStay", L"(1000,2;3000;4)", L"mm,kW", true, L"(1,2000;3;4000)"},
        {"UnitListWithSemicolon", L"(1000,2)", L"mm;kW", true, L"(1,2000)"},
        {"BiasIsTakenOff", L"20", L"C", true, L"293.15"},
        {"DigitsBeyondSixAreKept", L"1.2345678", L"kW", true, L"1234.5678"},
        {"EmptyValueIsNothingToDo", L"", L"mm", true, L""},
        {"EmptyListFails", L"()", L"mm", false, L""},
        {"EmptyItemFails", L"(,1)", L"mm", false, L""},
        {"UnclosedListFails", L"(1,2", L"mm", false, L""},
        {"UnknownUnitFails", L"1", L"furlong", false, L""},
        {"NoUnitFails", L"1", L"", false, L""},
        {"ScaleZeroFails", L"1", L"broken", false, L""},
    }),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST_F(ConvertUnitsTest, FloatFormAndItsFailure)
{
    EXPECT_FLOAT_EQ(ConvertToInternalFloat(L"2.5", L"kW"), 2500.0f);
    // Zero is also a valid result, so the log is what tells a failed conversion from a real 0.
    EXPECT_EQ(ConvertToInternalFloat(L"2.5", L"furlong"), 0.0f);
    // The log holds the accented letter as the single byte E0, not as UTF-8.
    EXPECT_NE(folder.log().find("Unit\xe0 di misura non trovata : furlong"), std::string::npos);
}

} // namespace

}  // namespace towns_test
