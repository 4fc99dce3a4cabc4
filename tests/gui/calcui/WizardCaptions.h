#pragma once
// A check of a calculation wizard's page as a person reads it.

#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "gridforms/wx/GridFormWindow.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>

namespace calcuitest
{

// The captions of the first column of the wizard's current page are read whole: the column (or the
// columns a caption spans, a note across the page) is at least as wide as each of its texts in the
// font it is drawn with.
inline void ExpectCaptionsFit(WizardDialog* wizard)
{
    GridFormWindow* grid = wizard->CurrentGrid();
    ASSERT_NE(grid, nullptr);
    const std::wstring page = wizard->CurrentPage() ? wizard->CurrentPage()->Kind() : std::wstring();
    const GridTable& t = grid->Form().Table();
    wxClientDC dc(grid);
    for (int r = 1; r <= t.RowCount() && r < grid->GetNumberRows(); ++r) {
        if (t.IsRowHidden(r) || t.ColCount() < 1 || t.Text(r, 1).empty())
            continue;
        dc.SetFont(grid->GetCellFont(r, 1));
        const GridRange span = t.CoveringRange(r, 1);
        int width = 0;
        for (int c = span.left; c <= span.right; ++c)
            width += grid->GetColSize(c);
        EXPECT_GT(width, dc.GetTextExtent(wxString(t.Text(r, 1))).x)
            << WideToUtf8(page) << " row " << r << ": " << WideToUtf8(t.Text(r, 1));
    }
}

} // namespace calcuitest
