// The developed-duct DXF drawing.
//
// Everything that can refuse the drawing is checked before the file is opened, and the file is
// written under a temporary name and renamed at the end: the workshop never gets a partial sheet.

#include "calc/veltar/VeltarDxf.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/dxf/DxfDrawing.h"
#include "calc/veltar/VeltarSolver.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"

#include <dl_dxf.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// One perforated band as read from the duct, in the units stored there: alfa in degrees, distances
// in metres, turned into millimetres only while drawing. A row count outside
// 0..kVeltarMaxRowsPerBand is held as -1, which the check before drawing refuses.
struct Band {
    float alfa = 0;
    int rows = 0;
    float rowDistance = 0;
    float diameter = 0;
    float pitch = 0;
    int stagger = 0;
};

// Sheet geometry in millimetres, apart from cut, which is in degrees. The perforated part runs up
// the y axis and the circumference along x; mx and my are the margins that keep the outline off
// the origin.
struct Sheet {
    float C = 0; // width of the developed circumference
    float cut = 180;
    float Lp = 0; // perforated length
    float Ls = 0; // half socket at each end
    float offset = 0;
    float tab = 0;
    float inset = 0;
    float mx = 0;
    float my = 0;
    float H = 0;
};

const DL_Attributes kEntity("0", 256, -1, "BYLAYER", 1.0);

void line(DL_Dxf& dxf, DL_WriterA& dw, double x1, double y1, double x2, double y2)
{
    dxf.writeLine(dw, DL_LineData(x1, y1, 0.0, x2, y2, 0.0), kEntity);
}

// A hole of a row: where it is drawn (x), or not drawn when it does not fit on the sheet.
struct Hole {
    double x = 0;
    double y = 0;
    bool drawn = false;
};

// Places a hole at x (before wrapping) on the sheet between left and right: as it is, or wrapped
// once around the duct (x +- C); a hole that would cross an edge is not drawn.
Hole placeHole(double x, double y, double r, const Sheet& s)
{
    // Both tests are strict, so a hole that just touches an edge is left out. With C = 1000, mx =
    // 100 and offset 0, a hole of radius 5 at x = 50 fails unwrapped, then fits at 1050 between
    // 100 and 1100.
    const double left = s.mx + s.offset;
    const double right = s.C + s.mx - s.offset;
    for (const double candidate : {x, x + s.C, x - s.C})
        if (left < candidate - r && candidate + r < right)
            return {candidate, y, true};
    return {x, y, false};
}

} // namespace

// Draws the first duct found. The numbers are read, overridden from the project if enabled,
// checked, and only then drawn; warning may be null.
bool ExportDxfSviluppoTubo(SolarDoc* sub, const std::wstring& path, int* warning)
{
    // Cleared first, so a refused or failed export leaves 0 behind.
    if (warning)
        *warning = 0;
    std::vector<SolarObject*> ducts;
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"TUBAZIONE", ducts, true);
    if (!sub || ducts.empty()) {
        LogPreloadFailure(L"Veltar");
        return false;
    }
    Vars duct = BuildItemEntry(*ducts.front());
    Vars project(sub->projectVars);

    Sheet s;
    const float D = duct.GetFloat(keys::kIntDiameter, 0.0f) * 1000.0f;
    s.C = D * 3.1415927f;
    s.cut = duct.GetFloat(keys::kAlphaTaglio, 180.0f);
    s.Lp = duct.GetFloat(keys::kLMicroforato, 0.0f) * 1000.0f;
    // Half a socket at each end, so H adds one whole socket length to Lp.
    s.Ls = duct.GetFloat(keys::kLBicchieratura, 0.0f) * 1000.0f * 0.5f;
    const int count = GetVarInt(duct, keys::kNFasce, 0);
    // Checked before the count sizes the vector.
    if (count < 0 || count > kVeltarMaxBands) {
        WriteLog(L"ERRORE Esportazione DXF sviluppo tubo: n_fasce = {}; accepted 0..{}", count, kVeltarMaxBands);
        return false;
    }
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const std::wstring b = FormatInt(i);
        Band& band = bands[static_cast<size_t>(i - 1)];
        band.alfa = duct.GetFloat(keys::kAlfaPrefix + b, 0.0f);
        const float rows = duct.GetFloat(keys::kNFileFasciaPrefix + b, 0.0f);
        // The range is tested on the float because converting an out-of-range value to int is
        // undefined; NaN fails both comparisons and also becomes -1. A fraction is cut off.
        band.rows = rows >= 0.0f && rows <= static_cast<float>(kVeltarMaxRowsPerBand) ? static_cast<int>(rows) : -1;
        band.rowDistance = duct.GetFloat(keys::kDistFilePrefix + b, 0.0f);
        band.diameter = duct.GetFloat(keys::kDiamForiFasciaPrefix + b, 0.0f);
        band.pitch = duct.GetFloat(keys::kPassoForiPrefix + b, 0.0f);
        const std::wstring stagger = duct.Get(L"sfalsa_" + b, L"");
        band.stagger = veltar::MatchesText(stagger, veltar::kTextStaggerTwo)   ? 2
                       : veltar::MatchesText(stagger, veltar::kTextStaggerOne) ? 1
                                                                               : 0;
    }
    const bool semicircular = duct.Get(keys::kShapeInt, L"") == L"SEMICIRC";
    // A quarter of the circumference is dropped on each side, leaving a sheet C / 2 wide.
    s.offset = semicircular ? s.C * 0.25f : 0.0f;
    // The project's values replace the duct's as a set: one missing from the project becomes 180
    // or 0 and does not fall back to the duct's.
    if (project.GetBool(keys::kEnableDxfOption, L"0")) {
        s.cut = project.GetFloat(keys::kAlphaTaglio, 180.0f);
        s.Lp = project.GetFloat(keys::kLMicroforato, 0.0f) * 1000.0f;
        s.Ls = project.GetFloat(keys::kLBicchieratura, 0.0f) * 1000.0f * 0.5f;
        // Tab and inset stay 0 for a semicircular duct, so offset and tab are never both in use.
        if (veltar::MatchesText(project.Get(L"SC_ENABLE_DXF", L""), 105) && !semicircular) {
            s.tab = project.GetFloat(L"SC_LSC_VALUE", 0.0f) * 1000.0f;
            s.inset = project.GetFloat(L"SC_HSC_VALUE", 0.0f) * 1000.0f;
        }
    }
    s.mx = s.C * 10.0f / 100.0f;
    s.my = (s.Ls + s.Lp) * 10.0f / 100.0f;
    s.H = s.Lp + 2.0f * s.Ls;

    // Every band is checked before anything is written.
    long holes = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        const Band& band = bands[i];
        if (band.rows < 0) {
            WriteLog(L"ERRORE Esportazione DXF sviluppo tubo: n_file_fascia_{} outside 0..{}.", static_cast<int>(i + 1),
                     kVeltarMaxRowsPerBand);
            return false;
        }
        const float p = band.pitch * 1000.0f;
        // The pitch is the step of the drawing loop, which would not advance with zero. The
        // negated comparison refuses NaN as well, and a band without rows still needs a valid
        // pitch.
        if (!(p > 1.1754944e-38f)) {
            WriteLog(L"ERRORE Esportazione DXF sviluppo tubo: passo longitudinale troppo piccolo.");
            return false;
        }
        // An upper estimate per row: Lp = 1000 and p = 20 count 52, while an unstaggered row has
        // 51. The quotient is capped before the conversion so that a tiny pitch cannot exceed the
        // range of long.
        holes += static_cast<long>(band.rows) * (static_cast<long>(std::min(s.Lp / p, 1e9f)) + 2);
        if (holes > kVeltarDxfMaxHoles) {
            WriteLog(L"ERRORE Esportazione DXF sviluppo tubo: more than {} holes (passo_fori_{} = {:g} m).",
                     kVeltarDxfMaxHoles, static_cast<int>(i + 1), static_cast<double>(band.pitch));
            return false;
        }
    }

    WriteLog(L"Inizio esportazione DXF sviluppo tubo.");
    DxfDrawing drawing;
    if (!drawing.Open(WideToUtf8(path))) {
        WriteLog(L"ERRORE Esportazione DXF sviluppo tubo: impossibile salvare file DXF.");
        return false;
    }
    // The view centred on the sheet.
    DxfView view;
    view.centreX = s.C + s.mx;
    view.centreY = s.Ls + s.Lp + s.my;
    view.height = s.H + 2.0 * s.my;
    drawing.BeginBlocks(view, {});
    drawing.BeginEntities();
    DL_Dxf& dxf = drawing.Dxf();
    DL_WriterA& dw = drawing.Writer();

    const double C = s.C, mx = s.mx, my = s.my, H = s.H, o = s.offset, a = s.tab, t = s.inset;
    // The four main edges. Without tab and inset they close a rectangle of C - 2o by H; with a tab
    // the left edge moves out by a and the right one by 2a, both shortened by t at each end.
    line(dxf, dw, mx + o, my, C + mx - o + a, my);
    line(dxf, dw, C + mx - o + 2 * a, my + t, C + mx - o + 2 * a, my + H - t);
    line(dxf, dw, C + mx - o + a, my + H, mx + o, my + H);
    line(dxf, dw, mx + o - a, my + H - t, mx + o - a, my + t);
    // Joins the shifted side edges to the top and bottom lines with steps at the four corners. The
    // offset o is absent here because it is 0 whenever a or t is set.
    if (a > 0 || t > 0) {
        line(dxf, dw, C + mx + a, my, C + mx + a, my + t);
        line(dxf, dw, C + mx + a, my + t, C + mx + 2 * a, my + t);
        line(dxf, dw, C + mx + a, my + H - t, C + mx + 2 * a, my + H - t);
        line(dxf, dw, C + mx + a, my + H, C + mx + a, my + H - t);
        line(dxf, dw, mx, my + H - t, mx - a, my + H - t);
        line(dxf, dw, mx, my + H, mx, my + H - t);
        line(dxf, dw, mx, my, mx, my + t);
        line(dxf, dw, mx, my + t, mx - a, my + t);
    }

    bool leftOut = false;
    for (const Band& band : bands) {
        const double rd = band.rowDistance * 1000.0;
        const double r = band.diameter * 1000.0 * 0.5;
        const double p = band.pitch * 1000.0;
        // The band's angle measured from the cut, which lies on the sheet's left edge. For alfa =
        // 90 and cut = 180, -90 becomes 270, three quarters of the way across.
        double phi = band.alfa - s.cut;
        while (phi < 0)
            phi += 360.0;
        while (phi > 360.0)
            phi -= 360.0;
        const double xb = mx + phi * C / 360.0;
        const int n = band.rows;
        // Centres the rows on the band: 4 rows 10 mm apart start 15 mm left of xb and end 15 mm
        // right of it.
        const double x0 = xb - 0.5 * (n - 1) * rd;
        for (int k = 1; k <= n; ++k) {
            const double x = x0 + (k - 1) * rd;
            double y = my + s.Ls;
            // Moves alternate rows up by half a pitch; k starts at 1, so stagger 1 shifts the
            // first row and stagger 2 the second.
            if ((band.stagger == 1 && k % 2 == 1) || (band.stagger == 2 && k % 2 == 0))
                y += p * 0.5;
            // The values are single precision (0.1 m is 100.0000015 mm): a thousandth of a
            // millimetre keeps the hole that ends the perforated length.
            const double end = my + s.Ls + s.Lp + 1e-3;
            for (; y <= end; y += p) {
                const Hole hole = placeHole(x, y, r, s);
                if (hole.drawn)
                    dxf.writeCircle(dw, DL_CircleData(hole.x, hole.y, 0.0, r), kEntity);
                else
                    leftOut = true;
                // With a tab, a hole reaching into the first a millimetres of the circumference is
                // still drawn, but raises the same warning as one left out.
                if (a > 0 && hole.x - r < mx + a)
                    leftOut = true;
            }
        }
    }
    // The drawing counts as exported only once this succeeds; the warning is set after it.
    if (!drawing.Finish()) {
        WriteLog(L"ERRORE Esportazione DXF sviluppo tubo: impossibile salvare file DXF.");
        return false;
    }
    if (warning && leftOut)
        *warning = 1;
    WriteLog(L"Fine esportazione DXF sviluppo tubo.");
    return true;
}
