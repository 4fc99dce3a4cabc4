/*
 * Turns language ids written as text into numbers or texts, and fills the shared LanguageStrings
 * from a workbook, using ParseLanguageId to filter its rows.
 */
#include "catalogue/Language.h"

#include "catalogue/CommonDb.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"

bool ParseLanguageId(const std::wstring& text, int& id)
{
    size_t digits = 0;
    const int value = ReadLeadingInt(text, &digits);
    // The digit count tells a real "0" from a text without a number; id is written only after this
    // test passes.
    if (digits == 0 || value < 0 || value > kMaxLanguageId)
        return false;
    id = value;
    return true;
}

std::wstring TranslateText(const std::wstring& text)
{
    if (text.empty() || text[0] != L'#')
        return text;
    return GetLanguageString(ReadLeadingInt(text.substr(1)));
}

bool LoadLanguageFromWorkbook(const std::wstring& path, const std::wstring& code)
{
    Worksheets sheets;
    if (!XmlWorksheet::ReadWorkbook(sheets, path) || sheets.empty())
        return false;
    const XmlWorksheet& sheet = *sheets.front();
    int idColumn = -1, textColumn = -1;
    for (int c = 0; c < sheet.columnCount; ++c) {
        const std::wstring& title = sheet.columnNames[static_cast<size_t>(c)];
        if (EqualsNoCase(title, L"ID"))
            idColumn = c;
        else if (EqualsNoCase(title, code))
            textColumn = c;
    }
    // Checked before LanguageStrings is touched, so a missing column leaves the loaded texts as
    // they were.
    if (idColumn < 0 || textColumn < 0)
        return false;
    auto& strings = LanguageStrings();
    for (int row = 0; row < sheet.rowCount; ++row) {
        int id = 0;
        // Where an id is repeated, the later row overwrites the earlier.
        if (ParseLanguageId(sheet.Cell(row, idColumn), id))
            strings[static_cast<size_t>(id)] = UnescapeLineBreaks(sheet.Cell(row, textColumn));
    }
    return true;
}
