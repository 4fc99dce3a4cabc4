// A number a person types, read as the program's language writes it or refused whole: every row's
// value is the number a person writing that text in that language means, worked out by reading it.

#include "core/TypedNumber.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace typed_number_test
{

const NumberWriting kItalian{L',', L'.'};
const NumberWriting kEnglish{L'.', L','};
const NumberWriting kPlain{L'.', 0}; // a language table without separators

struct Row {
    const char* name;
    NumberWriting writing;
    const wchar_t* text;
    TypedNumberFault fault;
    double value; // when read
};

const Row kRows[] = {
    // Italian: the comma before the decimals, the point between thousands.
    {"ItalianDecimalComma", kItalian, L"12,5", TypedNumberFault::None, 12.5},
    {"ItalianGroupedWithDecimals", kItalian, L"1.850,00", TypedNumberFault::None, 1850.0},
    {"ItalianMillionInGroups", kItalian, L"1.850.000", TypedNumberFault::None, 1850000.0},
    {"ItalianWindowsOwnPoint", kItalian, L"12.5", TypedNumberFault::None, 12.5},
    {"ItalianPointAfterZeroIsDecimal", kItalian, L"0.125", TypedNumberFault::None, 0.125},
    {"ItalianPointAfterFourDigitsIsDecimal", kItalian, L"1234.567", TypedNumberFault::None, 1234.567},
    {"ItalianPointBeforeThreeDigitsIsAmbiguous", kItalian, L"1.850", TypedNumberFault::Ambiguous, 0},
    {"ItalianTwelveAndAHalfThousandIsAmbiguous", kItalian, L"12.500", TypedNumberFault::Ambiguous, 0},
    {"ItalianPointAfterTheCommaIsRefused", kItalian, L"12,5.3", TypedNumberFault::NotANumber, 0},
    {"ItalianPointOutOfGroupBeforeComma", kItalian, L"12.5,3", TypedNumberFault::NotANumber, 0},
    {"ItalianTwoCommas", kItalian, L"1,2,3", TypedNumberFault::NotANumber, 0},
    {"ItalianTrailingCommaIsTheWholeNumber", kItalian, L"12,", TypedNumberFault::None, 12.0},
    {"ItalianLeadingComma", kItalian, L",5", TypedNumberFault::None, 0.5},
    {"ItalianCommaAlone", kItalian, L",", TypedNumberFault::NotANumber, 0},
    // English: the point before the decimals, the comma between thousands.
    {"EnglishDecimalPoint", kEnglish, L"12.5", TypedNumberFault::None, 12.5},
    {"EnglishGrouped", kEnglish, L"1,850", TypedNumberFault::None, 1850.0},
    {"EnglishGroupedWithDecimals", kEnglish, L"1,850.25", TypedNumberFault::None, 1850.25},
    {"EnglishItalianCommaIsRefused", kEnglish, L"12,5", TypedNumberFault::NotANumber, 0},
    {"EnglishGroupStartingWithZero", kEnglish, L"0,500", TypedNumberFault::NotANumber, 0},
    {"EnglishShortLastGroup", kEnglish, L"1,85", TypedNumberFault::NotANumber, 0},
    // A table without separators: the C form only.
    {"PlainPoint", kPlain, L"2.5", TypedNumberFault::None, 2.5},
    {"PlainCommaIsRefused", kPlain, L"2,5", TypedNumberFault::NotANumber, 0},
    // Signs and blanks, in every language.
    {"MinusSign", kItalian, L"-10", TypedNumberFault::None, -10.0},
    {"PlusSign", kEnglish, L"+7.25", TypedNumberFault::None, 7.25},
    {"BlanksAround", kItalian, L"  150 ", TypedNumberFault::None, 150.0},
    {"NoBreakSpaceAround", kItalian, L"\u00a08,5\u00a0", TypedNumberFault::None, 8.5},
    {"MinusZeroIsZero", kItalian, L"-0", TypedNumberFault::None, 0.0},
    {"SignAlone", kItalian, L"-", TypedNumberFault::NotANumber, 0},
    {"TwoSigns", kItalian, L"--5", TypedNumberFault::NotANumber, 0},
    {"Empty", kItalian, L"", TypedNumberFault::Empty, 0},
    {"BlanksOnly", kItalian, L"   ", TypedNumberFault::Empty, 0},
    // Nothing after the number, nothing of another notation: never cut to its first digits.
    {"TextAfterTheNumber", kItalian, L"12x", TypedNumberFault::NotANumber, 0},
    {"UnitAfterTheNumber", kItalian, L"5 %", TypedNumberFault::NotANumber, 0},
    {"BlankInsideTheNumber", kItalian, L"1 850", TypedNumberFault::NotANumber, 0},
    {"Hexadecimal", kItalian, L"0x8C", TypedNumberFault::NotANumber, 0},
    {"Exponent", kEnglish, L"1e3", TypedNumberFault::NotANumber, 0},
    {"Infinity", kEnglish, L"inf", TypedNumberFault::NotANumber, 0},
    {"NotANumberWord", kEnglish, L"nan", TypedNumberFault::NotANumber, 0},
    {"Letters", kItalian, L"abc", TypedNumberFault::NotANumber, 0},
    // Beyond single precision (3.4028e38): 4 followed by 38 zeros.
    {"BeyondSinglePrecision", kEnglish, L"400000000000000000000000000000000000000", TypedNumberFault::TooLarge, 0},
    {"JustWithinSinglePrecision", kEnglish, L"300000000000000000000000000000000000000", TypedNumberFault::None, 3e38},
};

class TypedNumberTest : public ::testing::TestWithParam<Row>
{
};

TEST_P(TypedNumberTest, IsReadAsWrittenOrRefusedWhole)
{
    const Row& row = GetParam();
    const TypedNumber read = ReadTypedNumber(row.text, row.writing);
    EXPECT_EQ(read.fault, row.fault);
    if (row.fault == TypedNumberFault::None) {
        EXPECT_TRUE(read.Read());
        EXPECT_DOUBLE_EQ(read.value, row.value);
    } else {
        EXPECT_FALSE(read.Read());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedNumberTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The language's writing comes from the language texts the printed documents use; a table without
// them gives the C form.
TEST(LanguageNumberWriting, ComesFromTheLanguageTexts)
{
    const auto saved = LanguageStrings();
    LanguageStrings().assign(26050, std::wstring());
    EXPECT_EQ(LanguageNumberWriting().decimal, L'.');
    EXPECT_EQ(LanguageNumberWriting().thousands, 0);
    LanguageStrings()[26048] = L",";
    LanguageStrings()[26049] = L".";
    EXPECT_EQ(LanguageNumberWriting().decimal, L',');
    EXPECT_EQ(LanguageNumberWriting().thousands, L'.');
    EXPECT_EQ(TypedNumberExample(LanguageNumberWriting()), L"12,5");
    LanguageStrings()[26048] = L".";
    LanguageStrings()[26049] = L",";
    EXPECT_EQ(LanguageNumberWriting().decimal, L'.');
    EXPECT_EQ(LanguageNumberWriting().thousands, L',');
    // A thousands separator equal to the decimal one could never be told apart: none.
    LanguageStrings()[26049] = L".";
    EXPECT_EQ(LanguageNumberWriting().thousands, 0);
    LanguageStrings() = saved;
}

} // namespace typed_number_test
