#pragma once
// Table interpolation in list texts, the collector layout text, the range of a list of doubles and
// the named-item record of the drawing writers.

#include <string>
#include <vector>

// y at x from a pair list text "(x1,y1,x2,y2,...)" with x ascending (an odd trailing number is
// ignored), linear in single precision. Below the first x the first segment is extended, above the
// last x the last one; a segment of zero width gives its first y. A single pair gives its y for any
// x. 0 when the text does not parse or holds fewer than two numbers.
float InterpolateTable(float x, const std::wstring& pairs);

// Value at (x, y) of a two-way table: table holds one pair list per key, its rows cut at '(', ')'
// and ';' (for example "((0,0,10,100);(0,10,10,110))"), keys the key of each row ("(20,40)").
// Each row is interpolated at x, then the results are interpolated along the keys at y (each value
// rounded to 6 decimals on the way, with InterpolateTable's extension and zero-width rules).
// 0 when the key list does not parse, the table cannot be split, the row and key counts differ, or a
// row gives no finite value.
float InterpolateTable2D(float x, float y, const std::wstring& table, const std::wstring& keys);

// A pair list read once for many look-ups: At(x) is InterpolateTable(x, pairs).
class PairTable
{
  public:
    explicit PairTable(const std::wstring& pairs);
    float At(float x) const;

  private:
    std::vector<float> m_values; // empty when the text does not parse or holds fewer than two numbers
};

// A two-way table read once for many look-ups: At(x, y) is InterpolateTable2D(x, y, table, keys).
class Table2D
{
  public:
    Table2D(const std::wstring& table, const std::wstring& keys);
    float At(float x, float y) const;

  private:
    bool m_usable = false;
    bool m_keysFinite = true;       // no key is a NaN or an infinity
    std::vector<float> m_keys;      // each rounded to 6 decimals as At uses them
    std::vector<PairTable> m_rows;
};

// Arranges N collectors into series groups of at most S (groups differing by one at most, larger
// first) and the groups into at most maxRows rows of at most perRow collectors, lowering S until the
// rows fit; when maxRows x perRow < N (or either is not positive) a single row of N is allowed.
// Returns the layout text: rows separated by "; ", groups by ", ", in parentheses: "(4, 3; 3)".
// counter is increased by the number of groups written. N <= 0 or S <= 0 gives "()" and leaves
// counter unchanged.
std::wstring BuildPanelLayoutText(int maxRows, int perRow, int N, int S, int& counter);

// Largest and smallest element of values (the first one kept on ties). Returns the element count;
// an empty array returns 0 and leaves max and min untouched.
int GetMinMaxD(const std::vector<double>& values, double& max, double& min);

// A name and the drawing entity it stands for (not owned; none at construction).
struct NamedItem {
    std::string name;
    void* entity = nullptr;

    explicit NamedItem(const std::string& itemName) : name(itemName) {}
};
