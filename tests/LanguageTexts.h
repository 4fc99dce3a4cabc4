#pragma once
// The program's own language texts, read from Data/DbLanguages.xml without a catalogue, in place of
// the language table while one lives: a test sees the texts a user of that language sees.

#include "catalogue/CommonDb.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/Globals.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport
{

class ShippedLanguageTexts
{
  public:
    enum Column { Italian = 1, English = 2 };

    explicit ShippedLanguageTexts(Column column = Italian) : m_saved(LanguageStrings())
    {
        Worksheets sheets;
        if (!XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(TOVRA_SOURCE_DIR "/Data/DbLanguages.xml"))) {
            ADD_FAILURE() << "Data/DbLanguages.xml cannot be read";
            return;
        }
        const XmlWorksheet& sheet = *sheets[0];
        LanguageStrings().clear();
        for (int r = 0; r < sheet.rowCount; ++r)
            LanguageStrings()[static_cast<size_t>(std::stoi(sheet.Cell(r, 0)))] =
                UnescapeLineBreaks(sheet.Cell(r, column));
        FreeWorksheets(sheets);
    }
    ~ShippedLanguageTexts() { LanguageStrings() = m_saved; }
    ShippedLanguageTexts(const ShippedLanguageTexts&) = delete;
    ShippedLanguageTexts& operator=(const ShippedLanguageTexts&) = delete;

  private:
    LanguageTable m_saved;
};

} // namespace testsupport
