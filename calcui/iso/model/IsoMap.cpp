#include "calcui/iso/model/IsoMap.h"

#include "calc/veltar/VeltarSolver.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/TypedFields.h"
#include "core/texts/Highest.h"
#include "core/texts/Lowest.h"
#include "reports/rtf/RtfPicture.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

PlotRect FitPlotRect(int l, int t, int r, int b, float a)
{
    PlotRect p{l, t, r, b};
    if (!(a > 0))
        return p;
    if (a >= 1) {
        const double bottom = (r - l) / a + t;
        if (bottom > b)
            p.right = static_cast<int>(l + a * (b - t));
        else
            p.bottom = static_cast<int>(bottom);
    } else {
        const double right = a * (b - t) + l;
        if (right > r)
            p.bottom = static_cast<int>(t + (r - l) / a);
        else
            p.right = static_cast<int>(right);
    }
    return p;
}

IsoMapSettings IsoSettingsFor(const std::wstring& name)
{
    IsoMapSettings settings;
    if (name.find(L"_IdIsocurve") != std::wstring::npos) {
        settings.showIsoLines = true;
        settings.showColourMap = false;
    }
    if (name.find(L"_IdOnlymesh") != std::wstring::npos) {
        settings.showIsoLines = false;
        settings.showColourMap = true;
    }
    return settings;
}

std::vector<float> IsoLevels(float lowest, float highest, float& step)
{
    step = (highest - lowest) / 10.0f;
    std::vector<float> levels;
    float level = lowest == 0.0f ? step : lowest;
    const int count = lowest == 0.0f ? 10 : 11;
    for (int i = 0; i < count; ++i) {
        levels.push_back(level);
        level += step;
    }
    return levels;
}

bool SetupIsoGrid(CSolverVeltar& s, const PlotRect& plot, int cell)
{
    if (cell <= 0)
        cell = 2;
    s.m_ni = plot.Width() / cell;
    s.m_nj = plot.Height() / cell;
    if (s.m_ni <= 0 || s.m_nj <= 0)
        return false;
    s.m_gridStep = s.m_gridRoomWidth / static_cast<float>(s.m_ni);
    return s.AllocGrid();
}

Vec3 ScaleColour(const CSolverVeltar& s, float v)
{
    const float range = s.m_isoMax - s.m_isoMin;
    return ValueToColor(range != 0 ? (v - s.m_isoMin) / range : 0.0f);
}

void ComputeIsoLines(CSolverVeltar& s)
{
    s.InitGrid(0);
    s.PlaceHoles();
    s.m_holeMatrices.resize(static_cast<size_t>(std::max(0, s.m_holeRowCount)));
    s.m_holeDiameters.resize(static_cast<size_t>(std::max(0, s.m_holeRowCount)));
    s.m_holeVelocities.resize(static_cast<size_t>(std::max(0, s.m_holeRowCount)));
    s.BuildHoleMatrices();
    if (s.ComputeVelocityField() == 0)
        WriteLog(L"Velocity computation gone wrong!!\n");
    s.m_isoLevels = IsoLevels(s.m_isoMin, s.m_isoMax, s.m_isoStep);
    s.FreeCellTable();
    for (float level : s.m_isoLevels) {
        std::vector<IsoSegment> segments;
        ExtractIsoLines(s.m_gridPoints, s.m_gridSpeed, s.m_ni, s.m_nj, level, segments);
        s.m_isoLines.push_back(std::move(segments));
    }
}

bool ApplyIsoRange(CSolverVeltar& s, const std::wstring& low, const std::wstring& high, std::wstring* refusal)
{
    std::wstring said;
    double lowest = 0, highest = 0;
    const bool read = ReadTypedFigure(GetLanguageString(txt::Lowest), low, lowest, said) &&
                      ReadTypedFigure(GetLanguageString(txt::Highest), high, highest, said);
    if (refusal)
        *refusal = read ? std::wstring() : said;
    if (!read)
        return false;
    const float a = static_cast<float>(lowest);
    const float b = static_cast<float>(highest);
    if (!(a < b))
        return false;
    s.m_isoMin = a;
    s.m_isoMax = b;
    ComputeIsoLines(s);
    return true;
}

IsoReadout ReadIso(const CSolverVeltar& s, int x, int y, int plotHeight, int cell)
{
    IsoReadout r;
    if (cell <= 0)
        cell = 2;
    const int yb = plotHeight - y;
    r.x = s.m_gridStep * static_cast<float>(x) / static_cast<float>(cell);
    r.y = s.m_gridStep * static_cast<float>(yb) / static_cast<float>(cell);
    int col = x / cell, row = yb / cell;
    if (col < 0 || col >= s.m_ni)
        col = s.m_ni - 1;
    if (row < 0 || row >= s.m_nj)
        row = s.m_nj - 1;
    if (col >= 0 && row >= 0 && static_cast<size_t>(col) < s.m_gridSpeed.size() &&
        static_cast<size_t>(row) < s.m_gridSpeed[col].size())
        r.velocity = s.m_gridSpeed[col][row];
    r.highlight = static_cast<int>(s.m_isoLevels.size());
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < s.m_isoLevels.size(); ++i) {
        const float level = s.m_isoLevels[i];
        if (level - level / 10 <= r.velocity && r.velocity <= level + level / 10) {
            const float d = std::fabs(level - r.velocity);
            if (d < best) {
                best = d;
                r.highlight = static_cast<int>(i);
            }
        }
    }
    r.distance = std::numeric_limits<float>::max();
    for (const holeRowStrip& strip : s.m_strips)
        for (const holeRow& h : strip.rows)
            r.distance = std::min(r.distance, std::hypot(r.x - h.y, r.y - h.z));
    r.texts[0] = L"x: " + FormatFloatPrec(r.x, 2) + L" m";
    r.texts[1] = L"y: " + FormatFloatPrec(r.y, 2) + L" m";
    r.texts[2] = FormatFloatPrec(r.velocity, 2) + L" m/s";
    r.texts[3] = FormatFloatPrec(r.distance, 2) + L" m";
    return r;
}

IsoExportGeometry IsoExportScale(float L, float H, int scale)
{
    IsoExportGeometry g;
    const double w = std::fabs(static_cast<double>(L) * scale), h = std::fabs(static_cast<double>(H) * scale);
    const double big = std::max(w, h);
    if (big > 1e-16) {
        g.f = 1400.0 / big;
        g.z = 85 * std::max(1, static_cast<int>(g.f / 200));
    }
    g.fontHeight = static_cast<int>(g.z / 6.0 * 2);
    const double e = h < w ? h : big;
    g.width = static_cast<int>(big * g.f);
    g.height = static_cast<int>(e * g.f);
    return g;
}

namespace
{

void rgb(cairo_t* cr, int r, int g, int b)
{
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

void colourOf(cairo_t* cr, const Vec3& c)
{
    auto byte = [](double v) { return std::clamp(static_cast<int>(v * 255), 0, 255); };
    rgb(cr, byte(c.x), byte(c.y), byte(c.z));
}

// Text with its top-left corner at (x, y).
void textAt(cairo_t* cr, double x, double y, const std::wstring& text)
{
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_move_to(cr, x, y + fe.ascent);
    cairo_show_text(cr, WideToUtf8(text).c_str());
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

} // namespace

bool ExportIsoImage(const CSolverVeltar& s, const IsoMapSettings& o, const std::wstring& base)
{
    const auto start = std::chrono::steady_clock::now();
    const float L = s.m_gridRoomWidth, H = s.m_gridRoomHeight;
    const IsoExportGeometry g = IsoExportScale(L, H, o.scale);
    const double f = g.f, sp = o.gridSpacing > 0 ? o.gridSpacing : 1.0;
    // The picture lies above the origin (y up is negative); the colour scale reaches y = -413.
    const int width = std::max(g.width, 260) + 1;
    const int height = std::max(g.height, 420) + 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        WriteLog(L"CDlgIsoCurve::ExportImage({}) : the picture cannot be made.", base);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    rgb(cr, 255, 255, 255);
    cairo_paint(cr);
    cairo_translate(cr, 0, height - 1);
    cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, g.fontHeight);
    cairo_set_line_width(cr, 1);

    // Background with the dark pen.
    const int bgW = g.width, bgH = g.height;
    rgb(cr, 255, 255, 255);
    cairo_rectangle(cr, 0, -bgH, bgW, bgH);
    cairo_fill_preserve(cr);
    rgb(cr, 32, 32, 32);
    cairo_stroke(cr);

    // Colour map: two gradient triangles per cell, drawn as a mesh pattern.
    if (o.showColourMap && s.m_ni >= 2 && s.m_nj >= 2 && s.m_gridPoints.size() >= static_cast<size_t>(s.m_ni)) {
        cairo_pattern_t* mesh = cairo_pattern_create_mesh();
        for (int i = 0; i + 1 < s.m_ni; ++i)
            for (int j = 0; j + 1 < s.m_nj; ++j) {
                const int ci[4] = {i, i + 1, i + 1, i};
                const int cj[4] = {j, j, j + 1, j + 1};
                cairo_mesh_pattern_begin_patch(mesh);
                for (int k = 0; k < 4; ++k) {
                    const Vec3& p = s.m_gridPoints[ci[k]][cj[k]];
                    const double x = p.y * f, y = -p.z * f;
                    if (k == 0)
                        cairo_mesh_pattern_move_to(mesh, x, y);
                    else
                        cairo_mesh_pattern_line_to(mesh, x, y);
                }
                for (int k = 0; k < 4; ++k) {
                    const Vec3 c = ScaleColour(s, s.m_gridSpeed[ci[k]][cj[k]]);
                    cairo_mesh_pattern_set_corner_color_rgb(mesh, k, std::clamp(c.x, 0.0, 1.0),
                                                            std::clamp(c.y, 0.0, 1.0), std::clamp(c.z, 0.0, 1.0));
                }
                cairo_mesh_pattern_end_patch(mesh);
            }
        cairo_set_source(cr, mesh);
        cairo_paint(cr);
        cairo_pattern_destroy(mesh);
    }

    // Reference grid and its labels.
    const int ny = static_cast<int>(H / sp), nx = static_cast<int>(L / sp);
    const bool onMap = o.showColourMap;
    for (int k = 0; k < ny; ++k) {
        const double y = -k * sp * f;
        rgb(cr, 159, 159, 159);
        line(cr, 0, y, L * f, y);
        if (k >= 1) {
            onMap ? rgb(cr, 255, 255, 255) : rgb(cr, 0, 0, 0);
            textAt(cr, 6, y, FormatFloatPrec(static_cast<float>(k * sp), 1));
        }
    }
    for (int k = 0; k < nx; ++k) {
        const double x = k * sp * f;
        rgb(cr, 159, 159, 159);
        line(cr, x, 0, x, -H * f);
        onMap ? rgb(cr, 255, 255, 255) : rgb(cr, 0, 0, 0);
        textAt(cr, x + 6, static_cast<int>(-(g.z / 6.0 * 2) - 1), FormatFloatPrec(static_cast<float>(k * sp), 1));
    }

    // Iso-lines in their colours.
    if (o.showIsoLines)
        for (size_t i = 0; i < s.m_isoLines.size() && i < s.m_isoLevels.size(); ++i) {
            colourOf(cr, ScaleColour(s, s.m_isoLevels[i]));
            for (const IsoSegment& seg : s.m_isoLines[i]) {
                cairo_move_to(cr, seg.start.y * f, -seg.start.z * f);
                cairo_line_to(cr, seg.end.y * f, -seg.end.z * f);
            }
            cairo_stroke(cr);
        }

    // Duct outline (the lower half and its diameter for a semicircular duct).
    const double R = s.m_outerDiameter / 2.0;
    cairo_set_line_width(cr, 2.0 * o.scale);
    rgb(cr, 179, 179, 179);
    bool first = true;
    for (int a = 0; a < 360; ++a) {
        if (s.m_gridShape == 2 && a >= 1 && a <= 179)
            continue;
        const double r = a * 0.017453292;
        const double x = (s.m_posOA + std::cos(r) * R) * f, y = -(s.m_posOB + std::sin(r) * R) * f;
        first ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_stroke(cr);

    // Hole rows.
    cairo_set_line_width(cr, 2);
    rgb(cr, 204, 0, 0);
    for (const holeRowStrip& strip : s.m_strips)
        for (const holeRow& h : strip.rows) {
            const double r = h.direction * 0.017453292;
            line(cr, (s.m_posOA + std::cos(r) * R * 0.85) * f, -(s.m_posOB + std::sin(r) * R * 0.85) * f,
                 (s.m_posOA + std::cos(r) * R * 1.15) * f, -(s.m_posOB + std::sin(r) * R * 1.15) * f);
        }

    // Colour scale with its labels and title.
    cairo_set_line_width(cr, 1);
    const int pen = onMap ? 224 : 32;
    rgb(cr, 255, 255, 255);
    cairo_rectangle(cr, 99, -413, 42, 354);
    cairo_fill_preserve(cr);
    rgb(cr, pen, pen, pen);
    cairo_stroke(cr);
    float t = 0;
    for (int k = 0; k <= 10; ++k) {
        const int yk = -60 - 32 * (k + 1);
        colourOf(cr, ValueToColor(t));
        cairo_rectangle(cr, 100, yk, 40, 32);
        cairo_fill(cr);
        onMap ? rgb(cr, 255, 255, 255) : rgb(cr, 0, 0, 0);
        textAt(cr, 150, yk, FormatFloatPrec(s.m_isoMin + t * (s.m_isoMax - s.m_isoMin), o.decimals));
        t += 0.1f;
    }
    onMap ? rgb(cr, 255, 255, 255) : rgb(cr, 0, 0, 0);
    textAt(cr, 100, -56, L"Velocit\u00e0 [m/s]");
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    // To JPEG.
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
            uint8_t* out = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = (px >> 16) & 0xFF;
            out[1] = (px >> 8) & 0xFF;
            out[2] = px & 0xFF;
        }
    cairo_surface_destroy(surface);
    const std::vector<uint8_t> jpeg = EncodeJpeg(image, 100);
    bool written = false;
    if (!jpeg.empty()) {
        if (FILE* file = std::fopen(WideToUtf8(base + L".jpeg").c_str(), "wb")) {
            written = std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
            written = std::fclose(file) == 0 && written;
        }
    }
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    WriteLog(L"CDlgIsoCurve::ExportImage({}) : {}", base, FormatInt(ms));
    if (!written)
        WriteLog(L"CDlgIsoCurve::ExportImage({}) : the picture could not be written.", base);
    return written;
}

PlotRect IsoExportPlot(const CSolverVeltar& s)
{
    const float aspect = s.m_gridRoomHeight != 0 ? s.m_gridRoomWidth / s.m_gridRoomHeight : 1.0f;
    return FitPlotRect(14, 12, 14 + 1156, 12 + 844, aspect);
}

bool ExportIsoMap(CSolverVeltar& s, IsoMapSettings settings, const std::wstring& base)
{
    settings.decimals = 2;
    const PlotRect plot = IsoExportPlot(s);
    if (!SetupIsoGrid(s, plot, settings.cellPixels)) {
        WriteLog(L"Iso-curve map: the grid of {} x {} pixels cannot be made.", plot.Width(), plot.Height());
        return false;
    }
    ComputeIsoLines(s);
    const bool written = ExportIsoImage(s, settings, base);
    s.FreeGrid();
    return written;
}
