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
    if (twice >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

Cents clampCents(Wide value)
{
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

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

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
            long newScale = scale + (minus ? exponent : -exponent);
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
                mantissa = newScale - kDigits > 38
                               ? 0
                               : roundedQuotient(mantissa, pow10(static_cast<int>(newScale - kDigits)));
                newScale = kDigits;
            }
            scale = static_cast<int>(newScale);
        }
    }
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

Cents ToCents(const Decimal& value)
{
    if (value.scale <= 2)
        return clampCents(static_cast<Wide>(value.mantissa) * pow10(2 - value.scale));
    return clampCents(roundedQuotient(value.mantissa, pow10(value.scale - 2)));
}

Cents AmountOf(const Decimal& quantity, Cents unitPrice)
{
    return clampCents(roundedQuotient(static_cast<Wide>(quantity.mantissa) * unitPrice, pow10(quantity.scale)));
}

Cents PercentOf(Cents amount, const Decimal& percent)
{
    return clampCents(roundedQuotient(static_cast<Wide>(amount) * percent.mantissa, pow10(percent.scale) * 100));
}

Cents AfterDiscount(Cents amount, const Decimal& percent)
{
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
    Wide magnitude = static_cast<Wide>(rounded.mantissa) * pow10(decimals - rounded.scale);
    const bool negative = magnitude < 0;
    if (negative)
        magnitude = -magnitude;
    std::wstring digits = digitsOf(magnitude);
    if (decimals > 0) {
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
