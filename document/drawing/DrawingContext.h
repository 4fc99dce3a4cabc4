#pragma once
// The 2-D drawing context of the program: what the elevation drawing of a sub-project, its
// dimension lines and the plots draw with. Coordinates are integer logical units with y growing
// downwards; colours are 0x00BBGGRR (red in the lowest byte). Two back ends draw the same calls:
// the enhanced-metafile writer (EmfBackend.h) and the raster image (RasterBackend.h).
//
// Pens, brushes and fonts are plain values: selecting one returns the one selected before, so a
// caller restores the context by selecting that value again. A back end turns values into its own
// objects (and releases them when the drawing is closed).

#include <cstdint>
#include <string>
#include <vector>

// 0x00BBGGRR from red, green and blue (0..255 each).
constexpr uint32_t MakeColour(int red, int green, int blue)
{
    return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
           static_cast<uint32_t>(blue & 0xFF) << 16;
}

// Numbered as the metafile's pen styles.
enum class PenStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Invisible = 5 };

struct DrawPen {
    PenStyle style = PenStyle::Solid;
    int width = 0; // logical units; 0 draws one device pixel wide (the default pen)
    uint32_t colour = 0;
    bool operator==(const DrawPen&) const = default;
};

// A solid fill, or none (hollow) for outlines only.
struct DrawBrush {
    bool hollow = false;
    uint32_t colour = MakeColour(255, 255, 255);
    bool operator==(const DrawBrush&) const = default;
};

// A logical font as the metafile records it.
struct DrawFont {
    std::wstring face;
    int height = 0; // logical units; 0 = the back end's default size
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int orientation = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 1; // default character set
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    bool operator==(const DrawFont&) const = default;
};

// Pitch-and-family value of a sans-serif (swiss) face.
constexpr uint8_t kFontFamilySwiss = 0x20;

// Text alignment flags, numbered as the metafile's: horizontal left (0), right (2) or centre (6);
// vertical top (0), bottom (8) or baseline (24).
enum TextAlignFlags : unsigned {
    kAlignLeft = 0,
    kAlignRight = 2,
    kAlignCenter = 6,
    kAlignTop = 0,
    kAlignBottom = 8,
    kAlignBaseline = 24,
};

class DrawingContext
{
  public:
    virtual ~DrawingContext() = default;

    virtual DrawPen SelectPen(const DrawPen& pen) = 0;
    virtual DrawBrush SelectBrush(const DrawBrush& brush) = 0;
    virtual DrawFont SelectFont(const DrawFont& font) = 0;
    virtual void SetTextColour(uint32_t colour) = 0;
    // Combination of TextAlignFlags.
    virtual void SetTextAlignment(unsigned flags) = 0;
    // True: text is drawn without filling its box (the metafile's transparent background mode).
    virtual void SetTransparentText(bool transparent) = 0;

    // Moves the current position without drawing.
    virtual void MoveTo(int x, int y) = 0;
    // A line with the current pen from the current position to (x, y), which becomes current.
    virtual void LineTo(int x, int y) = 0;
    struct Point {
        int x = 0;
        int y = 0;
    };
    // Connected lines through the points with the current pen (the current position is unused).
    virtual void DrawPolyline(const std::vector<Point>& points) = 0;
    // A closed figure filled with the current brush and outlined with the current pen.
    virtual void DrawPolygon(const std::vector<Point>& points) = 0;
    virtual void DrawRectangle(int left, int top, int right, int bottom) = 0;
    virtual void DrawEllipse(int left, int top, int right, int bottom) = 0;
    // text at (x, y) by the current alignment, font and text colour.
    virtual void DrawString(int x, int y, const std::wstring& text) = 0;
};

// The font of the 2-D drawing's texts: face "Arial" of the given height (logical units) and
// escapement (tenths of a degree), width 0, orientation 0, weight 400, not italic, underlined or
// struck out, default character set, precisions and quality, swiss family.
void CreateArialFont(DrawFont& font, int height, int escapement);
