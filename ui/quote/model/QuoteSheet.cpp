#include "ui/quote/model/QuoteSheet.h"

#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/Discount1.h"
#include "core/texts/Discount2.h"
#include "core/texts/Discount3.h"
#include "core/texts/Quote.h"
#include "core/texts/Surcharge.h"
#include "core/texts/TotalAfterDiscounts.h"
#include "core/texts/Total_1662.h"
#include "document/project/ProjectKeys.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "platform/Libraries.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteTotals.h"
#include "reports/report/ReportValues.h"
#include "ui/quote/model/QuoteModel.h"

#include <xlsxwriter.h>

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

namespace quoteui
{

namespace
{

// The columns of the sheet, in order: the grid's columns without the row marks and the two hidden
// ones.
constexpr int kSheetColumns[] = {kColCode,  kColManufacturer, kColDesc,     kColUm,    kColQty,
                                 kColPrice, kColListAmount,   kColDiscount, kColAmount};
constexpr int kSheetColumnCount = static_cast<int>(sizeof(kSheetColumns) / sizeof(kSheetColumns[0]));
// The row of the column heads (0-based): the project's title above it, an empty row between.
constexpr int kHeadRow = 2;
// Widths in characters: the amounts whole up to 99,999,999.99 (bold in the totals), the discount
// whole as a surcharge ("maggiorazione 100,0").
constexpr double kSheetWidths[] = {18, 16, 50, 6, 10, 14, 16, 21, 16};

bool numeric(int col)
{
    return col == kColQty || col == kColPrice || col == kColListAmount || col == kColDiscount || col == kColAmount;
}

// The number a grid cell shows ('.' as the decimal point); false for an empty cell or other text.
bool cellNumber(const std::wstring& text, double& value)
{
    const std::wstring t = Trim(text);
    if (t.empty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(t.c_str(), &end);
    return end && *end == L'\0';
}

// A sheet name as spreadsheet programs accept it: at most 31 characters, none of []:*?/\.
std::string sheetName(const std::wstring& text)
{
    std::wstring name;
    for (wchar_t c : text)
        if (std::wcschr(L"[]:*?/\\", c) == nullptr && c >= 32)
            name += c;
    name = Trim(name);
    if (name.empty())
        name = L"Quote";
    if (name.size() > 31)
        name.resize(31);
    return WideToUtf8(name);
}

// The spreadsheet library, loaded when a sheet is first written: the window program starts without
// it and the cryptography library it brings, which most starts never use.
struct SheetLibrary {
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_bottom) format_set_bottom = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_set_landscape) worksheet_set_landscape = nullptr;
    decltype(&::worksheet_set_paper) worksheet_set_paper = nullptr;
    decltype(&::worksheet_fit_to_pages) worksheet_fit_to_pages = nullptr;
    decltype(&::worksheet_repeat_rows) worksheet_repeat_rows = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

// Loaded once; nullptr when the library or one of its calls cannot be found (no sheet can be started).
const SheetLibrary* sheetLibrary()
{
    static SheetLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = platform::LoadLibrary(TOVRA_XLSXWRITER_LIBRARY);
        if (!handle)
            return;
        SheetLibrary& l = library;
        bool all = true;
        auto take = [&](const char* name, auto& function) { all = platform::TakeFunction(handle, name, function) && all; };
        take("workbook_new", l.workbook_new);
        take("workbook_close", l.workbook_close);
        take("workbook_add_worksheet", l.workbook_add_worksheet);
        take("workbook_add_format", l.workbook_add_format);
        take("format_set_bold", l.format_set_bold);
        take("format_set_bottom", l.format_set_bottom);
        take("format_set_num_format", l.format_set_num_format);
        take("format_set_align", l.format_set_align);
        take("worksheet_set_column", l.worksheet_set_column);
        take("worksheet_set_landscape", l.worksheet_set_landscape);
        take("worksheet_set_paper", l.worksheet_set_paper);
        take("worksheet_fit_to_pages", l.worksheet_fit_to_pages);
        take("worksheet_repeat_rows", l.worksheet_repeat_rows);
        take("worksheet_write_string", l.worksheet_write_string);
        take("worksheet_write_number", l.worksheet_write_number);
        take("lxw_strerror", l.lxw_strerror);
        loaded = all;
    });
    return loaded ? &library : nullptr;
}

class Sheet
{
  public:
    explicit Sheet(const std::string& path)
        : m_lib(sheetLibrary()), m_book(m_lib ? m_lib->workbook_new(path.c_str()) : nullptr)
    {
    }
    ~Sheet()
    {
        if (m_book)
            m_lib->workbook_close(m_book);
    }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    bool Open(const std::wstring& name)
    {
        if (!m_book)
            return false;
        m_sheet = m_lib->workbook_add_worksheet(m_book, sheetName(name).c_str());
        m_bold = m_lib->workbook_add_format(m_book);
        m_lib->format_set_bold(m_bold);
        m_head = m_lib->workbook_add_format(m_book);
        m_lib->format_set_bold(m_head);
        m_lib->format_set_bottom(m_head, LXW_BORDER_THIN);
        for (int i = 0; i < 2; ++i) {
            lxw_format* money = m_lib->workbook_add_format(m_book);
            m_lib->format_set_num_format(money, "#,##0.00");
            // A discount with the two decimals it is billed with: 33,33, never 33,3.
            lxw_format* percent = m_lib->workbook_add_format(m_book);
            m_lib->format_set_num_format(percent, "0.00");
            if (i == 1)
                m_lib->format_set_bold(money), m_lib->format_set_bold(percent);
            m_money[i] = money;
            m_percent[i] = percent;
        }
        if (!m_sheet)
            return false;
        m_label = m_lib->workbook_add_format(m_book);
        m_lib->format_set_bold(m_label);
        m_lib->format_set_align(m_label, LXW_ALIGN_RIGHT);
        for (int c = 0; c < kSheetColumnCount; ++c)
            m_lib->worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), kSheetWidths[c],
                                 nullptr);
        // Printed as the window shows it: every column on one page across (as many pages down as
        // the rows need), landscape A4, the column heads again on every page.
        m_lib->worksheet_set_landscape(m_sheet);
        m_lib->worksheet_set_paper(m_sheet, 9);
        m_lib->worksheet_fit_to_pages(m_sheet, 1, 0);
        m_lib->worksheet_repeat_rows(m_sheet, kHeadRow, kHeadRow);
        return true;
    }

    // A label right-aligned in its cell beside the figure it names: a spreadsheet shows (and prints)
    // a right-aligned text that is wider than its cell over the empty cells to its left, whole.
    void Label(int row, int col, const std::wstring& text)
    {
        note(m_lib->worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                    WideToUtf8(text).c_str(), m_label));
    }

    void Text(int row, int col, const std::wstring& text, bool bold = false)
    {
        if (!text.empty())
            note(m_lib->worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                        WideToUtf8(text).c_str(), bold ? m_bold : nullptr));
    }
    void Head(int row, int col, const std::wstring& text)
    {
        note(m_lib->worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                    WideToUtf8(text).c_str(), m_head));
    }
    // A number cell; a quantity shown with qtyDecimals decimals (0 to 9), those the window shows.
    void Number(int row, int col, int gridCol, double value, bool bold = false, int qtyDecimals = 0)
    {
        const int b = bold ? 1 : 0;
        lxw_format* format = gridCol == kColDiscount ? m_percent[b]
                             : gridCol == kColQty    ? quantityFormat(qtyDecimals, b)
                                                     : m_money[b];
        note(m_lib->worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value, format));
    }
    // Writes the book; false with the library's message when it failed.
    bool Close(std::wstring& why)
    {
        if (!m_book)
            return false;
        const lxw_error closed = m_lib->workbook_close(m_book);
        m_book = nullptr;
        if (closed != LXW_NO_ERROR)
            m_failure = closed;
        if (m_failure != LXW_NO_ERROR)
            why = Utf8ToWide(m_lib->lxw_strerror(m_failure));
        return m_failure == LXW_NO_ERROR;
    }

  private:
    // The format of a quantity with decimals places ("#,##0", "#,##0.0000"), made when first used.
    lxw_format* quantityFormat(int decimals, int bold)
    {
        decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
        lxw_format*& format = m_quantity[bold][decimals];
        if (!format) {
            format = m_lib->workbook_add_format(m_book);
            const std::string code = decimals == 0 ? "#,##0" : "#,##0." + std::string(static_cast<size_t>(decimals), '0');
            m_lib->format_set_num_format(format, code.c_str());
            if (bold)
                m_lib->format_set_bold(format);
        }
        return format;
    }
    void note(lxw_error e)
    {
        if (e != LXW_NO_ERROR && m_failure == LXW_NO_ERROR)
            m_failure = e;
    }

    const SheetLibrary* m_lib = nullptr;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_head = nullptr;
    lxw_format* m_label = nullptr;
    lxw_format* m_money[2] = {};
    lxw_format* m_percent[2] = {};
    lxw_format* m_quantity[2][10] = {};
    lxw_error m_failure = LXW_NO_ERROR;
};

} // namespace

bool WriteQuoteSheet(QuoteModel& model, bool groupsOnly, const std::wstring& path, std::wstring* error)
{
    std::wstring why;
    auto failed = [&](const std::wstring& cause) {
        if (error)
            *error = cause;
        return false;
    };
    // The library writes the book by name: into a temporary file first, which then replaces an
    // earlier sheet at once.
    const TemporaryFile book(L"tovra-quote-", L".xlsx");
    if (book.Path().empty())
        return failed(L"no temporary file could be made for the sheet");
    {
        Sheet sheet(WideToUtf8(book.Path()));
        if (!sheet.Open(GetLanguageString(txt::Quote)))
            return failed(L"the sheet could not be started");
        SolarDoc& sub = model.Sub();
        // The project and the date of issue.
        std::wstring project;
        if (sub.owner) {
            Vars header = sub.owner->info.GetReportVars();
            project = header.Get(keys::kCodpro, L"");
            const std::wstring description = header.Get(keys::kDescpro, L"");
            if (!description.empty())
                project += (project.empty() ? L"" : L" - ") + description;
        }
        sheet.Text(0, 0, project.empty() ? GetLanguageString(txt::Quote) : project, true);
        sheet.Text(0, kSheetColumnCount - 2, IssueDate());

        int row = kHeadRow;
        for (int c = 0; c < kSheetColumnCount; ++c)
            sheet.Head(row, c, GetLanguageString(kHeaderTextIds[static_cast<size_t>(kSheetColumns[c])]));
        for (const QuoteGridRow& grid : model.Rows()) {
            if (groupsOnly && !grid.isGroup)
                continue;
            ++row;
            for (int c = 0; c < kSheetColumnCount; ++c) {
                const int col = kSheetColumns[c];
                const std::wstring& text = grid.cells[static_cast<size_t>(col)];
                double value = 0;
                if (col == kColDiscount && cellNumber(text, value) && value < 0.0)
                    // A price raised (by the price list's change, or a group of raised rows) is a
                    // surcharge, as every offer prints it, never a negative discount.
                    sheet.Text(row, c,
                               FormatLanguageString(txt::Surcharge, {FormatReportPercent(money::DecimalOf(-value))}),
                               grid.isGroup);
                else if (numeric(col) && cellNumber(text, value))
                    sheet.Number(row, c, col, value, grid.isGroup, grid.qtyDecimals);
                else
                    sheet.Text(row, c, text, grid.isGroup);
            }
        }
        // The totals by the rule the window and the offers share (QuoteTotals.h): the rows' sum, each
        // cascade discount with its percent (a negative one as the surcharge it is) and the amount
        // it takes off (a surcharge adds), and the total after them, so that the figures of the
        // amount column add up to the cent. Each label stands right-aligned at the left of its
        // figures.
        const quote::CascadeTotals totals = quote::QuoteTotalsOf(sub.quoteRows, sub.projectVars);
        const int labelColumn = kSheetColumnCount - 3;
        const int percentColumn = kSheetColumnCount - 2;
        const int amountColumn = kSheetColumnCount - 1;
        const int discountTexts[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
        ++row;
        auto amount = [&](const std::wstring& label, money::Cents value) {
            ++row;
            sheet.Label(row, labelColumn, label);
            sheet.Number(row, amountColumn, kColAmount, money::ToDouble(value), true);
        };
        amount(GetLanguageString(txt::Total_1662), totals.rows);
        for (size_t i = 0; i < 3; ++i) {
            amount(GetLanguageString(discountTexts[i]), -totals.Taken(i));
            const money::Decimal& percent = totals.percent[i];
            if (percent.IsNegative())
                sheet.Text(row, percentColumn,
                           FormatLanguageString(txt::Surcharge, {FormatReportPercent(percent.Negated())}), true);
            else
                sheet.Number(row, percentColumn, kColDiscount, percent.ToDouble(), true);
        }
        amount(GetLanguageString(txt::TotalAfterDiscounts), totals.total);
        if (!sheet.Close(why))
            return failed(L"the sheet could not be written: " + why);
    }
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(bytes, book.Path()) || bytes.empty())
        return failed(L"the sheet written could not be read back");
    std::wstring writeError;
    if (!WriteFileBytes(path, bytes.data(), bytes.size(), &writeError))
        return failed(writeError.empty() ? L"the file cannot be written" : writeError);
    return true;
}

} // namespace quoteui
