#include "calcui/curves/model/CurveTable.h"

#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/TypedFields.h"
#include "core/texts/EmptyCellIsNo.h"
#include "core/texts/OfRow.h"

#include <algorithm>
#include <cwchar>

std::vector<std::wstring> SplitTokens(const std::wstring& text, const std::wstring& separators)
{
    std::vector<std::wstring> tokens;
    std::wstring current;
    for (wchar_t c : text) {
        if (separators.find(c) != std::wstring::npos) {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

void CurveTable::ParseList2(const std::wstring& text, const std::wstring& separators)
{
    rowLabels = SplitTokens(text, separators);
    nRows = static_cast<int>(rowLabels.size());
}

void CurveTable::ParseList1(const std::wstring& text, const std::wstring& separators)
{
    colLabels = SplitTokens(text, separators);
    nCols = static_cast<int>(colLabels.size());
}

void CurveTable::SetColorScale(float minimum, float maximum)
{
    colorScale = true;
    colorLow = {0, 0, 1, 1};
    colorHigh = {1, 0, 0, 1};
    fMin = minimum;
    fMax = maximum;
}

void CurveTable::SetCurveData(const std::wstring& text, const std::wstring& itemSeparator,
                              const std::wstring& rowSeparator, const std::wstring& openText,
                              const std::wstring& closeText)
{
    if (colLabelsInData) {
        StringArray rows;
        if (SplitList(text, L"();", true, rows) && !rows.empty()) {
            StringArray labels;
            if (SplitList(L"(" + rows[0] + L")", L"(),", true, labels) && !labels.empty()) {
                colLabels = labels;
                nCols = static_cast<int>(labels.size());
            }
        }
    }
    const int expectedRows = nRows;
    const int rowLength = nCols;
    std::wstring body = text;
    if (!openText.empty() || !closeText.empty()) {
        const size_t cut = openText.size() + closeText.size();
        body = body.size() >= cut ? body.substr(openText.size(), body.size() - cut) : std::wstring();
    }
    if (ticks)
        body.erase(std::remove(body.begin(), body.end(), L' '), body.end());
    itemSep = itemSeparator;
    rowSep = rowSeparator;
    open = openText;
    close = closeText;
    cells.clear();
    int rowsRead = 0;
    for (const std::wstring& row : SplitTokens(body, rowSeparator)) {
        std::vector<std::wstring> items = SplitTokens(row, itemSeparator);
        const size_t first = cells.size();
        cells.insert(cells.end(), items.begin(), items.end());
        while (cells.size() - first < static_cast<size_t>(std::max(rowLength, 0)))
            cells.emplace_back();
        ++rowsRead;
    }
    nRows = rowsRead;
    if (rowsRead > expectedRows) {
        const std::wstring label = rowLabels.empty() ? std::wstring() : rowLabels[0];
        for (int i = expectedRows; i < rowsRead; ++i)
            rowLabels.push_back(label);
    } else {
        for (int i = rowsRead; i < expectedRows; ++i)
            cells.insert(cells.end(), static_cast<size_t>(std::max(rowLength, 0)), std::wstring());
    }
}

bool CurveTable::IsConsistent() const
{
    return !colLabels.empty() && cells.size() == rowLabels.size() * colLabels.size() &&
           nCols == static_cast<int>(colLabels.size());
}

std::wstring CurveTable::Cell(int row, int column) const
{
    if (row < 1 || column < 1 || column > nCols)
        return std::wstring();
    const size_t index = static_cast<size_t>(row - 1) * nCols + (column - 1);
    return index < cells.size() ? cells[index] : std::wstring();
}

void CurveTable::SetCell(int row, int column, const std::wstring& text)
{
    if (row < 1 || column < 1 || column > nCols)
        return;
    const size_t index = static_cast<size_t>(row - 1) * nCols + (column - 1);
    if (index < cells.size())
        cells[index] = text;
}

bool CurveTable::TypeCell(int row, int column, const std::wstring& text, std::wstring& refusal)
{
    refusal.clear();
    if (row < 1 || column < 1 || column > nCols || static_cast<size_t>(row - 1) * nCols + (column - 1) >= cells.size())
        return false;
    if (ticks) {
        SetCell(row, column, text);
        return true;
    }
    const std::wstring columnLabel =
        column - 1 < static_cast<int>(colLabels.size()) ? colLabels[static_cast<size_t>(column - 1)] : std::wstring();
    const std::wstring rowLabel =
        row - 1 < static_cast<int>(rowLabels.size()) ? rowLabels[static_cast<size_t>(row - 1)] : std::to_wstring(row);
    const std::wstring label = FormatLanguageString(txt::OfRow, {columnLabel, rowLabel});
    if (Trim(text, L" \t\r\n\u00A0\u202F").empty()) {
        // An emptied value would vanish from the table's text and move the rest of its row one
        // column to the left: a cell that holds a value keeps one.
        if (Cell(row, column).empty())
            return true;
        refusal = FormatLanguageString(txt::EmptyCellIsNo, {label, Cell(row, column)});
        return false;
    }
    double value = 0;
    if (!ReadTypedFigure(label, text, value, refusal))
        return false;
    SetCell(row, column, StoredNumberText(value));
    return true;
}

bool CurveTable::WriteResult(std::wstring& result) const
{
    if (!IsConsistent())
        return false;
    std::wstring text;
    for (int r = 1; r <= nRows; ++r) {
        std::wstring row;
        for (int c = 1; c <= nCols; ++c)
            row += Cell(r, c) + itemSep;
        if (itemSep.size() == 1)
            while (!row.empty() && row.back() == itemSep[0])
                row.pop_back();
        text += row + rowSep;
    }
    if (rowSep.size() == 1)
        while (!text.empty() && text.back() == rowSep[0])
            text.pop_back();
    result = open + text + close;
    return true;
}

std::wstring CurveTable::ShownText(const std::wstring& text) const
{
    if (ticks)
        return text;
    std::wstring shown;
    for (wchar_t c : text)
        if (itemSep.find(c) == std::wstring::npos && rowSep.find(c) == std::wstring::npos)
            shown += c;
    return shown;
}

void CurveTable::CellColours(const std::wstring& text, CurveColour& background, CurveColour& foreground) const
{
    background = {1, 1, 1, 1};
    foreground = {0, 0, 0, 1};
    if (!colorScale)
        return;
    double v = ReadLeadingDouble(text);
    if (v <= fMin)
        v = fMin;
    if (v >= fMax)
        v = fMax;
    const double range = static_cast<double>(fMax) - fMin;
    const double f = range != 0 ? (v - fMin) / range : 0.0;
    background = {f * colorHigh.r + (1 - f) * colorLow.r, f * colorHigh.g + (1 - f) * colorLow.g,
                  f * colorHigh.b + (1 - f) * colorLow.b, f * colorHigh.a + (1 - f) * colorLow.a};
    foreground = {1 - background.r, 1 - background.g, 1 - background.b, 1 - background.a};
}
