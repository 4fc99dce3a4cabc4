/*
 * Draws the drawing context's calls into an image in memory through cairo. Selected pens, brushes,
 * fonts, text settings and the current point are only stored; they reach cairo when something is
 * drawn. Lines, polygons and rectangles share one path builder, which maps logical units to
 * pixels, and closed shapes share one routine that fills and then outlines. When the image could
 * not be made, the drawing calls do nothing but the settings can still be stored.
 */
#include "document/drawing/RasterBackend.h"

#include "core/Strings.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// The colour holds red in its lowest byte, then green, then blue: 0x000000FF is pure red. The top
// byte is ignored.
void setColour(cairo_t* cr, uint32_t colour)
{
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
}

} // namespace

// The constructor sets surface and cr together or leaves both null, and IsValid relies on that.
struct RasterContext::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    double originX = 0, originY = 0, scaleX = 1, scaleY = 1;
    DrawPen pen;
    DrawBrush brush;
    DrawFont font;
    uint32_t textColour = 0;
    unsigned align = 0;
    bool transparentText = false;
    double curX = 0, curY = 0; // logical

    // With origin 100 and scale 2, logical 105 lands on pixel 10. A negative scale mirrors the
    // axis.
    double px(double x) const { return (x - originX) * scaleX; }
    double py(double y) const { return (y - originY) * scaleY; }

    // Pen width in pixels: at least one pixel, as a metafile pen of width 0 or 1 is.
    double penPixels() const { return std::max(1.0, std::round(pen.width * std::fabs(scaleX))); }
    // Odd widths sit on pixel centres so that a one-pixel line covers exactly one pixel row.
    double snap() const { return static_cast<int>(penPixels()) % 2 ? 0.5 : 0.0; }

    // Sets up the pen for stroking; false for the invisible pen.
    bool applyPen()
    {
        if (pen.style == PenStyle::Invisible)
            return false;
        setColour(cr, pen.colour);
        // The width follows the horizontal scale alone: a pen of 3 at scale 0.5 gives 1.5, rounded
        // to 2 pixels.
        cairo_set_line_width(cr, penPixels());
        // Styled pens wider than one unit draw solid, as the metafile's own pens do.
        static const double dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                            dashDotDot[] = {9, 3, 3, 3, 3, 3};
        // cairo keeps the dash pattern from one stroke to the next, so a solid pen has to clear
        // it. The pattern lengths are pixels, since strokes are made without any cairo
        // transformation in force.
        if (pen.width > 1 || pen.style == PenStyle::Solid)
            cairo_set_dash(cr, nullptr, 0, 0);
        else if (pen.style == PenStyle::Dash)
            cairo_set_dash(cr, dash, 2, 0);
        else if (pen.style == PenStyle::Dot)
            cairo_set_dash(cr, dot, 2, 0);
        else if (pen.style == PenStyle::DashDot)
            cairo_set_dash(cr, dashDot, 4, 0);
        else
            cairo_set_dash(cr, dashDotDot, 6, 0);
        return true;
    }

    // Leaves the path in cr for the caller to fill or stroke. Coordinates are cut down to whole
    // pixels before the half-pixel shift: logical 10 at scale 0.25 is 2.5, then 2, and 2.5 again
    // as the centre of pixel 2 for an odd pen.
    void pathThrough(const std::vector<DrawingContext::Point>& points, bool close)
    {
        const double s = snap();
        cairo_new_path(cr);
        for (size_t i = 0; i < points.size(); ++i) {
            const double x = std::floor(px(points[i].x)) + s, y = std::floor(py(points[i].y)) + s;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        if (close)
            cairo_close_path(cr);
    }

    // The fill comes first and keeps the path, so the outline lies on top of it. An invisible pen
    // leaves the path unused, hence the clearing at the end.
    void fillAndStroke()
    {
        if (!brush.hollow) {
            setColour(cr, brush.colour);
            cairo_fill_preserve(cr);
        }
        if (applyPen())
            cairo_stroke(cr);
        cairo_new_path(cr);
    }
};

RasterContext::RasterContext(int width, int height) : m_impl(std::make_unique<Impl>())
{
    if (width < 0 || height < 0 || width > 32767 || height > 32767)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo returns an error object, not null, when it fails, and that object must be released
        // too.
        cairo_surface_destroy(surface);
        return;
    }
    m_impl->surface = surface;
    m_impl->cr = cairo_create(surface);
    cairo_set_antialias(m_impl->cr, CAIRO_ANTIALIAS_NONE);
    // Square caps add half the pen's width at both ends: a one-pixel line from 2 to 5 runs from
    // 2.5 to 5.5, and with the caps covers pixels 2, 3, 4 and 5 whole.
    cairo_set_line_cap(m_impl->cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(m_impl->cr, CAIRO_LINE_JOIN_MITER);
    // Set last, so an invalid context reports a size of 0 x 0.
    m_width = width;
    m_height = height;
}

RasterContext::~RasterContext()
{
    if (m_impl->cr)
        cairo_destroy(m_impl->cr);
    if (m_impl->surface)
        cairo_surface_destroy(m_impl->surface);
}

bool RasterContext::IsValid() const
{
    return m_impl->cr != nullptr;
}

// Affects later calls only. The current point is stored in logical units, so a LineTo after this
// maps both its ends the new way.
void RasterContext::SetMapping(double originX, double originY, double scaleX, double scaleY)
{
    m_impl->originX = originX;
    m_impl->originY = originY;
    m_impl->scaleX = scaleX;
    m_impl->scaleY = scaleY;
}

uint32_t RasterContext::PixelAt(int x, int y) const
{
    if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Rows are stepped by cairo's stride, and the product is taken in size_t so that a large image
    // does not overflow int. Bytes 0x10, 0x20, 0xFF (blue, green, red) give 0x001020FF.
    const uint8_t* p = Rows() + static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * 4;
    return MakeColour(p[2], p[1], p[0]);
}

const uint8_t* RasterContext::Rows() const
{
    if (!IsValid())
        return nullptr;
    // Drawing may still be pending inside cairo; the flush brings the bytes up to date. Call Rows
    // again after further drawing instead of keeping the pointer.
    cairo_surface_flush(m_impl->surface);
    return cairo_image_surface_get_data(m_impl->surface);
}

int RasterContext::Stride() const
{
    return IsValid() ? cairo_image_surface_get_stride(m_impl->surface) : 0;
}

void RasterContext::FillWithBrush()
{
    if (!IsValid() || m_impl->brush.hollow)
        return;
    setColour(m_impl->cr, m_impl->brush.colour);
    cairo_paint(m_impl->cr);
}

DrawPen RasterContext::SelectPen(const DrawPen& pen)
{
    // Returns the previous pen so that the caller can select it again afterwards; brush and font
    // work the same way.
    return std::exchange(m_impl->pen, pen);
}

DrawBrush RasterContext::SelectBrush(const DrawBrush& brush)
{
    return std::exchange(m_impl->brush, brush);
}

DrawFont RasterContext::SelectFont(const DrawFont& font)
{
    return std::exchange(m_impl->font, font);
}

void RasterContext::SetTextColour(uint32_t colour)
{
    m_impl->textColour = colour;
}

void RasterContext::SetTextAlignment(unsigned flags)
{
    m_impl->align = flags;
}

void RasterContext::SetTransparentText(bool transparent)
{
    m_impl->transparentText = transparent;
}

void RasterContext::MoveTo(int x, int y)
{
    m_impl->curX = x;
    m_impl->curY = y;
}

void RasterContext::LineTo(int x, int y)
{
    // Each LineTo is a stroke of its own, so a dash pattern starts afresh at each segment, while
    // DrawPolyline carries it round the corners.
    if (IsValid())
        DrawPolyline({{static_cast<int>(m_impl->curX), static_cast<int>(m_impl->curY)}, {x, y}});
    m_impl->curX = x;
    m_impl->curY = y;
}

void RasterContext::DrawPolyline(const std::vector<Point>& points)
{
    if (!IsValid() || points.size() < 2)
        return;
    m_impl->pathThrough(points, false);
    if (m_impl->applyPen())
        cairo_stroke(m_impl->cr);
    cairo_new_path(m_impl->cr);
}

void RasterContext::DrawPolygon(const std::vector<Point>& points)
{
    if (!IsValid() || points.size() < 2)
        return;
    m_impl->pathThrough(points, true);
    m_impl->fillAndStroke();
}

void RasterContext::DrawRectangle(int left, int top, int right, int bottom)
{
    if (!IsValid())
        return;
    // The right and bottom edges are outside the rectangle, as in the metafile's own rectangles.
    const int r = right > left ? right - 1 : right + 1, b = bottom > top ? bottom - 1 : bottom + 1;
    // DrawRectangle(0, 0, 10, 5) has its corners at 0 and 9, 0 and 4, so with a one-pixel pen at
    // scale 1 the outline encloses exactly 10 x 5 pixels.
    m_impl->pathThrough({{left, top}, {r, top}, {r, b}, {left, b}}, true);
    m_impl->fillAndStroke();
}

void RasterContext::DrawEllipse(int left, int top, int right, int bottom)
{
    if (!IsValid())
        return;
    const double x0 = m_impl->px(left), x1 = m_impl->px(right), y0 = m_impl->py(top), y1 = m_impl->py(bottom);
    const double rx = std::fabs(x1 - x0) / 2, ry = std::fabs(y1 - y0) / 2;
    // A zero radius would give cairo a scale it cannot invert; the error would stick to cr and
    // stop all later drawing.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_t* cr = m_impl->cr;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, (x0 + x1) / 2, (y0 + y1) / 2);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The scaling that makes the unit circle an ellipse is undone before the stroke, otherwise the
    // pen's width would be stretched with it. The path keeps its shape.
    cairo_restore(cr);
    m_impl->fillAndStroke();
}

void RasterContext::DrawString(int x, int y, const std::wstring& text)
{
    if (!IsValid() || text.empty())
        return;
    cairo_t* cr = m_impl->cr;
    const DrawFont& font = m_impl->font;
    const std::string utf8 = WideToUtf8(text);
    const std::string face = font.face.empty() ? std::string("sans") : WideToUtf8(font.face);
    cairo_save(cr);
    cairo_select_font_face(cr, face.c_str(), font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // The sign of the height is dropped: -20 at a vertical scale of 0.5 gives 10 pixels. Height 0
    // means 12 pixels whatever the scale.
    const double height = font.height == 0 ? 12.0 : std::fabs(font.height * m_impl->scaleY);
    cairo_set_font_size(cr, std::max(1.0, height));
    // Puts the origin on the reference point, so the rotation turns about it and the offsets below
    // are measured along the turned text.
    cairo_translate(cr, m_impl->px(x), m_impl->py(y));
    // Escapement is counter-clockwise on a y-down page.
    cairo_rotate(cr, -font.escapement * M_PI / 1800.0);

    cairo_text_extents_t te;
    cairo_font_extents_t fe;
    cairo_text_extents(cr, utf8.c_str(), &te);
    cairo_font_extents(cr, &fe);
    // Splits the flags into a horizontal and a vertical field, each compared as a whole.
    const unsigned horizontal = m_impl->align & 6u, vertical = m_impl->align & 24u;
    const double dx = horizontal == kAlignCenter ? -te.x_advance / 2 : horizontal == kAlignRight ? -te.x_advance : 0;
    // dy is where the baseline goes relative to the reference point. With ascent 12 and descent 3,
    // top alignment puts it 12 below and bottom alignment 3 above.
    const double dy = vertical == kAlignBaseline ? 0 : vertical == kAlignBottom ? -fe.descent : fe.ascent;
    // Opaque text gets a white box behind it, whatever the brush, as wide as the advance and as
    // high as ascent plus descent. It must be drawn before the text.
    if (!m_impl->transparentText) {
        setColour(cr, MakeColour(255, 255, 255));
        cairo_rectangle(cr, dx, dy - fe.ascent, te.x_advance, fe.ascent + fe.descent);
        cairo_fill(cr);
    }
    setColour(cr, m_impl->textColour);
    cairo_move_to(cr, dx, dy);
    cairo_show_text(cr, utf8.c_str());
    cairo_restore(cr);
}

// White holds only while the default brush is selected: another brush fills with its own colour,
// and a hollow one leaves the image as it was.
int FillClipWhite(RasterContext& context)
{
    context.FillWithBrush();
    return 1;
}
