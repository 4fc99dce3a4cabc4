#pragma once
// The chart's painter on a wxDC (a window's paint DC or a wxMemoryDC over a wxBitmap).

#include "reports/chart/ChartPainter.h"

class wxDC;

namespace chart
{

class WxDcPainter : public ChartPainter
{
  public:
    explicit WxDcPainter(wxDC& dc);
    void SetPen(Rgb colour, double width, bool dotted) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Polyline(const std::vector<PointD>& points) override;
    void FillRect(const RectD& rect, Rgb fill, bool outline) override;
    void FillPolygon(const std::vector<PointD>& points, Rgb fill) override;
    void Text(const std::wstring& text, double x, double y, Rgb colour, bool vertical) override;
    TextSize Measure(const std::wstring& text) override;
    void Clip(const RectD& rect) override;
    void ResetClip() override;

  private:
    wxDC& dc_;
};

} // namespace chart
