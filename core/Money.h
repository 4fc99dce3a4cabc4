#pragma once
// Money in whole cents, and the one way an amount is worked out and rounded wherever a quote states
// it (the quote window, the printed offers, the sheets, the quote files): exactly, at any size.
//
// Figures arrive as decimal texts (a price list's "199999.99", a quantity "200.000000", a discount
// "12.5") and are kept as the decimals they are written as (Decimal), never as binary fractions: a
// sum of amounts is a sum of whole cents. A figure is rounded to the cent once, where it is worked
// out (a quantity times a price, a share of an amount), half a cent away from zero; every later sum
// adds those cents. So each total a document prints is the sum of the figures it prints above it.

#include <cstdint>
#include <string>

namespace money
{

// An amount of money in whole cents of the price list's currency.
using Cents = std::int64_t;

// The largest amount kept, 10^15 cents (10,000,000,000,000.00): far beyond any plant, well inside
// the range in which a sheet's number cell (a double) holds every cent. Arithmetic stops at it (and
// at its negative) rather than wrapping round: a figure that reaches it is no price to bill.
constexpr Cents kMaxCents = 1'000'000'000'000'000;

// A decimal number exactly as written: mantissa x 10^-scale, scale 0 to 18.
struct Decimal {
    std::int64_t mantissa = 0;
    int scale = 0;

    bool IsZero() const { return mantissa == 0; }
    bool IsNegative() const { return mantissa < 0; }
    // The nearest double (what a sheet's number cell holds).
    double ToDouble() const;
    // The same value with its sign changed.
    Decimal Negated() const { return {-mantissa, scale}; }
    // The value rounded to decimals (0 to 18) places, half away from zero ("12.25" to one place is
    // 12.3, "-0.05" is -0.1); a value with fewer places keeps them.
    Decimal Rounded(int decimals) const;
    // Exact comparison of the values (12.50 equals 12.5).
    int Compare(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return Compare(other) == 0; }
};

// A whole number as a Decimal.
constexpr Decimal Whole(std::int64_t value)
{
    return {value, 0};
}

// The number text begins with, in the C form numbers are stored in: blanks, an optional sign,
// digits with an optional '.' and fraction, an optional exponent ("1.5e+06"); no hexadecimal, no
// "inf" or "nan", no ',' for the decimals. True with its exact value in out, and in end (optional)
// the index after it; false, out 0, when text begins with no number or with one whose whole part
// has more than 18 digits. Fraction digits beyond 18 significant digits are rounded half away from
// zero.
bool ReadLeadingDecimal(const std::wstring& text, Decimal& out, size_t* end = nullptr);
// True when the whole text (blanks around it at most) is one such number.
bool ReadDecimal(const std::wstring& text, Decimal& out);
// The number text begins with (Vars::GetFloat's reading: "12.5 EUR" is 12.5), 0 when none.
Decimal LeadingDecimal(const std::wstring& text);

// The decimal that value shows with the fewest digits that read back as it: a figure typed as
// "199999.99" and read into a double is 199999.99 again, not 199999.98999999999.
Decimal DecimalOf(double value);

// The decimal nearest value with at most digits (1 to 17) significant digits:
// what a double holds of a figure worked out from decimals, without the binary tail of its sums
// and products (with 15 digits, 1234.56 x 3 gives 3703.68, not 3703.6799999999998). 0 for a value
// that is no finite number; beyond 18 whole digits, the largest decimal kept.
Decimal DecimalOf(double value, int digits);

// a + b exactly; where the exact sum needs more than 18 digits, rounded to as many decimals as
// fit (half away from zero).
Decimal Sum(const Decimal& a, const Decimal& b);
// value raised to the next whole multiple of step (step above 0): the least n x step not below
// value, n a whole number (7 in steps of 5 is 10, 2.5 in steps of 1 is 3, -2.5 is -2). value
// itself when step is not above 0 or the multiple needs more than 18 digits.
Decimal RoundUpToMultiple(const Decimal& value, const Decimal& step);

// value rounded to the cent, half a cent away from zero: 0.125 is 13 cents, -0.125 is -13.
Cents ToCents(const Decimal& value);
// The amount as a Decimal with two places.
constexpr Decimal OfCents(Cents amount)
{
    return {amount, 2};
}

// quantity x unitPrice, rounded to the cent: a quantity of 2.5 at 0.33 is 0.83 (0.825 rounded).
Cents AmountOf(const Decimal& quantity, Cents unitPrice);
// The share percent % of amount, rounded to the cent: what a discount of percent takes off the
// amount (negative: what a surcharge adds). 12.5 % of 139,767.60 is 17,470.95.
Cents PercentOf(Cents amount, const Decimal& percent);
// The amount less a discount of percent %, amount - PercentOf(amount, percent): the one rule by
// which a row, a group and each cascade discount are taken. A negative percent is a surcharge
// (-5 % of 100.00 gives 105.00).
Cents AfterDiscount(Cents amount, const Decimal& percent);
// a + b, stopping at kMaxCents.
Cents Add(Cents a, Cents b);
// True for an amount that reached kMaxCents either way (no figure to bill).
inline bool IsBeyondRange(Cents amount)
{
    return amount >= kMaxCents || amount <= -kMaxCents;
}

// The value with exactly decimals places (0 to 18), rounded half away from zero, in the C form
// ("139767.60", "-5.0"), as the quote stores its figures.
std::wstring FixedText(const Decimal& value, int decimals);
// The value with the fewest places that keep it ("12.5", "-5", "199999.99"), in the C form.
std::wstring ShortText(const Decimal& value);
// The amount with two places in the C form: "139767.60".
inline std::wstring CentsText(Cents amount)
{
    return FixedText(OfCents(amount), 2);
}
// The amount as the nearest double (a sheet's number cell, a JSON number): cents / 100, which
// reads back as the amount's two-decimal text.
double ToDouble(Cents amount);

} // namespace money
