#include "CatalogueTestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/SpreadsheetReader.h"

#include <gtest/gtest.h>

#include <fstream>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace spreadsheet_reader_test {

namespace
{

std::wstring fixture(const char* name)
{
    return Utf8ToWide(std::string(TOVRA_FIXTURES_DIR) + "/catalogue/" + name);
}

using Row = std::vector<std::wstring>;

std::vector<Row> rowsOf(const XmlWorksheet& sheet)
{
    std::vector<Row> rows;
    for (int r = 0; r < sheet.rowCount; ++r) {
        Row row;
        for (int c = 0; c < sheet.columnCount; ++c)
            row.push_back(sheet.Cell(r, c));
        rows.push_back(row);
    }
    return rows;
}

TEST(ReadWorkbook, IndexGapsPaddingAndEmptyRows)
{
    cattest::TempFolder folder;
    Worksheets sheets;
    ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, fixture("workbook_index_gaps_padding_and_empty_rows.xml")));
    ASSERT_EQ(sheets.size(), 1u);
    const XmlWorksheet& sheet = *sheets[0];
    EXPECT_EQ(sheet.name, L"Units");
    EXPECT_EQ(sheet.columnCount, 4);
    EXPECT_EQ(sheet.columnNames, (Row{L"name", L"scale", L"bias", L"type"}));
    ASSERT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(rowsOf(sheet), (std::vector<Row>{
                                 {L"m", L"", L"", L"length"},           // ss:Index 4 skips two columns
                                 {L"mm", L"1000", L"", L""},            // a short row is padded
                                 {L"it's \"quoted\"", L"1", L"0", L""}, // an Index at or before the position is ignored
                             }));
    EXPECT_EQ(sheet.cells.size(), 12u);
    FreeWorksheets(sheets);
    EXPECT_TRUE(sheets.empty());
}

// Which cells are numbers, column by column, where a cell's ss:Index skips the columns before it:
// the flags of the skipped columns are padded as their texts are, so a number after the gap is
// flagged in its own column and a text after it is not. Each row is written by hand with the flags
// its columns must have (titles A B C D E).
TEST(ReadWorkbook, NumberCellsKeepTheirColumnsAfterACellIndexGap)
{
    struct Case {
        const char* name;
        const char* cells; // the Cell elements of the one data row
        std::vector<bool> numbers;
        Row texts;
    };
    const Case cases[] = {
        {"GapOfOneBeforeANumberThenAText",
         "<Cell><Data ss:Type=\"String\">B1</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"Number\">140</Data>"
         "</Cell><Cell><Data ss:Type=\"String\">12</Data></Cell>",
         {false, false, true, false, false},
         {L"B1", L"", L"140", L"12", L""}},
        {"GapOfTwoBeforeANumberThenAText",
         "<Cell><Data ss:Type=\"String\">B1</Data></Cell><Cell ss:Index=\"4\"><Data ss:Type=\"Number\">2.5</Data>"
         "</Cell><Cell><Data ss:Type=\"String\">pz</Data></Cell>",
         {false, false, false, true, false},
         {L"B1", L"", L"", L"2.5", L"pz"}},
        {"TextAfterTheGapThenANumber",
         "<Cell><Data ss:Type=\"String\">B1</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"String\">150</Data>"
         "</Cell><Cell><Data ss:Type=\"Number\">3</Data></Cell>",
         {false, false, false, true, false},
         {L"B1", L"", L"150", L"3", L""}},
        {"NumberFirstThenTwoGaps",
         "<Cell><Data ss:Type=\"Number\">7</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"String\">x</Data>"
         "</Cell><Cell ss:Index=\"5\"><Data ss:Type=\"Number\">9</Data></Cell>",
         {true, false, false, false, true},
         {L"7", L"", L"x", L"", L"9"}},
    };
    // As written, and with a document type, which has the workbook read as a tree.
    for (const char* prologue : {"", "<!DOCTYPE Workbook>"})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (*prologue ? " read as a tree" : ""));
        cattest::TempFolder folder;
        const std::string path = folder.file("gap.xml");
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\"?>" << prologue << "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
               "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Gap\"><Table><Row>"
               "<Cell><Data ss:Type=\"String\">A</Data></Cell><Cell><Data ss:Type=\"String\">B</Data></Cell>"
               "<Cell><Data ss:Type=\"String\">C</Data></Cell><Cell><Data ss:Type=\"String\">D</Data></Cell>"
               "<Cell><Data ss:Type=\"String\">E</Data></Cell></Row><Row>"
            << c.cells << "</Row></Table></Worksheet></Workbook>";
        Worksheets sheets;
        ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(path)));
        ASSERT_EQ(sheets.size(), 1u);
        ASSERT_EQ(sheets[0]->rowCount, 1);
        EXPECT_EQ(rowsOf(*sheets[0]), (std::vector<Row>{c.texts}));
        std::vector<bool> numbers;
        for (int column = 0; column < 5; ++column)
            numbers.push_back(sheets[0]->IsNumberCell(0, column));
        EXPECT_EQ(numbers, c.numbers);
    }
}

// A cell's text is all the text of its first element, however it is written: formatted runs,
// text split by a comment, a character section, references; a line break and a tab are kept as the
// two characters "\\n" and "\\t". The same whether the workbook is read from the parser's events or
// as a tree (a document type has it read as a tree).
TEST(ReadWorkbook, CellTextIsAllTheTextOfItsFirstElement)
{
    struct Case {
        const char* name;
        const char* cell; // the second cell of the data row
        const wchar_t* text;
    };
    const Case cases[] = {
        {"FormattedRuns", "<Cell><Data><B>Bold</B><Font> and plain</Font></Data></Cell>", L"Bold and plain"},
        {"TextAroundARun", "<Cell><Data>a<B>b</B>c</Data></Cell>", L"abc"},
        {"TextSplitByAComment", "<Cell><Data>12<!-- typed twice -->3</Data></Cell>", L"123"},
        {"CharacterSection", "<Cell><Data><![CDATA[x<y]]></Data></Cell>", L"x<y"},
        {"References", "<Cell><Data>R&amp;D &lt;1&gt;</Data></Cell>", L"R&D <1>"},
        {"LineBreakAndTab", "<Cell><Data>a&#10;b&#9;c</Data></Cell>", L"a\\nb\\tc"},
        {"AnElementAfterTheFirst", "<Cell><Data>t</Data><NamedCell Name=\"Print_Area\"/></Cell>", L"t"},
    };
    for (const char* prologue : {"", "<!DOCTYPE Workbook>"})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (*prologue ? " read as a tree" : ""));
        cattest::TempFolder folder;
        const std::string path = folder.file("texts.xml");
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\"?>" << prologue << "<Workbook><Worksheet Name=\"T\"><Table><Row><Cell><Data>ID</Data>"
            << "</Cell><Cell><Data>TEXT</Data></Cell></Row><Row><Cell><Data>1</Data></Cell>" << c.cell
            << "</Row></Table></Worksheet></Workbook>";
        Worksheets sheets;
        ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(path)));
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(rowsOf(*sheets[0]), (std::vector<Row>{{L"1", c.text}}));
    }
}

// Element names are read as the program's XML reader gives them: a name the program's own writer
// escapes ("_x0043_ell" for "Cell") is the name it stands for.
TEST(ReadWorkbook, EscapedElementNamesAreTheNamesTheyStandFor)
{
    cattest::TempFolder folder;
    const std::string path = folder.file("escaped.xml");
    std::ofstream(path, std::ios::binary)
        << "<?xml version=\"1.0\"?><Workbook><_x0057_orksheet Name=\"W\"><Table><_x0052_ow><_x0043_ell><Data>NAME"
           "</Data></_x0043_ell><Cell><Data>PRICE</Data></Cell></_x0052_ow><Row><_x0043_ell><Data>B1</Data>"
           "</_x0043_ell><Cell><Data ss:Type=\"Number\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
           "140</Data></Cell></Row></Table></_x0057_orksheet></Workbook>";
    Worksheets sheets;
    ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(path)));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->name, L"W");
    EXPECT_EQ(sheets[0]->columnNames, (Row{L"NAME", L"PRICE"}));
    EXPECT_EQ(rowsOf(*sheets[0]), (std::vector<Row>{{L"B1", L"140"}}));
    EXPECT_FALSE(sheets[0]->IsNumberCell(0, 0));
    EXPECT_TRUE(sheets[0]->IsNumberCell(0, 1));
}

TEST(ReadWorkbook, NestedSheetsLineBreaksAndRichText)
{
    cattest::TempFolder folder;
    Worksheets sheets;
    ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, fixture("workbook_nested_sheets_line_breaks_and_rich_text.xml")));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0]->name, L"Texts");
    EXPECT_EQ(rowsOf(*sheets[0]), (std::vector<Row>{
                                      {L"1", L"first line\\nsecond line"},
                                      {L"2", L"col1\\tcol2"},
                                      {L"3", L"Bold and plain"}, // formatted runs keep their text
                                  }));
    EXPECT_EQ(sheets[1]->name, L"Sheet & More");
    EXPECT_EQ(sheets[1]->columnNames, (Row{L"only", L""})); // empty titles are kept
    EXPECT_EQ(rowsOf(*sheets[1]), (std::vector<Row>{{L"x", L""}}));
}

TEST(ReadWorkbook, RowLongerThanTitlesStopsTheWorkbook)
{
    cattest::TempFolder folder;
    Worksheets sheets;
    EXPECT_FALSE(XmlWorksheet::ReadWorkbook(sheets, fixture("workbook_row_longer_than_titles.xml")));
    ASSERT_EQ(sheets.size(), 2u); // the sheets read so far stay for the caller
    EXPECT_EQ(sheets[0]->rowCount, 1);
    EXPECT_NE(folder.log().find("Il numero di colonne dell'intestazione \xe8 diverso dal numero di colonne dei dati."),
              std::string::npos)
        << folder.log();
}

TEST(ReadWorkbook, FilesThatAreNotWorkbooks)
{
    cattest::TempFolder folder;
    Worksheets sheets;
    EXPECT_FALSE(XmlWorksheet::ReadWorkbook(sheets, fixture("not_a_workbook.xml")));
    EXPECT_TRUE(sheets.empty());
    EXPECT_FALSE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(folder.file("missing.xml"))));
    std::ofstream(folder.file("broken.xml")) << "<Workbook><Worksheet>";
    EXPECT_FALSE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(folder.file("broken.xml"))));
    EXPECT_TRUE(sheets.empty());
}

// A workbook that asks the reader for more than a workbook can hold is refused, with the place named,
// before anything of that size is allocated.
struct BoundCase {
    const char* name;
    std::string rows; // Row elements of the sheet "Big"
    const char* place;
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadWorkbookBoundsTest : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(ReadWorkbookBoundsTest, RefusesNamingTheRowAndColumn)
{
    cattest::TempFolder folder;
    const std::string path = folder.file("big.xml");
    std::ofstream(path, std::ios::binary)
        << "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Big\"><Table>"
        << GetParam().rows << "</Table></Worksheet></Workbook>";
    ClearImportErrorLines();
    Worksheets sheets;
    EXPECT_FALSE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(path)));
    // Most are refused from the bytes, before any sheet is read; the padded sheet as it is read.
    ASSERT_LE(sheets.size(), 1u);
    if (!sheets.empty()) {
        EXPECT_LE(sheets[0]->cells.size(), static_cast<size_t>(kMaxWorkbookCells));
    }
    ASSERT_EQ(ImportErrorLines().size(), 1u);
    const std::string line = WideToUtf8(ImportErrorLines()[0]);
    EXPECT_NE(line.find(path + ", sheet 'Big', " + GetParam().place), std::string::npos) << line;
    EXPECT_NE(folder.log().find("ERROR XmlWorksheet::ReadWorkbook - " + path), std::string::npos);
}

std::string manyCells(int n)
{
    std::string row = "<Row>";
    for (int i = 0; i < n; ++i)
        row += "<Cell><Data ss:Type=\"String\">t</Data></Cell>";
    return row + "</Row>";
}

// 4096 columns (the last a workbook may have) and enough rows to pass four million cells.
std::string tooManyCells()
{
    std::string out = "<Row><Cell><Data>A</Data></Cell><Cell ss:Index=\"4096\"><Data>Z</Data></Cell></Row>";
    const std::string row = "<Row><Cell><Data>x</Data></Cell></Row>";
    for (int i = 0; i < 977; ++i) // 977 rows x 4096 = 4001792 cells
        out += row;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Workbooks, ReadWorkbookBoundsTest,
    ::testing::ValuesIn(std::vector<BoundCase>{
        {"TitleCellIndexOfAMillion",
         "<Row><Cell><Data>NAME</Data></Cell><Cell ss:Index=\"1000000\"><Data>X</Data></Cell></Row>"
         "<Row><Cell><Data>a</Data></Cell></Row>",
         "row 1, column 1000000 : the cell index is beyond"},
        {"DataCellIndexBeyondTheLastColumn",
         "<Row><Cell><Data>NAME</Data></Cell></Row><Row ss:Index=\"7\"><Cell ss:Index=\"4097\"><Data>x</Data></Cell>"
         "</Row>",
         "row 7, column 4097 : the cell index is beyond"},
        {"IndexBeyondTheLargestInteger",
         "<Row><Cell ss:Index=\"99999999999999999999\"><Data>x</Data></Cell></Row>",
         "row 1, column 2147483647 : the cell index is beyond"},
        {"RowWithMoreCellsThanColumns", manyCells(4097), "row 1, column 4097 : the row has more cells"},
        {"SheetWithMoreCellsThanAllowed", tooManyCells(), "row 978, column 4096 : the sheet holds more cells"},
        // Indices and spans no spreadsheet writes: each refused with its row and column, not
        // ignored (a negative index used to drop the cell into the next column unsaid).
        {"NegativeCellIndex", "<Row><Cell><Data>A</Data></Cell><Cell ss:Index=\"-3\"><Data>B</Data></Cell></Row>",
         "row 1, column 2 : the cell index -3 is not a column: the columns are numbered 1 to 4096"},
        {"CellIndexZero", "<Row><Cell ss:Index=\"0\"><Data>B</Data></Cell></Row>",
         "row 1, column 1 : the cell index 0 is not a column"},
        {"CellIndexThatIsNoNumber", "<Row><Cell ss:Index=\"2a\"><Data>B</Data></Cell></Row>",
         "row 1, column 1 : the cell index 2a is not a column"},
        {"NegativeMergeAcross",
         "<Row><Cell><Data>A</Data></Cell><Cell ss:MergeAcross=\"-2\"><Data>B</Data></Cell></Row>",
         "row 1, column 2 : the cell spans -2 columns beyond its own"},
        {"HugeMergeAcross",
         "<Row><Cell><Data>A</Data></Cell></Row><Row><Cell ss:MergeAcross=\"1000000000\"><Data>B</Data></Cell></Row>",
         "row 2, column 1 : the cell spans 1000000000 columns beyond its own: no number of columns up to the last "
         "a workbook may have (4096)"},
        {"MergeAcrossPastTheLastColumn",
         "<Row><Cell ss:Index=\"4000\" ss:MergeAcross=\"97\"><Data>B</Data></Cell></Row>",
         "row 1, column 4000 : the cell spans 97 columns beyond its own"},
        {"NegativeRowIndex",
         "<Row><Cell><Data>A</Data></Cell></Row><Row ss:Index=\"-5\"><Cell><Data>B</Data></Cell></Row>",
         "row 2, column 1 : the row index -5 is not a row: the rows are numbered 1 to 1048576"},
        {"HugeRowIndex", "<Row ss:Index=\"99999999999\"><Cell><Data>B</Data></Cell></Row>",
         "row 1, column 1 : the row index 99999999999 is not a row"},
    }),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// A span that reaches the last column exactly is a span of a workbook.
// The names of a workbook's sheets without its cells: every Worksheet element at any depth, but
// not one inside another sheet; the name with its escaped line breaks made real, "" for none.
TEST(ReadSheetNames, NamesOfTheWorkbooksSheetsOnly)
{
    struct Case {
        const char* what;
        const char* xml;
        bool read;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {"sheets at two depths, a prefixed name with an entity",
         "<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"A &amp; B\">"
         "<Table><Row><Cell><Data>x</Data></Cell></Row></Table></Worksheet><Group><Worksheet ss:Name=\"Deep\"/>"
         "</Group></Workbook>",
         true,
         {L"A & B", L"Deep"}},
        {"a sheet inside a sheet is not the workbook's",
         "<Workbook><Worksheet Name=\"Outer\"><Table><Worksheet Name=\"Inner\"/></Table></Worksheet>"
         "<Worksheet Name=\"Next\"></Worksheet></Workbook>",
         true,
         {L"Outer", L"Next"}},
        {"an escaped line break, an empty name, no name",
         "<Workbook><Worksheet Name=\"two\\nlines\"/><Worksheet Name=\"\"/><Worksheet/></Workbook>",
         true,
         {L"two\nlines", L"", L""}},
        {"a character reference to '&' and to a tab, kept as written",
         "<Workbook><Worksheet Name=\"R&#38;D\"/><Worksheet Name=\"a&#9;b\"/></Workbook>",
         true,
         {L"R&D", L"a\tb"}},
        {"a name made of an entity of the document type",
         "<!DOCTYPE Workbook [<!ENTITY co \"Acme\">]><Workbook><Worksheet Name=\"&co; prices\"/></Workbook>",
         true,
         {L"Acme prices"}},
        {"an escaped element name", "<Workbook><_x0057_orksheet Name=\"W\"/></Workbook>", true, {L"W"}},
        {"no sheet", "<Workbook><Table/></Workbook>", false, {}},
        {"cut short after a sheet", "<Workbook><Worksheet Name=\"A\"/><Worksheet Name=\"B\">", false, {}},
        {"not XML", "this is not a workbook", false, {}},
    };
    cattest::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder.file("names.xml"), std::ios::binary | std::ios::trunc) << c.xml;
        std::vector<std::wstring> names;
        EXPECT_EQ(XmlWorksheet::ReadSheetNames(names, Utf8ToWide(folder.file("names.xml"))), c.read);
        EXPECT_EQ(names, c.names);
    }
}

TEST(ReadWorkbook, SpanToTheLastColumnAndIndicesWithinTheBoundsAreRead)
{
    cattest::TempFolder folder;
    const std::string path = folder.file("spans.xml");
    std::ofstream(path, std::ios::binary)
        << "<Workbook><Worksheet ss:Name=\"S\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Table>"
           "<Row><Cell><Data>A</Data></Cell><Cell><Data>B</Data></Cell></Row>"
           "<Row ss:Index=\"5\"><Cell ss:Index=\"2\" ss:MergeAcross=\"4094\"><Data>y</Data></Cell></Row>"
           "</Table></Worksheet></Workbook>";
    Worksheets sheets;
    ClearImportErrorLines();
    ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(path)));
    EXPECT_TRUE(ImportErrorLines().empty());
    ASSERT_EQ(sheets[0]->rowCount, 1);
    EXPECT_EQ(sheets[0]->Cell(0, 1), L"y");
}

TEST(ReadWorkbook, DataRowsKeepTheirSpreadsheetRowNumbers)
{
    cattest::TempFolder folder;
    const std::string path = folder.file("rows.xml");
    // Row 1 titles, row 2 empty (dropped), row 3 data, then a row placed at 10 by its index.
    std::ofstream(path, std::ios::binary)
        << "<Workbook><Worksheet ss:Name=\"S\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Table>"
           "<Row><Cell><Data>A</Data></Cell></Row><Row><Cell/></Row><Row><Cell><Data>x</Data></Cell></Row>"
           "<Row ss:Index=\"10\"><Cell><Data>y</Data></Cell></Row></Table></Worksheet></Workbook>";
    Worksheets sheets;
    ASSERT_TRUE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(path)));
    EXPECT_EQ(sheets[0]->titleRowNumber, 1);
    EXPECT_EQ(sheets[0]->rowNumbers, (std::vector<int>{3, 10}));
}

class ImportWorkbookTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LanguageStrings()[87] = L"Cannot read workbook %s";
    }
    std::vector<std::wstring> tables()
    {
        DbResult r(&db());
        EXPECT_TRUE(r.QueryText(L"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        return r.values;
    }
};

TEST_F(ImportWorkbookTest, SheetsBecomeTempTablesWithUpperCaseColumns)
{
    ASSERT_TRUE(ImportWorkbook(fixture("workbook_index_gaps_padding_and_empty_rows.xml"), db()));
    DbResult r(&db());
    ASSERT_TRUE(r.QueryText(L"SELECT * FROM temp_units"));
    EXPECT_EQ(r.columnNames, (std::vector<std::wstring>{L"NAME", L"SCALE", L"BIAS", L"TYPE"}));
    EXPECT_EQ(r.values, (std::vector<std::wstring>{L"m", L"", L"", L"length", L"mm", L"1000", L"", L"",
                                                   L"it's \"quoted\"", L"1", L"0", L""}));
    // Titles are found without regard to case, empty cells are texts, not NULL.
    EXPECT_EQ(scalar(L"SELECT count(*) FROM temp_units WHERE bias IS NULL"), L"0");
    EXPECT_EQ(scalar(L"SELECT name FROM temp_units WHERE scale='1000'"), L"mm");
    // A second import replaces the table.
    ASSERT_TRUE(ImportWorkbook(fixture("workbook_index_gaps_padding_and_empty_rows.xml"), db()));
    EXPECT_EQ(scalar(L"SELECT count(*) FROM temp_units"), L"3");
}

// The sheet copies are read by the step that made them on the same connection; the catalogue file
// never holds them, so another connection to the file does not see them and the end of an import
// has nothing of theirs to compact.
TEST_F(ImportWorkbookTest, SheetCopiesStayOutOfTheCatalogueFile)
{
    ASSERT_TRUE(ImportWorkbook(fixture("workbook_index_gaps_padding_and_empty_rows.xml"), db()));
    EXPECT_EQ(scalar(L"SELECT count(*) FROM temp_units"), L"3");
    EXPECT_EQ(tables(), std::vector<std::wstring>{});
    DbConnection other;
    ASSERT_TRUE(other.Open(folder.file("test.db").c_str()));
    DbResult seen(&other);
    ASSERT_TRUE(seen.QueryText(L"SELECT count(*) FROM sqlite_master WHERE name LIKE 'temp%'"));
    EXPECT_EQ(seen.GetValue(0), L"0");
    other.Close();
    // A table of the file with a copy's name (left by an older build) is not the one read, nor is
    // it replaced by the copy.
    db().DropTempTables();
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE main.temp_units (NAME TEXT); INSERT INTO main.temp_units VALUES ('old')"));
    ASSERT_TRUE(ImportWorkbook(fixture("workbook_index_gaps_padding_and_empty_rows.xml"), db()));
    EXPECT_EQ(scalar(L"SELECT count(*) FROM temp_units"), L"3");
    EXPECT_EQ(scalar(L"SELECT NAME FROM main.temp_units"), L"old");
}

TEST_F(ImportWorkbookTest, EscapedLineBreaksBecomeRealAgainAndOddNamesAreQuoted)
{
    ASSERT_TRUE(ImportWorkbook(fixture("workbook_nested_sheets_line_breaks_and_rich_text.xml"), db()));
    EXPECT_EQ(scalar(L"SELECT TEXT FROM temp_texts WHERE ID='1'"), L"first line\nsecond line");
    EXPECT_EQ(scalar(L"SELECT TEXT FROM temp_texts WHERE ID='2'"), L"col1\tcol2");
    EXPECT_EQ(scalar(L"SELECT ONLY FROM \"temp_sheet & more\""), L"x");
}

TEST_F(ImportWorkbookTest, FailuresLeaveTheDatabaseAsItWas)
{
    ASSERT_TRUE(db().ExecText(L"CREATE TABLE temp_good (A TEXT); INSERT INTO temp_good VALUES ('old')"));
    // A sheet without titles makes a table without columns, which SQLite refuses.
    EXPECT_FALSE(ImportWorkbook(fixture("workbook_sheet_without_titles.xml"), db()));
    EXPECT_EQ(scalar(L"SELECT A FROM temp_good"), L"old");
    EXPECT_EQ(tables(), (std::vector<std::wstring>{L"temp_good"}));

    DefaultHeadlessUi().messages.clear();
    EXPECT_FALSE(ImportWorkbook(fixture("not_a_workbook.xml"), db()));
    ASSERT_EQ(DefaultHeadlessUi().messages.size(), 1u);
    EXPECT_EQ(DefaultHeadlessUi().messages[0].text, L"Cannot read workbook " + fixture("not_a_workbook.xml"));
    EXPECT_FALSE(ImportWorkbook(fixture("workbook_row_longer_than_titles.xml"), db()));
    EXPECT_EQ(tables(), (std::vector<std::wstring>{L"temp_good"}));

    // A title used twice (in any case) is named with its place.
    const std::string twice = folder.file("twice.xml");
    std::ofstream(twice, std::ios::binary)
        << "<Workbook><Worksheet ss:Name=\"units\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Table>"
           "<Row><Cell><Data>name</Data></Cell><Cell><Data>scale</Data></Cell><Cell><Data>NAME</Data></Cell></Row>"
           "<Row><Cell><Data>m</Data></Cell></Row></Table></Worksheet></Workbook>";
    EXPECT_FALSE(ImportWorkbook(Utf8ToWide(twice), db()));
    EXPECT_NE(folder.log().find("ERROR ImportWorkbook - " + twice +
                                ", sheet 'units', row 1, column 3 'NAME' : the title is already used by column 1"),
              std::string::npos)
        << folder.log();
    EXPECT_EQ(tables(), (std::vector<std::wstring>{L"temp_good"}));

    // Inside a caller's transaction the failed copy is undone alone.
    ASSERT_TRUE(db().ExecText(L"BEGIN TRANSACTION; INSERT INTO temp_good VALUES ('new')"));
    EXPECT_FALSE(ImportWorkbook(fixture("workbook_sheet_without_titles.xml"), db()));
    ASSERT_TRUE(db().ExecText(L"COMMIT TRANSACTION"));
    EXPECT_EQ(scalar(L"SELECT count(*) FROM temp_good"), L"2");
}

} // namespace

}  // namespace spreadsheet_reader_test
