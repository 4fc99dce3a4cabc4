#pragma once
// The chart as a window: a wxWindow that draws its chart::ChartData (model/ChartData.h) on every
// paint. Fill Data(), then call Refresh(). The results window, the chart dialog and the curve
// editor use it; a picture of the chart at any size is SavePicture (drawn off-screen with cairo,
// so the same call works in an unattended run through chart::SaveChartPicture) or RenderBitmap
// (drawn with wx into a wxBitmap through a wxMemoryDC).
//
//   auto* control = new chart::ChartControl(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
//   control->Data().kind = chart::ChartKind::Line;
//   control->Data().SetXLabel(0, L"Jan"); control->Data().SetValue(0, 0, 12.5);
//   control->Refresh();
//   control->LastLayout();  // the layout of the last paint: pixel <-> value for mouse handling

#include "reports/chart/ChartData.h"
#include "reports/chart/ChartRender.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <string>

namespace chart
{

class ChartControl : public wxWindow
{
  public:
    ChartControl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_SIMPLE);

    ChartData& Data() { return data_; }
    const ChartData& Data() const { return data_; }
    // The layout of the last paint (plot rectangle, axis scales); empty before the first paint.
    const ChartLayout& LastLayout() const { return layout_; }

    // The chart drawn with wx at the given size (the client size when the size is empty).
    wxBitmap RenderBitmap(const wxSize& size = wxSize()) const;
    // The chart written to path at width x height (PNG for ".png", else a Windows bitmap file);
    // false with error naming the file when it could not be written.
    bool SavePicture(const std::wstring& path, int width, int height, std::wstring* error = nullptr) const;

  private:
    void OnPaint(wxPaintEvent& event);

    ChartData data_;
    ChartLayout layout_;
};

} // namespace chart
