#include "calcui/chart/ChartControl.h"

#include "calcui/chart/WxDcPainter.h"
#include "reports/chart/CairoChartPainter.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

namespace chart
{

ChartControl::ChartControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ChartControl::OnPaint, this);
}

void ChartControl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    WxDcPainter painter(dc);
    const wxSize size = GetClientSize();
    layout_ = DrawChart(data_, painter, size.x, size.y);
}

wxBitmap ChartControl::RenderBitmap(const wxSize& wanted) const
{
    wxSize size = wanted;
    if (size.x <= 0 || size.y <= 0)
        size = GetClientSize();
    size.x = std::max(size.x, 1);
    size.y = std::max(size.y, 1);
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    WxDcPainter painter(dc);
    DrawChart(data_, painter, size.x, size.y);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

bool ChartControl::SavePicture(const std::wstring& path, int width, int height, std::wstring* error) const
{
    return SaveChartPicture(data_, width, height, path, error);
}

} // namespace chart
