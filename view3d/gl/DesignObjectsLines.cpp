// The lines of the models of a design's objects in their own colours, kept per viewport in world
// coordinates (with each point's colour) until an object, its model, pose, elongation or colour
// changes, sent to the GL once and drawn a run of objects at a time, as each model's list draws
// them.
// Buffer objects (OpenGL 1.5) are called by name.
#define GL_GLEXT_PROTOTYPES
#include "view3d/gl/DesignObjectsDrawing.h"

#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "view3d/gl/DrawHelpers.h"
#include "view3d/gl/GlSupport.h"
#include "view3d/gl/ModelDrawing.h"

#include <GL/gl.h>
#include <GL/glext.h>

using draw_helpers::appendRgba;
using draw_helpers::appendXyz;
using draw_helpers::bindBuffer;
using draw_helpers::bytesOf;
using draw_helpers::ownColour;
using draw_helpers::sameMatrix;
using draw_helpers::white;

bool DesignObjectsDrawing::currentLines(const ModelLines& kept) const
{
    if (!kept.valid || kept.keys.size() != m_lined.size())
        return false;
    for (size_t i = 0; i < m_lined.size(); ++i) {
        const LineKey& k = kept.keys[i];
        const Object* o = m_lined[i];
        if (k.object != o || k.model != o->model || k.elongation != o->elongation || k.colour != ownColourKey(*o) ||
            !sameMatrix(k.world, o->world))
            return false;
    }
    return true;
}

Vec4 DesignObjectsDrawing::ownColourKey(const Object& o)
{
    return ModelLineColour(*o.model, ownColour(*o.model));
}

void DesignObjectsDrawing::appendModelLines(const Object& o, const Vec4& c, std::vector<GLfloat>& points,
                                            std::vector<GLfloat>& colours)
{
    // Each vertex as the list draws it: stretched along Y by the elongation, then placed.
    const Model& m = *o.model;
    const size_t from = points.size() / 3;
    const int nv = static_cast<int>(m.vertices.size());
    for (int idx : m.lineIndices) {
        if (idx < 0 || idx >= nv)
            continue;
        Vec3 v = m.vertices[idx];
        if (o.elongation != 1.0f)
            v.ScaleY(o.elongation);
        appendXyz(points, TransformPoint(o.world, v));
        appendRgba(colours, c);
    }
    // A list of an odd count draws its last vertex alone: nothing; keep pairs only.
    if ((points.size() / 3 - from) % 2) {
        points.resize(points.size() - 3);
        colours.resize(colours.size() - 4);
    }
}

bool DesignObjectsDrawing::editLinesInPlace(ModelLines& kept, const ModelLines& old)
{
    // Where each object's lines stood before: at the next place, or a few places on when objects
    // before it went (an object found farther away has its lines made again: the same points).
    constexpr size_t kLookAhead = 4;
    constexpr size_t kMostEdits = 8;
    const size_t objects = m_lined.size(), before = old.keys.size();
    m_lineFrom.assign(objects, -1);
    m_lineKept.assign(before, 0);
    size_t next = 0, remade = 0;
    for (size_t i = 0; i < objects; ++i) {
        const LineKey& key = kept.keys[i];
        for (size_t j = next; j < before && j < next + kLookAhead; ++j) {
            if (old.keys[j].object != key.object)
                continue;
            const LineKey& k = old.keys[j];
            if (k.model == key.model && k.elongation == key.elongation && k.colour == key.colour &&
                sameMatrix(k.world, key.world)) {
                m_lineFrom[i] = static_cast<int>(j);
                m_lineKept[j] = 1;
            }
            next = j + 1;
            break;
        }
        if (m_lineFrom[i] < 0 && ++remade > kMostEdits)
            return false;
    }
    if (partEdits(m_lineFrom, before) > kMostEdits)
        return false;
    // The lines made again, one after the other.
    std::vector<GLfloat>& points = m_madeLinePoints;
    std::vector<GLfloat>& colours = m_madeLineColours;
    std::vector<size_t>& ends = m_madeLineEnds;
    points.clear();
    colours.clear();
    ends.assign(1, 0);
    for (size_t i = 0; i < objects; ++i)
        if (m_lineFrom[i] < 0) {
            appendModelLines(*m_lined[i], kept.keys[i].colour, points, colours);
            ends.push_back(points.size() / 3);
        }
    // The lines before, edited into the lines now.
    std::swap(kept.points, m_oldLines.points);
    std::swap(kept.colours, m_oldLines.colours);
    const std::vector<size_t>& first = old.firstVertex;
    editParts(
        kept.points, m_lineFrom, m_lineKept, [&](size_t o) { return 3 * (first[o + 1] - first[o]); },
        [&](size_t n) { return std::make_pair(points.data() + 3 * ends[n], 3 * (ends[n + 1] - ends[n])); });
    editParts(
        kept.colours, m_lineFrom, m_lineKept, [&](size_t o) { return 4 * (first[o + 1] - first[o]); },
        [&](size_t n) { return std::make_pair(colours.data() + 4 * ends[n], 4 * (ends[n + 1] - ends[n])); });
    kept.firstVertex.reserve(objects + 1);
    size_t made = 0;
    for (size_t i = 0; i < objects; ++i) {
        const int at = m_lineFrom[i];
        const size_t count =
            at >= 0 ? first[static_cast<size_t>(at) + 1] - first[static_cast<size_t>(at)] : ends[made + 1] - ends[made];
        made += at < 0;
        kept.firstVertex.push_back(kept.firstVertex.back() + count);
    }
    return true;
}

void DesignObjectsDrawing::rebuildLines(ModelLines& kept)
{
    // An object drawn the same as before keeps its lines; the others' are made again.
    ModelLines& old = m_oldLines;
    std::swap(old.keys, kept.keys);
    std::swap(old.firstVertex, kept.firstVertex);
    std::swap(old.points, kept.points);
    std::swap(old.colours, kept.colours);
    const bool madeBefore = kept.valid && old.firstVertex.size() == old.keys.size() + 1;
    kept.valid = true;
    kept.sent = false;
    kept.keys.resize(m_lined.size());
    kept.firstVertex.assign(1, 0);
    kept.points.clear();
    kept.colours.clear();
    for (size_t i = 0; i < m_lined.size(); ++i) {
        const Object& o = *m_lined[i];
        kept.keys[i] = LineKey{&o, o.model, o.world, o.elongation, ownColourKey(o)};
    }
    // Mostly the objects stand in the same order as before and few changed: the lines before are
    // edited where those changed.
    if (madeBefore && editLinesInPlace(kept, old))
        return;
    m_oldLinePlace.clear();
    if (madeBefore)
        for (size_t j = 0; j < old.keys.size(); ++j)
            m_oldLinePlace.emplace(old.keys[j].object, j);
    // Room for every object's lines made at once: at most a point per index of its model's lines.
    size_t most = 0;
    for (const Object* o : m_lined)
        most += o->model->lineIndices.size();
    kept.points.reserve(3 * most);
    kept.colours.reserve(4 * most);
    kept.firstVertex.reserve(m_lined.size() + 1);
    for (size_t i = 0; i < m_lined.size(); ++i) {
        const Object& o = *m_lined[i];
        const Vec4& c = kept.keys[i].colour;
        const auto was = m_oldLinePlace.find(&o);
        if (was != m_oldLinePlace.end()) {
            const size_t j = was->second;
            const LineKey& k = old.keys[j];
            if (k.model == o.model && k.elongation == o.elongation && k.colour == c && sameMatrix(k.world, o.world)) {
                const size_t first = old.firstVertex[j], end = old.firstVertex[j + 1];
                kept.points.insert(kept.points.end(), old.points.begin() + static_cast<std::ptrdiff_t>(3 * first),
                                   old.points.begin() + static_cast<std::ptrdiff_t>(3 * end));
                kept.colours.insert(kept.colours.end(), old.colours.begin() + static_cast<std::ptrdiff_t>(4 * first),
                                    old.colours.begin() + static_cast<std::ptrdiff_t>(4 * end));
                kept.firstVertex.push_back(kept.points.size() / 3);
                continue;
            }
        }
        appendModelLines(o, c, kept.points, kept.colours);
        kept.firstVertex.push_back(kept.points.size() / 3);
    }
}

void DesignObjectsDrawing::drawLines(ModelLines& kept, size_t from, size_t to, bool plain,
                                     const std::vector<char>* reach)
{
    if (to >= kept.firstVertex.size() || from >= to)
        return;
    const size_t first = kept.firstVertex[from], end = kept.firstVertex[to];
    if (end <= first)
        return;
    // As each model's list draws them: unlit, untextured, two pixels wide.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2);
    // Smoothed wide lines cost a software renderer several times plain ones: past a few hundred
    // items the lines are drawn plain (one pixel of their edge differs).
    if (plain)
        glDisable(GL_LINE_SMOOTH);
    // Sent to the GL once per set of lines, not with every frame.
    const size_t pointBytes = bytesOf(kept.points).second;
    bindBuffer(GL_ARRAY_BUFFER, kept.buffer, !kept.sent, {bytesOf(kept.points), bytesOf(kept.colours)});
    kept.sent = true;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, reinterpret_cast<const void*>(pointBytes));
    // In parts, so that the GL draws and lets go of each before all are sent.
    drawRuns(reach, kept.firstVertex, from, to, [](size_t a, size_t b) { GlDrawLinesInParts(a, b); });
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopAttrib();
    white();
}
