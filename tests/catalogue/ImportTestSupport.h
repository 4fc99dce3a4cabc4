#pragma once
// Shared set-up of the catalogue build tests: a temporary program folder holding a copy of the
// small data folder of tests/fixtures/catalogue/import, its catalogue "Data/CommonDb.db" open on
// TheCommonDb, and helpers to write workbooks and to read counts back.

#include "CatalogueTestSupport.h"

#include "catalogue/Import.h"
#include "catalogue/Units.h"
#include "core/Settings.h"

#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace importtest
{

// A SpreadsheetML workbook as a spreadsheet saves what was typed into it: a cell that is a plain
// number ("140", "-1e9", "12.5") is a number cell (ss:Type="Number"), any other a text cell; a cell
// written with a leading apostrophe ("'1850") is text without the apostrophe, as a spreadsheet keeps
// a number typed that way. An empty cell is written as an empty <Cell/>.
struct Sheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

inline std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

inline bool plainNumber(const std::string& text)
{
    size_t i = 0, mantissa = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++mantissa;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++mantissa;
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == from)
            return false;
    }
    return i == text.size();
}

inline std::string cellXml(const std::string& cell)
{
    if (cell.empty())
        return "<Cell/>";
    if (cell[0] == '\'')
        return "<Cell><Data ss:Type=\"String\">" + xmlEscape(cell.substr(1)) + "</Data></Cell>";
    return std::string("<Cell><Data ss:Type=\"") + (plainNumber(cell) ? "Number" : "String") + "\">" +
           xmlEscape(cell) + "</Data></Cell>";
}

inline std::string Workbook(const std::vector<Sheet>& sheets)
{
    std::string out = "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n";
    for (const Sheet& sheet : sheets) {
        out += " <Worksheet ss:Name=\"" + xmlEscape(sheet.name) + "\"><Table>\n";
        for (const auto& row : sheet.rows) {
            out += "  <Row>";
            for (const std::string& cell : row)
                out += cellXml(cell);
            out += "</Row>\n";
        }
        out += " </Table></Worksheet>\n";
    }
    return out + "</Workbook>\n";
}

// The fixture data folder, copied into the temporary program folder, with its catalogue open.
class CatalogueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::filesystem::path source = std::filesystem::path(TOVRA_FIXTURES_DIR) / "catalogue/import/program";
        std::filesystem::copy(source, folder.path(), std::filesystem::copy_options::recursive);
        m_savedLanguage = LanguageCode();
        LanguageCode() = L"ITA";
        ConfigVars().Remove(L"workSheetsNames");
        ASSERT_TRUE(TheCommonDb().Open(dbFile().c_str()));
        TheCommonDb().currentTable = L"objects";
    }
    void TearDown() override
    {
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        InitUnits();
        LanguageCode() = m_savedLanguage;
        ConfigVars().Remove(L"workSheetsNames");
    }

    std::string dbFile() const { return folder.file("Data/CommonDb.db"); }
    std::wstring dataFolder() const { return AppFolder() + L"Data"; }
    void write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path p = folder.path() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void remove(const std::string& relative) const { std::filesystem::remove_all(folder.path() / relative); }

    // A full build of the fixture folder; true when it succeeded without errors.
    bool buildAll(std::wstring* report = nullptr)
    {
        int errors = -1;
        const bool ok = Import(TheCommonDb(), dataFolder(), &errors, true, report);
        return ok && errors == 0;
    }

    std::wstring scalar(const std::wstring& sql)
    {
        DbResult r(&TheCommonDb());
        EXPECT_TRUE(r.QueryText(sql)) << WideToUtf8(sql);
        return r.GetValue(0);
    }
    int count(const std::wstring& table) { return std::stoi(scalar(L"SELECT COUNT(*) FROM " + table)); }
    int items(const std::wstring& table) { return std::stoi(scalar(L"SELECT COUNT(DISTINCT objid) FROM " + table)); }
    // Every row of a query as one text ("a|b\nc|d\n"), to compare whole tables.
    std::wstring dump(const std::wstring& sql)
    {
        DbResult r(&TheCommonDb());
        EXPECT_TRUE(r.QueryText(sql)) << WideToUtf8(sql);
        std::wstring out;
        for (int row = 0; row < r.rowCount; ++row) {
            for (int c = 0; c < r.columnCount; ++c)
                out += (c ? L"|" : L"") + r.values[static_cast<size_t>(row * r.columnCount + c)];
            out += L"\n";
        }
        return out;
    }
    bool transactionOpen() const { return TheCommonDb().db && !sqlite3_get_autocommit(TheCommonDb().db); }

    cattest::TempFolder folder;

  private:
    std::wstring m_savedLanguage;
};

} // namespace importtest
