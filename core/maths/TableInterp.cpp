#include "core/maths/TableInterp.h"

#include "core/ListText.h"
#include "core/Strings.h"

#include <charconv>
#include <cmath>
#include <fmt/xchar.h>

PairTable::PairTable(const std::wstring& pairs)
{
    if (!ParseFloatList(pairs, m_values) || m_values.size() < 2)
        m_values.clear();
}

namespace
{

// InterpolateTable over the numbers of a pair list already read (x0, y0, x1, y1, ...).
float interpolatePairs(const std::vector<float>& v, float x)
{
    if (v.size() < 2)
        return 0.0f;
    const size_t count = v.size() / 2;
    if (count == 1)
        return v[1];
    size_t k = 0;
    while (k < count && !(v[2 * k] >= x))
        ++k;
    if (k == count)
        k = count - 1;
    if (k == 0)
        k = 1;
    const float x0 = v[2 * (k - 1)], y0 = v[2 * (k - 1) + 1];
    const float x1 = v[2 * k], y1 = v[2 * k + 1];
    if (x1 - x0 == 0.0f)
        return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// v as "%f" writes it (6 decimals) read back as a list item is read.
float sixDecimals(float v)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(v), std::chars_format::fixed, 6);
    double read = 0;
    std::from_chars(text, written.ptr, read);
    return static_cast<float>(read);
}

} // namespace

float PairTable::At(float x) const
{
    return interpolatePairs(m_values, x);
}

float InterpolateTable(float x, const std::wstring& pairs)
{
    return PairTable(pairs).At(x);
}

Table2D::Table2D(const std::wstring& table, const std::wstring& keys)
{
    if (!ParseFloatList(keys, m_keys))
        return;
    StringArray rows;
    if (!SplitList(table, L"();", false, rows) || rows.size() != m_keys.size())
        return;
    m_rows.reserve(rows.size());
    for (const std::wstring& row : rows)
        m_rows.emplace_back(L"(" + row + L")");
    for (float& key : m_keys) {
        if (!std::isfinite(key))
            m_keysFinite = false;
        else
            key = sixDecimals(key);
    }
    m_usable = true;
}

float Table2D::At(float x, float y) const
{
    if (!m_usable || !m_keysFinite)
        return 0.0f;
    // The column at x, each key and value rounded to 6 decimals as the column's text "(k,v,...)"
    // written with "%f" would hold them.
    std::vector<float> column;
    column.reserve(2 * m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const float v = m_rows[i].At(x);
        // A NaN or an infinity has no "%f" text that reads back as a number; such a table has no
        // value at (x, y).
        if (!std::isfinite(v))
            return 0.0f;
        column.push_back(m_keys[i]);
        column.push_back(sixDecimals(v));
    }
    return interpolatePairs(column, y);
}

float InterpolateTable2D(float x, float y, const std::wstring& table, const std::wstring& keys)
{
    return Table2D(table, keys).At(x, y);
}

namespace
{

// Groups of at most s collectors summing to n, as even as possible, larger ones first.
std::vector<int> seriesGroups(int n, int s)
{
    std::vector<int> groups;
    long long sum = 0;
    while (sum < n) {
        groups.push_back(s);
        sum += s;
    }
    do {
        sum = 0;
        for (int& g : groups) {
            --g;
            sum += g;
        }
    } while (sum >= n);
    for (size_t i = 0; sum < n && i < groups.size(); ++i) {
        ++groups[i];
        ++sum;
    }
    return groups;
}

std::vector<std::vector<int>> fillRows(const std::vector<int>& groups, int perRow)
{
    std::vector<std::vector<int>> rows(1);
    long long rowSum = 0;
    for (int g : groups) {
        if (!rows.back().empty() && rowSum + g > perRow) {
            rows.emplace_back();
            rowSum = 0;
        }
        rows.back().push_back(g);
        rowSum += g;
    }
    return rows;
}

} // namespace

std::wstring BuildPanelLayoutText(int maxRows, int perRow, int N, int S, int& counter)
{
    // Without a collector or a series length there is nothing to arrange (and the search below would
    // never end).
    if (N <= 0 || S <= 0)
        return L"()";
    // A non-positive row limit would otherwise make the product look large enough (two negatives) or
    // the row width useless.
    if (maxRows <= 0 || perRow <= 0 || static_cast<long long>(maxRows) * perRow < N) {
        maxRows = 1;
        perRow = N;
    }
    if (perRow < S)
        S = perRow;

    std::vector<std::vector<int>> rows;
    for (;;) {
        rows = fillRows(seriesGroups(N, S), perRow);
        // With S = 1 the rows always fit, because maxRows x perRow >= N here.
        if (static_cast<long long>(rows.size()) <= maxRows || S <= 1)
            break;
        --S;
    }

    std::wstring text = L"(";
    for (size_t r = 0; r < rows.size(); ++r) {
        const bool lastRow = r + 1 == rows.size();
        for (size_t g = 0; g < rows[r].size(); ++g) {
            const bool lastGroup = g + 1 == rows[r].size();
            text += fmt::format(L"{}", rows[r][g]) + (lastGroup ? (lastRow ? L"" : L"; ") : L", ");
            ++counter;
        }
    }
    text += L")";
    return text;
}

int GetMinMaxD(const std::vector<double>& values, double& max, double& min)
{
    if (values.empty())
        return 0;
    max = min = values[0];
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] > max)
            max = values[i];
        if (values[i] < min)
            min = values[i];
    }
    return static_cast<int>(values.size());
}
