// The metafile writer on libEMF. libEMF brings a Win32-style header set whose macros (min, max,
// ERROR, TextOut, CreateFont ...) clash with other headers, so it is included here only, after
// NOMINMAX, and nothing of it leaks into EmfBackend.h.

#include "document/drawing/EmfBackend.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Strings.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fmt/xchar.h>
#include <map>
#include <vector>

#define NOMINMAX
#include <libEMF/emf.h>

namespace
{

// libEMF's wide texts are 16-bit.
std::u16string toUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        if (code >= 0x10000) {
            const uint32_t v = code - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

COLORREF colourRef(uint32_t colour)
{
    return static_cast<COLORREF>(colour & 0x00FFFFFF);
}

template <typename Value> struct ValueLess {
    bool operator()(const Value& a, const Value& b) const { return keyOf(a) < keyOf(b); }
    static std::vector<int64_t> keyOf(const DrawPen& p) { return {static_cast<int>(p.style), p.width, p.colour}; }
    static std::vector<int64_t> keyOf(const DrawBrush& b) { return {b.hollow, b.colour}; }
};

std::wstring& lastFailure()
{
    static thread_local std::wstring text;
    return text;
}

// libEMF writes the file when it is closed and throws when a write fails ("error writing EMF
// stream" on a full disk), from the close and from the destructor alike: every call into it is
// made here, and an exception ends the drawing as a failure with its reason instead of ending the
// program.
class EmfContext final : public MetafileContext
{
  public:
    EmfContext(HDC dc, std::wstring path) : m_dc(dc), m_path(std::move(path)) {}
    ~EmfContext() override { Close(); }

    bool Close() override
    {
        if (!m_dc)
            return m_closed;
        const HDC dc = m_dc;
        m_dc = 0; // whatever happens below, nothing more is drawn or closed
        HENHMETAFILE metafile = 0;
        const bool called = guarded([&] {
            // Stock objects back in, so the drawing's own objects can be deleted.
            SelectObject(dc, GetStockObject(BLACK_PEN));
            SelectObject(dc, GetStockObject(WHITE_BRUSH));
            SelectObject(dc, GetStockObject(SYSTEM_FONT));
            for (auto& [pen, handle] : m_pens)
                DeleteObject(handle);
            for (auto& [brush, handle] : m_brushes)
                DeleteObject(handle);
            for (HFONT handle : m_fonts)
                DeleteObject(handle);
            metafile = CloseEnhMetaFile(dc);
        });
        // The library writes its last buffer as it closes the file and does not look at the
        // result: on a full disk the file ends short, without its end record, and the close seems
        // to succeed. The file itself says whether it is whole.
        const int closeError = errno;
        m_closed = called && metafile != 0 && m_reason.empty();
        if (called && !metafile && m_reason.empty())
            m_reason = L"the metafile could not be completed";
        if (m_closed) {
            const std::wstring whole = MetafileWholeness(m_path);
            if (!whole.empty()) {
                m_closed = false;
                m_reason = L"the metafile is not whole: " + whole + L" (" +
                           Utf8ToWide(std::strerror(closeError != 0 ? closeError : ENOSPC)) + L")";
            }
        }
        if (metafile)
            guarded([&] { DeleteEnhMetaFile(metafile); }); // releases the handle; the file stays
        if (!m_closed)
            lastFailure() = m_reason;
        return m_closed;
    }

    std::wstring FailureReason() const override { return m_reason; }

    DrawPen SelectPen(const DrawPen& pen) override
    {
        const DrawPen previous = m_pen;
        m_pen = pen;
        if (!m_dc)
            return previous;
        guarded([&] {
            if (pen == DrawPen()) {
                SelectObject(m_dc, GetStockObject(BLACK_PEN));
                return;
            }
            auto it = m_pens.find(pen);
            if (it == m_pens.end())
                it = m_pens.emplace(pen, CreatePen(static_cast<int>(pen.style), pen.width, colourRef(pen.colour)))
                         .first;
            SelectObject(m_dc, it->second);
        });
        return previous;
    }

    DrawBrush SelectBrush(const DrawBrush& brush) override
    {
        const DrawBrush previous = m_brush;
        m_brush = brush;
        if (!m_dc)
            return previous;
        guarded([&] {
            if (brush.hollow) {
                SelectObject(m_dc, GetStockObject(NULL_BRUSH));
                return;
            }
            if (brush == DrawBrush()) {
                SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
                return;
            }
            auto it = m_brushes.find(brush);
            if (it == m_brushes.end())
                it = m_brushes.emplace(brush, CreateSolidBrush(colourRef(brush.colour))).first;
            SelectObject(m_dc, it->second);
        });
        return previous;
    }

    DrawFont SelectFont(const DrawFont& font) override
    {
        const DrawFont previous = m_font;
        m_font = font;
        if (!m_dc)
            return previous;
        guarded([&] {
            if (font == DrawFont()) {
                SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
                return;
            }
            const std::u16string face = toUtf16(font.face.substr(0, 31));
            HFONT handle = CreateFontW(font.height, font.width, font.escapement, font.orientation, font.weight,
                                       font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
                                       font.clipPrecision, font.quality, font.pitchAndFamily,
                                       reinterpret_cast<LPCWSTR>(face.c_str()));
            m_fonts.push_back(handle);
            SelectObject(m_dc, handle);
        });
        return previous;
    }

    void SetTextColour(uint32_t colour) override
    {
        if (m_dc)
            guarded([&] { SetTextColor(m_dc, colourRef(colour)); });
    }
    void SetTextAlignment(unsigned flags) override
    {
        if (m_dc)
            guarded([&] { SetTextAlign(m_dc, flags); });
    }
    void SetTransparentText(bool transparent) override
    {
        if (m_dc)
            guarded([&] { SetBkMode(m_dc, transparent ? TRANSPARENT : OPAQUE); });
    }
    void MoveTo(int x, int y) override
    {
        if (m_dc)
            guarded([&] { MoveToEx(m_dc, x, y, nullptr); });
    }
    void LineTo(int x, int y) override
    {
        if (m_dc)
            guarded([&] { ::LineTo(m_dc, x, y); });
    }
    void DrawPolyline(const std::vector<Point>& points) override
    {
        if (!m_dc || points.size() < 2)
            return;
        std::vector<POINT> p = toPoints(points);
        guarded([&] { Polyline(m_dc, p.data(), static_cast<INT>(p.size())); });
    }
    void DrawPolygon(const std::vector<Point>& points) override
    {
        if (!m_dc || points.size() < 2)
            return;
        std::vector<POINT> p = toPoints(points);
        guarded([&] { Polygon(m_dc, p.data(), static_cast<INT>(p.size())); });
    }
    void DrawRectangle(int left, int top, int right, int bottom) override
    {
        if (m_dc)
            guarded([&] { Rectangle(m_dc, left, top, right, bottom); });
    }
    void DrawEllipse(int left, int top, int right, int bottom) override
    {
        if (m_dc)
            guarded([&] { Ellipse(m_dc, left, top, right, bottom); });
    }
    void DrawString(int x, int y, const std::wstring& text) override
    {
        if (!m_dc || text.empty())
            return;
        const std::u16string wide = toUtf16(text);
        guarded([&] { TextOutW(m_dc, x, y, reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<INT>(wide.size())); });
    }

  private:
    // Runs calls into libEMF; false (and the reason kept, the first one) when one threw. The
    // drawing then draws nothing more; Close still ends it, and fails.
    template <typename Calls> bool guarded(Calls calls)
    {
        try {
            errno = 0;
            calls();
            return true;
        } catch (const std::exception& e) {
            keepReason(e.what());
        } catch (...) {
            keepReason("an unknown error of the metafile library");
        }
        return false;
    }
    void keepReason(const char* what)
    {
        if (!m_reason.empty())
            return;
        m_reason = Utf8ToWide(what);
        // The library's message does not say why a write failed; the system does.
        if (errno != 0)
            m_reason += L" (" + Utf8ToWide(std::strerror(errno)) + L")";
    }

    static std::vector<POINT> toPoints(const std::vector<Point>& points)
    {
        std::vector<POINT> p(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            p[i].x = points[i].x;
            p[i].y = points[i].y;
        }
        return p;
    }

    HDC m_dc = 0;
    std::wstring m_path;
    bool m_closed = false;
    std::wstring m_reason;
    DrawPen m_pen;
    DrawBrush m_brush;
    DrawFont m_font;
    std::map<DrawPen, HPEN, ValueLess<DrawPen>> m_pens;
    std::map<DrawBrush, HBRUSH, ValueLess<DrawBrush>> m_brushes;
    std::vector<HFONT> m_fonts;
};

} // namespace

std::unique_ptr<MetafileContext> CreateMetafileContext(const std::wstring& path)
{
    if (path.empty())
        return nullptr;
    // The folder part is resolved like every other path of the program ('\' and case); the file
    // itself is new.
    const std::string file = ResolvePath(path);
    HDC dc = 0;
    try {
        errno = 0;
        dc = CreateEnhMetaFileA(0, file.c_str(), nullptr, nullptr);
    } catch (const std::exception& e) {
        lastFailure() = Utf8ToWide(e.what());
        return nullptr;
    }
    if (!dc) {
        lastFailure() = errno != 0 ? Utf8ToWide(std::strerror(errno)) : std::wstring(L"it cannot be created");
        return nullptr;
    }
    return std::make_unique<EmfContext>(dc, path);
}

std::wstring LastMetafileFailure()
{
    return lastFailure();
}

void ClearMetafileFailure()
{
    lastFailure().clear();
}

std::wstring MetafileWholeness(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(bytes, path))
        return L"it cannot be read back";
    auto word = [&bytes](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    // The header record: type 1, the signature " EMF" at 40, the file's size in bytes at 48.
    constexpr uint32_t kHeaderType = 1, kSignature = 0x464D4520, kEndType = 14;
    if (bytes.size() < 88 || word(0) != kHeaderType || word(40) != kSignature)
        return fmt::format(L"it holds {} bytes and no metafile header", bytes.size());
    const uint32_t declared = word(48);
    if (bytes.size() != declared)
        return fmt::format(L"it holds {} of its {} bytes", bytes.size(), declared);
    // The end record's last word repeats its size, so the record is found from the file's end
    // (libEMF leaves that word 0 in its end record of 20 bytes, having no palette).
    uint32_t endSize = word(bytes.size() - 4);
    if (endSize == 0)
        endSize = 20;
    if (endSize < 20 || endSize > bytes.size() - 88 || word(bytes.size() - endSize) != kEndType ||
        word(bytes.size() - endSize + 4) != endSize)
        return L"it does not end with the metafile's end record";
    return std::wstring();
}
