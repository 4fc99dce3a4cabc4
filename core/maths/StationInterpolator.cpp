/*
 * Estimates twelve monthly values for a place from the stations around it. LoadStations fills
 * m_points; a query then inserts its own place into that set, meshes the set and takes the points
 * that share an edge with the place as neighbours, whose values are averaged by inverse distance.
 * The place stays in m_points until the next query or load removes it, so the mesh can be
 * inspected in between. Triangles and edges hold addresses of elements of m_points and are
 * therefore cleared before the set changes. InterpolateAs can borrow the neighbours of another
 * object and skip the meshing.
 */
#include "core/maths/StationInterpolator.h"

#include "core/ListText.h"
#include "core/Strings.h"

#include <algorithm>
#include <cmath>
#include <fmt/xchar.h>

MeshTriangle::MeshTriangle(const InterpPoint* a, const InterpPoint* b, const InterpPoint* c)
{
    v[0] = a;
    v[1] = b;
    v[2] = c;
    // Must be done before the triangle enters a MeshTriangleSet, which sorts by cx and cy.
    SetCircumCircle();
}

// The centre is where the perpendicular bisectors of edges 0-1 and 1-2 meet; m1 and m2 are their
// slopes. An edge of equal z has a vertical bisector without a slope, hence the separate branches.
void MeshTriangle::SetCircumCircle()
{
    // Single precision throughout: the mesh of the stations is defined by these float results
    // (ties between cocircular stations are settled by them and the enlarged radius).
    const float eps = 1.1920929e-7f;
    float x0 = static_cast<float>(v[0]->y), y0 = static_cast<float>(v[0]->z);
    const float x1 = static_cast<float>(v[1]->y), y1 = static_cast<float>(v[1]->z);
    const float x2 = static_cast<float>(v[2]->y), y2 = static_cast<float>(v[2]->z);
    const bool flat01 = std::fabs(y1 - y0) < eps;
    const bool flat12 = std::fabs(y2 - y1) < eps;
    float ccx = 0, ccy = 0;
    if (!flat01) {
        const float m1 = -(x1 - x0) / (y1 - y0);
        if (flat12) {
            ccx = (x1 + x2) / 2.0f;
            ccy = m1 * (ccx - (x0 + x1) / 2.0f) + (y0 + y1) / 2.0f;
        } else {
            const float m2 = -(x2 - x1) / (y2 - y1);
            const float mx1 = (x0 + x1) / 2.0f, my1 = (y0 + y1) / 2.0f;
            const float mx2 = (x1 + x2) / 2.0f, my2 = (y1 + y2) / 2.0f;
            // Follows from setting my1 + m1 * (x - mx1) equal to my2 + m2 * (x - mx2) and solving
            // for x.
            ccx = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
            ccy = my1 + m1 * (ccx - mx1);
        }
    } else if (!flat12) {
        // Example: (0,0), (4,0), (0,2) give ccx = 2, m2 = 2 and ccy = 2 * (2 - 2) + 1 = 1, so the
        // squared radius is 5.
        ccx = (x0 + x1) / 2.0f;
        const float m2 = -(x2 - x1) / (y2 - y1);
        ccy = m2 * (ccx - (x1 + x2) / 2.0f) + (y1 + y2) / 2.0f;
    } else {
        // Three points on one line of equal z: a circle through the outer two.
        ccy = y0;
        if (x1 > x0) {
            ccx = (x2 > x1) ? (x0 + x2) / 2.0f : (x0 + x1) / 2.0f;
        } else if (x2 < x0) {
            x0 = x2;
            ccx = (x1 + x2) / 2.0f;
        } else {
            ccx = (x0 + x1) / 2.0f;
        }
    }
    const float t = (y0 - ccy) * (y0 - ccy) + (x0 - ccx) * (x0 - ccx);
    cx = ccx;
    cy = ccy;
    r = std::sqrt(t);
    r2 = t * 1.000001f;
}

MeshEdge::MeshEdge(const InterpPoint* p, const InterpPoint* q)
{
    // Sorting the ends makes (p, q) and (q, p) the same key. The toggling in BuildMesh and the
    // merging of shared edges in collectEdges depend on it.
    if (InterpPointLess()(*q, *p))
        std::swap(p, q);
    a = p;
    b = q;
}

namespace
{

// Compares addresses, not coordinates, so the vertices must be the very objects the triangle was
// built from.
bool hasVertex(const MeshTriangle& t, const InterpPoint* p)
{
    return t.v[0] == p || t.v[1] == p || t.v[2] == p;
}

std::wstring formatValues(const std::vector<float>& values)
{
    std::wstring text = L"(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += L",";
        text += fmt::format(L"{:f}", static_cast<double>(values[i]));
    }
    return text + L")";
}

} // namespace

// Adds the points one by one in set order, so y does not decrease from one to the next. work holds
// the triangles a later point may still change, triangles the settled ones.
void StationInterpolator::BuildMesh(const InterpPointSet& points, MeshTriangleSet& triangles)
{
    triangles.clear();
    if (points.size() < 3)
        return;

    // Bounding box in the plane (X = y, Y = z); the set order gives X's extremes.
    float xmin = static_cast<float>(points.begin()->y);
    float xmax = static_cast<float>(points.rbegin()->y);
    float ymin = static_cast<float>(points.begin()->z);
    float ymax = ymin;
    for (const InterpPoint& p : points) {
        ymin = std::min(ymin, static_cast<float>(p.z));
        ymax = std::max(ymax, static_cast<float>(p.z));
    }
    float dx = xmax - xmin;
    float dy = ymax - ymin;
    // Widens the box by 1% on each side and its extents to match: y from 10 to 20 becomes 9.9 to
    // 20.1 with dx = 10.2.
    xmin -= 0.01f * dx;
    xmax += 0.01f * dx;
    dx += 0.02f * dx;
    ymin -= 0.01f * dy;
    ymax += 0.01f * dy;
    dy += 0.02f * dy;

    // The enclosing triangle is equilateral. Its 60 degree sides pass through the upper corners of
    // the box, which puts a and b dy / sqrt(3) outside it and c dx * sqrt(3) / 2 above it.
    const float sqrt3 = 1.7320508f;
    InterpPoint a, b, c;
    a.y = xmin - dy * sqrt3 / 3.0f;
    a.z = ymin;
    b.y = xmax + dy * sqrt3 / 3.0f;
    b.z = ymin;
    c.y = (xmin + xmax) * 0.5f;
    c.z = ymax + dx * sqrt3 * 0.5f;
    // a, b and c are locals, so a triangle that touches them must not reach the caller: its
    // pointers would dangle.
    auto enclosing = [&](const MeshTriangle& t) { return hasVertex(t, &a) || hasVertex(t, &b) || hasVertex(t, &c); };

    MeshTriangleSet work;
    work.insert(MeshTriangle(&a, &b, &c));

    for (const InterpPoint& p : points) {
        const double px = p.y;
        const double py = p.z;
        // Triangles whose circle lies wholly before p can no longer change: the sweep never goes
        // back along y.
        for (auto it = work.begin(); it != work.end();) {
            if (it->cx + it->r < px) {
                if (!enclosing(*it))
                    triangles.insert(*it);
                it = work.erase(it);
            } else {
                ++it;
            }
        }
        // The cavity: every triangle whose circle holds p. Its boundary is what is left of the
        // toggled edges (an inner edge belongs to two removed triangles and cancels).
        MeshEdgeSet hole;
        // If triangles (a,b,c) and (b,c,d) are both removed, b-c is toggled twice and vanishes,
        // leaving a-b, c-a, b-d and c-d.
        auto toggle = [&hole](const InterpPoint* u, const InterpPoint* w) {
            MeshEdge e(u, w);
            auto found = hole.find(e);
            if (found != hole.end())
                hole.erase(found);
            else
                hole.insert(e);
        };
        for (auto it = work.begin(); it != work.end();) {
            const double ddy = py - it->cy;
            const double ddx = px - it->cx;
            // r2 is slightly enlarged, so a point on the circle counts as inside. For the unit
            // square, the circle through three corners has r2 just above 0.5 and takes in the
            // fourth, at squared distance 0.5.
            if (ddy * ddy + ddx * ddx <= it->r2) {
                toggle(it->v[0], it->v[1]);
                toggle(it->v[1], it->v[2]);
                toggle(it->v[2], it->v[0]);
                it = work.erase(it);
            } else {
                ++it;
            }
        }
        // Runs after the removal loop, because p lies on the circle of each new triangle and the
        // test above would remove them again.
        for (const MeshEdge& e : hole)
            work.insert(MeshTriangle(e.a, e.b, &p));
    }
    // No point is left that could change these, so they are settled too.
    for (const MeshTriangle& t : work) {
        if (!enclosing(t))
            triangles.insert(t);
    }
}

// Adds to m_edges without emptying it; interpolate has done that before the mesh is built.
void StationInterpolator::collectEdges()
{
    for (const MeshTriangle& t : m_triangles) {
        m_edges.insert(MeshEdge(t.v[0], t.v[1]));
        m_edges.insert(MeshEdge(t.v[1], t.v[2]));
        m_edges.insert(MeshEdge(t.v[2], t.v[0]));
    }
}

void StationInterpolator::LoadStations()
{
    // Edges point into the old points, so they go with them.
    m_edges.clear();
    m_triangles.clear();
    m_neighbours.clear();
    m_points.clear();
    // The old query place went with m_points. Left true, the flag would make the next query erase
    // a new station that lies at that place.
    m_hasWork = false;
    m_meshed = false;
    if (!m_source)
        return;
    std::wstring token;
    while (m_source->NextRow()) {
        InterpPoint p;
        p.index = ReadLeadingInt(m_source->Value(0));
        p.y = ReadLeadingDouble(m_source->Value(1));
        p.z = ReadLeadingDouble(m_source->Value(2));
        p.x = ReadLeadingDouble(m_source->Value(3));
        const std::wstring list = m_source->Value(4);
        size_t start = 0;
        // "(1.5,2)" yields an empty token before '(', then "1.5", "2" and an empty one at the end,
        // where start equals the size.
        while (start <= list.size()) {
            size_t end = list.find_first_of(L"(,)", start);
            if (end == std::wstring::npos)
                end = list.size();
            if (end > start) {
                token.assign(list, start, end - start);
                p.values.push_back(static_cast<float>(ReadLeadingDouble(token)));
            }
            start = end + 1;
        }
        m_points.insert(std::move(p));
    }
}

// Returns false so that callers can return its result directly. The points and the mesh state are
// left alone; the next query clears them.
bool StationInterpolator::fail(const std::wstring& why, std::wstring& values, std::wstring& ids)
{
    m_lastError = why;
    values.clear();
    ids.clear();
    return false;
}

bool StationInterpolator::Interpolate(float y, float z, float x, std::wstring& values, std::wstring& ids)
{
    return interpolate(nullptr, y, z, x, values, ids);
}

// Passing the object itself acts as Interpolate, since m_meshed is reset before the meshes are
// compared.
bool StationInterpolator::InterpolateAs(const StationInterpolator& meshed, float y, float z, float x,
                                        std::wstring& values, std::wstring& ids)
{
    return interpolate(&meshed, y, z, x, values, ids);
}

bool StationInterpolator::sameMeshAs(const StationInterpolator& meshed) const
{
    // Ids and values play no part, only places. The sizes must match before std::equal, which gets
    // no end for the second set.
    if (!meshed.m_meshed || !meshed.m_hasWork || meshed.m_work.y != m_work.y || meshed.m_work.z != m_work.z ||
        meshed.m_points.size() != m_points.size())
        return false;
    // Both sets hold their query place; in point order, equal sets of places pair off one by one.
    return std::equal(m_points.begin(), m_points.end(), meshed.m_points.begin(),
                      [](const InterpPoint& a, const InterpPoint& b) { return a.y == b.y && a.z == b.z; });
}

bool StationInterpolator::interpolate(const StationInterpolator* meshed, float y, float z, float x,
                                      std::wstring& values, std::wstring& ids)
{
    m_lastError.clear();
    // The mesh and the neighbours belong to one query; the previous query place is no station.
    m_edges.clear();
    m_triangles.clear();
    m_neighbours.clear();
    m_meshed = false;
    // Must come before m_work is overwritten, as the erase looks the old place up by its
    // coordinates. Without the flag, a query that hit a station would erase that station here.
    if (m_hasWork)
        m_points.erase(m_work);
    m_hasWork = false;

    m_work = InterpPoint(y, z, x);
    m_work.index = 0;
    // WorkPoint keeps these zeros when the query fails.
    m_work.values.assign(kMonths, 0.0f);

    if (m_points.size() < 3)
        return fail(fmt::format(L"interpolation needs at least three stations, {} available",
                                static_cast<int>(m_points.size())),
                    values, ids);

    // A place on a station takes that station's own series: the weights would divide by a zero
    // distance, and averaging its neighbours instead would ignore the best data there is.
    for (const InterpPoint& p : m_points) {
        // Compared as floats because the distances below are floats too. If several stations round
        // to the same place, the first in point order is taken.
        if (static_cast<float>(p.y) == y && static_cast<float>(p.z) == z) {
            if (p.values.size() < static_cast<size_t>(kMonths))
                return fail(fmt::format(L"station {} holds {} monthly values, 12 are needed", p.index,
                                        static_cast<int>(p.values.size())),
                            values, ids);
            m_work.values.assign(p.values.begin(), p.values.begin() + kMonths);
            values = formatValues(m_work.values);
            ids = fmt::format(L"({})", p.index);
            // No mesh was built and m_meshed is still false, so an InterpolateAs that refers to
            // this object builds its own.
            return true;
        }
    }

    // The loop above has ruled out a station with the same key, so this adds a new element. Its
    // address identifies the place in the edges below.
    const InterpPoint* place = &*m_points.insert(m_work).first;
    m_hasWork = true;
    // A match means that each place in meshed also exists here, so the find below has a result to
    // dereference.
    if (meshed && sameMeshAs(*meshed)) {
        // The same mesh: its neighbours' places, with this object's stations there.
        for (const InterpPoint& n : meshed->m_neighbours)
            m_neighbours.insert(*m_points.find(n));
    } else {
        BuildMesh(m_points, m_triangles);
        collectEdges();
        for (const MeshEdge& e : m_edges) {
            if (e.a == place)
                m_neighbours.insert(*e.b);
            else if (e.b == place)
                m_neighbours.insert(*e.a);
        }
    }
    // Set before the checks below: if a neighbour lacks values, the neighbours themselves are
    // still right and InterpolateAs may use them.
    m_meshed = true;
    if (m_neighbours.empty())
        return fail(L"the place has no neighbouring station in the mesh (stations on one line?)", values, ids);
    // The weighting indexes values up to 11 unchecked. Only neighbours are tested, so a short
    // series at a station elsewhere does no harm.
    for (const InterpPoint& n : m_neighbours) {
        if (n.values.size() < static_cast<size_t>(kMonths))
            return fail(fmt::format(L"station {} holds {} monthly values, 12 are needed", n.index,
                                    static_cast<int>(n.values.size())),
                        values, ids);
    }

    std::vector<float> result(kMonths, 0.0f);
    for (int i = 0; i < kMonths; ++i) {
        float s = 0.0f;
        float w = 0.0f;
        bool exact = false;
        for (const InterpPoint& n : m_neighbours) {
            const float dz = z - static_cast<float>(n.z);
            const float dyy = y - static_cast<float>(n.y);
            const float d = std::sqrt(dz * dz + dyy * dyy);
            // Equal coordinates have returned earlier, but the squares of tiny differences can
            // underflow to 0.
            if (d == 0.0f) {
                // Closer than single precision can tell apart: that station's value.
                result[i] = n.values[i];
                exact = true;
                break;
            }
            // Example: values 10 and 2 at distances 1 and 3 have weights 1 and 0.333, giving
            // 10.667 / 1.333 = 8.
            const float weight = 1.0f / d;
            s += weight * n.values[i];
            w += weight;
        }
        if (!exact)
            result[i] = s / w;
    }
    // Updates m_work only; the copy of the place inside m_points keeps its zeros.
    m_work.values = result;

    values = formatValues(result);
    ids = L"(";
    bool first = true;
    for (const InterpPoint& n : m_neighbours) {
        if (!first)
            ids += L",";
        ids += fmt::format(L"{}", n.index);
        first = false;
    }
    ids += L")";
    return true;
}
