// The faces of models in plain colours drawn from one buffer object in world coordinates that
// every viewport shares: each model's triangles over its shared corners (its full solid and each
// level of it), a slot per object and level a viewport draws, made when first drawn, written again
// in place when its object's pose or elongation changes and all given up when the design's objects
// or their models change; and per viewport the list of the triangles it draws, without those
// turned away from its camera, seen edge on or covering no pixel's centre.
// Buffer objects (OpenGL 1.5) are called by name.
#define GL_GLEXT_PROTOTYPES
#include "view3d/gl/DesignObjectsDrawing.h"

#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "view3d/gl/DrawHelpers.h"
#include "view3d/gl/GlSupport.h"
#include "view3d/model/ViewVolume.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    s.together = true;
    return s;
}

void DesignObjectsDrawing::updateFaces(const std::vector<Object*>& objects)
{
    // The same objects with the same models in the same order (the objects the slots name are
    // those of the design): only the slots of the objects that moved (pose or elongation) are
    // written again, in place.
    WorldFaces& f = m_faces;
    bool same = f.shapesMade == m_shapesMade;
    size_t seen = 0;
    for (const Object* o : objects) {
        if (!same)
            break;
        if (!o || o->geometryKind != kGeometryModel || !o->model || !faceShape(*o->model).together)
            continue;
        same = seen < f.design.size() && f.design[seen].first == o && f.design[seen].second == o->model;
        ++seen;
    }
    if (!same || seen != f.design.size() || f.shapesMade != m_shapesMade) {
        // Every slot given up: each is made again when a viewport next draws its object.
        f.design.clear();
        for (const Object* o : objects)
            if (o && o->geometryKind == kGeometryModel && o->model && faceShape(*o->model).together)
                f.design.emplace_back(o, o->model);
        f.keys.clear();
        f.slotOf.clear();
        // Most objects take one slot: room for that many made at once.
        f.slotOf.reserve(f.design.size());
        f.keys.reserve(f.design.size());
        f.firstCorner.assign(1, 0);
        f.written = 0;
        f.shapesMade = m_shapesMade;
        ++f.made;
        return;
    }
    m_movedSlots.clear();
    for (size_t slot = 0; slot < f.written; ++slot) {
        FaceKey& k = f.keys[slot];
        const Object& o = *k.object;
        if (k.elongation != o.elongation || !sameMatrix(k.world, o.world)) {
            k.world = o.world;
            k.elongation = o.elongation;
            m_movedSlots.push_back(slot);
        }
    }
    if (m_movedSlots.empty())
        return;
    // Slots next to each other in the buffer are written together.
    for (size_t i = 0; i < m_movedSlots.size();) {
        size_t end = i + 1;
        while (end < m_movedSlots.size() && m_movedSlots[end] == m_movedSlots[end - 1] + 1)
            ++end;
        writeSlots(m_movedSlots[i], m_movedSlots[end - 1] + 1);
        i = end;
    }
    ++f.moved;
}

size_t DesignObjectsDrawing::faceSlotOf(const Object& o, int level)
{
    WorldFaces& f = m_faces;
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&o)) * 32 + static_cast<uint64_t>(level);
    const auto [it, added] = f.slotOf.try_emplace(key, f.keys.size());
    if (added) {
        const FaceShape& s = faceShape(*o.model);
        const size_t l = static_cast<size_t>(level) < s.levels.size() ? static_cast<size_t>(level) : 0;
        f.keys.push_back(FaceKey{&o, o.model, o.world, o.elongation, static_cast<int>(l)});
        f.firstCorner.push_back(f.firstCorner.back() + static_cast<GLuint>(s.levels[l].position.size()));
    }
    return it->second;
}

size_t DesignObjectsDrawing::faceSlotFor(BoxRecord& record, const Object& o, int level)
{
    // A slot stays where it is until every slot is given up (WorldFaces::made counts that).
    if (level < 0 || static_cast<size_t>(level) >= record.slots.size())
        return faceSlotOf(o, level);
    if (record.slotsOf != &o || record.slotsMade != m_faces.made) {
        record.slotsOf = &o;
        record.slotsMade = m_faces.made;
        record.slots.fill(-1);
    }
    int64_t& slot = record.slots[static_cast<size_t>(level)];
    if (slot < 0)
        slot = static_cast<int64_t>(faceSlotOf(o, level));
    return static_cast<size_t>(slot);
}

void DesignObjectsDrawing::writeNewSlots()
{
    WorldFaces& f = m_faces;
    const size_t slots = f.keys.size();
    if (f.written == slots)
        return;
    constexpr size_t kCornerBytes = 10 * sizeof(GLfloat);
    const size_t corners = f.firstCorner.back();
    if (f.buffer == 0 || corners > f.capacity) {
        // Made larger (by half again, so that a few more slots at a time do not make it anew each
        // frame, nor when the next viewports of the first frame draw some objects at other levels
        // of their solids): every slot is written into it.
        f.capacity = std::max(corners + corners / 2, f.capacity + f.capacity / 2);
        if (f.buffer == 0)
            glGenBuffers(1, &f.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, f.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.capacity * kCornerBytes), nullptr, GL_STATIC_DRAW);
        // A buffer just made is written in place, no draw waiting on it: the slots go straight
        // into it, not through a copy.
        const bool mapped = writeSlotsMapped(slots);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        f.written = 0;
        if (mapped) {
            f.written = slots;
            return;
        }
    }
    writeSlots(f.written, slots);
    f.written = slots;
}

bool DesignObjectsDrawing::writeSlotsMapped(size_t to)
{
    WorldFaces& f = m_faces;
    auto* data = static_cast<GLfloat*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
    if (!data)
        return false;
    // The shapes and turns are looked up first; the parts only read them.
    for (size_t slot = 0; slot < to; ++slot)
        faceShape(*f.keys[slot].model);
    m_slotTurned.resize(to);
    for (size_t slot = 0; slot < to; ++slot)
        m_slotTurned[slot] = turnedCorners(f.keys[slot]);
    const size_t parts = to >= kPartsFrom ? std::min(m_pool.Threads(), to) : 1;
    m_pool.Run(parts, [&](size_t part) {
        const auto [a, b] = PartRange(to, parts, part);
        for (size_t slot = a; slot < b; ++slot) {
            const FaceKey& k = f.keys[slot];
            writeSlot(k, m_faceShapes.at(k.model), m_slotTurned[slot], data + 10 * f.firstCorner[slot]);
        }
    });
    // Its contents lost meanwhile (the system took the memory back): written again by copy.
    return glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
}

void DesignObjectsDrawing::writeSlots(size_t from, size_t to)
{
    // A few megabytes at a time: the corners are sent as they are made, so that the buffer's
    // contents are never held twice.
    constexpr size_t kBatchCorners = 1 << 16;
    WorldFaces& f = m_faces;
    glBindBuffer(GL_ARRAY_BUFFER, f.buffer);
    for (size_t first = from; first < to;) {
        size_t end = first + 1;
        while (end < to && f.firstCorner[end + 1] - f.firstCorner[first] <= kBatchCorners)
            ++end;
        const size_t base = f.firstCorner[first], corners = f.firstCorner[end] - base;
        m_slotData.resize(10 * corners);
        // The shapes and turns are looked up first; the parts only read them.
        for (size_t slot = first; slot < end; ++slot)
            faceShape(*f.keys[slot].model);
        m_slotTurned.resize(end - first);
        for (size_t slot = first; slot < end; ++slot)
            m_slotTurned[slot - first] = turnedCorners(f.keys[slot]);
        const size_t slots = end - first;
        const size_t parts = slots >= kPartsFrom ? std::min(m_pool.Threads(), slots) : 1;
        m_pool.Run(parts, [&](size_t part) {
            const auto [a, b] = PartRange(slots, parts, part);
            for (size_t slot = first + a; slot < first + b; ++slot) {
                const FaceKey& k = f.keys[slot];
                writeSlot(k, m_faceShapes.at(k.model), m_slotTurned[slot - first],
                          m_slotData.data() + 10 * (f.firstCorner[slot] - base));
            }
        });
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(base * 10 * sizeof(GLfloat)),
                        static_cast<GLsizeiptr>(corners * 10 * sizeof(GLfloat)), m_slotData.data());
        first = end;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DesignObjectsDrawing::turnPoints(const std::vector<Vec3>& points, float elongation, const Matrice& world,
                                      std::vector<double>& xyz)
{
    // The sums of Matrice::Transform but for the move's term, in its order.
    xyz.resize(3 * points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        Vec3 v = points[i];
        if (elongation != 1.0f)
            v.ScaleY(elongation);
        const double in[3] = {v.x, v.y, v.z};
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += in[j] * world.m[j][c];
            xyz[3 * i + static_cast<size_t>(c)] = sum;
        }
    }
}

void DesignObjectsDrawing::placeTurned(const std::vector<double>& turned, const Matrice& world, GLfloat* out,
                                       size_t stride)
{
    const double move[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
    for (size_t i = 0; i < turned.size(); i += 3, out += stride) {
        out[0] = static_cast<GLfloat>(turned[i] + move[0]);
        out[1] = static_cast<GLfloat>(turned[i + 1] + move[1]);
        out[2] = static_cast<GLfloat>(turned[i + 2] + move[2]);
    }
}

bool DesignObjectsDrawing::sameTurn(const double (&turn)[3][3], const Matrice& world)
{
    for (int r = 0; r < 3; ++r)
        if (std::memcmp(turn[r], world.m[r], sizeof turn[r]) != 0)
            return false;
    return true;
}

void DesignObjectsDrawing::keepTurn(double (&turn)[3][3], const Matrice& world)
{
    for (int r = 0; r < 3; ++r)
        std::memcpy(turn[r], world.m[r], sizeof turn[r]);
}

const DesignObjectsDrawing::TurnedCorners* DesignObjectsDrawing::turnedCorners(const FaceKey& k)
{
    if (!turnOnce)
        return nullptr;
    const FaceShape& s = faceShape(*k.model);
    if (m_turnedFor != m_shapesMade) {
        m_turned.clear();
        m_turnedFor = m_shapesMade;
    }
    if (static_cast<size_t>(k.level) >= s.levels.size())
        return nullptr;
    const FaceCorners& corners = s.levels[static_cast<size_t>(k.level)];
    std::vector<TurnedCorners>& turns = m_turned[&corners];
    for (const TurnedCorners& t : turns)
        if (sameTurn(t.turn, k.world) && std::memcmp(&t.elongation, &k.elongation, sizeof t.elongation) == 0)
            return &t;
    if (turns.size() >= kTurnsKept)
        return nullptr;
    // Room for them all: the turns handed out stay where they are.
    turns.reserve(kTurnsKept);
    TurnedCorners& t = turns.emplace_back();
    keepTurn(t.turn, k.world);
    t.elongation = k.elongation;
    turnPoints(corners.position, k.elongation, k.world, t.xyz);
    // The normals and colours as writeSlot writes them for any object turned so.
    std::vector<GLfloat> data(10 * corners.position.size());
    FaceKey at = k;
    at.world.m[3][0] = at.world.m[3][1] = at.world.m[3][2] = 0;
    writeSlot(at, s, nullptr, data.data());
    t.rest.resize(7 * corners.position.size());
    for (size_t i = 0; i < corners.position.size(); ++i)
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(10 * i + 3),
                  data.begin() + static_cast<std::ptrdiff_t>(10 * i + 10),
                  t.rest.begin() + static_cast<std::ptrdiff_t>(7 * i));
    return &t;
}

void DesignObjectsDrawing::worldPoints(const FaceKey& k, const FaceCorners& corners, const TurnedCorners* turned,
                                       std::vector<GLfloat>& xyz)
{
    // The list's vertices are stretched along Y by the elongation, then placed.
    xyz.resize(3 * corners.position.size());
    GLfloat* out = xyz.data();
    if (turned && turned->xyz.size() == xyz.size()) {
        placeTurned(turned->xyz, k.world, out, 3);
        return;
    }
    for (const Vec3& p : corners.position) {
        Vec3 v = p;
        if (k.elongation != 1.0f)
            v.ScaleY(k.elongation);
        const Vec3 w = TransformPoint(k.world, v);
        *out++ = static_cast<GLfloat>(w.x);
        *out++ = static_cast<GLfloat>(w.y);
        *out++ = static_cast<GLfloat>(w.z);
    }
}

void DesignObjectsDrawing::writeSlot(const FaceKey& k, const FaceShape& s, const TurnedCorners* turned,
                                     GLfloat* data) const
{
    const Model& m = *k.model;
    if (turned && turned->xyz.size() == 3 * s.levels[static_cast<size_t>(k.level)].position.size()) {
        // Each corner its turned point plus the move; its normal and colour as for any object turned so.
        placeTurned(turned->xyz, k.world, data, 10);
        const GLfloat* rest = turned->rest.data();
        for (size_t i = 0, n = turned->xyz.size() / 3; i < n; ++i)
            std::copy(rest + 7 * i, rest + 7 * i + 7, data + 10 * i + 3);
        return;
    }
    // The list's vertices are stretched along Y by the elongation, then placed (row vectors: p
    // times A, A the world's 3 x 3 with its Y row stretched); normals go by the inverse of A
    // transposed, as the GL takes them, and are normalised there as before.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = k.world.m[r][c] * (r == 1 ? k.elongation : 1.0);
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
    const FaceCorners& corners = s.levels[static_cast<size_t>(k.level)];
    for (size_t i = 0; i < corners.position.size(); ++i) {
        Vec3 v = corners.position[i];
        if (k.elongation != 1.0f)
            v.ScaleY(k.elongation);
        const Vec3 w = TransformPoint(k.world, v);
        const Vec3& n = m.normals[static_cast<size_t>(corners.normal[i])];
        const double nx = n.x * inv[0][0] + n.y * inv[0][1] + n.z * inv[0][2];
        const double ny = n.x * inv[1][0] + n.y * inv[1][1] + n.z * inv[1][2];
        const double nz = n.x * inv[2][0] + n.y * inv[2][1] + n.z * inv[2][2];
        const Vec4& c = m.materialColors[static_cast<size_t>(corners.material[i])];
        const GLfloat corner[10] = {static_cast<GLfloat>(w.x), static_cast<GLfloat>(w.y), static_cast<GLfloat>(w.z),
                                    static_cast<GLfloat>(nx),  static_cast<GLfloat>(ny),  static_cast<GLfloat>(nz),
                                    static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                                    static_cast<GLfloat>(c.w)};
        std::copy(corner, corner + 10, data);
        data += 10;
    }
}

DesignObjectsDrawing::ViewportSight DesignObjectsDrawing::ViewportSight::Of(const GlViewport& vp)
{
    ViewportSight s;
    s.perspective = vp.perspective;
    s.eye = vp.eye;
    s.back = cameraBack(vp);
    s.toClip = Matrice::Product(vp.projection, vp.view);
    s.x = vp.x;
    s.y = vp.y;
    s.width = vp.width;
    s.height = vp.height;
    return s;
}

bool DesignObjectsDrawing::ViewportSight::Same(const ViewportSight& o) const
{
    return perspective == o.perspective && sameVec(eye, o.eye) && sameVec(back, o.back) && SameProjection(o);
}

bool DesignObjectsDrawing::ViewportSight::SameProjection(const ViewportSight& o) const
{
    return sameMatrix(toClip, o.toClip) && x == o.x && y == o.y && width == o.width && height == o.height;
}

void DesignObjectsDrawing::updateViewportFaces(ViewportFaces& kept, const GlViewport& vp, size_t index)
{
    const ViewportSight sight = ViewportSight::Of(vp);
    const Vec3& back = sight.back;
    const Matrice& toClip = sight.toClip;
    const ViewportSight& madeFor = kept.sight;
    const bool covering = leaveOutOccluded && m_detail.cover;
    // Without specks or a cover to leave out, the list depends on the camera's side alone.
    if (kept.made == m_faces.made && kept.moved == m_faces.moved && kept.slots == m_drawnSlots &&
        madeFor.perspective == sight.perspective &&
        (sight.perspective ? sameVec(madeFor.eye, sight.eye) : sameVec(madeFor.back, sight.back)) &&
        kept.specks == leaveOutSpecks && kept.covered == covering &&
        (!(leaveOutSpecks || covering) || madeFor.SameProjection(sight)))
        return;
    // For the same camera and the same slots given out, a slot whose object has not moved keeps
    // its part of the list and of the cover: only the others' are made again.
    const bool sameCamera = kept.made == m_faces.made && madeFor.Same(sight) && kept.specks == leaveOutSpecks &&
                            kept.covered == covering && kept.slotsMade.size() == kept.slots.size() &&
                            kept.firstCovering.size() == kept.slots.size() + 1;
    ViewportFaces& old = m_oldList;
    std::swap(old.slots, kept.slots);
    std::swap(old.indices, kept.indices);
    std::swap(old.firstIndex, kept.firstIndex);
    std::swap(old.slotsMade, kept.slotsMade);
    std::swap(old.covering, kept.covering);
    std::swap(old.firstCovering, kept.firstCovering);
    kept.made = m_faces.made;
    kept.moved = m_faces.moved;
    kept.slots = m_drawnSlots;
    kept.sight = sight;
    kept.specks = leaveOutSpecks;
    kept.covered = covering;
    kept.firstIndex.assign(1, 0);
    kept.firstCovering.assign(1, 0);
    kept.slotsMade.clear();
    kept.covering.clear();
    kept.sent = false;
    std::vector<GLuint>& indices = kept.indices;
    indices.clear();
    DepthCover* cover = covering ? &m_covers[index] : nullptr;
    // The places of the list whose slots are made (again), and the places before that are kept.
    std::vector<size_t>& toMake = m_toMake;
    toMake.clear();
    m_oldKept.assign(old.slots.size(), 0);
    if (sameCamera) {
        m_oldPlace.assign(m_faces.keys.size(), -1);
        for (size_t k = 0; k < old.slots.size(); ++k)
            if (old.slots[k].slot < m_oldPlace.size())
                m_oldPlace[old.slots[k].slot] = static_cast<int>(k);
    }
    std::vector<int> reusedFrom(kept.slots.size(), -1);
    for (size_t k = 0; k < kept.slots.size(); ++k) {
        const DrawnSlot& drawn = kept.slots[k];
        const int at = sameCamera && drawn.slot < m_oldPlace.size() ? m_oldPlace[drawn.slot] : -1;
        if (at >= 0 && !m_oldKept[static_cast<size_t>(at)]) {
            const SlotMade& was = old.slotsMade[static_cast<size_t>(at)];
            const FaceKey& key = m_faces.keys[drawn.slot];
            if (old.slots[static_cast<size_t>(at)] == drawn && was.model == key.model &&
                was.elongation == key.elongation && sameMatrix(was.world, key.world)) {
                reusedFrom[k] = at;
                m_oldKept[static_cast<size_t>(at)] = 1;
                continue;
            }
        }
        toMake.push_back(k);
    }
    // A triangle turns its back to the camera where its normal by the right-hand rule (counter-
    // clockwise is the front) points away from the eye, or from the viewer in a parallel
    // projection: the GL culls it. One seen edge on covers no area. Those clearly turned away or
    // seen edge on (to rounding) are left out here. Each slot's corners in the world (p, x y z per
    // corner of its level, as the shared buffer holds them) are worked out for the slot in the part
    // that lists it, and each triangle's normal (x y z and its length squared; a negative length
    // for one not judged) as the triangle is judged.
    auto normalOf = [](const std::vector<GLfloat>& p, GLuint a, GLuint b, GLuint c, double (&n)[4]) {
        if (3 * static_cast<size_t>(std::max({a, b, c})) + 2 >= p.size()) {
            n[0] = n[1] = n[2] = 0;
            n[3] = -1;
            return;
        }
        const double ax = p[3 * a], ay = p[3 * a + 1], az = p[3 * a + 2];
        const double ux = p[3 * b] - ax, uy = p[3 * b + 1] - ay, uz = p[3 * b + 2] - az;
        const double vx = p[3 * c] - ax, vy = p[3 * c + 1] - ay, vz = p[3 * c + 2] - az;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        n[0] = nx;
        n[1] = ny;
        n[2] = nz;
        n[3] = nx * nx + ny * ny + nz * nz;
    };
    auto turnedAway = [&](const std::vector<GLfloat>& p, const double* n, GLuint a) {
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
    // Worked out once per corner of the slot listed (most corners are shared by several
    // triangles), when first needed.
    auto window = [&](ListPart& part, GLuint k) -> const CornerWindow& {
        CornerWindow& c = part.windows[k];
        if (c.slot != part.slotsSeen) {
            c.slot = part.slotsSeen;
            const std::vector<GLfloat>& p = part.points;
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
    auto inRange = [](const ListPart& part, GLuint a, GLuint b, GLuint c) {
        return 3 * static_cast<size_t>(std::max({a, b, c})) + 2 < part.points.size();
    };
    auto speck = [&](ListPart& part, GLuint a, GLuint b, GLuint c) {
        if (!leaveOutSpecks || !inRange(part, a, b, c))
            return false;
        const CornerWindow &wa = window(part, a), &wb = window(part, b), &wc = window(part, c);
        if (!wa.seen || !wb.seen || !wc.seen)
            return false;
        const double x[3] = {wa.x, wb.x, wc.x}, y[3] = {wa.y, wb.y, wc.y};
        return MissesPixelCentres(x, y, kSpeckMarginPixels);
    };
    // For the cover: the window area of a triangle certainly drawn as a front face (counter-
    // clockwise in the window, by more than the rounding of its corners can turn), between the near
    // and far planes; 0 for one that is not.
    auto frontArea = [&](ListPart& part, GLuint a, GLuint b, GLuint c) {
        if (!inRange(part, a, b, c))
            return 0.0;
        const CornerWindow &wa = window(part, a), &wb = window(part, b), &wc = window(part, c);
        if (!wa.inDepth || !wb.inDepth || !wc.inDepth)
            return 0.0;
        const double area = ((wb.x - wa.x) * (wc.y - wa.y) - (wc.x - wa.x) * (wb.y - wa.y)) / 2;
        // Its sides' lengths bounded by the sums of their x and y extents.
        const double around = std::fabs(wb.x - wa.x) + std::fabs(wb.y - wa.y) + std::fabs(wc.x - wb.x) +
                              std::fabs(wc.y - wb.y) + std::fabs(wa.x - wc.x) + std::fabs(wa.y - wc.y);
        return area > DepthCover::kSideMargin * around ? area : 0.0;
    };
    // What each slot draws from: its shape's level, its object's place, where its corners start.
    // Looked up before the parts start, which only read the tables.
    const size_t slots = toMake.size();
    m_listSlots.resize(slots);
    for (size_t k = 0; k < slots; ++k) {
        const DrawnSlot& drawn = kept.slots[toMake[k]];
        const FaceKey& key = m_faces.keys[drawn.slot];
        const FaceShape& s = faceShape(*key.model);
        m_listSlots[k] = ListSlot{&s.levels[static_cast<size_t>(key.level)], &key, m_faces.firstCorner[drawn.slot]};
    }
    for (size_t k = 0; k < slots; ++k)
        m_listSlots[k].turned = turnedCorners(*m_listSlots[k].key);
    // The slots in parts of their own, each with its triangles, specks and the triangles it gives
    // the cover; put together in order afterwards.
    const size_t parts = partsFor(slots);
    m_listParts.resize(std::max(m_listParts.size(), parts));
    m_pool.Run(parts, [&](size_t part) {
        ListPart& out = m_listParts[part];
        out.indices.clear();
        out.ends.clear();
        out.covering.clear();
        out.coveringEnds.clear();
        out.slotSpecks.clear();
        out.slotReach.clear();
        out.specks = 0;
        const auto [from, to] = PartRange(slots, parts, part);
        for (size_t k = from; k < to; ++k) {
            const ListSlot& slot = m_listSlots[k];
            const FaceCorners& corners = *slot.corners;
            const std::vector<GLuint>& order = corners.order;
            const GLuint first = slot.firstCorner;
            worldPoints(*slot.key, corners, slot.turned, out.points);
            ++out.slotsSeen;
            if (out.windows.size() < corners.position.size())
                out.windows.resize(corners.position.size());
            if (cover) {
                out.drawn.assign(order.size() / 3, 0);
                out.listed.clear();
            }
            const size_t listFrom = out.indices.size();
            const size_t specksBefore = out.specks;
            PixelRect& reach = out.slotReach.emplace_back();
            for (size_t t = 0; t + 2 < order.size(); t += 3) {
                const GLuint a = order[t], b = order[t + 1], c = order[t + 2];
                if (inRange(out, a, b, c)) {
                    double normal[4];
                    normalOf(out.points, a, b, c, normal);
                    if (turnedAway(out.points, normal, a))
                        continue;
                }
                if (speck(out, a, b, c)) {
                    ++out.specks;
                    continue;
                }
                out.indices.push_back(first + a);
                out.indices.push_back(first + b);
                out.indices.push_back(first + c);
                if (!cover)
                    continue;
                out.listed.push_back(t / 3);
                if (frontArea(out, a, b, c) > 0)
                    out.drawn[t / 3] = 1;
            }
            out.ends.push_back(out.indices.size());
            out.slotSpecks.push_back(out.specks - specksBefore);
            if (!cover || corners.across.size() != order.size() / 3 * 3) {
                out.coveringEnds.push_back(out.covering.size());
                continue;
            }
            // The slot's large triangles for the cover; a side the triangle shares with another the
            // list draws gives every pixel centre on it to one of the two.
            for (size_t i = listFrom; i < out.indices.size(); i += 3) {
                const GLuint a = out.indices[i] - first, b = out.indices[i + 1] - first, c = out.indices[i + 2] - first;
                if (frontArea(out, a, b, c) < kCoverFromPixels)
                    continue;
                const size_t t = out.listed[(i - listFrom) / 3];
                unsigned shared = 0;
                for (size_t j = 0; j < 3; ++j) {
                    const int other = corners.across[3 * t + j];
                    if (other >= 0 && out.drawn[static_cast<size_t>(other)])
                        shared |= 1u << j;
                }
                const CornerWindow &wa = window(out, a), &wb = window(out, b), &wc = window(out, c);
                const double x[3] = {wa.x, wb.x, wc.x}, y[3] = {wa.y, wb.y, wc.y}, z[3] = {wa.z, wb.z, wc.z};
                out.covering.push_back(CoverTriangle::Of(x, y, z, shared));
                // The pixels it may cover: those whose centre lies within its corners' extent.
                const CoverTriangle& added = out.covering.back();
                if (added.firstRow <= added.lastRow) {
                    const double left = std::min({x[0], x[1], x[2]}), right = std::max({x[0], x[1], x[2]});
                    reach.Grow(PixelRect{static_cast<int>(std::clamp(std::floor(left) - 1, -1e9, 1e9)),
                                         static_cast<int>(std::clamp(std::ceil(right) + 1, -1e9, 1e9)),
                                         added.firstRow, added.lastRow});
                }
            }
            out.coveringEnds.push_back(out.covering.size());
        }
    });
    // The list in its order: each slot's part kept from before or just made (room made for it
    // once).
    size_t part = 0, inPart = 0, made = 0;
    m_dirty.clear();
    // When the slots stay in their places and few are made again (each may move what follows it),
    // the list kept is written over where they are instead of being copied part by part: what
    // follows a slot moves only when its part's length changed.
    constexpr size_t kMostRemadeInPlace = 8;
    bool inPlace = sameCamera && old.slots.size() == kept.slots.size() && toMake.size() <= kMostRemadeInPlace;
    for (size_t k = 0; inPlace && k < kept.slots.size(); ++k)
        inPlace = reusedFrom[k] < 0 || static_cast<size_t>(reusedFrom[k]) == k;
    std::vector<PixelRect> gone;
    if (inPlace) {
        std::swap(old.indices, kept.indices);
        std::swap(old.firstIndex, kept.firstIndex);
        std::swap(old.slotsMade, kept.slotsMade);
        std::swap(old.covering, kept.covering);
        std::swap(old.firstCovering, kept.firstCovering);
        // Slot k's part of a list (its places first[k] to first[k + 1]) becomes count things from from.
        auto replace = [](auto& list, std::vector<size_t>& first, size_t k, const auto* from, size_t count) {
            const size_t at = first[k], was = first[k + 1] - at, same = std::min(was, count);
            const auto start = list.begin() + static_cast<std::ptrdiff_t>(at);
            std::copy(from, from + same, start);
            if (count > was)
                list.insert(start + static_cast<std::ptrdiff_t>(was), from + was, from + count);
            else if (count < was)
                list.erase(start + static_cast<std::ptrdiff_t>(count), start + static_cast<std::ptrdiff_t>(was));
            if (count != was)
                for (size_t i = k + 1; i < first.size(); ++i)
                    first[i] = first[i] - was + count;
        };
        for (const size_t k : toMake) {
            while (part < parts && inPart >= m_listParts[part].ends.size()) {
                ++part;
                inPart = 0;
            }
            const ListPart& in = m_listParts[part];
            const size_t iFrom = inPart ? in.ends[inPart - 1] : 0, cFrom = inPart ? in.coveringEnds[inPart - 1] : 0;
            replace(kept.indices, kept.firstIndex, k, in.indices.data() + iFrom, in.ends[inPart] - iFrom);
            replace(kept.covering, kept.firstCovering, k, in.covering.data() + cFrom, in.coveringEnds[inPart] - cFrom);
            gone.push_back(kept.slotsMade[k].reach);
            const FaceKey& key = *m_listSlots[made].key;
            kept.slotsMade[k] =
                SlotMade{key.model, key.world, key.elongation, in.slotSpecks[inPart], in.slotReach[inPart]};
            if (cover)
                m_dirty.push_back(in.slotReach[inPart]);
            ++inPart;
            ++made;
        }
        for (const SlotMade& s : kept.slotsMade)
            speckCount += s.specks;
    }
    if (!inPlace) {
        size_t listed = sameCamera ? old.indices.size() : 0, covering = sameCamera ? old.covering.size() : 0;
        for (size_t p = 0; p < parts; ++p) {
            listed += m_listParts[p].indices.size();
            covering += m_listParts[p].covering.size();
        }
        indices.reserve(listed);
        kept.covering.reserve(covering);
        kept.slotsMade.reserve(kept.slots.size());
        kept.firstIndex.reserve(kept.slots.size() + 1);
        kept.firstCovering.reserve(kept.slots.size() + 1);
    }
    for (size_t k = 0; !inPlace && k < kept.slots.size(); ++k) {
        const int at = reusedFrom[k];
        if (at >= 0) {
            const size_t o = static_cast<size_t>(at);
            indices.insert(indices.end(), old.indices.begin() + static_cast<std::ptrdiff_t>(old.firstIndex[o]),
                           old.indices.begin() + static_cast<std::ptrdiff_t>(old.firstIndex[o + 1]));
            kept.covering.insert(kept.covering.end(),
                                 old.covering.begin() + static_cast<std::ptrdiff_t>(old.firstCovering[o]),
                                 old.covering.begin() + static_cast<std::ptrdiff_t>(old.firstCovering[o + 1]));
            kept.slotsMade.push_back(old.slotsMade[o]);
        } else {
            while (part < parts && inPart >= m_listParts[part].ends.size()) {
                ++part;
                inPart = 0;
            }
            const ListPart& in = m_listParts[part];
            const size_t iFrom = inPart ? in.ends[inPart - 1] : 0, cFrom = inPart ? in.coveringEnds[inPart - 1] : 0;
            indices.insert(indices.end(), in.indices.begin() + static_cast<std::ptrdiff_t>(iFrom),
                           in.indices.begin() + static_cast<std::ptrdiff_t>(in.ends[inPart]));
            kept.covering.insert(kept.covering.end(), in.covering.begin() + static_cast<std::ptrdiff_t>(cFrom),
                                 in.covering.begin() + static_cast<std::ptrdiff_t>(in.coveringEnds[inPart]));
            const FaceKey& key = *m_listSlots[made].key;
            kept.slotsMade.push_back(
                SlotMade{key.model, key.world, key.elongation, in.slotSpecks[inPart], in.slotReach[inPart]});
            if (cover)
                m_dirty.push_back(in.slotReach[inPart]);
            ++inPart;
            ++made;
        }
        kept.firstIndex.push_back(indices.size());
        kept.firstCovering.push_back(kept.covering.size());
        speckCount += kept.slotsMade.back().specks;
    }
    if (!cover)
        return;
    // The parts of the cover the slots that went or moved reached, and those the moved ones reach
    // now, are made again from every slot that reaches into them; the whole cover when they are
    // many or large.
    if (inPlace)
        m_dirty.insert(m_dirty.end(), gone.begin(), gone.end());
    for (size_t o = 0; !inPlace && o < old.slots.size(); ++o)
        if (!m_oldKept[o])
            m_dirty.push_back(old.slotsMade[o].reach);
    std::vector<PixelRect>& edits = m_coverEdits[index];
    double dirtyArea = 0;
    for (const PixelRect& r : m_dirty)
        if (!r.Empty())
            dirtyArea += (static_cast<double>(r.lastColumn) - r.firstColumn + 1) * (r.lastRow - r.firstRow + 1.0);
    const bool whole = !sameCamera || edits.size() + m_dirty.size() > kMostCoverEdits ||
                       dirtyArea > 0.25 * vp.width * static_cast<double>(vp.height);
    const int firstRow = vp.y, rows = vp.height;
    if (whole) {
        cover->Reset(vp.x, vp.y, vp.width, vp.height);
        ++m_coverMade[index];
        edits.clear();
        // The cover's rows the triangles reach, in bands of their own, each taking every triangle
        // (rows no triangle reaches stay uncovered).
        int reachFrom = firstRow + std::max(rows, 0), reachTo = firstRow - 1;
        for (const CoverTriangle& t : kept.covering)
            if (t.firstRow <= t.lastRow) {
                reachFrom = std::min(reachFrom, t.firstRow);
                reachTo = std::max(reachTo, t.lastRow);
            }
        reachFrom = std::max(reachFrom, firstRow);
        reachTo = std::min(reachTo, firstRow + rows - 1);
        const size_t reached = reachTo >= reachFrom ? static_cast<size_t>(reachTo - reachFrom) + 1 : 0;
        const size_t bands = reached >= 64 ? partsFor(reached) : 1;
        m_pool.Run(bands, [&](size_t band) {
            const auto [from, to] = PartRange(reached, bands, band);
            if (from < to)
                cover->AddRows(kept.covering, reachFrom + static_cast<int>(from), reachFrom + static_cast<int>(to) - 1);
        });
    } else {
        for (const PixelRect& r : m_dirty) {
            if (r.Empty())
                continue;
            cover->Clear(r.firstRow, r.lastRow, r.firstColumn, r.lastColumn);
            for (size_t k = 0; k < kept.slots.size(); ++k) {
                if (!kept.slotsMade[k].reach.Meets(r))
                    continue;
                for (size_t t = kept.firstCovering[k]; t < kept.firstCovering[k + 1]; ++t)
                    cover->AddWithin(kept.covering[t], r.firstRow, r.lastRow, r.firstColumn, r.lastColumn);
            }
            edits.push_back(r);
        }
    }
    // Asked from several threads at once from here on.
    cover->Finish();
}

void DesignObjectsDrawing::PixelRect::Grow(const PixelRect& o)
{
    if (o.Empty())
        return;
    if (Empty()) {
        *this = o;
        return;
    }
    firstColumn = std::min(firstColumn, o.firstColumn);
    lastColumn = std::max(lastColumn, o.lastColumn);
    firstRow = std::min(firstRow, o.firstRow);
    lastRow = std::max(lastRow, o.lastRow);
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
    // In parts, so that the GL draws and lets go of each before the whole run is sent (GlSent).
    const size_t partCorners = 3 * std::max<size_t>(GlPrimitivesPerFlush, 1);
    const bool clip = m_clipped && m_faceReach.size() >= to;
    drawRuns(clip ? &m_faceReach : nullptr, kept.drawnFirst, from, to, [&](size_t begin, size_t end) {
        for (size_t first = begin; first < end;) {
            const size_t corners = std::min(partCorners, end - first);
            glDrawRangeElements(GL_TRIANGLES, m_faces.firstCorner[low], m_faces.firstCorner[high + 1] - 1,
                                static_cast<GLsizei>(corners), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(first * sizeof(GLuint)));
            GlSent(corners / 3);
            first += corners;
        }
    });
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
