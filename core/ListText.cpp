#include "core/ListText.h"

#include "core/Log.h"
#include "core/Strings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <clocale>
#include <cwchar>
#include <locale.h>
#include <string>
#include <wchar.h>

namespace
{

bool isBlank(wchar_t c)
{
    // What atof and "%lf" skip before a number.
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

std::wstring trimBlanks(const std::wstring& text)
{
    return Trim(text, L" ");
}

bool isWhiteOnly(const std::wstring& text)
{
    for (wchar_t c : text)
        if (!isBlank(c))
            return false;
    return true;
}

// Calls each(begin, end) for the items of text from index start: maximal runs of characters not in
// separators. Separators before an item are skipped, so runs of separators count as one.
template <typename Each> void forEachRun(const std::wstring& text, size_t start, const wchar_t* separators, Each each)
{
    size_t pos = start;
    while (pos < text.size()) {
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::wstring::npos)
            break;
        size_t end = text.find_first_of(separators, pos);
        if (end == std::wstring::npos)
            end = text.size();
        each(pos, end);
        pos = end;
    }
}

StringArray splitRuns(const std::wstring& text, size_t start, const std::wstring& separators)
{
    StringArray items;
    forEachRun(text, start, separators.c_str(),
               [&](size_t begin, size_t end) { items.push_back(text.substr(begin, end - begin)); });
    return items;
}

// The text of a number list or point list between its optional parentheses. False when a leading
// '(' has no final ')'.
bool listBody(const std::wstring& text, std::wstring& body)
{
    const std::wstring trimmed = trimBlanks(text);
    if (!trimmed.empty() && trimmed.front() == L'(') {
        if (trimmed.size() < 2 || trimmed.back() != L')')
            return false;
        body = trimmed.substr(1, trimmed.size() - 2);
        return true;
    }
    body = trimmed;
    return true;
}

template <typename T, typename Read> bool parseNumberList(const std::wstring& text, std::vector<T>& out, Read read)
{
    out.clear();
    std::wstring body;
    if (!listBody(text, body))
        return false;
    // Each item read from one reused text.
    std::wstring item;
    forEachRun(body, 0, L",;)", [&](size_t begin, size_t end) {
        item.assign(body, begin, end - begin);
        // A blank-only item ("( )") holds no number and adds nothing.
        if (!isWhiteOnly(item))
            out.push_back(read(item));
    });
    return true;
}

// A plain decimal number at the start of [begin, limit): an optional '-', digits with an optional
// '.' and fraction, an optional exponent. Its value through from_chars, which rounds exactly as
// wcstod does, and where it ends. False for anything wcstod reads otherwise or that from_chars
// refuses (leading blanks or '+', "0x" hexadecimal, inf and nan, very long digit runs, a value out
// of range): the caller reads those with wcstod.
bool readPlainDecimal(const wchar_t* begin, const wchar_t* limit, double& value, const wchar_t*& stop)
{
    constexpr size_t kMaxChars = 64;
    char text[kMaxChars];
    size_t n = 0;
    const wchar_t* p = begin;
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    auto copyDigits = [&](size_t& count) {
        for (; p < limit && digit(*p); ++p, ++count) {
            if (n == kMaxChars)
                return false;
            text[n++] = static_cast<char>(*p);
        }
        return true;
    };
    if (p < limit && *p == L'-') {
        text[n++] = '-';
        ++p;
    }
    size_t whole = 0, fraction = 0;
    if (!copyDigits(whole))
        return false;
    // "0x..." is a hexadecimal number to wcstod.
    if (whole == 1 && p < limit && (*p == L'x' || *p == L'X') && p[-1] == L'0')
        return false;
    if (p < limit && *p == L'.') {
        if (n == kMaxChars)
            return false;
        text[n++] = '.';
        ++p;
        if (!copyDigits(fraction))
            return false;
    }
    if (whole + fraction == 0)
        return false;
    // An exponent counts only with at least one digit; without one the number ends before the 'e'.
    if (p < limit && (*p == L'e' || *p == L'E')) {
        const wchar_t* q = p + 1;
        if (q < limit && (*q == L'+' || *q == L'-'))
            ++q;
        if (q < limit && digit(*q)) {
            if (n + 2 > kMaxChars)
                return false;
            text[n++] = 'e';
            if (*(p + 1) == L'-')
                text[n++] = '-';
            p = q;
            size_t exponent = 0;
            if (!copyDigits(exponent))
                return false;
        }
    }
    const auto read = std::from_chars(text, text + n, value);
    if (read.ec != std::errc() || read.ptr != text + n)
        return false;
    stop = p;
    return true;
}

std::wstring joinCells(const StringArray& cells, size_t first, size_t step)
{
    std::wstring text;
    for (size_t i = first; i < cells.size(); i += step) {
        if (i != first)
            text += L',';
        text += cells[i];
    }
    return text;
}

} // namespace

int ReadLeadingInt(const std::wstring& text, size_t* digits)
{
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
        negative = text[pos] == L'-';
        ++pos;
    }
    long long value = 0;
    const size_t first = pos;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[pos] - L'0');
    }
    if (digits)
        *digits = pos - first;
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ReadLeadingDouble(const std::wstring& text, size_t start, size_t* end)
{
    if (end)
        *end = start;
    if (start >= text.size())
        return 0.0;
    // The "C" locale object keeps '.' as the decimal point whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const wchar_t* begin = text.c_str() + start;
    // Most numbers are plain decimals: read without wcstod's general machinery.
    double plain = 0;
    const wchar_t* plainEnd = nullptr;
    if (readPlainDecimal(begin, text.c_str() + text.size(), plain, plainEnd)) {
        if (end)
            *end = start + static_cast<size_t>(plainEnd - begin);
        return plain;
    }
    wchar_t* stop = nullptr;
    const double value = wcstod_l(begin, &stop, cLocale);
    if (stop == begin)
        return 0.0;
    if (end)
        *end = start + static_cast<size_t>(stop - begin);
    return value;
}

double ReadLeadingDecimal(const std::wstring& text, size_t start, size_t* end)
{
    if (end)
        *end = start;
    size_t p = start;
    while (p < text.size() && isBlank(text[p]))
        ++p;
    std::string narrow;
    if (p < text.size() && (text[p] == L'+' || text[p] == L'-'))
        narrow += static_cast<char>(text[p++]);
    auto digit = [&](size_t at) { return at < text.size() && text[at] >= L'0' && text[at] <= L'9'; };
    size_t digits = 0;
    for (; digit(p); ++p, ++digits)
        narrow += static_cast<char>(text[p]);
    if (p < text.size() && text[p] == L'.') {
        narrow += '.';
        ++p;
        for (; digit(p); ++p, ++digits)
            narrow += static_cast<char>(text[p]);
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only with at least one digit; without one the number ends before the 'e'.
    if (p < text.size() && (text[p] == L'e' || text[p] == L'E')) {
        size_t q = p + 1;
        const bool sign = q < text.size() && (text[q] == L'+' || text[q] == L'-');
        if (sign)
            ++q;
        if (digit(q)) {
            narrow += 'e';
            if (sign)
                narrow += static_cast<char>(text[q - 1]);
            for (p = q; digit(p); ++p)
                narrow += static_cast<char>(text[p]);
        }
    }
    if (end)
        *end = p;
    // The text is a decimal number by now: strtod in the "C" locale rounds it exactly and gives an
    // overflow its infinity.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(narrow.c_str(), nullptr, cLocale);
}

bool ReadNumberText(const std::wstring& text, double& value)
{
    size_t end = 0;
    const double read = ReadLeadingDecimal(text, 0, &end);
    if (end == 0)
        return false;
    while (end < text.size() && isBlank(text[end]))
        ++end;
    if (end != text.size())
        return false;
    value = read;
    return true;
}

int ScanDoubles(const std::wstring& text, double* out, int count)
{
    size_t pos = 0;
    int read = 0;
    while (read < count) {
        size_t end = pos;
        const double value = ReadLeadingDouble(text, pos, &end);
        if (end == pos)
            break;
        out[read++] = value;
        pos = end;
    }
    return read;
}

bool SplitList(const std::wstring& text, const std::wstring& separators, bool /*allowEmpty*/, StringArray& out)
{
    out.clear();
    const std::wstring trimmed = trimBlanks(text);
    const std::wstring seps = separators.empty() ? std::wstring(L",;)") : separators;
    size_t start = 0;
    if (seps != L"\r\n" && seps != L" ") {
        if (trimmed.size() < 2 || trimmed.front() != L'(' || trimmed.back() != L')')
            return false;
        start = 1;
    }
    out = splitRuns(trimmed, start, seps);
    return true;
}

bool SplitList(const std::wstring& text, StringArray& out)
{
    return SplitList(text, L",;)", false, out);
}

bool ParseFloatList(const std::wstring& text, std::vector<float>& out)
{
    return parseNumberList(text, out,
                           [](const std::wstring& item) { return static_cast<float>(ReadLeadingDouble(item)); });
}

bool ParseIntList(const std::wstring& text, std::vector<int>& out)
{
    return parseNumberList(text, out, [](const std::wstring& item) { return ReadLeadingInt(item); });
}

float SumFloatList(const std::wstring& text)
{
    std::vector<float> values;
    if (!ParseFloatList(text, values))
        return 0.0f;
    float sum = 0.0f;
    for (float v : values)
        sum += v;
    return sum;
}

bool CheckFloatList(const std::wstring& text, int count, float min, float max)
{
    if (text.empty())
        return false;
    if (text == L"()")
        return count == 0;
    std::vector<float> values;
    if (!ParseFloatList(text, values) || static_cast<int>(values.size()) != count)
        return false;
    for (float v : values)
        if (!(v >= min && v <= max))
            return false;
    return true;
}

bool GetMinMax(const std::vector<float>& values, float* min, float* max)
{
    if (!min || !max)
        return false;
    if (values.empty())
        return true;
    float lo = values[0];
    float hi = values[0];
    for (float v : values) {
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    *min = lo;
    *max = hi;
    return true;
}

namespace
{

// Points of a point list, each read into count doubles (missing numbers 0).
bool parsePoints(const std::wstring& text, int count, std::vector<std::vector<double>>& points)
{
    points.clear();
    StringArray items;
    if (!SplitPointList(text, items))
        return false;
    for (const std::wstring& item : items) {
        std::vector<double> values(static_cast<size_t>(count), 0.0);
        ScanDoubles(item, values.data(), count);
        points.push_back(std::move(values));
    }
    return true;
}

} // namespace

bool SplitPointList(const std::wstring& text, StringArray& points)
{
    points.clear();
    std::wstring body;
    if (!listBody(text, body))
        return false;
    for (std::wstring& item : splitRuns(body, 0, L";"))
        if (!isWhiteOnly(item))
            points.push_back(std::move(item));
    return true;
}

bool ParseVec3List(const std::wstring& text, std::vector<Vec3>& out)
{
    out.clear();
    std::vector<std::vector<double>> points;
    if (!parsePoints(text, 3, points))
        return false;
    for (const auto& p : points)
        out.emplace_back(p[0], p[1], p[2]);
    return true;
}

bool ParseVec4List(const std::wstring& text, std::vector<Vec4>& out)
{
    out.clear();
    std::vector<std::vector<double>> points;
    if (!parsePoints(text, 4, points))
        return false;
    for (const auto& p : points)
        out.emplace_back(p[0], p[1], p[2], p[3]);
    return true;
}

bool ParseTable(const std::wstring& text, TableRows& rows, const std::wstring& /*rowSeparator*/,
                const std::wstring& /*cellSeparator*/)
{
    rows.clear();
    StringArray rowTexts;
    SplitList(text, L";)", false, rowTexts);
    for (const std::wstring& rowText : rowTexts) {
        StringArray cells;
        SplitList(L"(" + rowText + L")", L",", false, cells);
        rows.push_back(std::move(cells));
    }
    return true;
}

bool RegroupTableByStride(const std::wstring& text, std::wstring& out, int n)
{
    out.clear();
    TableRows rows;
    ParseTable(text, rows);
    if (n < 1 || rows.empty())
        return false;
    const size_t stride = static_cast<size_t>(n);
    out = L"(";
    for (StringArray& cells : rows) {
        // The closing ')' of the row is dropped and every row ends with ';', so a row whose cell
        // count is not a multiple of n does not run into the next one. For the other rows this is
        // the same text as replacing the final ')' by ';'.
        if (!cells.empty() && !cells.back().empty() && cells.back().back() == L')')
            cells.back().pop_back();
        for (size_t c = 0; c < stride; ++c) {
            out += joinCells(cells, c, stride);
            out += L';';
        }
    }
    out.back() = L')';
    return true;
}

bool TransposeTableBlocks(const std::wstring& text, std::wstring& out, int n)
{
    out.clear();
    TableRows rows;
    ParseTable(text, rows);
    if (n < 1 || rows.empty() || rows.size() % static_cast<size_t>(n) != 0)
        return false;
    const size_t blockSize = static_cast<size_t>(n);
    std::wstring result = L"(";
    for (size_t block = 0; block < rows.size(); block += blockSize) {
        const size_t columns = rows[block].size();
        for (size_t r = block; r < block + blockSize; ++r)
            if (rows[r].size() < columns)
                return false;
        for (size_t c = 0; c < columns; ++c)
            for (size_t r = block; r < block + blockSize; ++r)
                result += rows[r][c] + L",";
        if (result.back() == L',')
            result.back() = L';';
    }
    std::wstring cleaned;
    for (wchar_t ch : result)
        if (ch != L')')
            cleaned += ch;
    if (cleaned.size() < 2)
        return false;
    cleaned.back() = L')';
    out = cleaned;
    return true;
}

std::wstring LookupTableCell(const std::wstring& table, const std::wstring& rowKey, const std::wstring& column)
{
    if (table.empty() || rowKey.empty() || column.empty())
        return std::wstring();
    StringArray rows;
    SplitList(table, L";)", false, rows);
    if (rows.size() < 2)
        return std::wstring();
    StringArray header;
    SplitList(L"(" + rows[0] + L")", L",)", false, header);
    int index = -1;
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == column)
            index = static_cast<int>(i);
    if (index < 0)
        return std::wstring();

    // A row whose first cell is the key itself wins over a row where the key is only the start of
    // the first cell, so "P1" never picks "P10" that comes before it.
    std::wstring partial;
    bool havePartial = false;
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::wstring& row = rows[r];
        const size_t comma = row.find(L',');
        const size_t at = row.find(rowKey);
        if (comma == std::wstring::npos || at == std::wstring::npos || at > comma)
            continue;
        StringArray cells;
        SplitList(L"(" + row + L")", L",)", false, cells);
        if (static_cast<size_t>(index) >= cells.size())
            continue;
        if (row.compare(0, comma, rowKey) == 0)
            return cells[static_cast<size_t>(index)];
        if (!havePartial) {
            partial = cells[static_cast<size_t>(index)];
            havePartial = true;
        }
    }
    return partial;
}

std::wstring CleanListText(const std::wstring& text)
{
    StringArray items;
    if (!SplitList(Trim(text, L"\r\n"), L"\"\n,()", false, items))
        return std::wstring();
    StringArray kept;
    for (const std::wstring& item : items)
        if (FindInArray(item, kept) < 0)
            kept.push_back(item);
    return JoinLines(&kept);
}

std::wstring JoinLines(const StringArray* items)
{
    std::wstring text;
    if (!items)
        return text;
    for (const std::wstring& item : *items) {
        text += item;
        text += L'\n';
    }
    return text;
}

std::wstring CutAtHash(const std::wstring& text)
{
    const size_t hash = text.find(L'#');
    if (hash == std::wstring::npos || hash == 0)
        return text;
    return text.substr(0, hash);
}

std::wstring FirstNotEmpty(std::initializer_list<std::wstring> texts)
{
    for (const std::wstring& text : texts)
        if (!text.empty())
            return text;
    return std::wstring();
}

int FindInArray(const std::wstring& text, const StringArray& items)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return static_cast<int>(i);
    return -1;
}

int CountChar(const std::wstring& text, wchar_t c)
{
    int count = 0;
    for (wchar_t ch : text)
        if (ch == c)
            ++count;
    return count;
}

int CompareTexts(const std::wstring& a, const std::wstring& b)
{
    return a.compare(b);
}
