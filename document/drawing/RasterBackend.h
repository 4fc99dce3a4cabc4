#pragma once
// The raster back end of the drawing context: the same calls drawn into a true-colour image
// (cairo, without anti-aliasing, so a line of one pixel stays one pixel of the pen's colour).
// Logical units are mapped to pixels as pixel = (logical - origin) * scale; by default one
// logical unit is one pixel with the origin at the image's top-left corner.

#include "document/drawing/DrawingContext.h"

#include <cstdint>
#include <memory>

class RasterContext : public DrawingContext
{
  public:
    // An image of width x height pixels (each 0..32767), black until filled (FillClipWhite). A size
    // cairo refuses gives an invalid context that draws nothing.
    RasterContext(int width, int height);
    ~RasterContext() override;
    RasterContext(const RasterContext&) = delete;
    RasterContext& operator=(const RasterContext&) = delete;

    bool IsValid() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetMapping(double originX, double originY, double scaleX, double scaleY);

    // The colour of pixel (x, y) as 0x00BBGGRR; 0 outside the image.
    uint32_t PixelAt(int x, int y) const;
    // The pixel rows from the top, each Stride() bytes of 4-byte pixels blue, green, red, unused.
    const uint8_t* Rows() const;
    int Stride() const;
    // Fills the whole image with the current brush.
    void FillWithBrush();

    DrawPen SelectPen(const DrawPen& pen) override;
    DrawBrush SelectBrush(const DrawBrush& brush) override;
    DrawFont SelectFont(const DrawFont& font) override;
    void SetTextColour(uint32_t colour) override;
    void SetTextAlignment(unsigned flags) override;
    void SetTransparentText(bool transparent) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void DrawPolyline(const std::vector<Point>& points) override;
    void DrawPolygon(const std::vector<Point>& points) override;
    void DrawRectangle(int left, int top, int right, int bottom) override;
    void DrawEllipse(int left, int top, int right, int bottom) override;
    void DrawString(int x, int y, const std::wstring& text) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width = 0;
    int m_height = 0;
};

// Fills the context's whole clip area (the image) with its current brush, which is white in a new
// context, so a new image becomes white. Returns 1.
int FillClipWhite(RasterContext& context);
