#include "assembly/Drawing2D.h"

#include "core/ItemKeys.h"
#include "core/TextConv.h"
#include "document/drawing/DrawingContext.h"
#include "document/drawing/Export2D.h"
#include "document/drawing/FlexOutline.h"
#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <cmath>

namespace
{

DrawingContext::Point mapPoint(double x, double y, double scale)
{
    return {static_cast<int>(x * scale), static_cast<int>(-y * scale)};
}

Vec3 moved(const Object& object, const Vec3& p)
{
    Vec4 v(p.x, p.y, p.z, 1);
    if (object.elongation != 1.0f)
        v.ScaleY(object.elongation);
    const Vec4 w = object.world.Transform(v);
    return Vec3(w.x, w.y, w.z);
}

Vec3 transformed(const Matrice& world, const Vec3& p)
{
    const Vec4 w = world.Transform(Vec4(p.x, p.y, p.z, 1));
    return Vec3(w.x, w.y, w.z);
}

// A point font of size tenths of a point on the metafile reference device (96 pixels per inch).
DrawFont pointFont(int tenthsOfPoint)
{
    DrawFont font;
    CreateArialFont(font, static_cast<int>(std::lround(tenthsOfPoint * 96.0 / 720.0)), 0);
    return font;
}

void drawNumber(SolarDoc& sub, Object& object, DrawingContext& context)
{
    Vec3 position;
    const FlexOutline pipe = FlexOutline::Of(object);
    if (pipe.drawn) {
        position = pipe.middle;
    } else if (object.connections.size() > 1) {
        const Vec3 a = FramePosition(object.connections[0].world);
        const Vec3 b = FramePosition(object.connections[1].world);
        position = Vec3((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, 0);
    } else if (object.model) {
        object.model->LoadGeometry();
        object.model->ComputeBoundingBox();
        const Vec3& lo = object.model->bboxMin;
        const Vec3& hi = object.model->bboxMax;
        position = transformed(object.world, Vec3((lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, 0));
    } else {
        position = transformed(object.world, Vec3());
    }
    const DrawFont previous = context.SelectFont(pointFont(sub.drawTextHeight));
    context.SetTextAlignment(kAlignCenter | kAlignTop);
    const DrawingContext::Point p = mapPoint(position.x, position.y, sub.drawScale);
    context.DrawString(p.x, p.y, std::to_wstring(object.passOrder));
    context.SelectFont(previous);
}

// A filled arrow head: the outline with the current pen, the fill in black.
void arrow(DrawingContext& context, const DrawingContext::Point& tip, const DrawingContext::Point& b,
           const DrawingContext::Point& c)
{
    context.MoveTo(tip.x, tip.y);
    context.LineTo(b.x, b.y);
    context.LineTo(c.x, c.y);
    context.LineTo(tip.x, tip.y);
    const DrawBrush previousBrush = context.SelectBrush(DrawBrush{false, MakeColour(0, 0, 0)});
    const DrawPen previousPen = context.SelectPen(DrawPen{PenStyle::Invisible, 0, 0});
    context.DrawPolygon({tip, b, c});
    context.SelectPen(previousPen);
    context.SelectBrush(previousBrush);
}

void dimensionText(SolarDoc& sub, DrawingContext& context, const DrawFont& font, unsigned alignment,
                   const DrawingContext::Point& at, double distance)
{
    const DrawFont previous = context.SelectFont(font);
    context.SetTransparentText(true);
    context.SetTextAlignment(alignment);
    context.DrawString(at.x, at.y, FormatFloatPrec(static_cast<float>(distance), 2));
    context.SelectFont(previous);
    context.SetTransparentText(false);
}

void dimensionLine(SolarDoc& sub, const Quota& quota, double b, double a, DrawingContext& context)
{
    const double s = sub.drawScale;
    const int label = sub.drawTextHeight;
    // The dimension line runs from P2 to P3 (P0/P5 the measured points, P1/P4 the corners of the
    // extension lines): that is the distance the line measures and shows.
    const Vec3& p1 = quota.points[2];
    const Vec3& p2 = quota.points[3];
    const auto T = [&](const Vec3& p) { return transformed(quota.world, p); };
    const auto M = [&](double x, double y) { return mapPoint(x, y, s); };
    const double t = std::fabs(a);
    if (std::fabs(p1.y - p2.y) <= 1e-6) {
        const double d = p2.x > p1.x ? 1 : -1;
        a = std::fabs(p2.x - p1.x) - 2 * t < 2 * t ? -t : t;
        const double h = a * d;
        const Vec3 q = T(p1), r = T(p2);
        context.MoveTo(M(q.x, q.y).x, M(q.x, q.y).y);
        context.LineTo(M(r.x, r.y).x, M(r.x, r.y).y);
        arrow(context, M(q.x, q.y), M(q.x + h, q.y + b / 2), M(q.x + h, q.y - b / 2));
        context.MoveTo(M(q.x, q.y).x, M(q.x, q.y).y);
        context.LineTo(M(q.x + 2 * h, q.y).x, M(q.x + 2 * h, q.y).y);
        arrow(context, M(r.x, r.y), M(r.x - h, r.y + b / 2), M(r.x - h, r.y - b / 2));
        context.MoveTo(M(r.x, r.y).x, M(r.x, r.y).y);
        context.LineTo(M(r.x - 2 * h, r.y).x, M(r.x - 2 * h, r.y).y);
        DrawFont font;
        CreateArialFont(font, label / 6, 0);
        font.charSet = 0;
        const double distance = std::fabs(p1.x - p2.x);
        const Vec3 anchor =
            a >= 0 ? T(Vec3(p1.x + distance * d * 0.5, p1.y, p1.z)) : T(Vec3(p2.x - 1.5 * h, p2.y, p2.z));
        const DrawingContext::Point at{static_cast<int>(anchor.x * s), static_cast<int>(-(label / 6 + anchor.y * s))};
        dimensionText(sub, context, font, a >= 0 ? kAlignCenter : kAlignRight, at, distance);
    } else if (std::fabs(p1.x - p2.x) <= 1e-6) {
        const double d = p2.y > p1.y ? -1 : 1;
        a = std::fabs(p2.y - p1.y) - 2 * t < 2 * t ? -t : t;
        const double j = a * d;
        const Vec3 q = T(p1), r = T(p2);
        context.MoveTo(M(q.x, q.y).x, M(q.x, q.y).y);
        context.LineTo(M(r.x, r.y).x, M(r.x, r.y).y);
        arrow(context, M(q.x, q.y), M(q.x + b / 2, q.y - j), M(q.x - b / 2, q.y - j));
        context.MoveTo(M(q.x, q.y).x, M(q.x, q.y).y);
        context.LineTo(M(q.x, q.y - 2 * j).x, M(q.x, q.y - 2 * j).y);
        arrow(context, M(r.x, r.y), M(r.x - b / 2, r.y + j), M(r.x + b / 2, r.y + j));
        context.MoveTo(M(r.x, r.y).x, M(r.x, r.y).y);
        context.LineTo(M(r.x, r.y + 2 * j).x, M(r.x, r.y + 2 * j).y);
        DrawFont font;
        CreateArialFont(font, label / 6, -2700);
        const double distance = std::fabs(p2.y - p1.y);
        const Vec3 anchor =
            a >= 0 ? T(Vec3(p2.x, p2.y + distance * d * 0.5, p2.z)) : T(Vec3(p2.x, p2.y + 1.5 * j, p2.z));
        const DrawingContext::Point at{static_cast<int>(anchor.x * s - label / 6), static_cast<int>(-anchor.y * s)};
        dimensionText(sub, context, font, a >= 0 ? kAlignCenter : kAlignRight, at, distance);
    }
}

// A flexible pipe seen from the front: the two sides of its tube along its centreline, closed
// across at both ends.
void drawFlexible(SolarDoc& sub, const FlexOutline& pipe, DrawingContext& context)
{
    for (const std::vector<Vec3>* side : {&pipe.left, &pipe.right}) {
        std::vector<DrawingContext::Point> points;
        for (const Vec3& p : *side)
            points.push_back(mapPoint(p.x, p.y, sub.drawScale));
        context.DrawPolyline(points);
    }
    for (size_t end : {size_t(0), pipe.left.size() - 1}) {
        const DrawingContext::Point a = mapPoint(pipe.left[end].x, pipe.left[end].y, sub.drawScale);
        const DrawingContext::Point b = mapPoint(pipe.right[end].x, pipe.right[end].y, sub.drawScale);
        context.MoveTo(a.x, a.y);
        context.LineTo(b.x, b.y);
    }
}

} // namespace

void Disegna2D(SolarDoc& sub, const std::wstring& type, bool numbers, DrawingContext& context)
{
    for (SolarObject* item : sub.items) {
        if (!item || !item->object)
            continue;
        Object& object = *item->object;
        if (object.vars.GetText(keys::kObjType) != type)
            continue;
        // A flexible pipe builds its tube as faces only: it is drawn from its centreline.
        if (const FlexOutline pipe = FlexOutline::Of(object); pipe.drawn) {
            drawFlexible(sub, pipe, context);
            if (numbers)
                drawNumber(sub, object, context);
            continue;
        }
        if (object.model)
            object.model->LoadGeometry();
        if (const Model* model = object.model) {
            const std::vector<int>& lines = model->lineIndices;
            for (size_t i = 0; i + 1 < lines.size(); i += 2) {
                const int i0 = lines[i], i1 = lines[i + 1];
                if (i0 < 0 || i1 < 0 || static_cast<size_t>(i0) >= model->vertices.size() ||
                    static_cast<size_t>(i1) >= model->vertices.size())
                    continue;
                const Vec3 a = moved(object, model->vertices[i0]);
                const Vec3 b = moved(object, model->vertices[i1]);
                const DrawingContext::Point pa = mapPoint(a.x, a.y, sub.drawScale);
                const DrawingContext::Point pb = mapPoint(b.x, b.y, sub.drawScale);
                context.MoveTo(pa.x, pa.y);
                context.LineTo(pb.x, pb.y);
            }
        }
        if (numbers)
            drawNumber(sub, object, context);
    }
}

void DisegnaQuote2D(int pass, double arrowWidth, double arrowLength, DrawingContext& context, SolarDoc& sub)
{
    if (pass != 0 && pass != 1)
        return;
    for (SolarObject* item : sub.items) {
        if (!item || !item->object || item->object->vars.GetText(keys::kObjType) != L"QUOTE")
            continue;
        const auto* quota = dynamic_cast<const Quota*>(item->object);
        if (!quota)
            continue;
        if (pass == 0) {
            std::vector<DrawingContext::Point> points;
            for (int k = 0; k < 5; ++k) {
                const Vec3 p = transformed(quota->world, quota->points[k]);
                points.push_back(mapPoint(p.x, p.y, sub.drawScale));
            }
            context.DrawPolyline(points);
        } else {
            dimensionLine(sub, *quota, arrowWidth, arrowLength, context);
        }
    }
}

namespace
{
void drawItems(SolarDoc& sub, const std::wstring& type, bool numbers, DrawingContext& context)
{
    Disegna2D(sub, type, numbers, context);
}
} // namespace

bool PrintDrawing2D(Vars* options, SolarDoc& sub, const std::wstring& path)
{
    return Export2DMetafile(options, sub, path, Drawing2DPainters{&drawItems, &DisegnaQuote2D});
}
