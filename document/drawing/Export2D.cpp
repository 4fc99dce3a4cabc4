#include "document/drawing/Export2D.h"

#include "core/LanguageText.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "core/texts/Error_31813.h"
#include "core/texts/No.h"
#include "core/texts/UnableToCreateMetaFile.h"
#include "core/texts/Yes.h"
#include "document/drawing/DrawingKeys.h"
#include "document/drawing/EmfBackend.h"
#include "document/drawing/FlexOutline.h"
#include "document/model/Model.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/ObjectScene.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{

bool optionOn(Vars* options, const wchar_t* key)
{
    if (!options)
        return true;
    return options->Get(key, GetLanguageString(txt::Yes)) != GetLanguageString(txt::No);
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

// A rectangle in logical units (y grows downwards, as in the metafile).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

Box around(const std::vector<Vec3>& points, double scale, double margin = 0)
{
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const Vec3& p : points) {
        b.left = std::min(b.left, p.x * scale), b.right = std::max(b.right, p.x * scale);
        b.top = std::min(b.top, -p.y * scale), b.bottom = std::max(b.bottom, -p.y * scale);
    }
    b.left -= margin, b.top -= margin, b.right += margin, b.bottom += margin;
    return b;
}

// What an item covers on the drawing: its drawn model's box, or the boxes of its tube's pieces for
// a flexible pipe (an L-shaped pipe covers its two legs, not the square between them); and the place
// of its number, as the drawing puts a number.
struct Drawn {
    Object* object = nullptr;
    int32_t id = 0; // the placed item's
    std::vector<Box> covers;
    Vec3 anchor;
};

Drawn drawnItem(Object& object, double scale)
{
    Drawn d;
    d.object = &object;
    const FlexOutline pipe = FlexOutline::Of(object);
    if (pipe.drawn) {
        for (size_t i = 0; i + 1 < pipe.centre.size(); ++i)
            d.covers.push_back(around({pipe.left[i], pipe.right[i], pipe.left[i + 1], pipe.right[i + 1]}, scale));
        d.anchor = pipe.middle;
        return d;
    }
    std::vector<Vec3> points;
    if (object.model && object.model->LoadGeometry())
        for (const Vec3& v : object.model->vertices) {
            Vec4 p(v.x, v.y, v.z, 1);
            if (object.elongation != 1.0f)
                p.ScaleY(object.elongation);
            const Vec4 w = object.world.Transform(p);
            points.emplace_back(w.x, w.y, w.z);
        }
    if (!points.empty())
        d.covers.push_back(around(points, scale));
    if (object.connections.size() > 1) {
        const Vec3 a = FramePosition(object.connections[0].world), b = FramePosition(object.connections[1].world);
        d.anchor = Vec3((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
    } else if (!points.empty()) {
        const Box& b = d.covers.front();
        d.anchor = Vec3((b.left + b.right) / 2 / scale, -(b.top + b.bottom) / 2 / scale, 0);
    } else {
        d.anchor = FramePosition(object.world);
    }
    return d;
}

// The labels of a report's drawing ("PRINT_LABELS": "itemId=text;itemId=text ..."), by placed item.
std::map<int32_t, std::wstring> labelsOf(Vars* options)
{
    std::map<int32_t, std::wstring> labels;
    if (!options || !options->Contains(keys::kPrintLabels))
        return labels;
    const std::wstring text = options->Get(keys::kPrintLabels, L"");
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find(L';', from);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring entry = text.substr(from, end - from);
        from = end + 1;
        const size_t eq = entry.find(L'=');
        if (eq != std::wstring::npos && eq + 1 < entry.size())
            labels[ReadLeadingInt(entry.substr(0, eq))] = entry.substr(eq + 1);
    }
    return labels;
}

// Draws each label at its item's place when no other item covers it there, else beside the
// drawing, right of everything drawn, with a line to its item; labels never overlap one another.
// Returns the box the labels took beside the drawing (empty when none went there).
Box placeLabels(SolarDoc& sub, const std::map<int32_t, std::wstring>& labels, MetafileContext& dc)
{
    const double s = sub.drawScale;
    const int height = std::max(1, static_cast<int>(std::lround(sub.drawTextHeight * 96.0 / 720.0)));
    std::vector<Drawn> drawn;
    for (SolarObject* item : sub.items) {
        if (!item || !item->object)
            continue;
        const std::wstring type = item->object->vars.GetText(keys::kObjType);
        if (type == L"STANDARD" || type == L"FLEXIBLE" || type == L"ACCESSORY") {
            drawn.push_back(drawnItem(*item->object, s));
            drawn.back().id = item->id;
        }
    }
    double right = -1e300;
    for (const Drawn& d : drawn)
        for (const Box& b : d.covers)
            right = std::max(right, b.right);
    auto textBox = [&](double x, double top, const std::wstring& text) {
        const double width = 0.6 * height * static_cast<double>(text.size());
        return Box{x - width / 2, top, x + width / 2, top + height};
    };
    std::vector<Drawn*> order;
    for (Drawn& d : drawn)
        if (labels.count(d.id))
            order.push_back(&d);
    // Top to bottom, so the labels beside the drawing keep the order of their items.
    std::sort(order.begin(), order.end(), [](const Drawn* a, const Drawn* b) { return a->anchor.y > b->anchor.y; });
    std::vector<Box> taken;
    Box aside{1e300, 1e300, -1e300, -1e300};
    const double column = right + 2.5 * height;
    double nextTop = -1e300;
    DrawFont font;
    CreateArialFont(font, height, 0);
    const DrawFont previous = dc.SelectFont(font);
    dc.SetTextAlignment(kAlignCenter | kAlignTop);
    for (Drawn* d : order) {
        const std::wstring& text = labels.at(d->id);
        const double x = d->anchor.x * s, y = -d->anchor.y * s;
        Box own = textBox(x, y, text);
        bool free = true;
        for (const Drawn& other : drawn)
            for (const Box& b : other.covers)
                free = free && (&other == d || !b.Overlaps(own));
        for (const Box& b : taken)
            free = free && !b.Overlaps(own);
        if (free) {
            taken.push_back(own);
            dc.DrawString(static_cast<int>(x), static_cast<int>(y), text);
            continue;
        }
        // Beside the drawing, level with its item unless a label above is in the way.
        const double top = std::max(y - height / 2.0, nextTop);
        own = textBox(column, top, text);
        nextTop = own.bottom + height * 0.4;
        taken.push_back(own);
        aside.left = std::min(aside.left, own.left), aside.right = std::max(aside.right, own.right);
        aside.top = std::min(aside.top, own.top), aside.bottom = std::max(aside.bottom, own.bottom);
        dc.MoveTo(static_cast<int>(own.left - height * 0.3), static_cast<int>(top + height / 2.0));
        dc.LineTo(static_cast<int>(x), static_cast<int>(y));
        dc.DrawString(static_cast<int>(column), static_cast<int>(top), text);
    }
    dc.SelectFont(previous);
    return aside;
}

} // namespace

bool Export2DMetafile(Vars* options, SolarDoc& sub, const std::wstring& path, const Drawing2DPainters& painters)
{
    if (path.empty())
        return false;
    const bool numbers = optionOn(options, L"PRINT_ENABLE_NUM");
    const bool accessories = optionOn(options, L"PRINT_ENABLE_ACC");
    const bool dimensions = optionOn(options, L"PRINT_ENABLE_QUOTE");

    std::unique_ptr<MetafileContext> dc = CreateMetafileContext(path);
    if (!dc) {
        WriteLog(L"ERROR - Export2DMetafile, the metafile {} cannot be created: {}", path,
                 LastMetafileFailure());
        Ui().MessageBox(GetLanguageString(txt::UnableToCreateMetaFile), GetLanguageString(txt::Error_31813), MB_OK);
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
    if (options && options->Contains(keys::kPrintLabelSize)) {
        const int labelSize = ReadLeadingInt(options->Get(keys::kPrintLabelSize, L"0"));
        if (labelSize > 0 && labelSize <= 1000)
            sub.drawTextHeight = labelSize;
    }

    dc->SelectPen(accessoryPen);
    if (accessories && painters.items)
        painters.items(sub, L"ACCESSORY", false, *dc);
    // A report numbers the items its sections describe, and those only (PRINT_LABELS); every other
    // drawing numbers its items by their place in the pose.
    const std::map<int32_t, std::wstring> labels = labelsOf(options);
    const bool labelled = options && options->Contains(keys::kPrintLabels);
    dc->SelectPen(itemPen);
    if (painters.items) {
        painters.items(sub, L"STANDARD", numbers && !labelled, *dc);
        painters.items(sub, L"FLEXIBLE", numbers && !labelled, *dc);
    }
    Box aside{1e300, 1e300, -1e300, -1e300};
    if (numbers && labelled)
        aside = placeLabels(sub, labels, *dc);
    if (dimensions && painters.dimensions) {
        dc->SelectPen(extensionPen);
        painters.dimensions(0, arrowWidth, arrowHeight, *dc, sub);
        dc->SelectPen(dimensionPen);
        painters.dimensions(1, arrowWidth, arrowHeight, *dc, sub);
    }

    // Three white lines fix the picture's extent to a square of side f around the drawing (and the
    // labels beside it).
    dc->SelectPen(framePen);
    const double s = sub.drawScale;
    Vec3 low = lo, high = hi;
    if (aside.right > aside.left && s > 0) {
        low.x = std::min(low.x, aside.left / s), high.x = std::max(high.x, aside.right / s);
        low.y = std::min(low.y, -aside.bottom / s), high.y = std::max(high.y, -aside.top / s);
    }
    const double side = std::max(std::fabs(high.x - low.x), std::fabs(high.y - low.y));
    const double mx = (side - std::fabs(high.x - low.x)) * 0.5, my = (side - std::fabs(high.y - low.y)) * 0.5;
    dc->MoveTo(toDeviceX(low.x - mx, s), toDeviceY(low.y - my, s));
    dc->LineTo(toDeviceX(low.x - mx, s), toDeviceY(high.y + my, s));
    dc->LineTo(toDeviceX(high.x + mx, s), toDeviceY(high.y + my, s));
    dc->LineTo(toDeviceX(high.x + mx, s), toDeviceY(low.y - my, s));

    dc->SelectPen(previousPen);
    // Closing also releases the drawing's pens and fonts (the sub-project keeps no font).
    // A metafile that could not be completed (a full disk) is not a written drawing.
    if (!dc->Close()) {
        WriteLog(L"ERROR - Export2DMetafile, the metafile {} could not be completed: {}", path,
                 dc->FailureReason());
        return false;
    }
    return true;
}
