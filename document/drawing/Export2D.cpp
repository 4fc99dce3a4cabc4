#include "document/drawing/Export2D.h"

#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "document/project/Hooks.h"
#include "document/objects/ObjectScene.h"
#include "document/project/SolarDoc.h"
#include "document/drawing/EmfBackend.h"

#include <algorithm>
#include <cmath>

namespace
{

bool optionOn(Vars* options, const wchar_t* key)
{
    if (!options)
        return true;
    return options->Get(key, GetLanguageString(105)) != GetLanguageString(106);
}

// Model units to logical units: x to the right, y upwards on the page (the metafile's y grows
// downwards), truncated toward zero.
int toDeviceX(double x, double scale)
{
    return static_cast<int>(x * scale);
}
int toDeviceY(double y, double scale)
{
    return static_cast<int>(-y * scale);
}

} // namespace

Draw2DItemsFn& Disegna2DHook()
{
    static Draw2DItemsFn hook = nullptr;
    return hook;
}

Draw2DDimensionsFn& DisegnaQuote2DHook()
{
    static Draw2DDimensionsFn hook = nullptr;
    return hook;
}

bool Export2DMetafile(Vars* options, SolarDoc& sub, const std::wstring& path)
{
    if (path.empty())
        return false;
    const bool numbers = optionOn(options, L"PRINT_ENABLE_NUM");
    const bool accessories = optionOn(options, L"PRINT_ENABLE_ACC");
    const bool dimensions = optionOn(options, L"PRINT_ENABLE_QUOTE");

    std::unique_ptr<MetafileContext> dc = CreateMetafileContext(path);
    if (!dc) {
        WriteLog(L"ERROR - Export2DMetafile, the metafile %s cannot be created: %s", path.c_str(),
                 LastMetafileFailure().c_str());
        Ui().MessageBox(L"Unable to create MetaFile", L"Errore!", MB_OK);
        return false;
    }

    Vars& settings = ConfigVars();
    const int extensionWidth = ReadLeadingInt(settings.Get(L"spessoreEstensione", L"1"));
    const int dimensionWidth = ReadLeadingInt(settings.Get(L"spessoreQuota", L"1"));
    const double arrowHeight = settings.GetFloat(L"stileFrecciaAltezza", 0) / 2000.0;
    const double arrowWidth = settings.GetFloat(L"stileFrecciaLarghezza", 0) / 2000.0;
    const DrawPen itemPen{PenStyle::Solid, 1, MakeColour(0, 0, 0)};
    const DrawPen accessoryPen{PenStyle::Solid, 1, MakeColour(160, 160, 160)};
    const DrawPen framePen{PenStyle::Solid, 1, MakeColour(255, 255, 255)};
    const DrawPen extensionPen{PenStyle::Dash, extensionWidth, MakeColour(160, 160, 160)};
    const DrawPen dimensionPen{PenStyle::Solid, dimensionWidth, MakeColour(0, 0, 0)};
    const DrawPen previousPen = dc->SelectPen(itemPen);

    ObjectScene& scene = sub.scene;
    scene.UpdateBounds();
    scene.UpdateAll();
    scene.UpdateBounds();
    const Vec3 lo = scene.boundsMin, hi = scene.boundsMax;
    const double extX = std::fabs(hi.x - lo.x), extY = std::fabs(hi.y - lo.y);
    const double f = std::max(extX, extY);
    if (f > 1e-16) {
        sub.drawScale = 700.0 / f;
        const double h = sub.drawScale / 200.0;
        sub.drawTextHeight = h >= 1 ? 85 * static_cast<int>(std::trunc(h)) : 85;
    }
    // A drawing shown smaller than the screen (a report's picture) asks for larger numbers.
    if (options && options->Contains(L"PRINT_LABEL_SIZE")) {
        const int labelSize = ReadLeadingInt(options->Get(L"PRINT_LABEL_SIZE", L"0"));
        if (labelSize > 0 && labelSize <= 1000)
            sub.drawTextHeight = labelSize;
    }

    dc->SelectPen(accessoryPen);
    if (accessories && Disegna2DHook())
        Disegna2DHook()(sub, L"ACCESSORY", false, *dc);
    dc->SelectPen(itemPen);
    if (Disegna2DHook())
        Disegna2DHook()(sub, L"STANDARD", numbers, *dc);
    if (dimensions && DisegnaQuote2DHook()) {
        dc->SelectPen(extensionPen);
        DisegnaQuote2DHook()(0, arrowWidth, arrowHeight, *dc, sub);
        dc->SelectPen(dimensionPen);
        DisegnaQuote2DHook()(1, arrowWidth, arrowHeight, *dc, sub);
    }

    // Three white lines fix the picture's extent to a square of side f around the drawing.
    dc->SelectPen(framePen);
    const double s = sub.drawScale;
    const double mx = (f - extX) * 0.5, my = (f - extY) * 0.5;
    dc->MoveTo(toDeviceX(lo.x - mx, s), toDeviceY(lo.y - my, s));
    dc->LineTo(toDeviceX(lo.x - mx, s), toDeviceY(hi.y + my, s));
    dc->LineTo(toDeviceX(hi.x + mx, s), toDeviceY(hi.y + my, s));
    dc->LineTo(toDeviceX(hi.x + mx, s), toDeviceY(lo.y - my, s));

    dc->SelectPen(previousPen);
    // Closing also releases the drawing's pens and fonts (the sub-project keeps no font).
    // A metafile that could not be completed (a full disk) is not a written drawing.
    if (!dc->Close()) {
        WriteLog(L"ERROR - Export2DMetafile, the metafile %s could not be completed: %s", path.c_str(),
                 dc->FailureReason().c_str());
        return false;
    }
    return true;
}

void InstallExport2DMetafile()
{
    Export2DMetafileHook() = &Export2DMetafile;
}
