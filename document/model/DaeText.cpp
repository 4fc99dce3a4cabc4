#include "document/model/DaeText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace daetext
{
namespace
{

bool xmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A number written as digits with at most one '.' between digits ("-12.0625", "3"), read where
// it stands: false, with nothing read, for any other (an exponent, more than 15 digits, "5.",
// ".5"), which from_chars then reads. Such a number is its digits as a whole number, exact in a
// double, divided by a power of ten that is exact too: one correctly rounded division gives the
// same double as from_chars.
bool plainDecimal(const char*& at, const char* end, double& out)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = at;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    uint64_t whole = 0;
    int digits = 0, decimals = 0;
    const char* const first = p;
    while (p < end && *p >= '0' && *p <= '9' && digits <= 15)
        whole = whole * 10 + static_cast<uint64_t>(*p++ - '0'), ++digits;
    if (p == first)
        return false;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && *p >= '0' && *p <= '9' && digits <= 15)
            whole = whole * 10 + static_cast<uint64_t>(*p++ - '0'), ++digits, ++decimals;
        if (p == fraction)
            return false;
    }
    // More digits than an exact reading allows, or what from_chars would read on with.
    if (digits > 15 || (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E')))
        return false;
    const double v = static_cast<double>(whole) / kPowers[decimals];
    out = negative ? -v : v;
    at = p;
    return true;
}

} // namespace

bool NextNumber(const char*& at, const char* end, double& out)
{
    while (at < end && xmlBlank(*at))
        ++at;
    if (at == end)
        return false;
    if (*at == '+' && at + 1 < end && *(at + 1) != '-')
        ++at;
    if (plainDecimal(at, end, out))
        return true;
    double v = 0;
    const std::from_chars_result r = std::from_chars(at, end, v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return false;
    out = v;
    at = r.ptr;
    return true;
}

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    const char* at = text.data();
    const char* const end = at + text.size();
    for (double v = 0; NextNumber(at, end, v);)
        out.push_back(v);
    return out;
}

bool StrictNumber(const std::string& text, double& out)
{
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end && xmlBlank(*at))
        ++at;
    while (end > at && xmlBlank(*(end - 1)))
        --end;
    if (at < end && *at == '+' && at + 1 < end && *(at + 1) != '-')
        ++at;
    double v = 0;
    const std::from_chars_result r = std::from_chars(at, end, v);
    if (at == end || r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void SetAxis(Vec3& p, char axis, double v)
{
    if (axis == 'X')
        p.x = v;
    else if (axis == 'Y')
        p.y = v;
    else if (axis == 'Z')
        p.z = v;
}

} // namespace daetext
