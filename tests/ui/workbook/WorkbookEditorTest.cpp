// The workbook editor without its window: the checks that mark cells, the row commands, saving
// and the curve cells.

#include "ui/workbook/model/WorkbookEditor.h"

#include "catalogue/Units.h"
#include "ItalianTyping.h"
#include "LanguageTexts.h"
#include "UnitListsKept.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "ui/workbook/WorkbookTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace wbtest;

namespace
{

using Texts = std::vector<std::wstring>;

// A sheet "Caldaie" with the given header and rows, every cell typed String.
std::string workbook(const Texts& header, const std::vector<Texts>& rows, const std::string& sheet = "Caldaie")
{
    auto row = [](const Texts& cells) {
        std::string out = "   <Row>";
        for (const std::wstring& cell : cells) {
            std::string text(cell.begin(), cell.end());
            out += "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>";
        }
        return out + "</Row>\n";
    };
    std::string out = "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n <Worksheet ss:Name=\"" +
                      sheet + "\">\n  <Table ss:ExpandedRowCount=\"" + std::to_string(rows.size() + 1) + "\">\n";
    out += row(header);
    for (const Texts& r : rows)
        out += row(r);
    return out + "  </Table>\n </Worksheet>\n</Workbook>\n";
}

class WorkbookEditorTest : public ::testing::Test
{
  protected:
    // The editor's messages as a user of the program's first language reads them.
    testsupport::ShippedLanguageTexts texts;
    // The units the headers name are these three alone, whatever units the tests before loaded.
    testsupport::UnitListsKept keptUnits;
    void SetUp() override
    {
        for (const wchar_t* name : {L"kW", L"m3/h", L"Pa"}) {
            auto unit = std::make_unique<Unit>();
            unit->name = name;
            unit->scale = 1;
            UnitList().push_back(std::move(unit));
        }
        DefaultHeadlessUi().messages.clear();
        DefaultHeadlessUi().yesNoAnswer = IDNO;
    }
    void TearDown() override
    {
        WorkbookCurveEditor() = nullptr;
        WorkbookPointCountEditor() = nullptr;
        DefaultHeadlessUi().messages.clear();
    }

    // Opens a workbook written into the temporary folder.
    void open(const std::string& bytes, const std::wstring& sheet = L"Caldaie")
    {
        writeFile(dir.file("DbObjects.xml"), bytes);
        std::wstring error;
        ASSERT_TRUE(editor.Open(dir.wfile("DbObjects.xml"), sheet, &error));
    }
    std::vector<std::wstring> names() const
    {
        std::vector<std::wstring> out;
        for (int r = 1; r <= editor.DataRowCount(); ++r)
            out.push_back(editor.Text(r, 0));
        return out;
    }
    std::vector<HeadlessUi::Message>& messages() { return DefaultHeadlessUi().messages; }

    TempDir dir;
    WorkbookEditor editor;
};

} // namespace

TEST(WorkbookChecks, TheNumberTestNeedsADigit)
{
    struct Case {
        const wchar_t* text;
        bool number;
    };
    const Case cases[] = {{L"1", true},     {L"-1.5e-3", true}, {L"+2", true},    {L"1E5", true},  {L".", false},
                          {L"-", false},    {L"e", false},      {L"+", false},    {L"", false},    {L"1.2.3", false},
                          {L"1e5e", false}, {L"1+2+", false},   {L"---1", false}, {L"abc", false}, {L"1 2", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSheetNumber(c.text), c.number) << std::string(c.text, c.text + wcslen(c.text));
}

TEST_F(WorkbookEditorTest, HeadersNeedKnownUnitsInOneBracketedWord)
{
    struct Case {
        const wchar_t* header;
        bool valid;
    };
    const Case cases[] = {
        {L"NAME", true},         {L"POWER [kW]", true}, {L"CURVE [m3/h,Pa]", true}, {L"POWER [MW]", false},
        {L"TWO WORDS", false},   {L"POWER []", false},  {L"POWER]", false},         {L"CURVE [m3/h, Pa]", false},
        {L"POWER [kW] x", true}, {L"POWER [kW", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHeaderValid(c.header), c.valid) << std::string(c.header, c.header + wcslen(c.header));
}

TEST_F(WorkbookEditorTest, FillingMarksWrongCellsAndMakesCurveCellsButtons)
{
    open(workbook({L"NAME", L"POWER [kW]", L"CURVE [m3/h,Pa]", L"NOTE", L"CURVE3 [m3/h,Pa,kW]", L"BAD [MW]"},
                  {{L"A", L"", L"", L"text", L"(1,2,3,4)", L"1"},
                   {L"B", L"x1", L"(1,2,3,4)", L"(open", L"(1,2,3)", L"2"},
                   {L"C", L"(1,2)", L"(1,2;3,4)", L"close)", L"", L"3"}}));
    // Header: the unknown unit only.
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(editor.Look(0, c).marked) << c;
    EXPECT_TRUE(editor.Look(0, 5).marked);
    EXPECT_TRUE(editor.RowMarked(0));

    // An empty cell under two units shows "( )" in red; under one unit it is fine.
    EXPECT_EQ(editor.Look(1, 2).shown, L"( )");
    EXPECT_TRUE(editor.Look(1, 2).marked);
    EXPECT_FALSE(editor.Look(1, 1).marked);
    // (1,2,3,4) under three units: four items are not a multiple of three.
    EXPECT_TRUE(editor.Look(1, 4).marked);
    EXPECT_FALSE(editor.Look(1, 4).button);
    // Not a number under a unit; unbalanced parentheses anywhere.
    EXPECT_TRUE(editor.Look(2, 1).marked);
    EXPECT_TRUE(editor.Look(2, 3).marked);
    EXPECT_TRUE(editor.Look(3, 3).marked);
    EXPECT_TRUE(editor.RowMarked(2));
    // Curve cells become buttons named after their grid row and column.
    EXPECT_TRUE(editor.Look(2, 2).button);
    EXPECT_EQ(editor.Look(2, 2).id, L"idButton_2-3");
    EXPECT_TRUE(editor.Look(3, 2).button);
    EXPECT_TRUE(editor.Look(3, 1).button); // (1,2) under one unit: two points
    EXPECT_FALSE(editor.Look(1, 3).marked);
    EXPECT_FALSE(editor.Look(1, 3).button);
}

TEST_F(WorkbookEditorTest, NoButtonsOnTheOfferSheet)
{
    open(workbook({L"NAME", L"CURVE [m3/h,Pa]"}, {{L"A", L"(1,2,3,4)"}}, "Offer_Design"), L"Offer_Design");
    EXPECT_FALSE(editor.Look(1, 1).marked);
    EXPECT_FALSE(editor.Look(1, 1).button);
}

TEST_F(WorkbookEditorTest, NamesThatDifferOnlyInCaseAreDuplicatesAndABlankNameIsNotEmpty)
{
    open(workbook({L"NAME", L"NOTE"}, {{L"Abc", L"1"}, {L" ", L"2"}, {L"ABC", L"3"}, {L"", L"4"}, {L"abc", L"5"}}));
    EXPECT_EQ(editor.Duplicates(), (Texts{L"ABC"}));
    EXPECT_EQ(editor.EmptyNameRows(), (std::vector<int>{4}));
    for (int r : {1, 3, 4, 5})
        EXPECT_TRUE(editor.Look(r, 0).marked) << r;
    EXPECT_FALSE(editor.Look(2, 0).marked);
    EXPECT_FALSE(editor.RowMarked(2));
}

TEST_F(WorkbookEditorTest, RowCommands)
{
    const std::vector<Texts> rows = {{L"r1", L"1"}, {L"r2", L"2"}, {L"r3", L"3"}, {L"r4", L"4"}, {L"r5", L"5"}};
    open(workbook({L"NAME", L"NOTE"}, rows));

    editor.InsertAbove({4, 3});
    EXPECT_EQ(names(), (Texts{L"r1", L"r2", L"", L"", L"r3", L"r4", L"r5"}));
    EXPECT_EQ(editor.Text(3, 1), L"3");
    EXPECT_EQ(editor.Text(4, 1), L"4");
    EXPECT_EQ(editor.Status(), L"Griglia modificata: inserite una o più righe.");
    EXPECT_TRUE(editor.Modified());

    open(workbook({L"NAME", L"NOTE"}, rows));
    editor.InsertBelow({0});
    EXPECT_EQ(names(), (Texts{L"", L"r1", L"r2", L"r3", L"r4", L"r5"}));
    EXPECT_EQ(editor.Text(1, 1), L"");

    open(workbook({L"NAME", L"NOTE"}, rows));
    editor.InsertBelow({1, 2, 5});
    EXPECT_EQ(names(), (Texts{L"r1", L"r2", L"", L"", L"r3", L"r4", L"r5", L""}));
    EXPECT_EQ(editor.Text(3, 1), L"1");
    EXPECT_EQ(editor.Text(8, 1), L"5");

    open(workbook({L"NAME", L"NOTE"}, rows));
    editor.InsertAbove({0});
    EXPECT_EQ(editor.Status(), L"Impossibile aggiungere righe sopra al di sopra dell'intestazione!!");
    EXPECT_EQ(editor.DataRowCount(), 5);
    EXPECT_FALSE(editor.Modified());

    editor.Delete({5, 0, 2});
    EXPECT_EQ(names(), (Texts{L"r1", L"r3", L"r4"}));
    EXPECT_EQ(editor.Text(0, 0), L"NAME");
    EXPECT_EQ(editor.Status(), L"Griglia modificata: cancellate una o più righe.");

    open(workbook({L"NAME", L"NOTE"}, rows));
    editor.Delete({0});
    EXPECT_EQ(editor.Status(), L"Tra le righe selezionate c'era anche la prima: essa non verrà cancellata.");
    EXPECT_FALSE(editor.Modified());
    for (auto command : {&WorkbookEditor::InsertAbove, &WorkbookEditor::InsertBelow, &WorkbookEditor::Delete}) {
        (editor.*command)({});
        EXPECT_EQ(editor.Status(), L"Selezionare almeno una riga!!");
    }
}

TEST_F(WorkbookEditorTest, SavingChecksTheCurrentTextsAndKeepsABackup)
{
    const std::string original = workbook({L"NAME", L"NOTE"}, {{L"A", L"1"}, {L"B", L"2"}});
    open(original);
    // An edit made after the last check still stops the save.
    editor.SetText(2, 0, L"a");
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text,
              L"Uno o più nomi di oggetti è duplicato!\r\n Impossibile salvare.\r\n Controllare la prima colonna.");
    EXPECT_EQ(messages()[0].caption, L"ATTENZIONE!");
    editor.SetText(2, 0, L"");
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(messages().back().text,
              L"Uno o più nomi di oggetti è vuoto!\r\n Impossibile salvare.\r\n Controllare la prima colonna.");
    EXPECT_EQ(readFile(dir.file("DbObjects.xml")), original);
    EXPECT_FALSE(std::filesystem::exists(dir.file("DbObjects_Modif0.xml")));

    // An edit in the last data row is saved; the file before the save is the backup.
    editor.SetText(2, 0, L"B");
    editor.SetText(2, 1, L"22");
    messages().clear();
    ASSERT_TRUE(editor.Save());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(editor.Status(), L"File salvato.");
    EXPECT_FALSE(editor.Modified());
    EXPECT_EQ(readFile(dir.file("DbObjects_Modif0.xml")), original);
    CatalogueWorkbook written;
    ASSERT_TRUE(written.Load(dir.wfile("DbObjects.xml"), L"Caldaie", nullptr));
    EXPECT_EQ(written.rows[2].cells, (Texts{L"B", L"22"}));

    // A second save rotates to the next backup name.
    editor.SetText(1, 1, L"11");
    ASSERT_TRUE(editor.Save());
    EXPECT_TRUE(std::filesystem::exists(dir.file("DbObjects_Modif1.xml")));
}

TEST_F(WorkbookEditorTest, ASaveThatFailsSaysSo)
{
    std::filesystem::create_directories(dir.path() / "maker");
    writeFile(dir.file("maker/DbObjects.xml"), workbook({L"NAME"}, {{L"A"}}));
    ASSERT_TRUE(editor.Open(dir.wfile("maker/DbObjects.xml"), L"Caldaie", nullptr));
    editor.SetText(1, 0, L"B");
    std::filesystem::rename(dir.path() / "maker", dir.path() / "moved");
    EXPECT_FALSE(editor.Save());
    EXPECT_NE(editor.Status(), L"File salvato.");
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().caption, L"Errore");
    EXPECT_TRUE(editor.Modified());
}

TEST_F(WorkbookEditorTest, OkAsksOnlyAfterEditsAndCancelAsksToo)
{
    const std::string original = workbook({L"NAME"}, {{L"A"}});
    open(original);
    EXPECT_TRUE(editor.Ok());
    EXPECT_TRUE(messages().empty());

    editor.SetText(1, 0, L"B");
    DefaultHeadlessUi().yesNoAnswer = IDCANCEL;
    EXPECT_FALSE(editor.Cancel());
    EXPECT_EQ(messages().back().text, L"Vuoi salvare?");
    DefaultHeadlessUi().yesNoAnswer = IDNO;
    EXPECT_TRUE(editor.Ok());
    EXPECT_EQ(readFile(dir.file("DbObjects.xml")), original);

    editor.SetText(1, 0, L"");
    DefaultHeadlessUi().yesNoAnswer = IDYES;
    EXPECT_FALSE(editor.Ok());
    EXPECT_EQ(messages().back().text, L"Uno o più nomi di oggetti è vuoto!\r\n Impossibile salvare.");
    editor.SetText(1, 0, L"C");
    EXPECT_TRUE(editor.Ok());
    EXPECT_EQ(messages().back().text, L"Salvato!");
    EXPECT_EQ(messages().back().caption, L"OK");
    CatalogueWorkbook written;
    ASSERT_TRUE(written.Load(dir.wfile("DbObjects.xml"), L"Caldaie", nullptr));
    EXPECT_EQ(written.rows[1].cells[0], L"C");
}

TEST_F(WorkbookEditorTest, ACurveCellOpensTheCurveEditorOnItsSeries)
{
    open(workbook({L"NAME", L"CURVE [m3/h,Pa]", L"CURVE3 [m3/h,Pa,kW]"}, {{L"Fan", L"(1,2,3,4)", L"(1,2,3,4)"}}));
    WorkbookCurveRequest seen;
    std::wstring answer = L"(1,3;2,5)";
    WorkbookCurveEditor() = [&](WorkbookCurveRequest& request) {
        seen = request;
        request.result = answer;
        return true;
    };
    ASSERT_TRUE(editor.EditCurve(1, 1));
    EXPECT_EQ(seen.table, L"(1,3;2,4)"); // x values of the two points, then their y values
    EXPECT_EQ(seen.pointLabels, L"1,2");
    EXPECT_EQ(seen.seriesLabels, L"m3/h\tPa");
    EXPECT_TRUE(seen.severalValues);
    EXPECT_EQ(seen.caption, L"Modifica dei dati della cella");
    EXPECT_EQ(seen.subtitle, L"Campo: CURVE [m3/h,Pa] - Elemento: Fan - Foglio di lavoro: Caldaie");
    EXPECT_EQ(editor.Text(1, 1), L"(1,2,3,5)");
    EXPECT_TRUE(editor.Modified());

    // Under three units the cell is wrong: a message, no editor.
    seen = {};
    EXPECT_FALSE(editor.EditCurve(1, 2));
    EXPECT_EQ(messages().back().text, L"Numero punti della curva errato!");
    EXPECT_TRUE(seen.table.empty());

    // A result that does not regroup (three rows for two values per point) leaves the cell.
    answer = L"(1,3;2,5;7,8)";
    EXPECT_FALSE(editor.EditCurve(1, 1));
    EXPECT_EQ(editor.Text(1, 1), L"(1,2,3,5)");
    EXPECT_EQ(messages().back().caption, L"Errore");
}

TEST_F(WorkbookEditorTest, ThePointCountCutsOrPadsEveryCurve)
{
    open(workbook({L"NAME", L"CURVE [m3/h,Pa]", L"LIST"}, {{L"Fan", L"(1,2,3,4)", L"(1,2;3,4)"}}));
    std::vector<WorkbookPointCountRequest> asked;
    int newCount = 3;
    WorkbookPointCountEditor() = [&](WorkbookPointCountRequest& request) {
        asked.push_back(request);
        request.count = newCount;
        return true;
    };
    int curveEdits = 0;
    WorkbookCurveEditor() = [&](WorkbookCurveRequest&) {
        ++curveEdits;
        return false;
    };
    ASSERT_TRUE(editor.EditPointCount(1, 1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].count, 2);
    EXPECT_EQ(asked[0].caption, L"Curva 1");
    EXPECT_EQ(asked[0].listing, L"Inserire il nuovo numero di valori della curva: 1\r\n1\t3\n2\t4\n");
    // Two points of two values padded to three: two blank items.
    EXPECT_EQ(editor.Text(1, 1), L"(1 ,2 ,3 ,4 ,  ,  )"); // each blank item " " then " ,"
    EXPECT_EQ(curveEdits, 1);

    // Two curves of two single values, each cut to one.
    asked.clear();
    newCount = 1;
    ASSERT_TRUE(editor.EditPointCount(1, 2));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(editor.Text(1, 2), L"(1 ;3 )");

    // Cancelled: nothing changes.
    WorkbookPointCountEditor() = [](WorkbookPointCountRequest&) { return false; };
    EXPECT_FALSE(editor.EditPointCount(1, 2));
    EXPECT_EQ(editor.Text(1, 2), L"(1 ;3 )");
}

// The number of values typed into a curve's point-count dialog, in the program's language: a whole
// number read as written ("1.850" is ambiguous in Italian; "12,0" is 12), the rest refused with the
// field named.
TEST_F(WorkbookEditorTest, ThePointCountTypedIsAWholeNumberReadAsWritten)
{
    typingtest::ItalianTyping italian;
    struct Case {
        const wchar_t* typed;
        int count; // read; 0 when refused
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {L"12,5", 0, L"Numero di valori: «12,5» non è un numero intero"},
        {L"1.850,50", 0, L"Numero di valori: «1.850,50» non è un numero intero"},
        {L"0x3", 0, L"Numero di valori: «0x3» non è un numero, che si scrive come 12,5"},
        {L"", 0, L"Numero di valori: «» non è un numero, che si scrive come 12,5"},
        {L" ", 0, L"Numero di valori: «» non è un numero, che si scrive come 12,5"},
        {L"1e308", 0, L"Numero di valori: «1e308» non è un numero, che si scrive come 12,5"},
        {L"12,0", 12, L""},
        {L" 24 ", 24, L""},
        {L"3.000.000.000", 0, L"Numero di valori: «3.000.000.000» è un numero troppo grande"},
    };
    for (const Case& c : cases) {
        int count = 0;
        std::wstring refusal;
        EXPECT_EQ(ReadPointCount(c.typed, count, refusal), *c.refusal == 0) << WideToUtf8(c.typed);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(refusal, c.refusal);
    }
}

TEST_F(WorkbookEditorTest, FewerPointsAreAcceptedOnlyAfterAYes)
{
    EXPECT_TRUE(AcceptPointCount(5, 3));
    EXPECT_TRUE(messages().empty());
    DefaultHeadlessUi().yesNoAnswer = IDNO;
    EXPECT_FALSE(AcceptPointCount(1, 3));
    EXPECT_EQ(messages().back().text, L"Le ultime 2 colonne andranno perdute! Sei sicuro?");
    DefaultHeadlessUi().yesNoAnswer = IDYES;
    EXPECT_TRUE(AcceptPointCount(1, 3));
}

TEST_F(WorkbookEditorTest, AWorkbookThatDoesNotParseIsNotOpened)
{
    writeFile(dir.file("DbObjects.xml"), "<Workbook><Worksheet>");
    std::wstring error;
    EXPECT_FALSE(editor.Open(dir.wfile("DbObjects.xml"), L"Caldaie", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(editor.Workbook().IsLoaded());
}

// The shipped maker's curves, a list of points of two values each, name both units in their
// column's title: each of their cells is a curve button, none is marked, and its curve opens as
// one row per value labelled with its unit (row 1 the x values, row 2 the y values), where the
// curve editor offers the fit. A pump's curve of five points thus opens as two rows of five.
struct ShippedCurve {
    const wchar_t* sheet;
    const wchar_t* field;
    const wchar_t* units; // the series labels, parted by a tab
};

class ShippedCurves : public WorkbookEditorTest, public ::testing::WithParamInterface<ShippedCurve>
{
};

TEST_P(ShippedCurves, OpenAsCurvesOfTheirUnits)
{
    for (const wchar_t* name : {L"kg/s", L"deg", L"-"}) {
        auto unit = std::make_unique<Unit>();
        unit->name = name;
        unit->scale = 1;
        UnitList().push_back(std::move(unit));
    }
    const std::filesystem::path shipped =
        std::filesystem::path(TOVRA_SOURCE_DIR) / "Data" / "Manufacturers" / "Fumaria Nord" / "DbObjects.xml";
    std::wstring error;
    ASSERT_TRUE(editor.Open(shipped.wstring(), GetParam().sheet, &error)) << WideToUtf8(error);
    editor.Fill();
    int column = -1;
    for (int c = 0; c < editor.ColumnCount(); ++c)
        if (editor.Text(0, c).rfind(std::wstring(GetParam().field) + L" [", 0) == 0)
            column = c;
    ASSERT_GE(column, 0) << "no column names the units of " << WideToUtf8(GetParam().field);
    EXPECT_FALSE(editor.Look(0, column).marked);
    ASSERT_GT(editor.DataRowCount(), 0);
    for (int r = 1; r <= editor.DataRowCount(); ++r) {
        EXPECT_FALSE(editor.Look(r, column).marked) << "row " << r;
        EXPECT_TRUE(editor.Look(r, column).button) << "row " << r;
    }
    WorkbookCurveRequest seen;
    WorkbookCurveEditor() = [&seen](WorkbookCurveRequest& request) {
        seen = request;
        return false;
    };
    EXPECT_FALSE(editor.EditCurve(1, column));
    EXPECT_TRUE(seen.severalValues);
    EXPECT_EQ(seen.seriesLabels, GetParam().units);
}

const ShippedCurve kShippedCurves[] = {
    {L"Gruppi solari", L"P_Q", L"kg/s\tPa"},
    {L"Collettori solari", L"PRESSURE_DROP", L"kg/s\tPa"},
    {L"Collettori solari", L"IAM_TRAN", L"deg\t-"},
    {L"Collettori solari", L"IAM_LONG", L"deg\t-"},
    {L"Accumuli", L"S_PD", L"kg/s\tPa"},
};

INSTANTIATE_TEST_SUITE_P(Curves, ShippedCurves, ::testing::ValuesIn(kShippedCurves),
                         [](const auto& info) { return WideToUtf8(info.param.field); });

// The pump's curve, (0, 60000), (0.05, 52000), ..., (0.2, 5000), as the curve editor gets it: the
// flows in the first row, the heads in the second, five points labelled 1 to 5.
TEST_F(WorkbookEditorTest, AShippedPumpCurveOpensAsItsFlowsAboveItsHeads)
{
    auto unit = std::make_unique<Unit>();
    unit->name = L"kg/s";
    unit->scale = 1;
    UnitList().push_back(std::move(unit));
    const std::filesystem::path shipped =
        std::filesystem::path(TOVRA_SOURCE_DIR) / "Data" / "Manufacturers" / "Fumaria Nord" / "DbObjects.xml";
    std::wstring error;
    ASSERT_TRUE(editor.Open(shipped.wstring(), L"Gruppi solari", &error)) << WideToUtf8(error);
    editor.Fill();
    int column = -1;
    for (int c = 0; c < editor.ColumnCount(); ++c)
        if (editor.Text(0, c) == L"P_Q [kg/s,Pa]")
            column = c;
    ASSERT_GE(column, 0);
    ASSERT_EQ(editor.Text(1, 0), L"GRUPPO SOLARE 2-12");
    WorkbookCurveRequest seen;
    WorkbookCurveEditor() = [&seen](WorkbookCurveRequest& request) {
        seen = request;
        return false;
    };
    editor.EditCurve(1, column);
    EXPECT_EQ(seen.pointLabels, L"1,2,3,4,5");
    EXPECT_EQ(seen.table, L"(0,0.05,0.1,0.15,0.2;60000,52000,40000,24000,5000)");
}

// A price or pack size typed into the editor is read as a person of the program's language writes
// it (Italian here: a comma before the decimals, a point between thousands), stored as the workbook
// writes numbers, or refused naming the column and the spreadsheet row with the cell kept as it
// was. Other columns take any text as typed.
TEST_F(WorkbookEditorTest, APriceOrPackSizeTypedIsReadInTheProgramsLanguage)
{
    struct Case {
        const char* name;
        int column; // 0 NAME, 1 PRICE [EUR], 2 QTY_PACK, 3 POWER [kW]
        const wchar_t* typed;
        const wchar_t* stored; // what the cell holds afterwards
        const wchar_t* status; // the refusal, "" when stored
    };
    const Case cases[] = {
        {"DecimalComma", 1, L"18,50", L"18.5", L""},
        {"Whole", 1, L"1850", L"1850", L""},
        {"ThousandsAndDecimals", 1, L"1.850,00", L"1850", L""},
        {"PointNotBeforeThreeDigits", 1, L"12.5", L"12.5", L""},
        {"Blanks", 2, L" 3 ", L"3", L""},
        {"Emptied", 1, L"", L"", L""},
        {"AmbiguousPoint", 1, L"1.850", L"10",
         L"PRICE [EUR] della riga «3»: «1.850» può voler dire migliaia o decimali: scrivere 1850 per le "
         L"migliaia, 1,850 per i decimali"},
        {"Hexadecimal", 1, L"0x8C", L"10", L"PRICE [EUR] della riga «3»: «0x8C» non è un numero, che si scrive come 12,5"},
        {"Exponent", 1, L"1e3", L"10", L"PRICE [EUR] della riga «3»: «1e3» non è un numero, che si scrive come 12,5"},
        {"PackOfLetters", 2, L"abc", L"1", L"QTY_PACK della riga «3»: «abc» non è un numero, che si scrive come 12,5"},
        {"TooLarge", 1, L"1000000000000000000000000000000000000000", L"10",
         L"PRICE [EUR] della riga «3»: «1000000000000000000000000000000000000000» è un numero troppo grande"},
        {"OtherNumberColumnAsTyped", 3, L"1.850", L"1.850", L""},
        {"NameAsTyped", 0, L"1,5", L"1,5", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(workbook({L"NAME", L"PRICE [EUR]", L"QTY_PACK", L"POWER [kW]"},
                      {{L"A", L"20", L"2", L"24"}, {L"B", L"10", L"1", L"30"}}));
        const bool refused = *c.status != 0;
        const std::wstring opened = editor.Status();
        EXPECT_EQ(editor.SetText(2, c.column, c.typed), !refused);
        EXPECT_EQ(editor.Text(2, c.column), c.stored);
        EXPECT_EQ(editor.Status(), refused ? std::wstring(c.status) : opened);
        EXPECT_EQ(editor.Modified(), !refused);
        // The other row is never touched.
        EXPECT_EQ(editor.Text(1, 1), L"20");
    }
}
