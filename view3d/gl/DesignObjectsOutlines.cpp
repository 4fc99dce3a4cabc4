// The outlines of a design's outlined objects, kept per viewport as segments in world coordinates
// until an object, its model, pose, elongation or level, or the viewport's camera changes: the
// sharp and silhouette edges of each model (from a coarser level of its solid where it is drawn
// so), each segment once, the box's silhouette of an object shown too small for its edges, and in
// a parallel view with many outlines only the nearest of segments that show the same (looked for
// again, when a few objects' outlines are made again, only where their segments showed and show).
#include "view3d/gl/DesignObjectsDrawing.h"

#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "view3d/gl/DrawHelpers.h"
#include "view3d/model/BoxSilhouette.h"
#include "view3d/model/EdgeSight.h"
#include "view3d/model/NearestWhole.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

using draw_helpers::appendXyz;
using draw_helpers::cameraBack;
using draw_helpers::sameMatrix;
using draw_helpers::sameVec;

namespace
{

// The point outlines are seen from, in model coordinates: the eye, or far behind the camera for a
// parallel projection.
Vec3 outlineEye(const Object& o, bool perspective, const Vec3& eye, const Vec3& back)
{
    return TransformPoint(o.inverseWorld, perspective ? eye : eye + back * 100.0);
}

} // namespace

const std::vector<int>& DesignObjectsDrawing::sameEdges(const Model& m)
{
    ModelEdges& known = m_modelEdges[&m];
    if (known.vertices == m.vertices.data() && known.edgeCount == m.edges.size() &&
        known.sameAs.size() == m.edges.size())
        return known.sameAs;
    known.vertices = m.vertices.data();
    known.edgeCount = m.edges.size();
    known.sameAs.assign(m.edges.size(), -1);
    // Edges keyed by their two end points, the smaller first.
    struct Key {
        Vec3 a, b;
        bool operator==(const Key& o) const { return sameVec(a, o.a) && sameVec(b, o.b); }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            size_t h = 0;
            for (double d : {k.a.x, k.a.y, k.a.z, k.b.x, k.b.y, k.b.z})
                h = h * 1000003u ^ std::hash<double>()(d);
            return h;
        }
    };
    auto less = [](const Vec3& p, const Vec3& q) {
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
    };
    std::unordered_map<Key, int, KeyHash> first;
    const int nv = static_cast<int>(m.vertices.size());
    for (size_t k = 0; k < m.edges.size(); ++k) {
        const Edge& e = m.edges[k];
        if (e.end1 < 0 || e.end1 >= nv || e.end2 < 0 || e.end2 >= nv)
            continue;
        const Vec3& p = m.vertices[e.end1];
        const Vec3& q = m.vertices[e.end2];
        const Key key = less(q, p) ? Key{q, p} : Key{p, q};
        const auto [it, added] = first.emplace(key, static_cast<int>(k));
        if (!added)
            known.sameAs[k] = it->second;
    }
    return known.sameAs;
}

void DesignObjectsDrawing::outlinePoints(const Object& o, int level, const SolidLevel* points, OutlineWork& work)
{
    const Model& m = *o.model;
    const size_t levelsMade = points ? solidLevels(m).made : 0;
    OutlinePoints& kept = m_outlinePointsOf[&o];
    if (kept.model != &m || !sameMatrix(kept.world, o.world) || kept.vertices != m.vertices.data() ||
        kept.vertexCount != m.vertices.size() || (points && kept.levelsMade != levelsMade)) {
        kept.model = &m;
        kept.world = o.world;
        kept.vertices = m.vertices.data();
        kept.vertexCount = m.vertices.size();
        kept.levelsMade = levelsMade;
        for (std::vector<GLfloat>& l : kept.levels)
            l.clear();
    }
    // An object outlined twice in one viewport has its points placed before the parts start.
    if (kept.used == m_outlineRebuilds)
        m_placeOutlinesFirst = true;
    kept.used = m_outlineRebuilds;
    const size_t at = static_cast<size_t>(level);
    if (kept.levels.size() <= at)
        kept.levels.resize(at + 1);
    work.points = &kept;
    work.pointsLevel = at;
    if (!kept.levels[at].empty())
        return;
    // The same points as placing each where a segment needs it: the world matrix, no elongation.
    // A catalogue model's points are turned once for the objects turned alike.
    const std::vector<Vec3>& from = points ? points->points : m.vertices;
    const TurnedPoints* turned = nullptr;
    if (turnOnce && o.geometryKind == kGeometryModel && !from.empty()) {
        std::vector<TurnedPoints>& turns = m_turnedPoints[from.data()];
        for (const TurnedPoints& t : turns)
            if (t.made == levelsMade && t.xyz.size() == 3 * from.size() && sameTurn(t.turn, o.world)) {
                turned = &t;
                break;
            }
        if (!turned && turns.size() < kTurnsKept) {
            // Turns from an earlier model at the same place, or earlier levels, are dropped.
            std::erase_if(turns, [&](const TurnedPoints& t) {
                return t.made != levelsMade || t.xyz.size() != 3 * from.size();
            });
            turns.reserve(kTurnsKept);
            TurnedPoints& t = turns.emplace_back();
            keepTurn(t.turn, o.world);
            t.made = levelsMade;
            turnPoints(from, 1.0f, o.world, t.xyz);
            turned = &t;
        }
    }
    // Placed by the part that makes the outline. The turned points stay where they are while
    // turns are kept or dropped (those dropped are never the ones taken here).
    work.place = true;
    work.from = &from;
    work.turned = turned ? turned->xyz.data() : nullptr;
}

void DesignObjectsDrawing::placeOutlinePoints(const OutlineWork& work, const Matrice& world)
{
    std::vector<GLfloat>& xyz = work.points->levels[work.pointsLevel];
    if (!xyz.empty())
        return;
    const size_t count = work.from->size();
    xyz.resize(3 * count);
    GLfloat* out = xyz.data();
    if (work.turned) {
        // As placeTurned places them.
        const double move[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
        const double* turned = work.turned;
        for (size_t i = 0; i < 3 * count; i += 3) {
            out[i] = static_cast<GLfloat>(turned[i] + move[0]);
            out[i + 1] = static_cast<GLfloat>(turned[i + 1] + move[1]);
            out[i + 2] = static_cast<GLfloat>(turned[i + 2] + move[2]);
        }
        return;
    }
    for (const Vec3& v : *work.from) {
        const Vec3 p = TransformPoint(world, v);
        out[0] = static_cast<GLfloat>(p.x);
        out[1] = static_cast<GLfloat>(p.y);
        out[2] = static_cast<GLfloat>(p.z);
        out += 3;
    }
}

bool DesignObjectsDrawing::current(const ViewportOutlines& kept, const GlViewport& vp, bool covered) const
{
    const size_t index = vp.index >= 0 && vp.index < 4 ? static_cast<size_t>(vp.index) : 3;
    if (kept.occluded != covered ||
        (covered && (kept.coverMade != m_coverMade[index] || kept.coverEditsSeen != m_coverEdits[index].size())))
        return false;
    const ViewportSight& madeFor = kept.sight;
    if (!kept.valid || madeFor.perspective != vp.perspective || !sameVec(madeFor.eye, vp.eye) ||
        kept.once != outlinesOnce || kept.silhouettes != boxSilhouettes || kept.zoom != vp.zoom ||
        madeFor.height != vp.height || (!vp.perspective && !sameVec(madeFor.back, cameraBack(vp))) ||
        kept.keys.size() != m_outlined.size())
        return false;
    for (size_t i = 0; i < m_outlined.size(); ++i) {
        const OutlineKey& k = kept.keys[i];
        const Object* o = m_outlined[i];
        if (k.object != o || k.model != o->model || !sameMatrix(k.world, o->world) ||
            k.box != static_cast<bool>(m_outlineBox[i]) || k.elongation != o->elongation ||
            k.level != m_outlineLevel[i])
            return false;
    }
    return true;
}

void DesignObjectsDrawing::rebuild(ViewportOutlines& kept, const GlViewport& vp, const DepthCover* cover)
{
    const size_t index = vp.index >= 0 && vp.index < 4 ? static_cast<size_t>(vp.index) : 3;
    const ViewportSight sight = ViewportSight::Of(vp);
    const Matrice& toClip = sight.toClip;
    // Seen the same way, an object whose outline is kept keeps it unless the cover changed where
    // its outline asked it.
    const bool sameSight = kept.valid && kept.sight.Same(sight) && kept.once == outlinesOnce &&
                           kept.silhouettes == boxSilhouettes && kept.zoom == vp.zoom &&
                           kept.occluded == (cover != nullptr) &&
                           (!cover || (kept.coverMade == m_coverMade[index] &&
                                       kept.coverEditsSeen <= m_coverEdits[index].size())) &&
                           kept.firstPoint.size() == kept.keys.size() + 1 && kept.asked.size() == kept.keys.size();
    ViewportOutlines& old = m_oldOutlines;
    std::swap(old.keys, kept.keys);
    std::swap(old.all, kept.all);
    std::swap(old.firstPoint, kept.firstPoint);
    std::swap(old.asked, kept.asked);
    std::swap(old.silhouetteCounts, kept.silhouetteCounts);
    std::swap(old.backEdgeCounts, kept.backEdgeCounts);
    const size_t editsSeen = kept.coverEditsSeen;
    kept.occluded = cover != nullptr;
    kept.coverMade = m_coverMade[index];
    kept.coverEditsSeen = m_coverEdits[index].size();
    kept.sight = sight;
    kept.valid = true;
    // What the buffer holds, so that only what changed is sent again.
    if (kept.sent) {
        std::swap(kept.points, kept.inBuffer);
        kept.inBufferValid = true;
    }
    kept.sent = false;
    kept.once = outlinesOnce;
    kept.silhouettes = boxSilhouettes;
    kept.zoom = vp.zoom;
    kept.keys.resize(m_outlined.size());
    kept.points.clear();
    kept.drawnFirst.clear();
    kept.all.clear();
    kept.firstPoint.assign(1, 0);
    kept.asked.clear();
    kept.silhouetteCounts.clear();
    kept.backEdgeCounts.clear();
    ++m_outlineRebuilds;
    const size_t outlined = m_outlined.size();
    // Which objects' outlines are made again: those not outlined so before, and those that asked
    // the cover where it changed since.
    // Mostly each object stands where it stood: the table of places is made only when one does not.
    m_oldOutlinePlace.clear();
    bool placesMade = false;
    auto oldPlace = [&](const Object* o, size_t i) -> int {
        if (!sameSight)
            return -1;
        if (i < old.keys.size() && old.keys[i].object == o)
            return static_cast<int>(i);
        if (!placesMade) {
            for (size_t j = 0; j < old.keys.size(); ++j)
                m_oldOutlinePlace.emplace(old.keys[j].object, j);
            placesMade = true;
        }
        const auto was = m_oldOutlinePlace.find(o);
        return was != m_oldOutlinePlace.end() ? static_cast<int>(was->second) : -1;
    };
    std::vector<size_t>& toMake = m_outlinesToMake;
    toMake.clear();
    m_outlineFrom.assign(outlined, -1);
    for (size_t i = 0; i < outlined; ++i) {
        const Object& o = *m_outlined[i];
        kept.keys[i] =
            OutlineKey{&o, o.model, o.world, static_cast<bool>(m_outlineBox[i]), o.elongation, m_outlineLevel[i]};
        const int was = oldPlace(&o, i);
        if (was >= 0) {
            const size_t j = static_cast<size_t>(was);
            const OutlineKey& a = old.keys[j];
            const OutlineKey& b = kept.keys[i];
            bool same = a.model == b.model && sameMatrix(a.world, b.world) && a.box == b.box &&
                        a.elongation == b.elongation && a.level == b.level;
            if (same && cover)
                for (size_t e = editsSeen; e < m_coverEdits[index].size() && same; ++e)
                    same = !old.asked[j].Meets(m_coverEdits[index][e]);
            if (same) {
                m_outlineFrom[i] = static_cast<int>(j);
                continue;
            }
        }
        toMake.push_back(i);
    }
    // What each object's outline is made from, looked up before the parts start (which only read
    // the tables): its model's edges, the level of its solid and its points in the world.
    m_outlineWork.resize(outlined);
    m_outlinePointsOf.reserve(m_outlinePointsOf.size() + toMake.size());
    m_placeOutlinesFirst = false;
    for (size_t i : toMake) {
        const Object& o = *m_outlined[i];
        OutlineWork& work = m_outlineWork[i];
        work = OutlineWork{};
        if (m_outlineBox[i])
            continue;
        const Model& m = *o.model;
        work.same = &sameEdges(m);
        if (m_outlineLevel[i] > 0) {
            const std::vector<SolidLevel>& levels = solidLevels(m).levels;
            if (static_cast<size_t>(m_outlineLevel[i]) <= levels.size())
                work.level = &levels[static_cast<size_t>(m_outlineLevel[i]) - 1];
        }
        outlinePoints(o, work.level ? m_outlineLevel[i] : 0, work.level, work);
    }
    if (m_placeOutlinesFirst)
        for (size_t i : toMake)
            if (m_outlineWork[i].place)
                placeOutlinePoints(m_outlineWork[i], m_outlined[i]->world);
    // A segment between two points in the world, wherever the wide line could reach a pixel, is
    // covered nearer by the faces drawn before the outlines.
    auto hidden = [&](const std::vector<GLfloat>& xyz, int from, int to, PixelRect& asked) {
        double ends[2][3];
        for (int k = 0; k < 2; ++k) {
            const GLfloat* q = xyz.data() + 3 * static_cast<size_t>(k ? to : from);
            const Matrice& t = toClip;
            const double w = q[0] * t.m[0][3] + q[1] * t.m[1][3] + q[2] * t.m[2][3] + t.m[3][3];
            if (!(w > 0))
                return false;
            const double z = (q[0] * t.m[0][2] + q[1] * t.m[1][2] + q[2] * t.m[2][2] + t.m[3][2]) / w;
            if (z < -1 || z > 1)
                return false;
            ends[k][0] =
                vp.x + ((q[0] * t.m[0][0] + q[1] * t.m[1][0] + q[2] * t.m[2][0] + t.m[3][0]) / w + 1) * 0.5 * vp.width;
            ends[k][1] =
                vp.y + ((q[0] * t.m[0][1] + q[1] * t.m[1][1] + q[2] * t.m[2][1] + t.m[3][1]) / w + 1) * 0.5 * vp.height;
            ends[k][2] = (z + 1) * 0.5;
        }
        // The pixels HidesLine looks at lie within reach of the line.
        const double reach = kCullMarginPixels + 1;
        auto whole = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9)); };
        asked.Grow(PixelRect{whole(std::min(ends[0][0], ends[1][0]) - reach),
                             whole(std::max(ends[0][0], ends[1][0]) + reach),
                             whole(std::min(ends[0][1], ends[1][1]) - reach),
                             whole(std::max(ends[0][1], ends[1][1]) + reach)});
        return cover->HidesLine(ends[0], ends[1], kCullMarginPixels);
    };
    // The objects in parts of their own, each with its segments, put together in order afterwards.
    const size_t making = toMake.size();
    const size_t parts = partsFor(making);
    m_outlineParts.resize(std::max(m_outlineParts.size(), parts));
    m_pool.Run(parts, [&](size_t part) {
        OutlinePart& out = m_outlineParts[part];
        out.points.clear();
        out.silhouettes = out.backEdges = 0;
        out.ends.clear();
        out.objectSilhouettes.clear();
        out.objectBackEdges.clear();
        out.asked.clear();
        // What the object before counted, when it is done.
        size_t silhouettesBefore = 0, backEdgesBefore = 0;
        auto done = [&] {
            out.ends.push_back(out.points.size());
            out.objectSilhouettes.push_back(out.silhouettes - silhouettesBefore);
            out.objectBackEdges.push_back(out.backEdges - backEdgesBefore);
            silhouettesBefore = out.silhouettes;
            backEdgesBefore = out.backEdges;
        };
        auto appendPoint = [&out](const std::vector<GLfloat>& xyz, int point) {
            const GLfloat* p = xyz.data() + 3 * static_cast<size_t>(point);
            out.points.push_back(p[0]);
            out.points.push_back(p[1]);
            out.points.push_back(p[2]);
        };
        const auto [from, to] = PartRange(making, parts, part);
        for (size_t made = from; made < to; ++made) {
            if (made > from)
                done();
            const size_t i = toMake[made];
            PixelRect& asked = out.asked.emplace_back();
            const Object& o = *m_outlined[i];
            const Model& m = *o.model;
            if (m_outlineBox[i]) {
                // The model's box as it is drawn: stretched along Y, then placed.
                Vec3 lo = m.bboxMin, hi = m.bboxMax;
                if (o.elongation != 1.0f) {
                    lo.ScaleY(o.elongation);
                    hi.ScaleY(o.elongation);
                }
                std::array<Vec3, 8> world;
                for (int corner = 0; corner < 8; ++corner)
                    world[static_cast<size_t>(corner)] = TransformPoint(
                        o.world, Vec3(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z));
                if (boxSilhouettes) {
                    // Its silhouette as a closed loop: each turn starts one segment. Which edges of
                    // the box make it depends only on where the eye is (in a parallel view: the
                    // direction it looks in), as the outlines kept do.
                    std::array<Vec3, 8> screen;
                    for (size_t corner = 0; corner < 8; ++corner)
                        screen[corner] = ProjectToViewport(vp, world[corner]);
                    const BoxSilhouette outline = SilhouetteOf(screen);
                    if (outline.count >= 2) {
                        ++out.silhouettes;
                        for (int k = 0; k < outline.count; ++k) {
                            const size_t turn = static_cast<size_t>(outline.corners[static_cast<size_t>(k)]);
                            const size_t next =
                                static_cast<size_t>(outline.corners[static_cast<size_t>((k + 1) % outline.count)]);
                            appendXyz(out.points, world[turn]);
                            appendXyz(out.points, world[next]);
                        }
                        continue;
                    }
                }
                // Its twelve edges.
                for (int corner = 0; corner < 8; ++corner)
                    for (int axis : {1, 2, 4}) {
                        if (corner & axis)
                            continue;
                        for (const int end : {corner, corner | axis})
                            appendXyz(out.points, world[static_cast<size_t>(end)]);
                    }
                continue;
            }
            // The edges the outline shows, as DrawModelEdges chooses them, in world coordinates.
            const Vec3 eye = outlineEye(o, kept.sight.perspective, kept.sight.eye, kept.sight.back);
            out.facing.resize(m.planes.size());
            for (size_t p = 0; p < m.planes.size(); ++p) {
                const Plane& q = m.planes[p];
                out.facing[p] = q.a * eye.x + q.b * eye.y + q.c * eye.z + q.d > 0;
            }
            const int nv = static_cast<int>(m.vertices.size());
            const OutlineWork& work = m_outlineWork[i];
            if (work.place && !m_placeOutlinesFirst)
                placeOutlinePoints(work, o.world);
            const std::vector<int>& same = *work.same;
            // The sharp edges both of whose faces turn away are looked for only where a cover can
            // tell whether they are hidden.
            if (cover)
                PlanesTurnedAway(m, kept.sight.perspective, eye,
                                 TransformPoint(o.inverseWorld, kept.sight.back) -
                                     TransformPoint(o.inverseWorld, Vec3(0, 0, 0)),
                                 out.away);
            else
                out.away.clear();
            out.drawn.assign(m.edges.size(), 0);
            // From a coarser level: each edge shown as its segment there, each segment once.
            const SolidLevel* level = work.level;
            if (level)
                out.segmentDrawn.assign(level->segments.size(), 0);
            const std::vector<GLfloat>& world = work.points->levels[work.pointsLevel];
            for (size_t k = 0; k < m.edges.size(); ++k) {
                const Edge& e = m.edges[k];
                if (e.end1 < 0 || e.end1 >= nv || e.end2 < 0 || e.end2 >= nv)
                    continue;
                const EdgeSeen seen = SeenEdge(e, out.facing, out.away);
                if (seen == EdgeSeen::Unseen)
                    continue;
                if (level) {
                    const int segment = level->segmentOf[k];
                    if (segment < 0 || out.segmentDrawn[static_cast<size_t>(segment)])
                        continue;
                    const std::array<int, 2>& ends = level->segments[static_cast<size_t>(segment)];
                    if (seen == EdgeSeen::BackEdge && hidden(world, ends[0], ends[1], asked)) {
                        ++out.backEdges;
                        continue;
                    }
                    out.drawn[k] = 1;
                    out.segmentDrawn[static_cast<size_t>(segment)] = 1;
                    for (const int end : ends)
                        appendPoint(world, end);
                    continue;
                }
                if (same[k] >= 0 && out.drawn[static_cast<size_t>(same[k])])
                    continue; // that segment is drawn already
                if (seen == EdgeSeen::BackEdge && hidden(world, e.end1, e.end2, asked)) {
                    ++out.backEdges;
                    continue;
                }
                out.drawn[k] = 1;
                for (const int end : {e.end1, e.end2})
                    appendPoint(world, end);
            }
        }
        if (to > from)
            done();
    });
    // The outlines in order, each kept from before or just made. The parts made, in their order.
    m_madeOutlines.clear();
    m_madeOutlineAt.clear();
    {
        size_t part = 0, inPart = 0;
        for (size_t made = 0; made < making; ++made) {
            while (part < parts && inPart >= m_outlineParts[part].ends.size()) {
                ++part;
                inPart = 0;
            }
            const OutlinePart& in = m_outlineParts[part];
            const size_t start = inPart ? in.ends[inPart - 1] : 0;
            m_madeOutlines.emplace_back(in.points.data() + start, in.ends[inPart] - start);
            m_madeOutlineAt.emplace_back(part, inPart);
            ++inPart;
        }
    }
    // When the outlines kept stay in their order and few are made again or go, the segments kept
    // are edited where they changed instead of being copied object by object; the segments of the
    // objects that went are kept aside for keepNearestAgain.
    constexpr size_t kMostEditedInPlace = 8;
    m_outlinesEdited = false;
    std::vector<char>& carried = m_outlineCarried;
    carried.assign(sameSight ? old.keys.size() : 0, 0);
    for (size_t i = 0; sameSight && i < outlined; ++i)
        if (m_outlineFrom[i] >= 0)
            carried[static_cast<size_t>(m_outlineFrom[i])] = 1;
    if (sameSight && making <= kMostEditedInPlace && old.firstPoint.size() == old.keys.size() + 1 &&
        old.firstPoint.back() == old.all.size() && partEdits(m_outlineFrom, old.keys.size()) <= kMostEditedInPlace) {
        m_goneOutlines.clear();
        for (size_t j = 0; j < old.keys.size(); ++j)
            if (!carried[j])
                m_goneOutlines.insert(m_goneOutlines.end(),
                                      old.all.begin() + static_cast<std::ptrdiff_t>(old.firstPoint[j]),
                                      old.all.begin() + static_cast<std::ptrdiff_t>(old.firstPoint[j + 1]));
        m_oldOutlineFloats = old.all.size();
        std::swap(kept.all, old.all);
        editParts(
            kept.all, m_outlineFrom, carried, [&](size_t j) { return old.firstPoint[j + 1] - old.firstPoint[j]; },
            [&](size_t n) { return m_madeOutlines[n]; });
        m_outlinesEdited = true;
    } else {
        size_t points = sameSight ? old.all.size() : 0;
        for (size_t p = 0; p < parts; ++p)
            points += m_outlineParts[p].points.size();
        kept.all.reserve(points);
    }
    kept.asked.reserve(outlined);
    kept.silhouetteCounts.reserve(outlined);
    kept.backEdgeCounts.reserve(outlined);
    kept.firstPoint.reserve(outlined + 1);
    size_t made = 0;
    for (size_t i = 0; i < outlined; ++i) {
        const int from = m_outlineFrom[i];
        size_t count = 0;
        if (from >= 0) {
            const size_t j = static_cast<size_t>(from);
            count = old.firstPoint[j + 1] - old.firstPoint[j];
            if (!m_outlinesEdited)
                kept.all.insert(kept.all.end(), old.all.begin() + static_cast<std::ptrdiff_t>(old.firstPoint[j]),
                                old.all.begin() + static_cast<std::ptrdiff_t>(old.firstPoint[j + 1]));
            kept.asked.push_back(old.asked[j]);
            kept.silhouetteCounts.push_back(old.silhouetteCounts[j]);
            kept.backEdgeCounts.push_back(old.backEdgeCounts[j]);
        } else {
            const auto [part, inPart] = m_madeOutlineAt[made];
            const auto [points, pointCount] = m_madeOutlines[made];
            ++made;
            count = pointCount;
            if (!m_outlinesEdited)
                kept.all.insert(kept.all.end(), points, points + pointCount);
            const OutlinePart& in = m_outlineParts[part];
            kept.asked.push_back(in.asked[inPart]);
            kept.silhouetteCounts.push_back(in.objectSilhouettes[inPart]);
            kept.backEdgeCounts.push_back(in.objectBackEdges[inPart]);
        }
        kept.firstPoint.push_back(kept.firstPoint.back() + count);
        silhouetteCount += kept.silhouetteCounts.back();
        backEdgeCount += kept.backEdgeCounts.back();
    }
    kept.drawnFirst.clear();
    kept.drawnFirst.reserve(kept.firstPoint.size());
    for (size_t at : kept.firstPoint)
        kept.drawnFirst.push_back(at / 3);
    // The points of objects no longer outlined here (in any viewport) go.
    if (m_outlinePointsOf.size() > 2 * m_outlined.size() + 64)
        for (auto it = m_outlinePointsOf.begin(); it != m_outlinePointsOf.end();)
            it = it->second.used + 8 < m_outlineRebuilds ? m_outlinePointsOf.erase(it) : std::next(it);
    // In a parallel view with many outlines keepNearestCopies puts the segments drawn into points;
    // elsewhere every segment is drawn.
    if (outlinesOnce && !vp.perspective && m_outlinedHere > kSmoothOutlinesUpTo) {
        sameOutlineCount += keepNearestCopies(kept, vp);
    } else {
        kept.points = kept.all;
        kept.nearest.valid = false;
    }
}

int DesignObjectsDrawing::laterAgainstStanding(const SegmentSight& later, const SegmentSight& standing)
{
    if (later.nearness[0] > standing.nearness[0] && later.nearness[1] > standing.nearness[1])
        return 1;
    if (standing.nearness[0] >= later.nearness[0] && standing.nearness[1] >= later.nearness[1])
        return -1;
    return 0;
}

inline DesignObjectsDrawing::SegmentSight DesignObjectsDrawing::sightOf(const GLfloat* ends,
                                                               const ViewportOutlines::Nearest& axes)
{
    SegmentSight s;
    for (size_t k = 0; k < 2; ++k) {
        const double px = ends[3 * k], py = ends[3 * k + 1], pz = ends[3 * k + 2];
        s.key[2 * k] = NearestWhole((px * axes.right.x + py * axes.right.y + pz * axes.right.z) / axes.grain);
        s.key[2 * k + 1] = NearestWhole((px * axes.up.x + py * axes.up.y + pz * axes.up.z) / axes.grain);
        s.nearness[k] = px * axes.back.x + py * axes.back.y + pz * axes.back.z;
    }
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (int64_t k : s.key) {
        h ^= static_cast<uint64_t>(k) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
    s.hash = h ^ (h >> 29);
    return s;
}

namespace
{

using Within = std::array<int64_t, 4>; // x0 y0 x1 y1, in grains

constexpr Within kNowhere{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};

void growWithin(Within& w, const std::array<int64_t, 4>& key)
{
    w[0] = std::min({w[0], key[0], key[2]});
    w[1] = std::min({w[1], key[1], key[3]});
    w[2] = std::max({w[2], key[0], key[2]});
    w[3] = std::max({w[3], key[1], key[3]});
}

bool meets(const Within& a, const Within& b)
{
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

} // namespace

size_t DesignObjectsDrawing::keepNearestCopies(ViewportOutlines& kept, const GlViewport& vp)
{
    // In a parallel view a segment shows where its two ends show; of segments that show the same
    // from the same end to the same end (to a thousandth of a pixel), one nearer than another at both ends covers every
    // pixel the other could reach in the same blue, unsmoothed: the other is left out.
    ViewportOutlines::Nearest& found = kept.nearest;
    const bool foundBefore = found.valid;
    found.valid = false;
    const double pixel = vp.height > 0 ? 2.0 * vp.zoom / vp.height : 0;
    if (!(pixel > 0)) {
        kept.points = kept.all;
        return 0;
    }
    ViewportOutlines::Nearest axes;
    axes.grain = pixel / 1024;
    axes.right = Vec3(vp.camera.m[0][0], vp.camera.m[0][1], vp.camera.m[0][2]);
    axes.up = Vec3(vp.camera.m[1][0], vp.camera.m[1][1], vp.camera.m[1][2]);
    axes.back = cameraBack(vp);
    const std::vector<GLfloat>& p = kept.all;
    const size_t count = p.size() / 6;
    const bool laidOut = !kept.firstPoint.empty() && kept.firstPoint.back() == p.size();
    std::vector<char>& keep = m_segmentKept;
    // Seen along the same axes, only what objects made again change is looked at again.
    const bool again = foundBefore && laidOut && found.grain == axes.grain && sameVec(found.right, axes.right) &&
                       sameVec(found.up, axes.up) && sameVec(found.back, axes.back) &&
                       keepNearestAgain(kept, axes);
    if (!again) {
        // Segments that show the same looked up by where they show, each in the order drawn (a line's
        // end pixels depend on its direction): the first of them stands for them until one nearer at
        // both ends replaces it. In arrays kept from one making to the next (a large design has
        // hundreds of thousands of segments): an open table of the segment standing for each place.
        // Segments that show the same have the same digest: shared out into groups by their digest,
        // each group looked up on its own, in the order drawn, leaves out what one lookup of all does.
        const size_t parts = count >= segmentPartsFrom ? m_pool.Threads() : 1;
        size_t groups = 1; // a power of two, at most the parts and 8
        while (2 * groups <= parts && groups < 8)
            groups *= 2;
        auto groupOf = [groups](uint64_t hash) { return static_cast<size_t>(hash >> 40) & (groups - 1); };
        // Each part writes the sights of its segments into its lists, one per group, in the order
        // drawn; each group's lookup then reads them one after the other and keeps the segment
        // standing for each place in a list of its own, small beside all the segments: no sight
        // of all the segments is read at random.
        std::vector<std::vector<std::vector<PlacedSegment>>>& members = m_segmentGroups;
        members.resize(std::max(members.size(), parts));
        // Laid out by object, the parts take whole objects and note where each one's segments
        // show (for the next making) as they go.
        const size_t objects = laidOut ? kept.firstPoint.size() - 1 : 0;
        std::vector<Within>& within = found.within;
        within.resize(objects);
        m_pool.Run(parts, [&](size_t part) {
            std::vector<std::vector<PlacedSegment>>& mine = members[part];
            mine.resize(groups);
            auto look = [&](size_t from, size_t to, Within& w) {
                for (size_t i = from; i < to; ++i) {
                    const SegmentSight s = sightOf(p.data() + 6 * i, axes);
                    mine[groupOf(s.hash)].push_back(PlacedSegment{s, static_cast<uint32_t>(i)});
                    growWithin(w, s.key);
                }
            };
            for (std::vector<PlacedSegment>& g : mine)
                g.clear();
            if (laidOut) {
                const auto [from, to] = PartRange(objects, parts, part);
                if (to > from)
                    for (std::vector<PlacedSegment>& g : mine)
                        g.reserve((kept.firstPoint[to] - kept.firstPoint[from]) / 6 / groups + 16);
                for (size_t o = from; o < to; ++o) {
                    Within w = kNowhere;
                    look(kept.firstPoint[o] / 6, kept.firstPoint[o + 1] / 6, w);
                    within[o] = w;
                }
            } else {
                Within w = kNowhere;
                const auto [from, to] = PartRange(count, parts, part);
                for (std::vector<PlacedSegment>& g : mine)
                    g.reserve((to - from) / groups + 16);
                look(from, to, w);
            }
        });
        // Each group's table: at least twice as many places as its segments.
        std::array<size_t, 9> tableAt{}, tableSize{};
        for (size_t g = 0; g < groups; ++g) {
            size_t inGroup = 0;
            for (size_t part = 0; part < parts; ++part)
                inGroup += members[part][g].size();
            size_t slots = 16;
            while (slots < 2 * inGroup)
                slots *= 2;
            tableSize[g] = slots;
            tableAt[g + 1] = tableAt[g] + slots;
        }
        std::vector<uint32_t>& table = m_segmentTable; // place in the group's standing + 1, 0 for none
        table.assign(tableAt[groups], 0);
        keep.assign(count, 1);
        m_pool.Run(groups, [&](size_t g) {
            uint32_t* own = table.data() + tableAt[g];
            const size_t mask = tableSize[g] - 1;
            // The segment standing for each place the group has met, in the order met.
            std::vector<PlacedSegment>& standing = m_segmentStanding[g];
            standing.clear();
            // The parts hold the segments in the order drawn, part after part.
            for (size_t part = 0; part < parts; ++part)
                for (const PlacedSegment& i : members[part][g]) {
                    size_t at = i.sight.hash & mask;
                    while (own[at] != 0 && standing[own[at] - 1].sight.key != i.sight.key)
                        at = (at + 1) & mask;
                    if (own[at] == 0) {
                        standing.push_back(i);
                        own[at] = static_cast<uint32_t>(standing.size());
                        continue;
                    }
                    PlacedSegment& j = standing[own[at] - 1];
                    const int takes = laterAgainstStanding(i.sight, j.sight);
                    if (takes > 0) {
                        keep[j.segment] = 0;
                        j = i;
                    } else if (takes < 0) {
                        keep[i.segment] = 0;
                    }
                }
        });
    }
    if (laidOut) {
        found.valid = true;
        found.grain = axes.grain;
        found.right = axes.right;
        found.up = axes.up;
        found.back = axes.back;
        found.kept = keep; // the scratch keeps its memory for the next viewport
    }
    // Where each object's segments start once those left out are gone.
    if (kept.firstPoint.size() == kept.drawnFirst.size() && kept.firstPoint.back() == p.size()) {
        size_t segment = 0, kept_ = 0;
        for (size_t j = 1; j < kept.firstPoint.size(); ++j) {
            for (const size_t end = kept.firstPoint[j] / 6; segment < end; ++segment)
                kept_ += keep[segment] != 0;
            kept.drawnFirst[j] = 2 * kept_;
        }
    }
    // The segments drawn: those kept, in order.
    const size_t to = count - static_cast<size_t>(std::count(keep.begin(), keep.end(), 0));
    std::vector<GLfloat>& drawn = kept.points;
    drawn.resize(6 * to);
    GLfloat* at = drawn.data();
    for (size_t i = 0; i < count; ++i)
        if (keep[i]) {
            std::copy(p.data() + 6 * i, p.data() + 6 * i + 6, at);
            at += 6;
        }
    return count - to;
}

bool DesignObjectsDrawing::keepNearestAgain(ViewportOutlines& kept, const ViewportOutlines::Nearest& axes)
{
    // What the segments of one place keep depends only on them, in the order drawn. The places
    // no segment of an object made again shows at (before or now) hold the same segments as
    // before, in the same order: they keep what they kept. The others are looked at again with
    // every segment there, which lies in an object whose segments show where those made again did
    // or do.
    const ViewportOutlines& old = m_oldOutlines;
    ViewportOutlines::Nearest& found = kept.nearest;
    const std::vector<GLfloat>& p = kept.all;
    const size_t count = p.size() / 6;
    // The segments before: in old.all, or (edited into the outlines now) those of the objects that
    // went kept aside, one object after the other.
    const size_t oldFloats = m_outlinesEdited ? m_oldOutlineFloats : old.all.size();
    if (old.firstPoint.empty() || old.firstPoint.back() != oldFloats || found.kept.size() != oldFloats / 6 ||
        found.within.size() != old.firstPoint.size() - 1)
        return false;
    const size_t objects = kept.firstPoint.size() - 1, oldObjects = old.firstPoint.size() - 1;
    if (m_outlineFrom.size() != objects)
        return false;
    // The objects carried over, in their order before.
    std::vector<char>& carried = m_nearCarried;
    carried.assign(oldObjects, 0);
    size_t changed = 0; // segments of objects made again, before and now
    int last = -1;
    for (size_t i = 0; i < objects; ++i) {
        const int from = m_outlineFrom[i];
        if (from < 0) {
            changed += (kept.firstPoint[i + 1] - kept.firstPoint[i]) / 6;
            continue;
        }
        if (from <= last || static_cast<size_t>(from) >= oldObjects)
            return false;
        last = from;
        carried[static_cast<size_t>(from)] = 1;
    }
    for (size_t j = 0; j < oldObjects; ++j)
        if (!carried[j])
            changed += (old.firstPoint[j + 1] - old.firstPoint[j]) / 6;
    // Past a few objects made again, all are looked at together (in parts, by the workers).
    if (changed > count / 16 + 256)
        return false;
    // The places segments made again showed at and show at, and the rectangles they are in.
    std::vector<SegmentSight>& places = m_nearPlaces;
    places.clear();
    std::vector<Within>& rects = m_nearRects;
    rects.clear();
    const GLfloat* gone = m_goneOutlines.data();
    for (size_t j = 0; j < oldObjects; ++j) {
        if (carried[j] || old.firstPoint[j + 1] == old.firstPoint[j])
            continue;
        const size_t floats = old.firstPoint[j + 1] - old.firstPoint[j];
        const GLfloat* segments = m_outlinesEdited ? gone : old.all.data() + old.firstPoint[j];
        for (size_t k = 0; k < floats / 6; ++k)
            places.push_back(sightOf(segments + 6 * k, axes));
        gone += m_outlinesEdited ? floats : 0;
        rects.push_back(found.within[j]);
    }
    const size_t madeFrom = places.size();
    std::vector<Within>& within = m_nearWithin;
    within.resize(objects);
    for (size_t i = 0; i < objects; ++i) {
        const int from = m_outlineFrom[i];
        if (from >= 0) {
            within[i] = found.within[static_cast<size_t>(from)];
            continue;
        }
        Within w = kNowhere;
        for (size_t k = kept.firstPoint[i] / 6; k < kept.firstPoint[i + 1] / 6; ++k) {
            places.push_back(sightOf(p.data() + 6 * k, axes));
            growWithin(w, places.back().key);
        }
        within[i] = w;
        if (kept.firstPoint[i + 1] != kept.firstPoint[i])
            rects.push_back(w);
    }
    // An open table of the places: the first of those at each.
    const size_t placeCount = places.size();
    size_t slots = 16;
    while (slots < 2 * placeCount)
        slots *= 2;
    const size_t mask = slots - 1;
    std::vector<uint32_t>& table = m_nearPlaceTable; // place + 1, 0 for none
    table.assign(slots, 0);
    // The first place with the sight's key, -1 when none has it.
    auto placeOf = [&](const SegmentSight& s, bool add) -> int64_t {
        size_t at = s.hash & mask;
        while (table[at] != 0 && places[table[at] - 1].key != s.key)
            at = (at + 1) & mask;
        if (table[at] != 0)
            return table[at] - 1;
        if (!add)
            return -1;
        table[at] = static_cast<uint32_t>(&s - places.data()) + 1;
        return table[at] - 1;
    };
    for (size_t k = 0; k < placeCount; ++k)
        placeOf(places[k], true);
    // Every segment at those places, in the order drawn, with its place.
    std::vector<SegmentAgain>& list = m_nearAgain;
    list.clear();
    size_t made = madeFrom;
    for (size_t i = 0; i < objects; ++i) {
        const size_t first = kept.firstPoint[i] / 6, end = kept.firstPoint[i + 1] / 6;
        if (m_outlineFrom[i] < 0) {
            for (size_t k = first; k < end; ++k)
                list.push_back(SegmentAgain{k, static_cast<uint32_t>(made++)});
            continue;
        }
        if (std::none_of(rects.begin(), rects.end(), [&](const Within& r) { return meets(r, within[i]); }))
            continue;
        for (size_t k = first; k < end; ++k) {
            const SegmentSight s = sightOf(p.data() + 6 * k, axes);
            if (placeOf(s, false) < 0)
                continue;
            places.push_back(s);
            list.push_back(SegmentAgain{k, static_cast<uint32_t>(places.size() - 1)});
        }
    }
    // Each place taken as keepNearestCopies takes it: the segment standing for it per place.
    std::vector<int64_t> standing(placeCount, -1);
    std::vector<char> keepAgain(list.size(), 1);
    for (size_t n = 0; n < list.size(); ++n) {
        const SegmentSight& i = places[list[n].sight];
        const size_t place = static_cast<size_t>(placeOf(i, false));
        if (standing[place] < 0) {
            standing[place] = static_cast<int64_t>(n);
            continue;
        }
        const size_t j = static_cast<size_t>(standing[place]);
        const int takes = laterAgainstStanding(i, places[list[j].sight]);
        if (takes > 0) {
            keepAgain[j] = 0;
            standing[place] = static_cast<int64_t>(n);
        } else if (takes < 0) {
            keepAgain[n] = 0;
        }
    }
    // The segments carried over keep what they kept, but for those looked at again.
    std::vector<char>& keep = m_segmentKept;
    keep.assign(count, 1);
    for (size_t i = 0; i < objects; ++i)
        if (const int from = m_outlineFrom[i]; from >= 0) {
            const size_t j = static_cast<size_t>(from);
            std::copy(found.kept.begin() + static_cast<std::ptrdiff_t>(old.firstPoint[j] / 6),
                      found.kept.begin() + static_cast<std::ptrdiff_t>(old.firstPoint[j + 1] / 6),
                      keep.begin() + static_cast<std::ptrdiff_t>(kept.firstPoint[i] / 6));
        }
    for (size_t n = 0; n < list.size(); ++n)
        keep[list[n].segment] = keepAgain[n];
    std::swap(found.within, within);
    return true;
}
