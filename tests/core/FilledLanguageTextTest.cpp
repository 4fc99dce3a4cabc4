// A message stored in words is known again by its language text: the text's words where they stand,
// any figures or words where its conversions are, "%%" a per-cent sign, a '%' before no conversion
// itself; a text of conversions alone is no one's.

#include "core/LanguageText.h"

#include <gtest/gtest.h>

#include <string>

namespace filled_language_text_test
{

struct FilledRow {
    const char* name;
    const wchar_t* format;
    const wchar_t* text;
    bool filled;
};

void PrintTo(const FilledRow& row, std::ostream* os)
{
    *os << row.name;
}

class FilledLanguageText : public ::testing::TestWithParam<FilledRow>
{
};

TEST_P(FilledLanguageText, IsKnownByItsWords)
{
    const FilledRow& row = GetParam();
    EXPECT_EQ(IsFilledLanguageText(row.format, row.text), row.filled);
}

const FilledRow kRows[] = {
    {"FiguresAndWords", L"Obiettivo non raggiunto (%s %%): %s collettori, il massimo (%s)",
     L"Obiettivo non raggiunto (84.3 %): 4 collettori, il massimo (MAXNUMCOLL 8)", true},
    // A '%' before ')' is no conversion: it stands as itself.
    {"PerCentBeforeABracket", L"Coverage (%s %): %s collectors", L"Coverage (84.3 %): 4 collectors", true},
    {"OtherWords", L"Obiettivo non raggiunto (%s %%): %s collettori", L"Obiettivo raggiunto (84.3 %): 4 collettori",
     false},
    // The text's words must end it: nothing before or after them.
    {"MoreAfterIt", L"Quota: %s %%", L"Quota: 84 % e altro testo", false},
    {"MoreBeforeIt", L"%s mesi", L"da 3 a 5 mesi", true},
    {"WordsMissing", L"per l'utenza %s il parametro Y supera 3 in %s mesi", L"per l'utenza acqua il parametro", false},
    // A conversion takes words with the text's own in them: the first ", il" is part of the figure.
    {"WordsLikeTheTextsInAFigure", L"%s, il massimo (%s)", L"uno, il due, il massimo (3)", true},
    // Conversions with width, precision and length take any text.
    {"NumberConversions", L"%5.1f kW a %d m, %ld volte", L"  7.3 kW a 12 m, 3 volte", true},
    {"EmptyFigure", L"Volume (%s - %s litri)", L"Volume ( - 740 litri)", true},
    {"AConversionAlone", L"%s", L"anything", false},
    {"TwoConversionsAlone", L"%s%d", L"anything", false},
    {"NoConversion", L"Acqua", L"Acqua", true},
    {"NoConversionOtherText", L"Acqua", L"Acqua calda", false},
};
INSTANTIATE_TEST_SUITE_P(Texts, FilledLanguageText, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace filled_language_text_test
