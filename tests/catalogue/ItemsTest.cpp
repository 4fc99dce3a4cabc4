#include "CatalogueTestSupport.h"
#include "ImportTestSupport.h"
#include "LanguageTexts.h"

#include "catalogue/Items.h"
#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Units.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

std::wstring fixture(const char* name)
{
    return Utf8ToWide(std::string(TOVRA_FIXTURES_DIR) + "/catalogue/content/" + name);
}

StringArray sorted(StringArray values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// A catalogue with the unit kW (internal unit W) and the fixture workbook imported into
// "objects" by the maker "Acme": objids 1-3 on sheet Boilers, 4-6 on sheet Pipes.
class ItemsTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LanguageStrings()[87] = L"Cannot read the workbook %s";
        auto kw = std::make_unique<Unit>();
        kw->name = L"kW";
        kw->scale = 0.001;
        UnitList().push_back(std::move(kw));
        TheCommonDb().currentTable = L"objects";
    }
    void TearDown() override
    {
        UnitList().clear();
        DbTest::TearDown();
    }
    void importMain()
    {
        ASSERT_TRUE(ImportManufacturerDb(TheCommonDb(), fixture("maker_items_units_numbers_and_quotes.xml"), &counter,
                                         L"Acme", L"objects", &sheetNames));
    }
    // The stored value of a property, nullopt for NULL or a missing row.
    std::optional<std::wstring> stored(int objid, const std::wstring& name)
    {
        DbResult r(&db());
        EXPECT_TRUE(r.QueryBound(L"SELECT varvalue IS NULL, varvalue FROM objects WHERE objid=? AND varname=?",
                                 {std::to_wstring(objid), name}));
        if (r.rowCount != 1 || r.GetValue(0) == L"1")
            return std::nullopt;
        return r.GetValue(1);
    }

    int counter = 0;
    std::wstring sheetNames;
};

TEST_F(ItemsTest, ImportGivesEveryItemItsOwnRowsThenOneRowPerColumn)
{
    importMain();
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(sheetNames, L"Acme,Boilers,Pipes");
    DbResult r(&db());
    ASSERT_TRUE(r.QueryText(L"SELECT varname, varvalue FROM objects WHERE objid=1 ORDER BY id"));
    ASSERT_EQ(r.rowCount, 22);
    r.currentRow = 0;
    EXPECT_EQ(r.GetValue(0), L"ID");
    EXPECT_EQ(r.GetValue(1), L"1");
    r.currentRow = 1;
    EXPECT_EQ(r.GetValue(0), L"MANUFACTURER");
    EXPECT_EQ(r.GetValue(1), L"Acme");
    r.currentRow = 2;
    EXPECT_EQ(r.GetValue(0), L"NAME");
    EXPECT_EQ(r.GetValue(1), L"Boiler A");
    EXPECT_EQ(scalar(L"SELECT varvalue FROM objects WHERE objid=4 AND varname='ID'"), L"4");
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM sqlite_master WHERE name IN ('index_objects','index_VVobjects')"), L"2");
}

struct StoredCase {
    const char* name;
    int objid;
    const wchar_t* property;
    std::optional<std::wstring> want;
};

class ItemsStoredValueTest : public ItemsTest, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(ItemsStoredValueTest, CellIsStoredAs)
{
    importMain();
    const StoredCase& c = GetParam();
    EXPECT_EQ(stored(c.objid, c.property), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cells, ItemsStoredValueTest,
                         ::testing::ValuesIn(std::vector<StoredCase>{
                             {"UnitColumnConvertedToInternal", 1, L"POWER", L"24000"},
                             {"UnitColumnWithDecimals", 2, L"POWER", L"32500"},
                             {"CodeKeepsLeadingZeros", 1, L"CODE", L"007"},
                             {"NumberWrittenShort", 1, L"RATIO", L"3.5"},
                             {"NegativeTrailingZerosDropped", 1, L"NEG", L"-7"},
                             {"MillionAndMoreKeepText", 1, L"BIG", L"1234567.5"},
                             {"ExactlyOneMillionKeepsText", 2, L"BIG", L"1000000"},
                             {"TwoPointsIsNoNumber", 1, L"VERSION", L"1.2.3"},
                             {"NameColumnsAreNotReformatted", 1, L"SHORTNAME", L"2.50"},
                             {"SevenDigitsAreNotRoundedToSix", 1, L"PRECISE", L"0.1234567"},
                             {"LargeDecimalIsNotRounded", 2, L"PRECISE", L"123456.7"},
                             {"TextThatIsOnlyPartlyANumberIsKept", 2, L"NEG", L"1-2"},
                             {"QuoteStoredOnceAndLineBreakRestored", 1, L"DESCR", L"say \"hi\"\nbye"},
                             {"MissingCellIsNull", 1, L"EMPTY", std::nullopt},
                             {"EmptyCellIsNull", 2, L"EMPTY", std::nullopt},
                             {"TextNULLIsNull", 2, L"VERSION", std::nullopt},
                             {"ApostropheKept", 5, L"NAME", L"O'Brien pipe"},
                         }),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(ItemsTest, ColumnTitledIdStopsTheWorkbookAndKeepsEarlierSheets)
{
    EXPECT_FALSE(ImportManufacturerDb(TheCommonDb(), fixture("maker_items_id_column_on_second_sheet.xml"), &counter,
                                      L"Acme", L"objects", nullptr));
    EXPECT_NE(folder.log().find("ERROR CommonDb::ImportManufacturerDb, invalid field : ID"), std::string::npos);
    EXPECT_EQ(scalar(L"SELECT COUNT(DISTINCT objid) FROM objects"), L"2");
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Second"), 2);
}

TEST_F(ItemsTest, RepeatedPropertyFailsTheWorkbookNamingTheColumnAndLeavesNoTransactionOpen)
{
    // NAME, DIAM, diam: the third title names DIAM again, which no item could hold twice.
    EXPECT_FALSE(ImportManufacturerDb(TheCommonDb(), fixture("maker_items_repeated_title.xml"), &counter, L"Acme",
                                      L"objects", nullptr));
    const std::string log = folder.log();
    EXPECT_NE(log.find("maker_items_repeated_title.xml, sheet 'Twice', row 1, column 3 'diam' : the property 'DIAM' "
                       "is already the title of column 2"),
              std::string::npos)
        << log;
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM objects"), L"0");
    EXPECT_NE(sqlite3_get_autocommit(TheCommonDb().db), 0);
    // The next workbook is stored whole.
    importMain();
    EXPECT_EQ(scalar(L"SELECT COUNT(DISTINCT objid) FROM objects"), L"6");
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Boiler A"), 1);
}

// A workbook whose values cannot be stored as they should: the import fails and its error names
// the workbook, the sheet, the spreadsheet row and the column.
struct ImportErrorCase {
    const char* name;
    std::vector<std::vector<std::string>> rows; // the sheet "Boilers", titles first
    const char* place;                          // what the error line must say after the workbook's name
    int itemsStored;                            // the items of the other rows are still stored
};

void PrintTo(const ImportErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemsImportErrorTest : public ItemsTest, public ::testing::WithParamInterface<ImportErrorCase>
{
};

TEST_P(ItemsImportErrorTest, FailsNamingWorkbookSheetRowAndColumn)
{
    const ImportErrorCase& c = GetParam();
    const std::string path = folder.file("maker.xml");
    std::ofstream(path, std::ios::binary) << importtest::Workbook({{"Boilers", c.rows}});
    ClearImportErrorLines();
    EXPECT_FALSE(ImportManufacturerDb(TheCommonDb(), Utf8ToWide(path), &counter, L"Acme", L"objects", nullptr));
    ASSERT_FALSE(ImportErrorLines().empty());
    const std::string line = WideToUtf8(ImportErrorLines().front());
    EXPECT_NE(line.find(path + ", sheet 'Boilers', " + c.place), std::string::npos) << line;
    EXPECT_NE(folder.log().find("ERROR CommonDb::ImportManufacturerDb - " + path), std::string::npos);
    EXPECT_EQ(scalar(L"SELECT COUNT(DISTINCT objid) FROM objects"), std::to_wstring(c.itemsStored));
    EXPECT_NE(sqlite3_get_autocommit(TheCommonDb().db), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Workbooks, ItemsImportErrorTest,
    ::testing::ValuesIn(std::vector<ImportErrorCase>{
        {"UnitTheCatalogueDoesNotKnow",
         {{"NAME", "POWER [kWatt]"}, {"B1", "24"}},
         "row 2, column 2 'POWER [kWatt]' : the unit 'kWatt'",
         0},
        {"ValueThatIsNoNumberInAUnitColumn",
         {{"NAME", "POWER [kW]"}, {"B1", "24"}, {"B2", "about 30"}},
         "row 3, column 2 'POWER [kW]' : the value 'about 30' cannot be converted from 'kW'",
         1},
        {"ListWithAWordInAUnitColumn",
         {{"NAME", "POWER [kW]"}, {"B1", "(24,max)"}},
         "row 2, column 2 'POWER [kW]' : the value '(24,max)' cannot be converted",
         0},
        {"InfinityInAUnitColumn",
         {{"NAME", "POWER [kW]"}, {"B1", "inf"}},
         "row 2, column 2 'POWER [kW]' : the value 'inf' cannot be converted",
         0},
        {"SamePropertyWithAndWithoutUnit",
         {{"NAME", "POWER [kW]", "power"}, {"B1", "24", "24000"}},
         "row 1, column 3 'power' : the property 'POWER' is already the title of column 2",
         0},
        // A price that cannot be one refuses the whole workbook: the good item before it is not
        // stored either.
        {"NegativePrice",
         {{"NAME", "CODE", "PRICE"}, {"B1", "C1", "140"}, {"B2", "C2", "-140"}},
         "row 3, column 3 'PRICE' : the price '-140' is negative; nothing of the workbook was imported",
         0},
        {"PriceThatIsAWord",
         {{"NAME", "PRICE"}, {"B1", "140"}, {"B2", "su richiesta"}},
         "row 3, column 2 'PRICE' : the price 'su richiesta' is not a number",
         0},
        {"InfinitePrice", {{"NAME", "PRICE"}, {"B1", "inf"}}, "row 2, column 2 'PRICE' : the price 'inf' is not a number", 0},
        // One cent above the bound of a million per item.
        {"PriceAboveAMillion",
         {{"NAME", "PRICE"}, {"B1", "1000000"}, {"B2", "1000000.01"}},
         "row 3, column 2 'PRICE' : the price '1000000.01' is above 1000000",
         0},
        {"NegativeCascadeModulePrice",
         {{"NAME", "PRICE_CASC"}, {"B1", "-1e9"}},
         "row 2, column 2 'PRICE_CASC' : the price '-1e9' is negative",
         0},
    }),
    [](const ::testing::TestParamInfo<ImportErrorCase>& info) { return std::string(info.param.name); });

// The text of a number cell read whole as a workbook stores numbers, or refused.
TEST(WorkbookNumber, ReadsTheWorkbookNotationWholeAndNothingElse)
{
    struct Case {
        const wchar_t* text;
        bool read;
        double value;
    };
    const Case cases[] = {
        {L"1850", true, 1850},     {L"1.85", true, 1.85},        {L"152.88", true, 152.88}, {L"-140", true, -140},
        {L"+12", true, 12},        {L"1.85E3", true, 1850},      {L"25e-2", true, 0.25},    {L".5", true, 0.5},
        {L"5.", true, 5},          {L"0", true, 0},              {L"1.850,00", false, 0},   {L"1850,5", false, 0},
        {L"1,850", false, 0},      {L"1 850", false, 0},         {L" 12", false, 0},        {L"0x8C", false, 0},
        {L"0x3", false, 0},        {L"inf", false, 0},           {L"nan", false, 0},        {L"1e999", false, 0},
        {L"", false, 0},           {L"-", false, 0},             {L".", false, 0},          {L"1e", false, 0},
        {L"12.5.1", false, 0},     {L"--1", false, 0},           {L"12abc", false, 0},      {L"\u0661\u0662", false, 0},
    };
    for (const Case& c : cases) {
        double value = -7;
        EXPECT_EQ(ReadWorkbookNumber(c.text, value), c.read) << WideToUtf8(c.text);
        EXPECT_DOUBLE_EQ(value, c.value) << WideToUtf8(c.text);
    }
}

// A number cell's value is the double nearest to its decimal text, to the last bit, however many
// digits it has: each expected value is the compiler's reading of the same decimal literal.
TEST(WorkbookNumber, ReadsEveryDigitToTheNearestDouble)
{
    struct Case {
        const wchar_t* text;
        double value;
    };
    const Case cases[] = {
        {L"0.1", 0.1},
        {L"199999.99", 199999.99},
        {L"-0.07", -0.07},
        {L"123456789012345", 123456789012345.0},   // 15 digits
        {L"1234567890.12345", 1234567890.12345},   // 15 digits with decimals
        {L"9007199254740993", 9007199254740993.0}, // 2^53 + 1, halfway between two doubles
        {L"0.30000000000000004", 0.30000000000000004},
        {L"0.100000000000000000000000000001", 0.100000000000000000000000000001},
        {L"000000000000000000012.5", 12.5},
        {L"1.85E3", 1850.0},
    };
    for (const Case& c : cases) {
        double value = -7;
        EXPECT_TRUE(ReadWorkbookNumber(c.text, value)) << WideToUtf8(c.text);
        EXPECT_EQ(value, c.value) << WideToUtf8(c.text);
    }
    // "-0" is the number 0, without a sign.
    double zero = -7;
    ASSERT_TRUE(ReadWorkbookNumber(L"-0", zero));
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
}

// A maker's row whose CODE is left empty, so that the spreadsheet skips it with the price cell's
// ss:Index, and whose NOTE after the price is typed as text: the price is read from its own cell's
// type whatever the gap before it. A price typed as text there is refused though the cell after it
// holds a number.
TEST_F(ItemsTest, PriceAfterASkippedCellIsReadFromItsOwnCell)
{
    struct Case {
        const char* name;
        const char* row; // the Cell elements of the data row under NAME, CODE, PRICE, NOTE
        bool imported;
        const char* price; // the stored price; or the refusal's place and words
    };
    const Case cases[] = {
        {"NumberPriceAfterTheGap",
         "<Cell><Data ss:Type=\"String\">B1</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"Number\">140</Data>"
         "</Cell><Cell><Data ss:Type=\"String\">12</Data></Cell>",
         true, "140"},
        {"NumberPriceAfterTheGapWithCents",
         "<Cell><Data ss:Type=\"String\">B1</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"Number\">199999.99</Data>"
         "</Cell><Cell><Data ss:Type=\"String\">pz</Data></Cell>",
         true, "199999.99"},
        {"TextPriceAfterTheGapBeforeANumber",
         "<Cell><Data ss:Type=\"String\">B1</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"String\">150</Data>"
         "</Cell><Cell><Data ss:Type=\"Number\">3</Data></Cell>",
         false, "row 2, column 3 'PRICE' : the price '150' is not a number: the cell holds text"},
    };
    // As written, and with a document type, which has the workbook read as a tree.
    for (const char* prologue : {"", "<!DOCTYPE Workbook>"})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (*prologue ? " read as a tree" : ""));
        db().ExecText(L"DROP TABLE IF EXISTS objects");
        const std::string path = folder.file("maker.xml");
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\"?>" << prologue << "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
               "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Listino\"><Table><Row>"
               "<Cell><Data ss:Type=\"String\">NAME</Data></Cell><Cell><Data ss:Type=\"String\">CODE</Data></Cell>"
               "<Cell><Data ss:Type=\"String\">PRICE</Data></Cell><Cell><Data ss:Type=\"String\">NOTE</Data></Cell>"
               "</Row><Row>"
            << c.row << "</Row></Table></Worksheet></Workbook>";
        ClearImportErrorLines();
        counter = 0;
        EXPECT_EQ(ImportManufacturerDb(TheCommonDb(), Utf8ToWide(path), &counter, L"Acme", L"objects", nullptr),
                  c.imported);
        if (c.imported) {
            EXPECT_EQ(stored(1, L"PRICE"), std::optional<std::wstring>(Utf8ToWide(c.price)));
            EXPECT_EQ(stored(1, L"CODE"), std::nullopt);
        } else {
            ASSERT_FALSE(ImportErrorLines().empty());
            EXPECT_NE(WideToUtf8(ImportErrorLines().front()).find(path + ", sheet 'Listino', " + c.price),
                      std::string::npos)
                << WideToUtf8(ImportErrorLines().front());
            EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM objects"), L"0");
        }
    }
}

// The refusal the user reads is in the program's language from its first word to its last.
TEST_F(ItemsTest, RefusedPriceIsSaidToTheUserInTheProgramsLanguage)
{
    const testsupport::ShippedLanguageTexts italian;
    const std::string path = folder.file("maker.xml");
    std::ofstream(path, std::ios::binary)
        << importtest::Workbook({{"Listino", {{"NAME", "PRICE", "QTY_PACK"}, {"B1", "'1.850", "1"}}}});
    ClearImportErrorLines();
    EXPECT_FALSE(ImportManufacturerDb(TheCommonDb(), Utf8ToWide(path), &counter, L"Acme", L"catalog", nullptr));
    EXPECT_EQ(WideToUtf8(ImportRefusalForUser()),
              path + ", foglio 'Listino', riga 2, colonna 2 'PRICE': il prezzo «1.850» non è un numero: la cella "
                     "contiene un testo, e un prezzo si legge solo da una cella che la cartella tiene come numero; "
                     "niente della cartella è stato importato");
    std::ofstream(path, std::ios::binary)
        << importtest::Workbook({{"Listino", {{"NAME", "PRICE", "QTY_PACK"}, {"B1", "12", "2.5"}}}});
    ClearImportErrorLines();
    EXPECT_FALSE(ImportManufacturerDb(TheCommonDb(), Utf8ToWide(path), &counter, L"Acme", L"catalog", nullptr));
    EXPECT_NE(WideToUtf8(ImportRefusalForUser())
                  .find("riga 2, colonna 3 'QTY_PACK': la confezione «2.5» non è un numero intero di pezzi da 1 a "
                        "1000000"),
              std::string::npos)
        << WideToUtf8(ImportRefusalForUser());
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM catalog"), L"0");
}

TEST_F(ItemsTest, WithoutUnitsLoadedAUnitColumnIsAnErrorNotAnUnconvertedValue)
{
    // The state of a re-import started before the program loaded its units: 24 kW must never be
    // stored as 24 (W).
    UnitList().clear();
    EXPECT_FALSE(ImportManufacturerDb(TheCommonDb(), fixture("maker_items_units_numbers_and_quotes.xml"), &counter,
                                      L"Acme", L"objects", nullptr));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM objects WHERE varname='POWER'"), L"0");
    EXPECT_NE(folder.log().find("row 2, column 2 'POWER [kW]' : the unit 'kW'"), std::string::npos) << folder.log();
}

TEST_F(ItemsTest, ItemThatCannotBeStoredIsAnErrorNamingItsRowAndColumn)
{
    // The database refuses one value (as a full disk or a damaged file would refuse a row).
    ASSERT_TRUE(CreateItemTable(TheCommonDb(), L"objects"));
    ASSERT_TRUE(TheCommonDb().ExecText(L"CREATE TRIGGER refuse BEFORE INSERT ON objects WHEN NEW.varvalue='refused' "
                                       L"BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const std::string path = folder.file("maker.xml");
    std::ofstream(path, std::ios::binary)
        << importtest::Workbook({{"Pipes", {{"NAME", "DIAM", "NOTE"}, {"P1", "80", "ok"}, {"P2", "100", "refused"},
                                            {"P3", "120", "ok"}}}});
    ClearImportErrorLines();
    EXPECT_FALSE(ImportManufacturerDb(TheCommonDb(), Utf8ToWide(path), &counter, L"Acme", L"objects", nullptr));
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(scalar(L"SELECT COUNT(DISTINCT objid) FROM objects"), L"2"); // P1 and P3, P2 left out whole
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM objects WHERE objid=2"), L"0");
    ASSERT_EQ(ImportErrorLines().size(), 1u);
    EXPECT_NE(WideToUtf8(ImportErrorLines()[0]).find(path + ", sheet 'Pipes', row 3, column 3 'NOTE'"),
              std::string::npos)
        << WideToUtf8(ImportErrorLines()[0]);
    EXPECT_NE(folder.log().find("\tERROR CommonDb::ImportManufacturerDb, Sheet:1, Row:3"), std::string::npos);
}

TEST_F(ItemsTest, UnreadableWorkbookFailsWithTheReadMessage)
{
    EXPECT_FALSE(
        ImportManufacturerDb(TheCommonDb(), fixture("no_such_workbook.xml"), &counter, L"Acme", L"objects", nullptr));
    EXPECT_EQ(counter, 0);
    EXPECT_NE(folder.log().find("Cannot read the workbook"), std::string::npos);
}

TEST_F(ItemsTest, LoadObjectVarsLeavesOutNullValuesAndKeepsRowOrder)
{
    importMain();
    Vars vars;
    vars.Set(L"KEEP", L"me");
    ASSERT_TRUE(LoadObjectVars(TheCommonDb(), vars, 2));
    EXPECT_EQ(vars.names[0], L"KEEP");
    EXPECT_EQ(vars.names[1], L"ID");
    EXPECT_EQ(vars.names[2], L"MANUFACTURER");
    EXPECT_EQ(vars.names[3], L"NAME");
    EXPECT_FALSE(vars.Contains(L"EMPTY"));
    EXPECT_FALSE(vars.Contains(L"VERSION"));
    EXPECT_EQ(vars.GetText(L"POWER"), L"32500");
}

TEST_F(ItemsTest, FindingItemsByNameAndPairs)
{
    importMain();
    CommonDb& cdb = TheCommonDb();
    EXPECT_EQ(FindObjid(cdb, L"Acme", L"Pipe 9"), 6);
    EXPECT_EQ(FindObjid(cdb, L"Other", L"Pipe 9"), 0);
    LanguageStrings().resize(1300);
    LanguageStrings()[1236] = L"Acme";
    EXPECT_EQ(FindObjid(cdb, L"", L"Boiler B"), 2);
    EXPECT_EQ(FindObjidByName(cdb, L"O'Brien pipe"), 5);
    EXPECT_EQ(FindObjidByName(cdb, L"nothing"), 0);

    Vars byName;
    EXPECT_TRUE(LoadObjectByName(cdb, byName, L"Acme", L"O'Brien pipe"));
    EXPECT_EQ(byName.GetText(L"DIAM"), L"100");
    Vars none;
    EXPECT_FALSE(LoadObjectByName(cdb, none, L"Acme", L"nothing"));

    Vars byPairs;
    EXPECT_TRUE(LoadObjectByPairs(cdb, byPairs, {L"GROUP", L"FLUE", L"SHOW_DLGPREV", L"1"}));
    EXPECT_EQ(byPairs.GetText(L"ID"), L"5");
    Vars noMatch;
    EXPECT_FALSE(LoadObjectByPairs(cdb, noMatch, {L"GROUP", L"NONE"}));
    EXPECT_FALSE(LoadObjectByPairs(cdb, noMatch, {}));
    EXPECT_FALSE(LoadObjectByPairs(cdb, noMatch, {L"GROUP"}));

    EXPECT_EQ(GetObjectValue(cdb, L"CODE", 1), L"007");
    EXPECT_EQ(GetObjectValue(cdb, L"EMPTY", 1), L"");
    EXPECT_EQ(GetObjectValue(cdb, L"CODE", 99), L"");

    // Names match ignoring case, and an empty row does not hide a later spelling that has a value,
    // exactly as a look-up in the item's loaded variables finds them.
    ASSERT_TRUE(cdb.ExecText(L"INSERT INTO objects(objid,varname,varvalue) VALUES "
                             L"(77,'colour',''),(77,'Colour','red'),(77,'COLOUR','blue'),(77,'Note',NULL)"));
    EXPECT_EQ(GetObjectValue(cdb, L"COLOUR", 77), L"red");
    EXPECT_EQ(GetObjectValue(cdb, L"colour", 77), L"red");
    EXPECT_EQ(GetObjectValue(cdb, L"note", 77), L"");
    Vars loaded;
    ASSERT_TRUE(LoadObjectVars(cdb, loaded, 77));
    EXPECT_EQ(loaded.Get(L"COLOUR", L""), GetObjectValue(cdb, L"COLOUR", 77));
}

// While a project is read and prepared, an item's set is asked for again and again: every answer
// is the whole set as the catalogue holds it then, in its order, also after a change made in
// between, and the same outside the scope.
TEST_F(ItemsTest, AnItemsSetAskedAgainWhileAProjectIsReadIsTheSameSet)
{
    CommonDb& cdb = TheCommonDb();
    ASSERT_TRUE(CreateItemTable(cdb, L"objects"));
    ASSERT_TRUE(cdb.ExecText(L"INSERT INTO objects(objid,varname,varvalue) VALUES "
                             L"(81,'NAME','Flue A'),(81,'DIAM_INT','0.08'),(81,'EMPTY',''),(82,'NAME','Flue B')"));
    const auto setOf = [&cdb](int objid) {
        Vars vars;
        EXPECT_TRUE(LoadObjectVars(cdb, vars, objid));
        std::wstring text;
        for (size_t i = 0; i < vars.names.size(); ++i)
            text += vars.names[i] + L"=" + vars.values[i] + L";";
        return text;
    };
    const std::wstring first = L"NAME=Flue A;DIAM_INT=0.08;";
    {
        CatalogueReadScope scope;
        EXPECT_EQ(setOf(81), first);
        EXPECT_EQ(setOf(82), L"NAME=Flue B;");
        EXPECT_EQ(setOf(81), first);
        EXPECT_EQ(setOf(81), first);
        ASSERT_TRUE(cdb.ExecText(L"UPDATE objects SET varvalue='0.1' WHERE objid=81 AND varname='DIAM_INT'"));
        EXPECT_EQ(setOf(81), L"NAME=Flue A;DIAM_INT=0.1;");
        EXPECT_EQ(setOf(81), L"NAME=Flue A;DIAM_INT=0.1;");
    }
    EXPECT_EQ(setOf(81), L"NAME=Flue A;DIAM_INT=0.1;");
}

// A project's stored query finds its candidate items by the rows of a name and value, without ORDER
// BY; the first candidate that loads is placed. Rows added to an item after later items were
// stored (an item edited in the catalogue) come after theirs: every table's candidates come in
// the order of the rows, not of the objids, however the query asks for them.
TEST_F(ItemsTest, TheItemsOfANameAndValueComeInTheOrderOfTheirRows)
{
    CommonDb& cdb = TheCommonDb();
    for (const wchar_t* table : {L"objects", L"catalog", L"elements"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(CreateItemTable(cdb, table));
        ASSERT_TRUE(cdb.ExecText(std::wstring(L"INSERT INTO ") + table +
                                 L"(objid,varname,varvalue) VALUES "
                                 L"(92,'GROUP','FLUE'),(92,'SOLAR_TYPE','PIPE'),(91,'SOLAR_TYPE','PIPE'),"
                                 L"(93,'GROUP','FLUE'),(93,'SOLAR_TYPE','PIPE'),(91,'GROUP','FLUE'),"
                                 L"(94,'GROUP','FLUE')"));
        struct Case {
            std::wstring query;
            std::wstring expected; // the objids in the order given
        };
        const std::wstring from = std::wstring(L" FROM ") + table;
        const Case cases[] = {
            {L"SELECT objid" + from + L" WHERE varname='GROUP' AND varvalue='FLUE'", L"92 93 91 94 "},
            {L"SELECT DISTINCT(objid)" + from + L" WHERE varname='GROUP' AND varvalue='FLUE'", L"92 93 91 94 "},
            {L"SELECT objid" + from + L" WHERE varname='SOLAR_TYPE'", L"92 91 93 "},
            {L"SELECT objid" + from + L" WHERE varname='GROUP' AND varvalue>='F'", L"92 93 91 94 "},
        };
        for (const Case& c : cases) {
            DbResult r(&cdb);
            ASSERT_TRUE(r.QueryText(c.query)) << WideToUtf8(c.query);
            std::wstring objids;
            for (int row = 0; row < r.rowCount; ++row) {
                r.currentRow = row;
                objids += r.GetValue(0) + L" ";
            }
            EXPECT_EQ(objids, c.expected) << WideToUtf8(c.query);
        }
    }
}

// The items whose property, read as GetObjectValue reads it (first non-empty spelling by row),
// holds a value: what a project being read uses to find its placed item among the candidates.
TEST_F(ItemsTest, FindingItemsByTheValueOfAProperty)
{
    CommonDb& cdb = TheCommonDb();
    ASSERT_TRUE(CreateItemTable(cdb, L"objects"));
    // Names spelt in upper case only, as the catalogue import writes them.
    ASSERT_TRUE(cdb.ExecText(L"INSERT INTO objects(objid,varname,varvalue) VALUES "
                             L"(61,'NAME','Flue A'),(62,'NAME','Flue B'),(63,'NAMES','Flue A'),(64,'NAME','')"));
    for (const wchar_t* spelling : {L"NAME", L"Name"}) {
        EXPECT_EQ(FindObjidsWithValue(cdb, spelling, L"Flue A"), (std::unordered_set<int>{61}));
        CatalogueReadScope scope;
        EXPECT_EQ(FindObjidsWithValue(cdb, spelling, L"Flue B"), (std::unordered_set<int>{62}));
        EXPECT_EQ(FindObjidsWithValue(cdb, spelling, L"Flue A"), (std::unordered_set<int>{61}));
    }
    ASSERT_TRUE(cdb.ExecText(L"DELETE FROM objects"));
    // Other spellings too.
    ASSERT_TRUE(cdb.ExecText(L"INSERT INTO objects(objid,varname,varvalue) VALUES "
                             L"(71,'NAME','Flue A'),"
                             L"(72,'Name','Flue A'),"                    // another spelling of the name
                             L"(73,'name',''),(73,'NAME','Flue A'),"     // an empty row does not hide it
                             L"(74,'Name','Flue B'),(74,'NAME','Flue A')," // its first spelling says B
                             L"(75,'NAME','flue a'),"                    // values keep their case
                             L"(76,'NAMES','Flue A'),"                   // another property
                             L"(77,'LONGERNAME','Flue A'),(78,'LongerName','Flue A')"));
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        std::unordered_set<int> expected;
    };
    const Case cases[] = {
        {L"NAME", L"Flue A", {71, 72, 73}},
        {L"name", L"Flue A", {71, 72, 73}},
        {L"NAME", L"Flue B", {74}},
        {L"NAME", L"flue a", {75}},
        {L"NAME", L"Flue C", {}},
        {L"NAME", L"", {}},
        {L"longername", L"Flue A", {77, 78}}, // a name too long for its spellings to be listed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindObjidsWithValue(cdb, c.name, c.value), c.expected) << WideToUtf8(c.name) << " = " << WideToUtf8(c.value);
        // The same answer while a project is being read (one read transaction, kept results).
        CatalogueReadScope scope;
        EXPECT_EQ(FindObjidsWithValue(cdb, c.name, c.value), c.expected) << WideToUtf8(c.name) << " = " << WideToUtf8(c.value);
    }
}

TEST_F(ItemsTest, DistinctValuesWithPairsSelectionsAndOperators)
{
    importMain();
    CommonDb& cdb = TheCommonDb();
    StringArray out;
    ASSERT_TRUE(GetDistinctValues(cdb, out, L"GROUP", {}));
    EXPECT_EQ(sorted(out), (StringArray{L"FLUE", L"HEAT"}));

    // An empty value matches the empty cells here, and nothing in the variants with a selection.
    ASSERT_TRUE(GetDistinctValues(cdb, out, L"NAME", {L"EMPTY", L""}));
    EXPECT_EQ(sorted(out), (StringArray{L"Boiler A", L"Boiler B", L"Pipe 80", L"Pipe 9", L"Solar S"}));
    const std::wstring all = L"SELECT objid FROM objects";
    ASSERT_TRUE(GetDistinctValuesInQuery(cdb, out, all, L"NAME", {L"EMPTY", L""}));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(GetDistinctValuesText(cdb, L"NAME", {L"EMPTY", L""}), L"");

    const std::wstring text = GetDistinctValuesText(cdb, L"SOLAR_TYPE", {L"GROUP", L"HEAT"});
    EXPECT_TRUE(text == L"BOILER\nCOLLECTOR\n" || text == L"COLLECTOR\nBOILER\n") << WideToUtf8(text);

    const std::wstring shown = L"SELECT objid FROM objects WHERE varname='SHOW_DLGPREV' AND varvalue='1'";
    ASSERT_TRUE(GetDistinctValuesInQuery(cdb, out, shown, L"NAME", {L"GROUP", L"FLUE"}));
    EXPECT_EQ(sorted(out), (StringArray{L"O'Brien pipe", L"Pipe 9"}));
    ASSERT_TRUE(GetDistinctValuesInQuery(cdb, out, shown, L"GROUP", {}));
    EXPECT_EQ(sorted(out), (StringArray{L"FLUE", L"HEAT"}));
    EXPECT_EQ(GetDistinctValuesTextInQuery(cdb, shown, L"NAME", {L"GROUP", L"FLUE", L"DIAM", L"9"}), L"Pipe 9\n");

    // An apostrophe in a value is matched, not a broken statement.
    ASSERT_TRUE(GetDistinctValues(cdb, out, L"DIAM", {L"NAME", L"O'Brien pipe"}));
    EXPECT_EQ(out, (StringArray{L"100"}));

    // Numbers are ordered as numbers: 9 is not above 10.
    ASSERT_TRUE(GetDistinctValuesOp(cdb, out, all, L"NAME", {L"DIAM", L">", L"10"}));
    EXPECT_EQ(sorted(out), (StringArray{L"O'Brien pipe", L"Pipe 80"}));
    ASSERT_TRUE(GetDistinctValuesOp(cdb, out, all, L"NAME", {L"NAME", L" LIKE ", L"%pipe%", L"DIAM", L"!=", L"80"}));
    EXPECT_EQ(sorted(out), (StringArray{L"O'Brien pipe", L"Pipe 9"}));
    EXPECT_FALSE(GetDistinctValuesOp(cdb, out, all, L"NAME", {L"DIAM", L"= 1 OR 1=1 OR", L"x"}));
    EXPECT_TRUE(out.empty());
}

TEST_F(ItemsTest, QueriesReadOnlyTheItemTables)
{
    importMain();
    TheCommonDb().currentTable = L"objects; DROP TABLE objects";
    StringArray out;
    EXPECT_FALSE(GetDistinctValues(TheCommonDb(), out, L"NAME", {}));
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Pipe 9"), 0);
    TheCommonDb().currentTable = L"objects";
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Pipe 9"), 6);
}

TEST_F(ItemsTest, LocalizedValuesAreKeyedByLanguageSuffix)
{
    importMain();
    Vars out;
    out.Set(L"OLD", L"x");
    const std::wstring heat = L"SELECT objid FROM objects WHERE varname='GROUP' AND varvalue='HEAT'";
    ASSERT_TRUE(GetDistinctLocalizedValues(TheCommonDb(), out, heat, L"NAME", {L"SOLAR_TYPE", L"BOILER"}));
    EXPECT_FALSE(out.Contains(L"OLD"));
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(out.GetText(L"ID"), L"Boiler A\nBoiler B\n");
    EXPECT_EQ(out.GetText(L"ENG"), L"Boiler A en\nBoiler B en\n");

    // Values that are all lists become one line list of distinct items.
    ASSERT_TRUE(
        GetDistinctLocalizedValues(TheCommonDb(), out, heat, L"SOLAR_CONNECTIONS_SEX", {L"SOLAR_TYPE", L"BOILER"}));
    EXPECT_EQ(out.GetText(L"ID"), L"M\nF\n");
}

TEST_F(ItemsTest, SearchObjectsGivesOneSetPerShownItem)
{
    importMain();
    CommonDb& cdb = TheCommonDb();
    VarsArray found;
    StringArray names = {L"NAME"};
    StringArray texts = {L""};
    ASSERT_TRUE(SearchObjects(cdb, found, &names, &texts));
    ASSERT_EQ(found.size(), 4u);
    std::vector<std::wstring> ids;
    for (Vars& v : found)
        ids.push_back(v.GetText(L"ID"));
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"1", L"2", L"5", L"6"}));
    // Empty cells are set, with an empty value.
    EXPECT_TRUE(found[0].Contains(L"EMPTY"));
    EXPECT_EQ(found[0].GetText(L"EMPTY"), L"");

    texts = {L"PIPE"};
    ASSERT_TRUE(SearchObjects(cdb, found, &names, &texts));
    ASSERT_EQ(found.size(), 2u);
    texts = {L"'"};
    ASSERT_TRUE(SearchObjects(cdb, found, &names, &texts));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].GetText(L"NAME"), L"O'Brien pipe");
    // Wildcards typed by the user are plain characters.
    texts = {L"%"};
    EXPECT_FALSE(SearchObjects(cdb, found, &names, &texts));
    EXPECT_TRUE(found.empty());

    StringArray two = {L"a", L"b"};
    EXPECT_FALSE(SearchObjects(cdb, found, &names, &two));
    EXPECT_FALSE(SearchObjects(cdb, found, nullptr, &texts));
}

} // namespace
