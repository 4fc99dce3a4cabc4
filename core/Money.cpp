/*
 * Does exact decimal arithmetic on a 64-bit mantissa and a decimal scale, and turns the results
 * into whole cents or text. Text and doubles both enter through ReadLeadingDecimal, since
 * DecimalOf first writes a double as text and then reads it back. Operations on two decimals bring
 * them to a common scale in 128-bit integers, and the results are narrowed only after a bound
 * check. roundedQuotient does the rounding and clampCents bounds the cent amounts, so a change to
 * either reaches prices, discounts and totals together. No state is kept between calls.
 */
#include "core/Money.h"

#include <charconv>
#include <cmath>
#include <string>

namespace money
{

namespace
{

using Wide = __int128;

// The most digits a mantissa keeps: 18 always fit in 64 bits.
constexpr int kDigits = 18;
constexpr std::int64_t kMaxMantissa = 999'999'999'999'999'999;

// n runs from 0 to 38: 10^38 is the last power of ten a signed 128-bit integer holds, and n = 0
// gives 1.
Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// n / d rounded half away from zero; d > 0.
Wide roundedQuotient(Wide n, Wide d)
{
    Wide q = n / d;
    const Wide r = n % d;
    const Wide twice = (r < 0 ? -r : r) * 2;
    // Division truncates towards zero, so the step goes away from zero by the sign of n: 125 / 10
    // is 12 remainder 5, and 5 * 2 >= 10 makes it 13; -125 / 10 becomes -13.
    if (twice >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

Cents clampCents(Wide value)
{
    // Compared while still 128 bits wide, because narrowing first could wrap a huge product into a
    // plausible amount.
    if (value >= kMaxCents)
        return kMaxCents;
    if (value <= -kMaxCents)
        return -kMaxCents;
    return static_cast<Cents>(value);
}

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Only ASCII digits count, so subtracting L'0' from an accepted character gives 0 to 9.
bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Expects a magnitude of zero or more; the caller strips the sign first, as a negative value would
// give an empty text.
std::wstring digitsOf(Wide magnitude)
{
    if (magnitude == 0)
        return L"0";
    std::wstring digits;
    while (magnitude > 0) {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return digits;
}

} // namespace

double Decimal::ToDouble() const
{
    // The C form with an exponent, read by the standard reader: correctly rounded.
    const std::string text = std::to_string(mantissa) + "e-" + std::to_string(scale);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Decimal Decimal::Rounded(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (scale <= decimals)
        return *this;
    return {static_cast<std::int64_t>(roundedQuotient(mantissa, pow10(scale - decimals))), decimals};
}

int Decimal::Compare(const Decimal& other) const
{
    const int common = scale > other.scale ? scale : other.scale;
    const Wide a = static_cast<Wide>(mantissa) * pow10(common - scale);
    const Wide b = static_cast<Wide>(other.mantissa) * pow10(common - other.scale);
    return a < b ? -1 : a > b ? 1 : 0;
}

bool ReadLeadingDecimal(const std::wstring& text, Decimal& out, size_t* end)
{
    // The results are cleared before anything is read, so each false return leaves 0 and end at 0;
    // LeadingDecimal relies on this and ignores the return value.
    out = Decimal();
    if (end)
        *end = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    Wide mantissa = 0;
    int significant = 0, scale = 0, digits = 0;
    bool roundUp = false, dropped = false;
    for (; i < n && isDigit(text[i]); ++i, ++digits) {
        // A leading zero uses up no significant digit, yet the loop still counts it in digits, so
        // "0" is accepted as a number.
        if (mantissa == 0 && text[i] == L'0')
            continue;
        if (++significant > kDigits)
            return false; // a whole part beyond 18 digits
        mantissa = mantissa * 10 + (text[i] - L'0');
    }
    if (i < n && text[i] == L'.') {
        size_t j = i + 1;
        int fraction = 0;
        for (; j < n && isDigit(text[j]); ++j, ++fraction) {
            const int digit = text[j] - L'0';
            // Zeros before the first nonzero digit use up scale but no significant digits: "0.001"
            // becomes mantissa 1, scale 3. Once one digit is dropped, all later ones are too.
            const bool keep = !dropped && scale < kDigits && (mantissa == 0 ? true : significant < kDigits);
            if (keep) {
                mantissa = mantissa * 10 + digit;
                ++scale;
                if (mantissa != 0)
                    ++significant;
            } else if (!dropped) {
                // The first digit left out decides the rounding, half away from zero.
                dropped = true;
                roundUp = digit >= 5;
            }
        }
        // The point is consumed only with a digit on either side of it: "5." and ".5" are numbers,
        // a lone "." is not.
        if (digits + fraction > 0)
            i = j;
        digits += fraction;
    }
    if (digits == 0)
        return false;
    if (roundUp)
        mantissa += 1;
    // An exponent only with a digit after it: "2e" is 2 followed by text.
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        bool minus = false;
        if (j < n && (text[j] == L'+' || text[j] == L'-'))
            minus = text[j++] == L'-';
        if (j < n && isDigit(text[j])) {
            long exponent = 0;
            for (; j < n && isDigit(text[j]); ++j)
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j] - L'0');
            i = j;
            // "1.5e+06" is mantissa 15 at scale 1, so the new scale is -5 and five multiplications
            // by ten give 1500000 at scale 0.
            long newScale = scale + (minus ? exponent : -exponent);
            // Zero is settled apart, since multiplying it would never reach the size limit that
            // ends the loop below early.
            if (mantissa == 0) {
                newScale = 0;
            } else if (newScale < 0) {
                // Whole digits added: no more than 18 in all.
                for (; newScale < 0; ++newScale) {
                    mantissa *= 10;
                    if (mantissa > kMaxMantissa)
                        return false;
                }
            } else if (newScale > kDigits) {
                // The power would overflow 128 bits beyond 38, and a mantissa of at most 10^18
                // divided by that much rounds to 0 anyway.
                mantissa = newScale - kDigits > 38
                               ? 0
                               : roundedQuotient(mantissa, pow10(static_cast<int>(newScale - kDigits)));
                newScale = kDigits;
            }
            scale = static_cast<int>(newScale);
        }
    }
    // Rounding up eighteen nines gives 10^18, one more than kMaxMantissa, which 64 bits still
    // hold.
    if (mantissa > kMaxMantissa + 1)
        return false;
    out.mantissa = static_cast<std::int64_t>(negative ? -mantissa : mantissa);
    out.scale = scale;
    if (end)
        *end = i;
    return true;
}

bool ReadDecimal(const std::wstring& text, Decimal& out)
{
    size_t end = 0;
    if (!ReadLeadingDecimal(text, out, &end))
        return false;
    while (end < text.size() && isBlank(text[end]))
        ++end;
    if (end == text.size())
        return true;
    out = Decimal();
    return false;
}

Decimal LeadingDecimal(const std::wstring& text)
{
    Decimal value;
    ReadLeadingDecimal(text, value);
    return value;
}

Decimal DecimalOf(double value)
{
    if (!std::isfinite(value))
        return Decimal();
    // Beyond 18 digits no decimal is kept: the largest one, which every amount stops at anyway.
    if (std::fabs(value) >= 1e18)
        return {value < 0 ? -kMaxMantissa : kMaxMantissa, 0};
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::wstring text(buffer, written.ptr);
    Decimal out;
    ReadDecimal(text, out);
    return out;
}

Decimal DecimalOf(double value, int digits)
{
    if (!std::isfinite(value))
        return Decimal();
    if (std::fabs(value) >= 1e18)
        return {value < 0 ? -kMaxMantissa : kMaxMantissa, 0};
    digits = digits < 1 ? 1 : digits > 17 ? 17 : digits;
    // The scientific form with digits significant digits ("1.23456700000000e+06"), correctly
    // rounded by the standard writer, read back exactly; its trailing zeros dropped.
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    Decimal out;
    ReadDecimal(std::wstring(buffer, written.ptr), out);
    // 3.70368000000000e+03 is read as 370368000000000 at scale 11, and dropping nine zeros leaves
    // 370368 at scale 2. The stop at scale 0 keeps the zeros of whole numbers such as 1200.
    while (out.scale > 0 && out.mantissa % 10 == 0) {
        out.mantissa /= 10;
        --out.scale;
    }
    return out;
}

namespace
{

// A Wide mantissa at scale made a Decimal: decimals dropped (rounded) while it has more than 18
// digits; false when its whole part alone has more.
bool fitted(Wide mantissa, int scale, Decimal& out)
{
    while ((mantissa > kMaxMantissa || mantissa < -kMaxMantissa) && scale > 0) {
        mantissa = roundedQuotient(mantissa, 10);
        --scale;
    }
    if (mantissa > kMaxMantissa || mantissa < -kMaxMantissa)
        return false;
    out = {static_cast<std::int64_t>(mantissa), scale};
    return true;
}

} // namespace

Decimal Sum(const Decimal& a, const Decimal& b)
{
    const int common = a.scale > b.scale ? a.scale : b.scale;
    // Each aligned term stays near 10^36 at most, so the sum cannot overflow: 12.5 + 0.25 is 1250
    // + 25 at scale 2.
    const Wide sum = static_cast<Wide>(a.mantissa) * pow10(common - a.scale) +
                     static_cast<Wide>(b.mantissa) * pow10(common - b.scale);
    Decimal out;
    if (!fitted(sum, common, out))
        return {sum < 0 ? -kMaxMantissa : kMaxMantissa, 0};
    return out;
}

Decimal RoundUpToMultiple(const Decimal& value, const Decimal& step)
{
    if (step.mantissa <= 0)
        return value;
    const int common = value.scale > step.scale ? value.scale : step.scale;
    const Wide v = static_cast<Wide>(value.mantissa) * pow10(common - value.scale);
    const Wide s = static_cast<Wide>(step.mantissa) * pow10(common - step.scale);
    // The quotient rounded towards plus infinity.
    Wide n = v / s;
    // Truncation has already moved a negative quotient upwards, so only a positive one is stepped:
    // 25 / 10 gives 2, then 3, while -25 / 10 stays at -2.
    if (v % s != 0 && v > 0)
        ++n;
    Decimal out;
    // Fitting the multiple into 18 digits may round it below value, and a result raised upwards
    // must never be smaller than what came in.
    if (!fitted(n * s, common, out) || out.Compare(value) < 0)
        return value;
    return out;
}

Cents ToCents(const Decimal& value)
{
    if (value.scale <= 2)
        return clampCents(static_cast<Wide>(value.mantissa) * pow10(2 - value.scale));
    return clampCents(roundedQuotient(value.mantissa, pow10(value.scale - 2)));
}

Cents AmountOf(const Decimal& quantity, Cents unitPrice)
{
    // Multiplied in full before the one rounding: 2.5 at 33 cents is 25 * 33 = 825, divided by 10
    // and rounded to 83.
    return clampCents(roundedQuotient(static_cast<Wide>(quantity.mantissa) * unitPrice, pow10(quantity.scale)));
}

Cents PercentOf(Cents amount, const Decimal& percent)
{
    // The extra 100 turns per cent into a share: 13976760 cents at 12.5 % is 1747095000 / 1000 =
    // 1747095.
    return clampCents(roundedQuotient(static_cast<Wide>(amount) * percent.mantissa, pow10(percent.scale) * 100));
}

Cents AfterDiscount(Cents amount, const Decimal& percent)
{
    // The rounded share is subtracted, so share and remainder add up to the amount: 5 % of 30
    // cents is 1.5, taken as 2, leaving 28. Rounding 95 % directly would give 29.
    return Add(amount, -PercentOf(amount, percent));
}

Cents Add(Cents a, Cents b)
{
    return clampCents(static_cast<Wide>(a) + b);
}

std::wstring FixedText(const Decimal& value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > kDigits)
        decimals = kDigits;
    const Decimal rounded = value.Rounded(decimals);
    // Rounded leaves a value with fewer places as it is, so the missing places are filled here:
    // 12.5 to two places becomes 1250.
    Wide magnitude = static_cast<Wide>(rounded.mantissa) * pow10(decimals - rounded.scale);
    const bool negative = magnitude < 0;
    if (negative)
        magnitude = -magnitude;
    std::wstring digits = digitsOf(magnitude);
    if (decimals > 0) {
        // Zeros are added until one digit stands before the point: 5 with two decimals becomes
        // "005", then "0.05".
        if (static_cast<int>(digits.size()) <= decimals)
            digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), L'0');
        digits.insert(digits.size() - static_cast<size_t>(decimals), 1, L'.');
    }
    // A value that rounds to zero has no sign.
    return negative ? L"-" + digits : digits;
}

std::wstring ShortText(const Decimal& value)
{
    Decimal trimmed = value;
    // A zero of any scale ends at scale 0 and prints as "0"; FixedText then has nothing left to
    // round.
    while (trimmed.scale > 0 && trimmed.mantissa % 10 == 0) {
        trimmed.mantissa /= 10;
        --trimmed.scale;
    }
    return FixedText(trimmed, trimmed.scale);
}

double ToDouble(Cents amount)
{
    // Both exact in a double (below 2^53), so the quotient is the double nearest the amount.
    return static_cast<double>(amount) / 100.0;
}

} // namespace money
