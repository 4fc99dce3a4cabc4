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

void DesignObjectsDrawing::rebuildLines(ModelLines& kept)
{
    // An object drawn the same as before keeps its lines; the others' are made again.
    ModelLines& old = m_oldLines;
    std::swap(old.keys, kept.keys);
    std::swap(old.firstVertex, kept.firstVertex);
    std::swap(old.points, kept.points);
    std::swap(old.colours, kept.colours);
    m_oldLinePlace.clear();
    if (kept.valid && old.firstVertex.size() == old.keys.size() + 1)
        for (size_t j = 0; j < old.keys.size(); ++j)
            m_oldLinePlace.emplace(old.keys[j].object, j);
    kept.valid = true;
    kept.sent = false;
    kept.keys.resize(m_lined.size());
    kept.firstVertex.assign(1, 0);
    kept.points.clear();
    kept.colours.clear();
    // Room for every object's lines made at once: at most a point per index of its model's lines.
    size_t most = 0;
    for (const Object* o : m_lined)
        most += o->model->lineIndices.size();
    kept.points.reserve(3 * most);
    kept.colours.reserve(4 * most);
    kept.firstVertex.reserve(m_lined.size() + 1);
    for (size_t i = 0; i < m_lined.size(); ++i) {
        const Object& o = *m_lined[i];
        const Model& m = *o.model;
        const Vec4 c = ownColourKey(o);
        kept.keys[i] = LineKey{&o, o.model, o.world, o.elongation, c};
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
        // Each vertex as the list draws it: stretched along Y by the elongation, then placed.
        const int nv = static_cast<int>(m.vertices.size());
        for (int idx : m.lineIndices) {
            if (idx < 0 || idx >= nv)
                continue;
            Vec3 v = m.vertices[idx];
            if (o.elongation != 1.0f)
                v.ScaleY(o.elongation);
            appendXyz(kept.points, TransformPoint(o.world, v));
            appendRgba(kept.colours, c);
        }
        // A list of an odd count draws its last vertex alone: nothing; keep pairs only.
        size_t count = kept.points.size() / 3 - kept.firstVertex.back();
        if (count % 2) {
            kept.points.resize(kept.points.size() - 3);
            kept.colours.resize(kept.colours.size() - 4);
        }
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
