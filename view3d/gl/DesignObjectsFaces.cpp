// The faces of models in plain colours drawn from one buffer object in world coordinates that
// every viewport shares: each model's triangles over its shared corners (its full solid and each
// level of it), the buffer remade when an object or its model changes and the slots of the objects
// whose pose or elongation changes written again in place, and per
// viewport the list of the triangles it draws, without those turned away from its camera, seen
// edge on or covering no pixel's centre.
// Buffer objects (OpenGL 1.5) are called by name.
#define GL_GLEXT_PROTOTYPES
#include "view3d/gl/DesignObjectsDrawing.h"

#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "view3d/gl/DrawHelpers.h"
#include "view3d/model/ObjectPaint.h"
#include "view3d/model/ViewVolume.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

using draw_helpers::bindBuffer;
using draw_helpers::bytesOf;
using draw_helpers::cameraBack;
using draw_helpers::sameMatrix;
using draw_helpers::sameVec;

// The triangle across each side of f's triangles: the one other triangle that runs it the other
// way between the same two points (bit for bit: they go through the same corners in the world, so
// the GL draws a pixel centre on the side with one of the two).
void DesignObjectsDrawing::findSidesAcross(FaceCorners& f)
{
    struct PointHash {
        size_t operator()(const Vec3& p) const
        {
            size_t h = 0;
            for (double d : {p.x, p.y, p.z})
                h = h * 1000003u ^ std::hash<double>()(d);
            return h;
        }
    };
    struct PointSame {
        bool operator()(const Vec3& a, const Vec3& b) const { return sameVec(a, b); }
    };
    std::unordered_map<Vec3, uint32_t, PointHash, PointSame> pointOf;
    std::vector<uint32_t> point(f.position.size());
    for (size_t k = 0; k < f.position.size(); ++k)
        point[k] = pointOf.emplace(f.position[k], static_cast<uint32_t>(pointOf.size())).first->second;
    const size_t sides = f.order.size() / 3 * 3;
    auto key = [&](size_t side, bool reversed) {
        const size_t t = side / 3, j = side % 3;
        const uint64_t a = point[f.order[3 * t + j]], b = point[f.order[3 * t + (j + 1) % 3]];
        return reversed ? b << 32 | a : a << 32 | b;
    };
    // Each side by its two points in its own direction; a side run twice the same way has no single
    // triangle across.
    std::unordered_map<uint64_t, int64_t> sideOf;
    sideOf.reserve(sides);
    for (size_t side = 0; side < sides; ++side) {
        const auto [it, added] = sideOf.emplace(key(side, false), static_cast<int64_t>(side));
        if (!added)
            it->second = -1;
    }
    f.across.assign(sides, -1);
    for (size_t side = 0; side < sides; ++side) {
        const auto own = sideOf.find(key(side, false));
        const auto other = sideOf.find(key(side, true));
        if (own->second >= 0 && other != sideOf.end() && other->second >= 0)
            f.across[side] = static_cast<int>(other->second / 3);
    }
}

const DesignObjectsDrawing::FaceShape& DesignObjectsDrawing::faceShape(const Model& m)
{
    FaceShape& s = m_faceShapes[&m];
    // Looked at once per drawing of a viewport: the model cannot change meanwhile.
    if (s.checkedIn == m_drawCall && m_drawCall != 0)
        return s;
    s.checkedIn = m_drawCall;
    const ModelLevels& solid = solidLevels(m);
    if (s.indices == m.vertexIndices.data() && s.indexCount == m.vertexIndices.size() &&
        s.normalIndexCount == m.normalIndices.size() && s.triangleCount == m.faceMaterials.size() &&
        s.normalCount == m.normals.size() && s.vertexCount == m.vertices.size() && s.colours == m.materialColors &&
        s.kinds == m.materialKinds && s.levelsMade == solid.made)
        return s;
    s = FaceShape{};
    ++m_shapesMade;
    s.levelsMade = solid.made;
    s.checkedIn = m_drawCall;
    s.indices = m.vertexIndices.data();
    s.indexCount = m.vertexIndices.size();
    s.normalIndexCount = m.normalIndices.size();
    s.triangleCount = m.faceMaterials.size();
    s.normalCount = m.normals.size();
    s.vertexCount = m.vertices.size();
    s.colours = m.materialColors;
    s.kinds = m.materialKinds;
    // Only what the list draws the same from any state: every material a plain colour (the list
    // then binds no texture), every corner with its vertex and its normal.
    if (m.materialColors.empty() || m.materialKinds.size() < m.materialColors.size() ||
        m.normalIndices.size() < m.vertexIndices.size())
        return s;
    for (size_t i = 0; i < m.materialColors.size(); ++i)
        if (m.materialKinds[i] != MaterialPlain)
            return s;
    const int nv = static_cast<int>(m.vertices.size()), nn = static_cast<int>(m.normals.size());
    for (size_t i = 0; i < m.vertexIndices.size(); ++i)
        if (m.vertexIndices[i] < 0 || m.vertexIndices[i] >= nv || m.normalIndices[i] < 0 || m.normalIndices[i] >= nn)
            return s;
    // Material by material, each material's triangles in order, as the list draws them; corners
    // with the same vertex (at a level: the same point), normal and material shared.
    std::vector<size_t> all;
    for (size_t k = 0; k < m.faceMaterials.size() && 3 * k + 2 < m.vertexIndices.size(); ++k)
        all.push_back(k);
    for (size_t l = 0; l <= solid.levels.size(); ++l) {
        const SolidLevel* level = l > 0 ? &solid.levels[l - 1] : nullptr;
        const std::vector<size_t>& triangles = level ? level->triangles : all;
        FaceCorners& f = s.levels.emplace_back();
        std::unordered_map<uint64_t, GLuint> cornerOf;
        for (size_t i = 0; i < m.materialColors.size(); ++i)
            for (size_t k : triangles) {
                if (k >= m.faceMaterials.size() || m.faceMaterials[k] != static_cast<int>(i))
                    continue;
                for (size_t j = 0; j < 3; ++j) {
                    const int vertex = m.vertexIndices[3 * k + j], n = m.normalIndices[3 * k + j];
                    const int v = level ? level->pointOf[static_cast<size_t>(vertex)] : vertex;
                    const uint64_t key = (static_cast<uint64_t>(v) << 40) ^ (static_cast<uint64_t>(n) << 16) ^ i;
                    const auto [it, added] = cornerOf.emplace(key, static_cast<GLuint>(f.position.size()));
                    if (added) {
                        f.position.push_back(level ? level->points[static_cast<size_t>(v)]
                                                   : m.vertices[static_cast<size_t>(v)]);
                        f.normal.push_back(n);
                        f.material.push_back(static_cast<int>(i));
                    }
                    f.order.push_back(it->second);
                }
            }
    }
    for (FaceCorners& f : s.levels)
        findSidesAcross(f);
    s.levelFirst.assign(1, 0);
    for (const FaceCorners& f : s.levels)
        s.levelFirst.push_back(s.levelFirst.back() + static_cast<GLuint>(f.position.size()));
    s.together = true;
    return s;
}

void DesignObjectsDrawing::updateFaces(const std::vector<Object*>& objects)
{
    // The same objects with the same models in the same order: only the slots of the objects that
    // moved (pose or elongation) are written again, in place.
    bool same = m_faces.made > 0;
    size_t slot = 0;
    m_movedSlots.clear();
    for (const Object* o : objects) {
        if (!same)
            break;
        if (!o || o->geometryKind != kGeometryModel || !o->model || !faceShape(*o->model).together)
            continue;
        if (slot >= m_faces.keys.size()) {
            same = false;
            break;
        }
        const FaceKey& k = m_faces.keys[slot];
        same = k.object == o && k.model == o->model;
        if (same && (k.elongation != o->elongation || !sameMatrix(k.world, o->world)))
            m_movedSlots.push_back(slot);
        ++slot;
    }
    if (!same || slot != m_faces.keys.size() || m_faces.shapesMade != m_shapesMade) {
        rebuildFaces(objects);
        return;
    }
    if (m_movedSlots.empty())
        return;
    WorldFaces& f = m_faces;
    for (size_t moved : m_movedSlots) {
        FaceKey& k = f.keys[moved];
        const Object& o = *k.object;
        k.world = o.world;
        k.elongation = o.elongation;
        writeSlot(o, faceShape(*o.model), f.firstCorner[moved]);
        for (size_t level = 0; level <= faceShape(*o.model).levels.size(); ++level)
            m_triangleNormals.erase((static_cast<uint64_t>(moved) << 16) | level);
    }
    // A few slots are sent on their own; many at once, the whole buffer.
    glBindBuffer(GL_ARRAY_BUFFER, f.buffer);
    constexpr size_t kCornerFloats = 10;
    if (4 * m_movedSlots.size() > f.keys.size()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_faceData.size() * sizeof(GLfloat)),
                        m_faceData.data());
    } else {
        for (size_t moved : m_movedSlots) {
            const size_t first = f.firstCorner[moved], end = f.firstCorner[moved + 1];
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kCornerFloats * sizeof(GLfloat)),
                            static_cast<GLsizeiptr>((end - first) * kCornerFloats * sizeof(GLfloat)),
                            m_faceData.data() + first * kCornerFloats);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++f.moved;
}

void DesignObjectsDrawing::writeSlot(const Object& o, const FaceShape& s, size_t firstCorner)
{
    const Model& m = *o.model;
    // The list's vertices are stretched along Y by the elongation, then placed (row vectors: p
    // times A, A the world's 3 x 3 with its Y row stretched); normals go by the inverse of A
    // transposed, as the GL takes them, and are normalised there as before.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = o.world.m[r][c] * (r == 1 ? o.elongation : 1.0);
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    double inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (det != 0)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
            }
    GLfloat* data = m_faceData.data() + 10 * firstCorner;
    GLfloat* points = m_faces.points.data() + 3 * firstCorner;
    for (const FaceCorners& corners : s.levels)
        for (size_t k = 0; k < corners.position.size(); ++k) {
            Vec3 v = corners.position[k];
            if (o.elongation != 1.0f)
                v.ScaleY(o.elongation);
            const Vec3 w = TransformPoint(o.world, v);
            const Vec3& n = m.normals[static_cast<size_t>(corners.normal[k])];
            const double nx = n.x * inv[0][0] + n.y * inv[0][1] + n.z * inv[0][2];
            const double ny = n.x * inv[1][0] + n.y * inv[1][1] + n.z * inv[1][2];
            const double nz = n.x * inv[2][0] + n.y * inv[2][1] + n.z * inv[2][2];
            const Vec4& c = m.materialColors[static_cast<size_t>(corners.material[k])];
            const GLfloat corner[10] = {static_cast<GLfloat>(w.x), static_cast<GLfloat>(w.y), static_cast<GLfloat>(w.z),
                                        static_cast<GLfloat>(nx),  static_cast<GLfloat>(ny),  static_cast<GLfloat>(nz),
                                        static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                                        static_cast<GLfloat>(c.w)};
            std::copy(corner, corner + 10, data);
            std::copy(corner, corner + 3, points);
            data += 10;
            points += 3;
        }
}

void DesignObjectsDrawing::rebuildFaces(const std::vector<Object*>& objects)
{
    WorldFaces& f = m_faces;
    f.keys.clear();
    f.slotOf.clear();
    f.firstCorner.assign(1, 0);
    // Where each slot's corners go first, then the corners: per corner x y z, normal, r g b a in
    // the buffer, x y z in the points. The arrays keep their room from one making to the next
    // (a large design's are tens of megabytes, which fresh memory costs the system to clear).
    for (Object* o : objects) {
        if (!o || o->geometryKind != kGeometryModel || !o->model)
            continue;
        const FaceShape& s = faceShape(*o->model);
        // A mirrored item's triangles turn the other way round in the world: it is drawn on its
        // own, with its front winding (drawModelAt).
        if (!s.together || MirroredFrame(o->world))
            continue;
        f.slotOf[o] = f.keys.size();
        f.keys.push_back(FaceKey{o, o->model, o->world, o->elongation});
        f.firstCorner.push_back(f.firstCorner.back() + s.levelFirst.back());
    }
    m_faceData.resize(10 * static_cast<size_t>(f.firstCorner.back()));
    f.points.resize(3 * static_cast<size_t>(f.firstCorner.back()));
    // The shapes were looked up above; the parts only read them.
    const size_t slots = f.keys.size();
    const size_t parts = slots >= kPartsFrom ? std::min(m_pool.Threads(), slots) : 1;
    m_pool.Run(parts, [&](size_t part) {
        const auto [from, to] = PartRange(slots, parts, part);
        for (size_t slot = from; slot < to; ++slot) {
            const Object& o = *f.keys[slot].object;
            writeSlot(o, m_faceShapes.at(o.model), f.firstCorner[slot]);
        }
    });
    bindBuffer(GL_ARRAY_BUFFER, f.buffer, true, {bytesOf(m_faceData)});
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    f.shapesMade = m_shapesMade;
    ++f.made;
    m_triangleNormals.clear();
}

void DesignObjectsDrawing::updateViewportFaces(ViewportFaces& kept, const GlViewport& vp, size_t index)
{
    const Vec3 back = cameraBack(vp);
    const Matrice toClip = Matrice::Product(vp.projection, vp.view);
    const bool covering = leaveOutOccluded && m_detail.cover;
    if (kept.made == m_faces.made && kept.moved == m_faces.moved && kept.slots == m_drawnSlots &&
        kept.perspective == vp.perspective && (vp.perspective ? sameVec(kept.eye, vp.eye) : sameVec(kept.back, back)) &&
        kept.specks == leaveOutSpecks && kept.covered == covering &&
        (!(leaveOutSpecks || covering) || (sameMatrix(kept.toClip, toClip) && kept.x == vp.x && kept.y == vp.y &&
                                           kept.width == vp.width && kept.height == vp.height)))
        return;
    kept.made = m_faces.made;
    kept.moved = m_faces.moved;
    kept.slots = m_drawnSlots;
    kept.perspective = vp.perspective;
    kept.eye = vp.eye;
    kept.back = back;
    kept.specks = leaveOutSpecks;
    kept.covered = covering;
    kept.toClip = toClip;
    kept.x = vp.x;
    kept.y = vp.y;
    kept.width = vp.width;
    kept.height = vp.height;
    kept.firstIndex.assign(1, 0);
    kept.sent = false;
    std::vector<GLuint>& indices = kept.indices;
    indices.clear();
    DepthCover* cover = covering ? &m_covers[index] : nullptr;
    if (cover) {
        cover->Reset(vp.x, vp.y, vp.width, vp.height);
        ++m_coverMade[index];
    }
    // A triangle turns its back to the camera where its normal by the right-hand rule (counter-
    // clockwise is the front) points away from the eye, or from the viewer in a parallel
    // projection: the GL culls it. One seen edge on covers no area. Those clearly turned away or
    // seen edge on (to rounding) are left out here.
    const std::vector<GLfloat>& p = m_faces.points;
    // Each triangle's normal (x y z and its length squared; a negative length for one not judged)
    // is kept from turn to turn while its slot stays where it is in the shared buffer.
    auto normalsOf = [&](std::vector<double>& n, GLuint first, const std::vector<GLuint>& order) {
        if (!n.empty() || order.size() < 3)
            return;
        n.reserve(order.size() / 3 * 4);
        for (size_t t = 0; t + 2 < order.size(); t += 3) {
            const GLuint a = first + order[t], b = first + order[t + 1], c = first + order[t + 2];
            if (3 * static_cast<size_t>(std::max({a, b, c})) + 2 >= p.size()) {
                n.insert(n.end(), {0, 0, 0, -1});
                continue;
            }
            const double ax = p[3 * a], ay = p[3 * a + 1], az = p[3 * a + 2];
            const double ux = p[3 * b] - ax, uy = p[3 * b + 1] - ay, uz = p[3 * b + 2] - az;
            const double vx = p[3 * c] - ax, vy = p[3 * c + 1] - ay, vz = p[3 * c + 2] - az;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            n.insert(n.end(), {nx, ny, nz, nx * nx + ny * ny + nz * nz});
        }
    };
    auto turnedAway = [&](const double* n, GLuint a) {
        if (n[3] < 0)
            return false;
        const double ax = p[3 * a], ay = p[3 * a + 1], az = p[3 * a + 2];
        const Vec3 to = vp.perspective ? Vec3(vp.eye.x - ax, vp.eye.y - ay, vp.eye.z - az) : back;
        const double dot = n[0] * to.x + n[1] * to.y + n[2] * to.z;
        if (dot < 0)
            return true; // below any non-negative bound
        const double lengths = std::sqrt(n[3] * (to.x * to.x + to.y * to.y + to.z * to.z));
        return dot < 1e-6 * lengths;
    };
    // A triangle that covers no pixel's centre draws nothing (the GL samples a pixel at its centre):
    // one whose corners' window points, grown by a margin for the GL's rounding, leave every centre
    // out is left out too. Corners on or behind the eye's plane are not judged.
    // Worked out once per corner for this list: most corners are shared by several triangles (of
    // one slot, so that the parts below work out corners of their own).
    ++m_faceLists;
    if (m_cornerWindows.size() < p.size() / 3)
        m_cornerWindows.resize(p.size() / 3);
    auto window = [&](GLuint k) -> const CornerWindow& {
        CornerWindow& c = m_cornerWindows[k];
        if (c.list != m_faceLists) {
            c.list = m_faceLists;
            const double px = p[3 * k], py = p[3 * k + 1], pz = p[3 * k + 2];
            const Matrice& t = toClip;
            const double w = px * t.m[0][3] + py * t.m[1][3] + pz * t.m[2][3] + t.m[3][3];
            c.seen = w > 0;
            c.inDepth = false;
            if (c.seen) {
                c.x = vp.x + ((px * t.m[0][0] + py * t.m[1][0] + pz * t.m[2][0] + t.m[3][0]) / w + 1) * 0.5 * vp.width;
                c.y = vp.y + ((px * t.m[0][1] + py * t.m[1][1] + pz * t.m[2][1] + t.m[3][1]) / w + 1) * 0.5 * vp.height;
                const double z = (px * t.m[0][2] + py * t.m[1][2] + pz * t.m[2][2] + t.m[3][2]) / w;
                c.z = (z + 1) * 0.5;
                c.inDepth = z >= -1 && z <= 1;
            }
        }
        return c;
    };
    auto speck = [&](GLuint a, GLuint b, GLuint c) {
        if (!leaveOutSpecks || 3 * static_cast<size_t>(std::max({a, b, c})) + 2 >= p.size())
            return false;
        const CornerWindow &wa = window(a), &wb = window(b), &wc = window(c);
        if (!wa.seen || !wb.seen || !wc.seen)
            return false;
        const double x[3] = {wa.x, wb.x, wc.x}, y[3] = {wa.y, wb.y, wc.y};
        return MissesPixelCentres(x, y, kSpeckMarginPixels);
    };
    // For the cover: the window area of a triangle certainly drawn as a front face (counter-
    // clockwise in the window, by more than the rounding of its corners can turn), between the near
    // and far planes; 0 for one that is not.
    auto frontArea = [&](GLuint a, GLuint b, GLuint c) {
        if (3 * static_cast<size_t>(std::max({a, b, c})) + 2 >= p.size())
            return 0.0;
        const CornerWindow &wa = window(a), &wb = window(b), &wc = window(c);
        if (!wa.inDepth || !wb.inDepth || !wc.inDepth)
            return 0.0;
        const double area = ((wb.x - wa.x) * (wc.y - wa.y) - (wc.x - wa.x) * (wb.y - wa.y)) / 2;
        // Its sides' lengths bounded by the sums of their x and y extents.
        const double around = std::fabs(wb.x - wa.x) + std::fabs(wb.y - wa.y) + std::fabs(wc.x - wb.x) +
                              std::fabs(wc.y - wb.y) + std::fabs(wa.x - wc.x) + std::fabs(wa.y - wc.y);
        return area > DepthCover::kSideMargin * around ? area : 0.0;
    };
    // What each slot draws from: its shape's level, where its corners start, the normals kept for
    // it (made here, in the parts, where missing). Looked up before the parts start, which only
    // read the tables.
    const size_t slots = kept.slots.size();
    m_listSlots.resize(slots);
    for (size_t k = 0; k < slots; ++k) {
        const DrawnSlot& drawn = kept.slots[k];
        const FaceShape& s = faceShape(*m_faces.keys[drawn.slot].model);
        const size_t level = static_cast<size_t>(drawn.level) < s.levels.size() ? static_cast<size_t>(drawn.level) : 0;
        m_listSlots[k] = ListSlot{&s.levels[level], m_faces.firstCorner[drawn.slot] + s.levelFirst[level],
                                  &m_triangleNormals[(static_cast<uint64_t>(drawn.slot) << 16) | level]};
    }
    // The slots in parts of their own, each with its triangles, specks and the triangles it gives
    // the cover; put together in order afterwards.
    const size_t parts = slots >= kPartsFrom ? std::min(m_pool.Threads(), slots) : 1;
    m_listParts.resize(std::max(m_listParts.size(), parts));
    m_pool.Run(parts, [&](size_t part) {
        ListPart& out = m_listParts[part];
        out.indices.clear();
        out.ends.clear();
        out.covering.clear();
        out.specks = 0;
        const auto [from, to] = PartRange(slots, parts, part);
        for (size_t k = from; k < to; ++k) {
            const ListSlot& slot = m_listSlots[k];
            const FaceCorners& corners = *slot.corners;
            const std::vector<GLuint>& order = corners.order;
            const GLuint first = slot.firstCorner;
            normalsOf(*slot.normals, first, order);
            const std::vector<double>& normals = *slot.normals;
            if (cover) {
                out.drawn.assign(order.size() / 3, 0);
                out.listed.clear();
            }
            const size_t listFrom = out.indices.size();
            for (size_t t = 0; t + 2 < order.size(); t += 3) {
                const GLuint a = first + order[t], b = first + order[t + 1], c = first + order[t + 2];
                if (turnedAway(&normals[t / 3 * 4], a))
                    continue;
                if (speck(a, b, c)) {
                    ++out.specks;
                    continue;
                }
                out.indices.insert(out.indices.end(), {a, b, c});
                if (!cover)
                    continue;
                out.listed.push_back(t / 3);
                if (frontArea(a, b, c) > 0)
                    out.drawn[t / 3] = 1;
            }
            out.ends.push_back(out.indices.size());
            if (!cover || corners.across.size() != order.size() / 3 * 3)
                continue;
            // The slot's large triangles for the cover; a side the triangle shares with another the
            // list draws gives every pixel centre on it to one of the two.
            for (size_t i = listFrom; i < out.indices.size(); i += 3) {
                const GLuint a = out.indices[i], b = out.indices[i + 1], c = out.indices[i + 2];
                if (frontArea(a, b, c) < kCoverFromPixels)
                    continue;
                const size_t t = out.listed[(i - listFrom) / 3];
                unsigned shared = 0;
                for (size_t j = 0; j < 3; ++j) {
                    const int other = corners.across[3 * t + j];
                    if (other >= 0 && out.drawn[static_cast<size_t>(other)])
                        shared |= 1u << j;
                }
                const CornerWindow &wa = window(a), &wb = window(b), &wc = window(c);
                const double x[3] = {wa.x, wb.x, wc.x}, y[3] = {wa.y, wb.y, wc.y}, z[3] = {wa.z, wb.z, wc.z};
                out.covering.push_back(CoverTriangle::Of(x, y, z, shared));
            }
        }
    });
    for (size_t part = 0; part < parts; ++part) {
        const ListPart& in = m_listParts[part];
        const size_t offset = indices.size();
        indices.insert(indices.end(), in.indices.begin(), in.indices.end());
        for (size_t end : in.ends)
            kept.firstIndex.push_back(offset + end);
        speckCount += in.specks;
    }
    if (!cover)
        return;
    // The cover's rows in bands of their own, each taking every triangle.
    const int firstRow = cover->FirstRow(), rows = cover->LastRow() - firstRow + 1;
    const size_t bands = rows >= 64 ? m_pool.Threads() : 1;
    m_pool.Run(bands, [&](size_t band) {
        const auto [from, to] = PartRange(static_cast<size_t>(std::max(rows, 0)), bands, band);
        if (from < to)
            for (size_t part = 0; part < parts; ++part)
                cover->AddRows(m_listParts[part].covering, firstRow + static_cast<int>(from),
                               firstRow + static_cast<int>(to) - 1);
    });
    // Asked from several threads at once from here on.
    cover->Finish();
}

void DesignObjectsDrawing::sendDrawnFaces(ViewportFaces& kept, const std::vector<char>& leftOut)
{
    if (kept.sent && kept.leftOut == leftOut)
        return;
    kept.sent = true;
    kept.leftOut = leftOut;
    kept.drawn.clear();
    kept.drawnFirst.assign(1, 0);
    m_faceIndices.clear();
    for (size_t k = 0; k < kept.slots.size(); ++k) {
        if (k < leftOut.size() && leftOut[k])
            continue;
        kept.drawn.push_back(kept.slots[k]);
        m_faceIndices.insert(m_faceIndices.end(),
                             kept.indices.begin() + static_cast<std::ptrdiff_t>(kept.firstIndex[k]),
                             kept.indices.begin() + static_cast<std::ptrdiff_t>(kept.firstIndex[k + 1]));
        kept.drawnFirst.push_back(m_faceIndices.size());
    }
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER, kept.buffer, true, {bytesOf(m_faceIndices)});
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DesignObjectsDrawing::drawFaces(const ViewportFaces& kept, size_t from, size_t to)
{
    if (to >= kept.drawnFirst.size() || from >= to || kept.drawnFirst[to] <= kept.drawnFirst[from])
        return;
    // The corners these slots use lie between the first corner of the lowest slot and the end of
    // the highest.
    size_t low = kept.drawn[from].slot, high = kept.drawn[from].slot;
    for (size_t i = from + 1; i < to; ++i) {
        low = std::min(low, kept.drawn[i].slot);
        high = std::max(high, kept.drawn[i].slot);
    }
    // As the lists draw plain colours: no texture, no generated coordinates.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindBuffer(GL_ARRAY_BUFFER, m_faces.buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, kept.buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const GLsizei stride = 10 * sizeof(GLfloat);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(GLfloat)));
    glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(GLfloat)));
    glDrawRangeElements(GL_TRIANGLES, m_faces.firstCorner[low], m_faces.firstCorner[high + 1] - 1,
                        static_cast<GLsizei>(kept.drawnFirst[to] - kept.drawnFirst[from]), GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(kept.drawnFirst[from] * sizeof(GLuint)));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
