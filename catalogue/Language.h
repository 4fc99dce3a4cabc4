#pragma once
// Language texts: ids written as decimal digits ("845", "#845") and their look-up in
// LanguageStrings (loaded by CommonDb::LoadLanguage).

#include <string>

// The largest text id accepted from the language table; larger ids are treated as malformed, so a
// damaged row cannot make the text array take gigabytes.
constexpr int kMaxLanguageId = 1000000;

// The id of a row of the language table: true with the leading integer when the text starts
// (after blanks) with digits and the id is 0..kMaxLanguageId; false for negative, missing or
// oversized ids.
bool ParseLanguageId(const std::wstring& text, int& id);

// "#<id>": the language text of the leading integer after '#' (so "#abc" gives text 0); any other
// text is returned unchanged.
std::wstring TranslateText(const std::wstring& text);

// Reads the texts of one language (the column of the first sheet titled code, in any case) from the
// language workbook at path into LanguageStrings, as CommonDb::LoadLanguage reads them from the
// catalogue: a start whose catalogue cannot be read still says so in the program's language.
// Rows whose id is no text id are skipped. False (LanguageStrings unchanged) when the workbook
// cannot be read or has no such column.
bool LoadLanguageFromWorkbook(const std::wstring& path, const std::wstring& code);
