#pragma once
// The table of the curve and table editor: row and column labels, the cell texts read from one
// text such as "(1,2,3;4,5,6)", the colour of a cell on the colour scale, and the text written
// back when the editor closes with OK.

#include <string>
#include <vector>

// An RGBA colour, components 0..1.
struct CurveColour {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const CurveColour&) const = default;
};

class CurveTable
{
  public:
    int nRows = 0;
    int nCols = 0;
    std::vector<std::wstring> rowLabels;
    std::vector<std::wstring> colLabels;
    std::vector<std::wstring> cells; // row by row: cell (r, c), both from 1, at (r-1) * nCols + c-1
    bool ticks = false;              // cells are check boxes ("0" unchecked)
    bool colLabelsInData = false;    // the text's first row holds the column labels
    bool colorScale = false;
    CurveColour colorLow{0, 0, 1, 1};
    CurveColour colorHigh{1, 0, 0, 1};
    float fMin = 0, fMax = 0;
    std::wstring itemSep = L",";
    std::wstring rowSep = L";";
    std::wstring open;
    std::wstring close;

    // Row labels: every token of text between runs of separator characters.
    void ParseList2(const std::wstring& text, const std::wstring& separators);
    // Column labels, the same way.
    void ParseList1(const std::wstring& text, const std::wstring& separators);
    // Switches the colour scale on over [minimum, maximum] from blue to red.
    void SetColorScale(float minimum, float maximum);
    // Reads the table text. Runs of separators count as one; a short row is padded with empty
    // cells; rows beyond the row labels get a copy of the first label.
    void SetCurveData(const std::wstring& text, const std::wstring& itemSeparator, const std::wstring& rowSeparator,
                      const std::wstring& openText, const std::wstring& closeText);

    // The cells match the labels: |rowLabels| x |colLabels| texts, at least one column label.
    bool IsConsistent() const;
    // Cell (r, c), both from 1; "" outside the table.
    std::wstring Cell(int row, int column) const;
    void SetCell(int row, int column, const std::wstring& text);
    // A text a person typed into cell (row, column): a number read whole as the program's language
    // writes it ("12,5", "1.850,5" in Italian) and kept as the program writes numbers ("12.5"; a
    // comma kept in a cell would split it in two in the table's text). A table of check boxes takes
    // the box's "1" or "0". False, the cell left as it was, with refusal (one sentence naming the
    // cell by its column and its row and quoting the text) for a text that is no number, and for an
    // empty or blank text in a cell that holds a value (the table's text cannot hold an empty value
    // amid a row: the values after it would move left); an empty cell stays empty.
    bool TypeCell(int row, int column, const std::wstring& text, std::wstring& refusal);

    // The table text: open, the rows (items each followed by the item separator, trailing item
    // separators removed, then the row separator), trailing row separators removed, close. False,
    // with result untouched, when the table is not consistent: nothing empty is handed back.
    bool WriteResult(std::wstring& result) const;

    // What a cell shows: t with every item and row separator removed (t itself for ticks).
    std::wstring ShownText(const std::wstring& text) const;
    // Background and text colour of a cell showing text (black on white off the colour scale).
    void CellColours(const std::wstring& text, CurveColour& background, CurveColour& foreground) const;
};

// Splits text at any run of the separator characters; no empty token.
std::vector<std::wstring> SplitTokens(const std::wstring& text, const std::wstring& separators);
