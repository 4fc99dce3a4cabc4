#include "document/drawing/FlexOutline.h"

#include "core/Vars.h"
#include "document/objects/Flessibile.h"

#include <cmath>
#include <cstdlib>

namespace
{

// Samples of the centreline: enough for a bend to look round at a report's size.
constexpr int kSamples = 24;

// The tube's outer diameter in metres: the last mesh build's, else the catalogue's EXT_DIAMETER
// (metres), else DIAM_EXT, else 0.1 m.
double outerDiameter(const Flessibile& pipe)
{
    if (pipe.outerDiameter > 0)
        return pipe.outerDiameter / 1000.0;
    Vars vars(pipe.vars);
    for (const wchar_t* name : {L"EXT_DIAMETER", L"DIAM_EXT"}) {
        const double d = std::wcstod(vars.Get(name, L"0").c_str(), nullptr);
        if (d > 0 && std::isfinite(d))
            return d;
    }
    return 0.1;
}

} // namespace

FlexOutline FlexOutline::Of(const Object& object)
{
    FlexOutline out;
    const auto* pipe = dynamic_cast<const Flessibile*>(&object);
    if (!pipe || pipe->points.size() < 2)
        return out;
    const std::vector<Vec3> samples =
        BSplineSample(static_cast<int>(pipe->points.size()) - 1, pipe->points, kSamples);
    double length = 0;
    for (const Vec3& p : samples) {
        const Vec4 w = pipe->world.Transform(Vec4(p.x, p.y, p.z, 1));
        const Vec3 point(w.x, w.y, w.z);
        if (!out.centre.empty())
            length += std::hypot(point.x - out.centre.back().x, point.y - out.centre.back().y);
        out.centre.push_back(point);
    }
    if (length < 1e-6)
        return out;
    const double r = outerDiameter(*pipe) / 2;
    const size_t n = out.centre.size();
    for (size_t i = 0; i < n; ++i) {
        // The side direction at a sample: across the mean of the two pieces of the centreline
        // that meet there (the one piece at an end); a piece seen end on gives no direction.
        double dx = 0, dy = 0;
        for (size_t k : {i == 0 ? size_t(0) : i - 1, i}) {
            if (k + 1 >= n)
                continue;
            const double ax = out.centre[k + 1].x - out.centre[k].x, ay = out.centre[k + 1].y - out.centre[k].y;
            const double l = std::hypot(ax, ay);
            if (l > 1e-9)
                dx += ax / l, dy += ay / l;
        }
        const double l = std::hypot(dx, dy);
        const double nx = l > 1e-9 ? -dy / l : 0, ny = l > 1e-9 ? dx / l : 0;
        const Vec3& c = out.centre[i];
        out.left.push_back(Vec3(c.x + nx * r, c.y + ny * r, c.z));
        out.right.push_back(Vec3(c.x - nx * r, c.y - ny * r, c.z));
    }
    out.middle = out.centre[n / 2];
    out.drawn = true;
    return out;
}
