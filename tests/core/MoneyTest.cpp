// Money in whole cents: figures read exactly as written, worked out and rounded by one rule, and
// written back to the cent. Every expected value is worked out by hand on the row (a single
// precision sum would give 139,767.59 for 139,767.60, 199,999.98 for 199,999.99 and steps of 1/8
// above 1,048,576).

#include "core/Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace money_test
{

using money::Cents;
using money::Decimal;

// --- reading -------------------------------------------------------------------------------------

struct ReadRow {
    const char* name;
    const wchar_t* text;
    bool whole;            // ReadDecimal takes the whole text
    std::int64_t mantissa; // the value read (whole or leading), mantissa x 10^-scale
    int scale;
};

const ReadRow kReads[] = {
    {"MakersPrice", L"199999.99", true, 19999999, 2},
    {"QuantityWithSixDecimals", L"200.000000", true, 200000000, 6},
    {"NegativeDiscountWithBlanks", L" -5 ", true, -5, 0},
    {"PlusSign", L"+12.5", true, 125, 1},
    {"ExponentAddsWholeDigits", L"1.5e+06", true, 1500000, 0},
    {"NegativeExponentAddsPlaces", L"125e-3", true, 125, 3},
    {"LeadingPoint", L".5", true, 5, 1},
    {"TrailingPoint", L"12.", true, 12, 0},
    {"NinetyNineMillionToTheCent", L"99999999.99", true, 9999999999, 2},
    {"EighteenWholeDigits", L"999999999999999999", true, 999999999999999999, 0},
    // Past 18 places the first digit left out rounds, half away from zero.
    {"PlacesPastEighteenRound", L"0.1234567890123456789", true, 123456789012345679, 18},
    // Read up to what is no number: "12,5" is 12 followed by text, as Vars::GetFloat reads it.
    {"DecimalCommaIsTextAfterTwelve", L"12,5", false, 12, 0},
    {"HexadecimalIsZeroAndText", L"0x3", false, 0, 0},
    {"UnitAfterTheNumber", L"12.5 EUR", false, 125, 1},
    {"ExponentWithoutDigitIsText", L"2e", false, 2, 0},
};

void PrintTo(const ReadRow& row, std::ostream* os)
{
    *os << row.name;
}

class DecimalReading : public ::testing::TestWithParam<ReadRow>
{
};

TEST_P(DecimalReading, IsTheNumberAsWritten)
{
    const ReadRow& r = GetParam();
    Decimal whole;
    EXPECT_EQ(money::ReadDecimal(r.text, whole), r.whole);
    const Decimal leading = money::LeadingDecimal(r.text);
    EXPECT_EQ(leading.mantissa, r.mantissa);
    EXPECT_EQ(leading.scale, r.scale);
    if (r.whole) {
        EXPECT_EQ(whole.mantissa, r.mantissa);
        EXPECT_EQ(whole.scale, r.scale);
    } else {
        EXPECT_TRUE(whole.IsZero());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DecimalReading, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.name); });

// What is no number at its start is refused, and read as 0.
TEST(DecimalReading, NoNumberIsRefusedAndReadAsZero)
{
    for (const wchar_t* text : {L"", L"  ", L"abc", L"inf", L"nan", L"-", L".", L"e5",
                                L"1234567890123456789" /* 19 whole digits */, L"1e19"}) {
        Decimal value{7, 0};
        size_t end = 99;
        EXPECT_FALSE(money::ReadLeadingDecimal(text, value, &end)) << text;
        EXPECT_TRUE(value.IsZero()) << text;
        EXPECT_EQ(end, 0u) << text;
        EXPECT_FALSE(money::ReadDecimal(text, value)) << text;
    }
}

// A figure typed and read into a double comes back as the decimal typed, not its binary fraction.
TEST(DecimalOfDouble, IsTheDecimalTheDoubleShows)
{
    struct Row {
        double value;
        std::int64_t mantissa;
        int scale;
    };
    const Row rows[] = {
        {199999.99, 19999999, 2},
        {12.5, 125, 1},
        {-5.0, -5, 0},
        {0.1 + 0.2, 30000000000000004, 17}, // the double is 0.30000000000000004
        {1.5e-05, 15, 6},
        {1381767.6, 13817676, 1},
        {1e30, 999999999999999999, 0}, // beyond 18 digits: the largest kept
        {std::nan(""), 0, 0},
    };
    for (const Row& r : rows) {
        const Decimal d = money::DecimalOf(r.value);
        EXPECT_EQ(d.mantissa, r.mantissa) << r.value;
        EXPECT_EQ(d.scale, r.scale) << r.value;
    }
}

// A quantity a formula works out, to 15 significant digits: the binary tail of its sums and
// products dropped, every whole piece kept.
TEST(DecimalOfDouble, ToSignificantDigitsDropsTheBinaryTail)
{
    struct Row {
        double value;
        int digits;
        std::int64_t mantissa;
        int scale;
    };
    const Row rows[] = {
        {12.35 * 3, 15, 3705, 2},      // the double is 37.050000000000004
        {0.1 + 0.2, 15, 3, 1},         // 0.30000000000000004
        {1234.56 * 3, 15, 370368, 2},  // 3703.6799999999998
        {16777217.0, 15, 16777217, 0}, // whole, no decimals
        {-2.5, 15, -25, 1},
        {123456789.0, 3, 123000000, 0}, // three digits: 123,000,000
        {0.0001234567, 4, 1235, 7},     // 0.0001235
        {0.0, 15, 0, 0},
        {1e30, 15, 999999999999999999, 0}, // beyond 18 digits: the largest kept
        {std::nan(""), 15, 0, 0},
    };
    for (const Row& r : rows) {
        const Decimal d = money::DecimalOf(r.value, r.digits);
        EXPECT_EQ(d.mantissa, r.mantissa) << r.value;
        EXPECT_EQ(d.scale, r.scale) << r.value;
    }
}

TEST(DecimalArithmetic, SumsAreExact)
{
    struct Row {
        Decimal a, b, sum;
    };
    const Row rows[] = {
        {{123456, 2}, {1, 2}, {123457, 2}},                 // 1234.56 + 0.01 = 1234.57
        {money::Whole(16777216), money::Whole(1), money::Whole(16777217)},
        {{235, 2}, money::Whole(10), {1235, 2}},            // 2.35 + 10 = 12.35
        {{-5, 1}, {25, 2}, {-25, 2}},                       // -0.5 + 0.25 = -0.25
        // A sum of more than 18 digits keeps the decimals that fit, rounded half away from zero:
        // 99,999,999,999,999,999.9 + 0.05 = 99,999,999,999,999,999.95, kept as 100,000,000,000,000,000.
        {{999999999999999999, 1}, {5, 2}, {100000000000000000, 0}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(money::Sum(r.a, r.b), r.sum) << money::ShortText(r.a) << " + " << money::ShortText(r.b);
}

TEST(DecimalArithmetic, RaisedToTheNextWholeMultiple)
{
    struct Row {
        Decimal value, step, raised;
    };
    const Row rows[] = {
        {money::Whole(7), money::Whole(5), money::Whole(10)},
        {money::Whole(20), money::Whole(10), money::Whole(20)},       // a multiple stays
        {{25, 1}, money::Whole(1), money::Whole(3)},                  // 2.5 in steps of 1
        {{-25, 1}, money::Whole(1), money::Whole(-2)},                // upwards: -2
        {money::Whole(16777217), money::Whole(4), money::Whole(16777220)},
        {{12341, 3}, {5, 2}, {1235, 2}},                              // 12.341 in 0.05: 247 x 0.05
        {{1235, 2}, {5, 2}, {1235, 2}},                               // 12.35 is 247 x 0.05
        {money::Whole(7), money::Whole(0), money::Whole(7)},          // no step: as it is
        {money::Whole(7), money::Whole(-3), money::Whole(7)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(money::RoundUpToMultiple(r.value, r.step), r.raised)
            << money::ShortText(r.value) << " in " << money::ShortText(r.step);
}

// --- the one rule --------------------------------------------------------------------------------

struct RuleRow {
    const char* name;
    Cents got;
    Cents expected;
};

// Each row's expected figure worked by hand: the exact product or share, then half a cent away from
// zero.
const RuleRow kRules[] = {
    // ToCents
    {"EighthRoundsUp", money::ToCents({125, 3}), 13}, // 0.125
    {"NegativeEighthRoundsDown", money::ToCents({-125, 3}), -13},
    {"JustUnderHalfACent", money::ToCents({124999, 6}), 12}, // 0.124999
    {"OneAndHalfACent", money::ToCents({1005, 3}), 101},     // 1.005, below 1.005 as a double
    {"MakersPriceToTheCent", money::ToCents({19999999, 2}), 19999999},
    // AmountOf: quantity x unit price
    {"TwoHundredCollectors", money::AmountOf({200000000, 6}, 69000), 13800000},       // 200 x 690.00
    {"TwoThousandCollectors", money::AmountOf(money::Whole(2000), 69000), 138000000}, // 2000 x 690.00
    {"HalfCentRoundsUp", money::AmountOf({25, 1}, 33), 83},                           // 2.5 x 0.33 = 0.825
    {"ThirdOfThreeEuros", money::AmountOf({333333, 6}, 300), 100},                    // 0.999999
    {"NinetyNineMillionsOfParts", money::AmountOf(money::Whole(99), 100000000), 9900000000},
    {"PipeLengthAtItsMetrePrice", money::AmountOf({1235, 2}, 1790), 22107},       // 12.35 x 17.90 = 221.065
    {"CountBeyondSinglePrecision", money::AmountOf(money::Whole(16777217), 1), 16777217}, // 167,772.17
    // PercentOf: the share a discount takes
    {"TwelveAndAHalfOf139767_60", money::PercentOf(13976760, {125, 1}), 1747095},    // 17,470.95
    {"TwelveAndAHalfOf1381767_60", money::PercentOf(138176760, {125, 1}), 17272095}, // 172,720.95
    {"HalfOfAnOddCent", money::PercentOf(1001, money::Whole(50)), 501},              // 5.005
    {"HalfOfAnOddNegativeCent", money::PercentOf(-1001, money::Whole(50)), -501},
    {"SurchargeShareIsNegative", money::PercentOf(10000, money::Whole(-5)), -500},
    // AfterDiscount: amount less its share
    {"CascadeOf139767_60", money::AfterDiscount(13976760, {125, 1}), 12229665},    // 122,296.65
    {"CascadeOf1381767_60", money::AfterDiscount(138176760, {125, 1}), 120904665}, // 1,209,046.65
    {"SurchargeOfFivePercent", money::AfterDiscount(10000, money::Whole(-5)), 10500},
    {"SurchargeDoublesAtMinusHundred", money::AfterDiscount(10000, money::Whole(-100)), 20000},
    {"WholeDiscountLeavesNothing", money::AfterDiscount(10000, money::Whole(100)), 0},
    {"TenPercentOfAnOddCentLeavesTheRest", money::AfterDiscount(5, money::Whole(10)), 4}, // 0.05 - 0.005 rounded up
    // Sums stop at the largest amount kept
    {"SumOfNinetyNineMillion", money::Add(9900000000, 99999999), 9999999999},
    {"SumStopsAtTheLargest", money::Add(money::kMaxCents - 1, 5), money::kMaxCents},
    {"ProductStopsAtTheLargest", money::AmountOf(money::Whole(999999999999999999), 100000000), money::kMaxCents},
    {"NegativeStopsAtTheLargest", money::Add(-money::kMaxCents, -1), -money::kMaxCents},
};

void PrintTo(const RuleRow& row, std::ostream* os)
{
    *os << row.name;
}

class MoneyRule : public ::testing::TestWithParam<RuleRow>
{
};

TEST_P(MoneyRule, IsTheHandFigure)
{
    EXPECT_EQ(GetParam().got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Figures, MoneyRule, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleRow>& info) { return std::string(info.param.name); });

// --- writing -------------------------------------------------------------------------------------

TEST(MoneyText, WritesTheValueToThePlace)
{
    struct Row {
        std::wstring got;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {money::CentsText(13976760), L"139767.60"},
        {money::CentsText(138176760), L"1381767.60"},
        {money::CentsText(9999999999), L"99999999.99"},
        {money::CentsText(19999999), L"199999.99"},
        {money::CentsText(-5), L"-0.05"},
        {money::CentsText(0), L"0.00"},
        {money::FixedText({1225, 2}, 1), L"12.3"}, // 12.25, half away from zero
        {money::FixedText({-1225, 2}, 1), L"-12.3"},
        {money::FixedText({-4, 2}, 1), L"0.0"}, // -0.04 rounds to no sign
        {money::FixedText(money::Whole(-5), 1), L"-5.0"},
        {money::FixedText({125, 1}, 3), L"12.500"},
        {money::FixedText({200000000, 6}, 0), L"200"},
        {money::ShortText({1250, 2}), L"12.5"},
        {money::ShortText({200000000, 6}), L"200"},
        {money::ShortText(money::Whole(-5)), L"-5"},
        {money::ShortText({19999999, 2}), L"199999.99"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.expected);
}

// A sheet's number cell and a JSON number hold the double nearest the amount, which reads back as
// its two-decimal text.
TEST(MoneyText, DoubleOfAnAmountIsTheNearestToItsText)
{
    for (const wchar_t* text : {L"139767.60", L"122296.65", L"1381767.60", L"199999.99", L"99999999.99", L"0.10"}) {
        Cents cents = 0;
        Decimal d;
        ASSERT_TRUE(money::ReadDecimal(text, d));
        cents = money::ToCents(d);
        EXPECT_EQ(money::ToDouble(cents), std::wcstod(text, nullptr)) << text;
        EXPECT_EQ(d.ToDouble(), std::wcstod(text, nullptr)) << text;
    }
}

TEST(MoneyText, DecimalsCompareByValue)
{
    EXPECT_TRUE((Decimal{1250, 2} == Decimal{125, 1}));
    EXPECT_FALSE((Decimal{1251, 2} == Decimal{125, 1}));
    EXPECT_LT((Decimal{-5, 0}).Compare(Decimal{0, 0}), 0);
    EXPECT_GT((Decimal{1, 18}).Compare(Decimal{0, 0}), 0);
}

} // namespace money_test
