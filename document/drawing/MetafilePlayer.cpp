/*
 * Replays a metafile held in memory as calls on a drawing context. ReadMetafileHeader checks and
 * decodes the first record; PlayMetafile then steps from record to record by each one's own size
 * field. Records that make a pen, brush or font put it in a table by handle index, and a later
 * select record hands it from there, or from the fixed stock set, to the context. Drawing records
 * keep their logical coordinates, so scaling is left to the context. A length check comes before
 * the fields of a record are read, because the byte accessors themselves check nothing.
 */
#include "document/drawing/MetafilePlayer.h"

#include <cstring>
#include <map>
#include <variant>

namespace
{

// Record types of the enhanced metafile format.
enum : uint32_t {
    kHeader = 1,
    kPolygon = 3,
    kPolyline = 4,
    kEof = 14,
    kSetBkMode = 18,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kMoveToEx = 27,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kLineTo = 54,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolygon16 = 86,
    kPolyline16 = 87,
};

// An object index with this bit set names a built-in object instead of an entry of the handle
// table: 0x80000007 is stock object 7, the default pen, while plain 7 is whatever a create record
// stored under 7.
constexpr uint32_t kStockFlag = 0x80000000u;

// A view of one record's bytes; it owns nothing, so the image must outlive it. Offsets count from
// the record's first byte: type at 0, size at 4, its own fields from 8. The accessors read without
// a bounds check, so has() must have covered an offset before it is read.
class Record
{
  public:
    Record(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}
    uint32_t size() const { return m_size; }
    // Subtracts instead of adding, so a huge offset or length from the file cannot wrap round to a
    // small sum. In a record of 20 bytes has(8, 12) holds, has(8, 13) does not, and has(24, 0)
    // already fails on the offset.
    bool has(uint32_t offset, uint32_t length) const { return offset <= m_size && length <= m_size - offset; }
    // Puts the little-endian value together byte by byte, so neither the alignment of the data nor
    // the byte order of the machine matters.
    uint32_t u32(uint32_t at) const
    {
        return static_cast<uint32_t>(m_data[at]) | static_cast<uint32_t>(m_data[at + 1]) << 8 |
               static_cast<uint32_t>(m_data[at + 2]) << 16 | static_cast<uint32_t>(m_data[at + 3]) << 24;
    }
    int32_t i32(uint32_t at) const { return static_cast<int32_t>(u32(at)); }
    uint16_t u16(uint32_t at) const { return static_cast<uint16_t>(m_data[at] | m_data[at + 1] << 8); }
    int16_t i16(uint32_t at) const { return static_cast<int16_t>(u16(at)); }
    uint8_t u8(uint32_t at) const { return m_data[at]; }

  private:
    const uint8_t* m_data;
    uint32_t m_size;
};

using GdiObject = std::variant<DrawPen, DrawBrush, DrawFont>;

// Builds the stock object anew at each request, since stock objects have no entry in the handle
// table. The font numbers all give the same default font. A number not listed returns false and
// leaves object alone; the caller then keeps the current selection.
bool stockObject(uint32_t index, GdiObject& object)
{
    switch (index & ~kStockFlag) {
    case 0:
        object = DrawBrush{false, MakeColour(255, 255, 255)};
        return true;
    case 1:
        object = DrawBrush{false, MakeColour(192, 192, 192)};
        return true;
    case 2:
        object = DrawBrush{false, MakeColour(128, 128, 128)};
        return true;
    case 3:
        object = DrawBrush{false, MakeColour(64, 64, 64)};
        return true;
    case 4:
        object = DrawBrush{false, 0};
        return true;
    case 5:
        object = DrawBrush{true, 0};
        return true;
    case 6:
        object = DrawPen{PenStyle::Solid, 1, MakeColour(255, 255, 255)};
        return true;
    case 7:
        object = DrawPen();
        return true;
    case 8:
        object = DrawPen{PenStyle::Invisible, 1, 0};
        return true;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        object = DrawFont();
        return true;
    default:
        return false;
    }
}

void select(DrawingContext& context, const GdiObject& object)
{
    if (const auto* pen = std::get_if<DrawPen>(&object))
        context.SelectPen(*pen);
    else if (const auto* brush = std::get_if<DrawBrush>(&object))
        context.SelectBrush(*brush);
    else
        context.SelectFont(std::get<DrawFont>(object));
}

// Points of a polyline or polygon record: bounds (16 bytes), count, then the points.
bool readPoints(const Record& r, bool wide16, std::vector<DrawingContext::Point>& points)
{
    // Covers bytes 8 to 27, the bounds and the count; it also guarantees that size - 28 below does
    // not go under zero.
    if (!r.has(8, 20))
        return false;
    const uint32_t count = r.u32(24);
    const uint32_t each = wide16 ? 4 : 8;
    // Bounds the count by the bytes really present before anything is allocated. A 40-byte record
    // has 12 bytes after the count: at most three 16-bit points of 4 bytes, or one 32-bit point of
    // 8.
    if (count > (r.size() - 28) / each)
        return false;
    points.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = 28 + i * each;
        points[i] =
            wide16 ? DrawingContext::Point{r.i16(at), r.i16(at + 2)} : DrawingContext::Point{r.i32(at), r.i32(at + 4)};
    }
    return true;
}

// Decodes the string and draws it at its reference point. The spacing array is not read, so the
// advance of the characters is left to the context's font.
bool readText(const Record& r, bool wide, DrawingContext& context)
{
    // bounds (16), graphics mode, x and y scale, then the text record: reference point, count,
    // string offset (from the record's start), options, rectangle, offset of the spacing.
    if (!r.has(8, 68 - 8))
        return false;
    const int32_t x = r.i32(36), y = r.i32(40);
    const uint32_t count = r.u32(44), offset = r.u32(48);
    const uint32_t unit = wide ? 2 : 1;
    // The count is compared with the record's size first, so that count * unit cannot overflow in
    // the range check after it.
    if (count > r.size() / unit || !r.has(offset, count * unit))
        return false;
    std::wstring text;
    text.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!wide) {
            // An 8-bit text is not run through a code page: each byte becomes the character of the
            // same number, 0xE8 giving U+00E8.
            text += static_cast<wchar_t>(r.u8(offset + i));
            continue;
        }
        const uint16_t c = r.u16(offset + 2 * i);
        // Joins a surrogate pair into one character, as wchar_t holds a whole code point here:
        // 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i skips the
        // low half. A half without its partner is kept as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const uint16_t low = r.u16(offset + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                text += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        text += static_cast<wchar_t>(c);
    }
    context.DrawString(x, y, text);
    return true;
}

} // namespace

bool ReadMetafileHeader(const std::vector<uint8_t>& image, MetafileHeader& header)
{
    if (image.size() < 88)
        return false;
    const Record r(image.data(), static_cast<uint32_t>(std::min<size_t>(image.size(), 0xFFFFFFFFu)));
    const uint32_t size = r.u32(4);
    // The fixed fields end at byte 88, so a shorter header record is refused; a longer one is
    // accepted and its extra bytes are ignored.
    if (r.u32(0) != kHeader || size < 88 || size > image.size() || std::memcmp(image.data() + 40, " EMF", 4) != 0)
        return false;
    header.boundsLeft = r.i32(8);
    header.boundsTop = r.i32(12);
    header.boundsRight = r.i32(16);
    header.boundsBottom = r.i32(20);
    header.frameLeft = r.i32(24);
    header.frameTop = r.i32(28);
    header.frameRight = r.i32(32);
    header.frameBottom = r.i32(36);
    header.version = r.u32(44);
    header.bytes = r.u32(48);
    header.records = r.u32(52);
    header.handles = r.u16(56);
    header.deviceWidthPx = r.i32(72);
    header.deviceHeightPx = r.i32(76);
    header.deviceWidthMm = r.i32(80);
    header.deviceHeightMm = r.i32(84);
    // The caller's header is already filled in when this last check fails, so its fields mean
    // something only after a true result.
    return header.bytes <= image.size();
}

bool PlayMetafile(const std::vector<uint8_t>& image, DrawingContext& context)
{
    MetafileHeader header;
    if (!ReadMetafileHeader(image, header))
        return false;
    std::map<uint32_t, GdiObject> objects;
    const size_t end = header.bytes;
    // The first drawing record starts where the header record says it ends, which may be beyond
    // byte 88: a header of 108 bytes starts the walk at 108.
    size_t at = Record(image.data(), 88).u32(4);
    while (at < end) {
        if (end - at < 8)
            return false;
        const Record head(image.data() + at, 8);
        const uint32_t type = head.u32(0), size = head.u32(4);
        // The minimum of 8 makes every step move forward, so a size of 0 cannot hold the loop in
        // place. Comparing with end - at avoids a sum that could overflow.
        if (size < 8 || size % 4 != 0 || size > end - at)
            return false;
        const Record r(image.data() + at, size);
        // Moves on before the switch, so a break in a case is enough to reach the next record; r
        // still points at the current one.
        at += size;
        switch (type) {
        case kEof:
            return true;
        case kSetBkMode:
            if (!r.has(8, 4))
                return false;
            // Mode 1 is transparent; any other value makes the text opaque.
            context.SetTransparentText(r.u32(8) == 1);
            break;
        case kSetTextAlign:
            if (!r.has(8, 4))
                return false;
            context.SetTextAlignment(r.u32(8));
            break;
        case kSetTextColor:
            if (!r.has(8, 4))
                return false;
            context.SetTextColour(r.u32(8) & 0x00FFFFFF);
            break;
        case kMoveToEx:
        case kLineTo:
            if (!r.has(8, 8))
                return false;
            if (type == kMoveToEx)
                context.MoveTo(r.i32(8), r.i32(12));
            else
                context.LineTo(r.i32(8), r.i32(12));
            break;
        case kCreatePen: {
            // handle index, style, width (a point: x used), colour
            if (!r.has(8, 20))
                return false;
            // Keeps the low four bits, the line style, and drops the higher flags: 0x10002 gives
            // 2. Values 6 to 15 are no style of the enumeration and become solid instead of being
            // cast.
            const uint32_t style = r.u32(12) & 0x0F;
            // Creating under an index already in the table replaces the old object. The mask
            // clears the colour's top byte, leaving 0x00BBGGRR.
            objects[r.u32(8)] =
                DrawPen{style <= 5 ? static_cast<PenStyle>(style) : PenStyle::Solid, r.i32(16), r.u32(24) & 0x00FFFFFF};
            break;
        }
        case kCreateBrushIndirect:
            // handle index, style (1 = hollow), colour, hatch
            if (!r.has(8, 16))
                return false;
            objects[r.u32(8)] = DrawBrush{r.u32(12) == 1, r.u32(16) & 0x00FFFFFF};
            break;
        case kExtCreateFontIndirectW: {
            // handle index, then the logical font: five ints, eight bytes, 32 UTF-16 face units
            if (!r.has(12, 92))
                return false;
            DrawFont font;
            font.height = r.i32(12);
            font.width = r.i32(16);
            font.escapement = r.i32(20);
            font.orientation = r.i32(24);
            font.weight = r.i32(28);
            font.italic = r.u8(32) != 0;
            font.underline = r.u8(33) != 0;
            font.strikeOut = r.u8(34) != 0;
            font.charSet = r.u8(35);
            font.outPrecision = r.u8(36);
            font.clipPrecision = r.u8(37);
            font.quality = r.u8(38);
            font.pitchAndFamily = r.u8(39);
            for (uint32_t i = 0; i < 32; ++i) {
                const uint16_t c = r.u16(40 + 2 * i);
                // The face name ends at the first zero unit; one that fills all 32 units has no
                // terminator and ends with the loop.
                if (c == 0)
                    break;
                font.face += static_cast<wchar_t>(c);
            }
            objects[r.u32(8)] = font;
            break;
        }
        case kSelectObject: {
            if (!r.has(8, 4))
                return false;
            const uint32_t index = r.u32(8);
            GdiObject object;
            // An index that is neither a known stock object nor in the table is passed over
            // without an error, and the previous selection stays in force.
            if (index & kStockFlag) {
                if (stockObject(index, object))
                    select(context, object);
            } else if (auto it = objects.find(index); it != objects.end()) {
                select(context, it->second);
            }
            break;
        }
        case kDeleteObject:
            if (!r.has(8, 4))
                return false;
            // Only the table's entry goes. RasterContext keeps its own copy of what was selected,
            // so deleting a selected object does not change what it draws next. An unknown index
            // does nothing.
            objects.erase(r.u32(8));
            break;
        case kRectangle:
        case kEllipse:
            if (!r.has(8, 16))
                return false;
            if (type == kRectangle)
                context.DrawRectangle(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            else
                context.DrawEllipse(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            break;
        case kPolyline:
        case kPolyline16:
        case kPolygon:
        case kPolygon16: {
            std::vector<DrawingContext::Point> points;
            if (!readPoints(r, type == kPolyline16 || type == kPolygon16, points))
                return false;
            if (type == kPolyline || type == kPolyline16)
                context.DrawPolyline(points);
            else
                context.DrawPolygon(points);
            break;
        }
        case kExtTextOutA:
        case kExtTextOutW:
            if (!readText(r, type == kExtTextOutW, context))
                return false;
            break;
        default:
            break; // a record this program does not write: nothing to draw
        }
    }
    // The image ended without its end record.
    return false;
}
