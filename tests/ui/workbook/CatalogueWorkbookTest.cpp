// Reading one worksheet of an objects workbook into a sheet of texts and writing it back: what the
// sheet did not change stays byte for byte, what it changed is written in the header row's form.

#include "ui/workbook/model/CatalogueWorkbook.h"

#include "ui/workbook/WorkbookTestSupport.h"

#include "core/LanguageText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace wbtest;

namespace
{

using Texts = std::vector<std::wstring>;

CatalogueWorkbook loaded(const std::string& bytes, const std::wstring& sheet = L"Caldaie")
{
    CatalogueWorkbook book;
    std::wstring error;
    EXPECT_TRUE(book.LoadBytes(bytes, L"/nowhere/DbObjects.xml", sheet, &error))
        << std::string(error.begin(), error.end());
    return book;
}

} // namespace

TEST(CatalogueWorkbook, ReadsTheSheetAsTheSpreadsheetWroteIt)
{
    CatalogueWorkbook book = loaded(sampleWorkbook());
    EXPECT_EQ(book.SheetName(), L"Caldaie");
    ASSERT_EQ(book.ColumnCount(), 4);
    ASSERT_EQ(book.DataRowCount(), 2);
    EXPECT_EQ(book.rows[0].cells, (Texts{L"NAME", L"POWER [kW]", L"CURVE [m3/h,Pa]", L"NOTE"}));
    // The ss:Index 4 cell lands in the fourth column; entities are read as their characters.
    EXPECT_EQ(book.rows[1].cells, (Texts{L"C & 24", L"", L"", L"a<b"}));
    // Two formatted runs read joined; the fifth cell lies beyond the header and is not read.
    EXPECT_EQ(book.rows[2].cells, (Texts{L"C 30", L"30", L"(1,2,3,4)", L"n"}));
}

// An ss:Index only ever skips columns forward: one at or before the next column changes nothing,
// so a cell is never written over an earlier one.
TEST(CatalogueWorkbook, ACellIndexOnlySkipsForward)
{
    const auto cell = [](const std::string& attributes, const std::string& text) {
        return "<Cell" + attributes + "><Data ss:Type=\"String\">" + text + "</Data></Cell>";
    };
    const struct {
        const char* name;
        std::string cells;
        Texts expected;
    } cases[] = {
        {"forward", cell("", "A") + cell(" ss:Index=\"3\"", "C"), {L"A", L"", L"C", L""}},
        {"backward", cell("", "A") + cell("", "B") + cell(" ss:Index=\"1\"", "C"), {L"A", L"B", L"C", L""}},
        {"at the next column", cell("", "A") + cell(" ss:Index=\"2\"", "B"), {L"A", L"B", L"", L""}},
        {"beyond the header", cell("", "A") + cell(" ss:Index=\"9\"", "Z"), {L"A", L"", L"", L""}},
    };
    for (const auto& c : cases) {
        const std::string row = "\r\n   <Row>" + c.cells + "</Row>";
        CatalogueWorkbook book = loaded(kHead + kTableOpen + "2" + kTableOpenEnd + kHeader + row + kTail);
        ASSERT_EQ(book.rows.size(), 2u) << c.name;
        EXPECT_EQ(book.rows[1].cells, c.expected) << c.name;
    }
}

TEST(CatalogueWorkbook, AnUnknownSheetNameOpensTheFirstWorksheet)
{
    CatalogueWorkbook book = loaded(sampleWorkbook(), L"caldaie"); // letter case counts
    EXPECT_EQ(book.SheetName(), L"Other");
    ASSERT_EQ(book.rows.size(), 1u);
    EXPECT_EQ(book.rows[0].cells, (Texts{L"X"}));
}

TEST(CatalogueWorkbook, AnUnchangedSheetIsWrittenBackByteForByte)
{
    EXPECT_EQ(loaded(sampleWorkbook()).Compose(), sampleWorkbook());
    EXPECT_EQ(loaded(sampleWorkbook(), L"Other").Compose(), sampleWorkbook());
}

TEST(CatalogueWorkbook, TheShippedWorkbooksAreWrittenBackByteForByte)
{
    const std::filesystem::path folder = std::filesystem::path(TOVRA_SOURCE_DIR) / "Data" / "Manufacturers";
    int sheets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path file = entry.path() / "DbObjects.xml";
        if (!std::filesystem::exists(file))
            continue;
        const std::string bytes = readFile(file.string());
        CatalogueWorkbook first;
        ASSERT_TRUE(first.LoadBytes(bytes, file.wstring(), L"", nullptr)) << file;
        EXPECT_EQ(first.Compose(), bytes) << file;
        ++sheets;
    }
    EXPECT_GT(sheets, 0);
}

TEST(CatalogueWorkbook, AnEditedRowIsWrittenInTheHeaderRowsFormAndTheRestStays)
{
    CatalogueWorkbook book = loaded(sampleWorkbook());
    book.rows[1].cells[1] = L"24";
    const std::string expected = kHead + kTableOpen + "3" + kTableOpenEnd + kHeader +
                                 writtenRow("C &amp; 24", "24", "", "a&lt;b") + kRow2 + kTail;
    EXPECT_EQ(book.Compose(), expected);
}

TEST(CatalogueWorkbook, InsertedAndDeletedRowsChangeOnlyTheirRowsAndTheRowCount)
{
    CatalogueWorkbook book = loaded(sampleWorkbook());
    WorkbookRow added;
    added.cells = {L"N <1>", L"\x01", L"(1,2)", L"line\nbreak"}; // a control character is left out
    book.rows.insert(book.rows.begin() + 1, added);
    book.rows.push_back(book.rows[2]); // the old first data row again, at the end
    // rows: header, new, old 1, old 2, old 1
    const std::string expected = kHead + kTableOpen + "5" + kTableOpenEnd + kHeader +
                                 writtenRow("N &lt;1&gt;", "", "(1,2)", "line&#10;break") + kRow1 + kRow2 + kRow1 +
                                 kTail;
    EXPECT_EQ(book.Compose(), expected);

    book.rows.erase(book.rows.begin() + 2, book.rows.end()); // header and the new row
    EXPECT_EQ(book.Compose(), kHead + kTableOpen + "2" + kTableOpenEnd + kHeader +
                                  writtenRow("N &lt;1&gt;", "", "(1,2)", "line&#10;break") + kTail);
}

TEST(CatalogueWorkbook, AnEditedHeaderCellChangesOnlyItsText)
{
    CatalogueWorkbook book = loaded(sampleWorkbook());
    book.rows[0].cells[3] = L"NOTE & MORE";
    std::string header = kHeader;
    header.replace(header.find(">NOTE<"), 6, ">NOTE &amp; MORE<");
    EXPECT_EQ(book.Compose(), kHead + kTableOpen + "3" + kTableOpenEnd + header + kRow1 + kRow2 + kTail);
}

TEST(CatalogueWorkbook, RowsAreCountedFromTheRowsNotFromTheAttribute)
{
    // The attribute says 7: the sheet has the three rows there are, and writing states 3.
    CatalogueWorkbook book = loaded(sampleWorkbook("7"));
    EXPECT_EQ(book.DataRowCount(), 2);
    EXPECT_EQ(book.Compose(), sampleWorkbook("3"));

    // A table without the attribute is read and written without one.
    std::string bytes = sampleWorkbook();
    const std::string attribute = " ss:ExpandedRowCount=\"3\"";
    bytes.erase(bytes.find(attribute), attribute.size());
    CatalogueWorkbook bare = loaded(bytes);
    EXPECT_EQ(bare.DataRowCount(), 2);
    bare.rows.pop_back();
    std::string expected = bytes;
    expected.erase(expected.find(kRow2), kRow2.size());
    EXPECT_EQ(bare.Compose(), expected);
}

TEST(CatalogueWorkbook, AWrittenFileReadsBackAsTheSameSheet)
{
    TempDir dir;
    writeFile(dir.file("DbObjects.xml"), sampleWorkbook());
    CatalogueWorkbook book;
    ASSERT_TRUE(book.Load(dir.wfile("DbObjects.xml"), L"Caldaie", nullptr));
    book.rows[2].cells[2] = L"(5,6,7,8)";
    WorkbookRow added;
    added.cells = {L"Nuova", L"1", L"(1,2)", L"è"};
    book.rows.push_back(added);
    const std::vector<WorkbookRow> written = book.rows;
    std::wstring error;
    ASSERT_TRUE(book.Save(&error));

    CatalogueWorkbook again;
    ASSERT_TRUE(again.Load(dir.wfile("DbObjects.xml"), L"Caldaie", nullptr));
    ASSERT_EQ(again.rows.size(), written.size());
    for (size_t r = 0; r < written.size(); ++r)
        EXPECT_EQ(again.rows[r].cells, written[r].cells) << "row " << r;
    // A second save of the same sheet changes nothing more.
    const std::string once = readFile(dir.file("DbObjects.xml"));
    ASSERT_TRUE(book.Save(&error));
    EXPECT_EQ(readFile(dir.file("DbObjects.xml")), once);
}

TEST(CatalogueWorkbook, AWorkbookThatCannotBeEditedIsRefusedAndNothingIsTaken)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"not XML", "<Workbook><Worksheet>"},
        {"empty", ""},
        {"no worksheet", "<?xml version=\"1.0\"?><Workbook></Workbook>"},
        {"no table", "<Workbook><Worksheet ss:Name=\"A\" xmlns:ss=\"u\"/></Workbook>"},
        {"no header row", "<Workbook><Worksheet><Table/></Worksheet></Workbook>"},
        {"header cell without data", "<Workbook><Worksheet><Table><Row><Cell/></Row></Table></Worksheet></Workbook>"},
        {"document type",
         "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY e "
         "\"x\">]><Workbook><Worksheet><Table><Row><Cell><Data>&e;</Data></Cell></Row></Table></Worksheet></Workbook>"},
        {"not UTF-8", "<?xml version=\"1.0\" "
                      "encoding=\"ISO-8859-1\"?><Workbook><Worksheet><Table><Row><Cell><Data>A</Data></Cell></Row></"
                      "Table></Worksheet></Workbook>"},
    };
    for (const Case& c : cases) {
        CatalogueWorkbook book = loaded(sampleWorkbook());
        std::wstring error;
        EXPECT_FALSE(book.LoadBytes(c.bytes, L"/x/DbObjects.xml", L"A", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The sheet already open is untouched.
        EXPECT_EQ(book.DataRowCount(), 2) << c.what;
        EXPECT_EQ(book.Compose(), sampleWorkbook()) << c.what;
    }
    CatalogueWorkbook missing;
    std::wstring error;
    EXPECT_FALSE(missing.Load(L"/nonexistent/DbObjects.xml", L"A", &error));
    EXPECT_FALSE(missing.IsLoaded());
}

// Indices and spans beyond a workbook's bounds are refused with the sheet, row and column, in the
// program's language (the workbook's English rows here), before the file is parsed into a tree.
TEST(CatalogueWorkbook, IndicesAndSpansBeyondTheBoundsAreRefusedNamingRowAndColumn)
{
    LanguageStrings().assign(31400, std::wstring());
    LanguageStrings()[31307] = L"the cell index %s is not a column: the columns are numbered 1 to %s";
    LanguageStrings()[31308] = L"the row index %s is not a row: the rows are numbered 1 to %s";
    LanguageStrings()[31309] = L"the cell spans %s columns beyond its own: no number of columns up to the last a "
                               L"workbook may have (%s)";
    LanguageStrings()[31311] = L"sheet '%s', row %s, column %s: %s";
    const std::string head = "<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet "
                             "ss:Name=\"A\"><Table><Row><Cell><Data>NAME</Data></Cell><Cell><Data>X</Data></Cell></Row>";
    const std::string tail = "</Table></Worksheet></Workbook>";
    const std::pair<std::string, std::wstring> cases[] = {
        {"<Row><Cell><Data>a</Data></Cell><Cell ss:Index=\"-4\"><Data>b</Data></Cell></Row>",
         L"sheet 'A', row 2, column 2: the cell index -4 is not a column: the columns are numbered 1 to 4096"},
        {"<Row ss:Index=\"0\"><Cell><Data>a</Data></Cell></Row>",
         L"sheet 'A', row 2, column 1: the row index 0 is not a row: the rows are numbered 1 to 1048576"},
        {"<Row><Cell ss:MergeAcross=\"5000\"><Data>a</Data></Cell></Row>",
         L"sheet 'A', row 2, column 1: the cell spans 5000 columns beyond its own"},
    };
    for (const auto& [rows, said] : cases) {
        CatalogueWorkbook book;
        std::wstring error;
        EXPECT_FALSE(book.LoadBytes(head + rows + tail, L"/x/DbObjects.xml", L"A", &error));
        EXPECT_NE(error.find(said), std::wstring::npos) << std::string(error.begin(), error.end());
        EXPECT_FALSE(book.IsLoaded());
    }
    LanguageStrings().clear();
}

TEST(CatalogueWorkbook, ASaveThatCannotWriteSaysSoAndLeavesTheFile)
{
    TempDir dir;
    // The workbook's folder is replaced by a file: nothing can be written there, whoever runs.
    std::filesystem::create_directories(dir.path() / "maker");
    writeFile(dir.file("maker/DbObjects.xml"), sampleWorkbook());
    CatalogueWorkbook book;
    ASSERT_TRUE(book.Load(dir.wfile("maker/DbObjects.xml"), L"Caldaie", nullptr));
    book.rows[1].cells[0] = L"Changed";
    std::filesystem::rename(dir.path() / "maker", dir.path() / "moved");
    writeFile(dir.file("maker"), "a file where the folder was");
    std::wstring error;
    EXPECT_FALSE(book.Save(&error));
    EXPECT_NE(error.find(L"DbObjects.xml"), std::wstring::npos);
    EXPECT_EQ(readFile(dir.file("moved/DbObjects.xml")), sampleWorkbook());
    // The sheet keeps the edit for a later try.
    EXPECT_EQ(book.rows[1].cells[0], L"Changed");
}

TEST(WorkbookBackup, TakesTheFirstFreeNameThenTheOldest)
{
    TempDir dir;
    const std::string workbook = dir.file("DbObjects.xml");
    writeFile(workbook, "current");
    for (int n = 0; n < 3; ++n)
        writeFile(dir.file("DbObjects_Modif" + std::to_string(n) + ".xml"), "old");
    std::wstring backup;
    ASSERT_TRUE(MakeWorkbookBackup(dir.wfile("DbObjects.xml"), &backup, nullptr));
    EXPECT_EQ(backup, dir.wfile("DbObjects_Modif3.xml"));
    EXPECT_EQ(readFile(dir.file("DbObjects_Modif3.xml")), "current");

    // All ten present: the least recently written gets the copy; of equally old ones the lowest.
    using namespace std::chrono_literals;
    const auto base = std::filesystem::file_time_type::clock::now() - 10h;
    for (int n = 0; n < 10; ++n) {
        const std::string name = dir.file("DbObjects_Modif" + std::to_string(n) + ".xml");
        writeFile(name, "old");
        std::filesystem::last_write_time(name, base + std::chrono::minutes(n == 6 || n == 8 ? 0 : 30 + n));
    }
    ASSERT_TRUE(MakeWorkbookBackup(dir.wfile("DbObjects.xml"), &backup, nullptr));
    EXPECT_EQ(backup, dir.wfile("DbObjects_Modif6.xml"));
    EXPECT_EQ(readFile(dir.file("DbObjects_Modif6.xml")), "current");
    EXPECT_EQ(readFile(dir.file("DbObjects_Modif8.xml")), "old");
}

TEST(WorkbookBackup, NamesReplaceOnlyTheFilesExtension)
{
    const std::vector<std::wstring> names = WorkbookBackupNames(L"/data/Ditta.v2/DbObjects.xml");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], L"/data/Ditta.v2/DbObjects_Modif0.xml");
    EXPECT_EQ(names[9], L"/data/Ditta.v2/DbObjects_Modif9.xml");
    std::wstring error;
    EXPECT_FALSE(MakeWorkbookBackup(L"/nonexistent/DbObjects.xml", nullptr, &error));
    EXPECT_FALSE(error.empty());
}

// A number typed into a price or pack-size column (its title PRICE, PRICE_CASC or QTY_PACK, with a
// unit or in any case) is written as a number cell, as a spreadsheet types a number: the import
// reads those columns only from number cells. Any other text there stays a text cell, for the
// import to refuse naming it, and so does a number in any other column.
TEST(CatalogueWorkbook, APriceOrPackSizeTypedAsANumberIsWrittenAsANumberCell)
{
    const auto cell = [](const std::string& type, const std::string& text) {
        return "\r\n    <Cell><Data ss:Type=\"" + type + "\">" + text + "</Data></Cell>";
    };
    const std::string header = "   <Row>" + cell("String", "NAME") + cell("String", "price [EUR]") +
                               cell("String", "QTY_PACK") + cell("String", "PRICE_CASC") + "\r\n   </Row>";
    const std::string head = kHead + kTableOpen + "2" + kTableOpenEnd + header;
    struct Case {
        const char* price;
        const char* pack;
        const char* name; // a number in a column of texts
        const char* priceType;
        const char* packType;
    };
    const Case cases[] = {
        {"1850", "1", "24", "Number", "Number"},
        {"152.88", "10", "1850", "Number", "Number"},
        {"1.85E3", "2.5", "7", "Number", "Number"}, // 2.5 pieces: a number, which the import refuses
        {"-140", "-1e9", "0", "Number", "Number"},  // refused by the import's ranges, not by the cell
        {"1.850,00", "abc", "1", "String", "String"},
        {"0x8C", "0x3", "2", "String", "String"},
        {"1 850", " 2", "3", "String", "String"},
        {"", "", "4", "String", "String"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        CatalogueWorkbook book = loaded(head + "\r\n   <Row>" + cell("String", "old") + cell("Number", "1") +
                                        cell("Number", "1") + cell("Number", "1") + "</Row>" + kTail);
        ASSERT_EQ(book.ColumnCount(), 4);
        const std::wstring price(c.price, c.price + std::strlen(c.price));
        const std::wstring pack(c.pack, c.pack + std::strlen(c.pack));
        const std::wstring name(c.name, c.name + std::strlen(c.name));
        book.rows[1].cells = {name, price, pack, price};
        const std::string row = "\r\n   <Row>" + cell("String", c.name) + cell(c.priceType, c.price) +
                                cell(c.packType, c.pack) + cell(c.priceType, c.price) + "\r\n   </Row>";
        EXPECT_EQ(book.Compose(), head + row + kTail);
    }
}
