// The objects of a design drawn in one viewport per frame: the plan of what each object is drawn
// as there (left out, in full, simplified, behind a copy of itself), the runs of objects lit in
// their own colours with their faces, lines and points drawn together, the outlines drawn after
// them, the ground shadows, and the buffers freed with the drawing.
// Buffer objects (OpenGL 1.5) are called by name.
#define GL_GLEXT_PROTOTYPES
#include "view3d/gl/DesignObjectsDrawing.h"

#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "view3d/gl/DrawHelpers.h"
#include "view3d/gl/GlSupport.h"
#include "view3d/model/NearestWhole.h"
#include "view3d/gl/ModelDrawing.h"
#include "view3d/model/ObjectPaint.h"
#include "view3d/model/ViewVolume.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <tuple>

using draw_helpers::appendRgba;
using draw_helpers::appendXyz;
using draw_helpers::beginFlat;
using draw_helpers::bindBuffer;
using draw_helpers::bytesOf;
using draw_helpers::colour;
using draw_helpers::drawModelAt;
using draw_helpers::endFlat;
using draw_helpers::ownColour;
using draw_helpers::white;

namespace
{
// About what drawing an object's model sends the GL, in primitives (GlSent).
size_t primitivesOf(const Object& o)
{
    return o.model ? o.model->vertexIndices.size() / 3 + o.model->lineIndices.size() / 2 : 1;
}
} // namespace

DesignObjectsDrawing::~DesignObjectsDrawing()
{
    // Buffer objects belong to the context all views share; without it current they go with it.
    if (!GlContextCurrent())
        return;
    if (m_faces.buffer != 0)
        glDeleteBuffers(1, &m_faces.buffer);
    for (ViewportFaces& v : m_viewportFaces)
        if (v.buffer != 0)
            glDeleteBuffers(1, &v.buffer);
    for (ModelLines& l : m_lines)
        if (l.buffer != 0)
            glDeleteBuffers(1, &l.buffer);
    for (ViewportOutlines& o : m_outlines)
        if (o.buffer != 0)
            glDeleteBuffers(1, &o.buffer);
}

bool DesignObjectsDrawing::leftOut(const Object& o, const ViewVolume& volume)
{
    Vec3 a, b;
    if (!leaveOutUnseen || !o.model || !DrawnBox(o, a, b) || !volume.Excludes(a, b))
        return false;
    ++leftOutCount;
    return true;
}

unsigned DesignObjectsDrawing::WorkersFor()
{
    // A few: the software GL draws with threads of its own meanwhile.
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 1 ? std::min(3u, processors - 1) : 0;
}

size_t DesignObjectsDrawing::partsFor(size_t count) const
{
    if (count < kPartsFrom)
        return 1;
    return std::max<size_t>(1, std::min(kPartsPerThread * m_pool.Threads(), count / kLeastPart));
}

void DesignObjectsDrawing::ClipTo(const double* rect)
{
    m_clipped = rect != nullptr;
    if (rect)
        std::copy(rect, rect + 4, m_clip);
}

bool DesignObjectsDrawing::reachesClip(const PlannedObject& p) const
{
    if (!m_clipped || !p.boxed || !std::isfinite(p.sight.span))
        return true;
    const ViewVolume::BoxSight& b = p.sight;
    const double m = kClipMarginPixels;
    return b.right + m >= m_clip[0] && b.left - m <= m_clip[2] && b.top + m >= m_clip[1] && b.bottom - m <= m_clip[3];
}

bool DesignObjectsDrawing::coverHolds()
{
    // The faces are drawn opaque (no blending, nothing discarded by alpha or stencil), tested with
    // the usual test against the depths and writing them over the whole depth range, filled,
    // and culled by their winding as the list expects (counter-clockwise in front).
    for (GLenum off : {GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
                       GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        if (glIsEnabled(off))
            return false;
    if (!glIsEnabled(GL_DEPTH_TEST))
        return false;
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    GLint depthFunc = 0, frontFace = 0, cullFace = 0, polygonMode[2] = {0, 0};
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    GLdouble range[2] = {0, 0};
    glGetDoublev(GL_DEPTH_RANGE, range);
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    return depthMask == GL_TRUE && (depthFunc == GL_LEQUAL || depthFunc == GL_LESS) && frontFace == GL_CCW &&
           (!glIsEnabled(GL_CULL_FACE) || cullFace == GL_BACK) && polygonMode[0] == GL_FILL &&
           polygonMode[1] == GL_FILL && range[0] == 0 && range[1] == 1 && renderMode == GL_RENDER;
}

void DesignObjectsDrawing::Draw(const std::vector<Object*>& objects, const GlViewport& vp, const PictureDetail& detail)
{
    m_detail = detail;
    const size_t index = vp.index >= 0 && vp.index < 4 ? static_cast<size_t>(vp.index) : 3;
    if (oneByOne) {
        m_plainLines[index] = -1;
        for (Object* o : objects)
            if (o)
                DrawObject(*o, vp);
        return;
    }
    // What this viewport draws, in order: objects whose drawn box lies outside its view volume
    // are left out (nothing of them could reach a pixel).
    const ViewVolume volume = ViewVolume::Of(vp, kCullMarginPixels);
    ++m_drawCall;
    if (facesTogether)
        updateFaces(objects);
    m_drawnSlots.clear();
    m_plan.clear();
    m_outlined.clear();
    m_outlineBox.clear();
    m_outlineLevel.clear();
    m_outlineReach.clear();
    m_lined.clear();
    // Each object's drawn box, kept from frame to frame and shared by the viewports.
    m_boxes.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        Object* o = objects[i];
        if (!o)
            continue;
        BoxRecord& record = m_boxes[i];
        if (o->model && !record.Holds(*o))
            record.Take(*o);
        // The box is projected once for leaving out, the detail, the level and the cover.
        const bool boxed = o->model && record.boxed;
        const Vec3* box = record.box;
        const ViewVolume::BoxSight sight = boxed ? volume.Sight(box[0], box[1]) : ViewVolume::BoxSight();
        if (boxed && leaveOutUnseen && sight.excluded) {
            ++leftOutCount;
            continue;
        }
        PlannedObject planned;
        planned.object = o;
        planned.boxed = boxed;
        planned.sight = sight;
        if (o->geometryKind == kGeometryModel && o->model) {
            const ObjectPaint paint = PaintOf(o->GetDrawStyle());
            const bool own = paint.kind == ObjectPaint::Kind::OwnColours;
            const Model& m = *o->model;
            const int cut = own ? detailCut(boxed ? &sight : nullptr, planned.point) : 0;
            if (cut == 2)
                planned.middle = (box[0] + box[1]) * 0.5;
            planned.ownColours = own;
            if (own && cut < 2)
                planned.level = levelFor(*o, boxed ? &sight : nullptr, record.stretch);
            planned.outlined = own && paint.outline && cut < 2 && detail.outlines;
            planned.outlineBox = cut == 1;
            planned.outlineLevel = cut == 0 ? planned.level : 0;
            // The lines' colour, and the colour of the triangles of a point, are known once the list
            // is made (it settles the materials).
            if (own && o->model->displayList == 0 && (cut == 2 || !m.lineIndices.empty()))
                BuildModelDisplayList(*o->model);
            // A model of lines alone keeps them until it is drawn as a point.
            planned.lined = own && detail.modelLines && !m.lineIndices.empty() &&
                            (cut == 0 || (cut == 1 && m.vertexIndices.empty()));
            // A mirrored item's triangles turn the other way round in the world: it is drawn on
            // its own, with its front winding (drawModelAt), never from the shared faces.
            if (own && cut < 2 && facesTogether && faceShape(m).together && !MirroredFrame(o->world))
                planned.faceSlot = faceSlotFor(record, *o, planned.level) + 1;
            planned.withinDepth = boxed && sight.withinDepth;
        }
        m_plan.push_back(planned);
    }
    // The slots this viewport is the first to draw go into the shared buffer.
    if (facesTogether)
        writeNewSlots();
    if (leaveOutHiddenCopies && !vp.perspective)
        markHiddenCopies(vp);
    // How many objects are outlined and lined here, whatever the cover leaves out: their number
    // decides how their lines are drawn.
    size_t outlinedHere = 0, linedHere = 0;
    for (const PlannedObject& p : m_plan) {
        outlinedHere += p.outlined;
        if (p.behind)
            continue;
        if (p.faceSlot > 0)
            m_drawnSlots.push_back(DrawnSlot{p.faceSlot - 1, p.level});
        linedHere += p.lined;
    }
    m_plainLines[index] = (outlinedHere > kSmoothOutlinesUpTo ? 1 : 0) | (linedHere > kSmoothLinesUpTo ? 2 : 0);
    ViewportFaces& faces = m_viewportFaces[index];
    if (facesTogether)
        updateViewportFaces(faces, vp, index);
    // Objects in their own colours that the faces in front cover wherever they could reach a pixel
    // are not drawn. The cover stands for the faces only where they are drawn as it takes them.
    const bool covered = facesTogether && faces.covered && leaveOutOccluded && coverHolds();
    if (covered) {
        const size_t planned = m_plan.size();
        const size_t parts = planned >= kPartsFrom ? std::min(m_pool.Threads(), planned) : 1;
        const DepthCover& cover = m_covers[index];
        m_pool.Run(parts, [&](size_t part) {
            const auto [from, to] = PartRange(planned, parts, part);
            for (size_t i = from; i < to; ++i) {
                PlannedObject& p = m_plan[i];
                if (!p.ownColours || !p.boxed || !std::isfinite(p.sight.span) || !p.sight.withinDepth)
                    continue;
                const ViewVolume::BoxSight& b = p.sight;
                const double m = kCullMarginPixels;
                p.occluded = cover.Hides(b.left - m, b.bottom - m, b.right + m, b.top + m, b.nearest);
            }
        });
    }
    m_slotLeftOut.assign(faces.slots.size(), 0);
    size_t listed = 0; // the plan's objects in the list so far
    for (PlannedObject& p : m_plan) {
        const bool inList = !p.behind && p.faceSlot > 0;
        if (p.occluded) {
            ++occludedCount;
            if (inList && listed < m_slotLeftOut.size())
                m_slotLeftOut[listed] = 1;
        }
        listed += inList;
        if (p.occluded)
            continue;
        if (p.outlined) {
            m_outlineReach.push_back(reachesClip(p));
            m_outlined.push_back(p.object);
            m_outlineBox.push_back(p.outlineBox);
            m_outlineLevel.push_back(p.outlineLevel);
        }
        if (p.lined && !p.behind)
            m_lined.push_back(p.object);
    }
    if (facesTogether)
        sendDrawnFaces(faces, m_slotLeftOut);
    m_outlinedHere = outlinedHere;
    // The lines and outlines kept for the exact picture stay while the navigation one goes without.
    ModelLines& lines = m_lines[index];
    if (detail.modelLines && !currentLines(lines))
        rebuildLines(lines);

    // Objects in their own colours, one after the other, share the lit state (as each would set
    // and clear it) and their models' lines are drawn together after the run's faces (switching
    // between faces and lines costs a software renderer much more than the lines themselves);
    // any other object is drawn by DrawObject with the state as it expects it.
    bool lit = false;
    size_t linedDone = 0, linedSeen = 0, facesDone = 0, facesSeen = 0;
    m_faceReach.clear();
    m_lineReach.clear();
    auto endFaces = [&] {
        if (facesSeen > facesDone) {
            drawFaces(faces, facesDone, facesSeen);
            facesDone = facesSeen;
        }
    };
    auto endLit = [&] {
        endFaces();
        if (lit) {
            drawPoints(vp);
            glDisable(GL_COLOR_MATERIAL);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            white();
            lit = false;
        }
        if (linedSeen > linedDone) {
            drawLines(lines, linedDone, linedSeen, linedHere > kSmoothLinesUpTo,
                      m_clipped && m_lineReach.size() >= linedSeen ? &m_lineReach : nullptr);
            linedDone = linedSeen;
        }
    };
    for (const PlannedObject& p : m_plan) {
        Object& o = *p.object;
        if (p.behind || p.occluded)
            continue;
        if (p.ownColours) {
            if (!lit) {
                glEnable(GL_LIGHTING);
                glEnable(GL_TEXTURE_2D);
                glEnable(GL_COLOR_MATERIAL);
                lit = true;
            }
            if (p.point > 0) {
                // At the middle of its box, which the model's box under its world matrix shares.
                const Vec3& middle = p.middle;
                if (PaintOf(o.GetDrawStyle()).outline) {
                    // Its outline would cover it: a point a pixel wider in the outline's colour.
                    appendXyz(m_outlinePoints[p.point > 1 ? 1 : 0], middle);
                    continue;
                }
                const Vec4 c = mainColour(*o.model);
                Points& points = m_points[p.point > 1 ? 1 : 0];
                appendXyz(points.xyz, middle);
                appendRgba(points.rgba, c);
                continue;
            }
            const bool reaches = reachesClip(p);
            if (p.faceSlot > 0) {
                ++facesSeen;
                m_faceReach.push_back(reaches);
            } else {
                endFaces(); // in their order
                colour(ownColour(*o.model));
                drawModelAt(o, true, true);
                GlSent(primitivesOf(o));
            }
            if (p.lined) {
                ++linedSeen;
                m_lineReach.push_back(reaches);
            }
            continue;
        }
        endLit();
        DrawObject(o, vp);
        GlSent(primitivesOf(o));
    }
    endLit();
    if (m_outlined.empty() && m_outlinePoints[0].empty() && m_outlinePoints[1].empty())
        return;

    // The outlines: sharp and silhouette edges in blue, two pixels wide.
    ViewportOutlines& kept = m_outlines[index];
    if (detail.outlines && !current(kept, vp, covered))
        rebuild(kept, vp, covered ? &m_covers[index] : nullptr);
    glPolygonOffset(1.0f, 0.5f);
    glLineWidth(2);
    glColor4d(0, 0, 1, 1);
    // Smoothed wide lines cost a software renderer several times plain ones: past a few hundred
    // outlined items the outlines are drawn plain (one pixel of their edge differs).
    const bool plain = outlinedHere > kSmoothOutlinesUpTo && glIsEnabled(GL_LINE_SMOOTH);
    if (plain)
        glDisable(GL_LINE_SMOOTH);
    if (detail.outlines && !kept.points.empty()) {
        // Sent to the GL once per camera and set of outlines, not with every frame.
        bindBuffer(GL_ARRAY_BUFFER, kept.buffer, !kept.sent, {bytesOf(kept.points)});
        kept.sent = true;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        // In parts, so that the GL draws and lets go of each before all are sent.
        const bool clip = m_clipped && kept.drawnFirst.size() == m_outlined.size() + 1 &&
                          m_outlineReach.size() == m_outlined.size() && kept.drawnFirst.back() == kept.points.size() / 3;
        if (clip)
            drawRuns(&m_outlineReach, kept.drawnFirst, 0, m_outlined.size(),
                     [](size_t first, size_t end) { GlDrawLinesInParts(first, end); });
        else
            GlDrawLinesInParts(0, kept.points.size() / 3);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (plain)
        glEnable(GL_LINE_SMOOTH);
    if (!m_outlinePoints[0].empty() || !m_outlinePoints[1].empty()) {
        glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
        glDisable(GL_POINT_SMOOTH);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (size_t size = 0; size < m_outlinePoints.size(); ++size) {
            std::vector<GLfloat>& points = m_outlinePoints[size];
            if (points.empty())
                continue;
            glPointSize(static_cast<GLfloat>(size + 2));
            glVertexPointer(3, GL_FLOAT, 0, points.data());
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
            points.clear();
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopAttrib();
    }
    white();
    glLineWidth(1);
}

void DesignObjectsDrawing::markHiddenCopies(const GlViewport& vp)
{
    // In a parallel view two objects drawn from the same model under the same turn, whose origins
    // show at the same point, show the same picture at the same pixels, the nearer one in front at
    // every pixel (its depth is the other's less their distance): the farther one's faces and lines
    // change no pixel (the outline, drawn after every face, is still drawn for both).
    const double pixel = vp.height > 0 ? 2.0 * vp.zoom / vp.height : 0;
    if (!(pixel > 0))
        return;
    const double grain = pixel / (1 << 20);
    const Vec3 right(vp.camera.m[0][0], vp.camera.m[0][1], vp.camera.m[0][2]);
    const Vec3 up(vp.camera.m[1][0], vp.camera.m[1][1], vp.camera.m[1][2]);
    const Vec3 back(vp.camera.m[2][0], vp.camera.m[2][1], vp.camera.m[2][2]);
    m_copies.clear();
    for (size_t i = 0; i < m_plan.size(); ++i) {
        const PlannedObject& p = m_plan[i];
        if (!p.ownColours || p.point > 0 || p.faceSlot == 0)
            continue;
        const Object& o = *p.object;
        const Vec3 at(o.world.m[3][0], o.world.m[3][1], o.world.m[3][2]);
        m_copies.push_back(CopyCandidate{NearestWhole((at.x * right.x + at.y * right.y + at.z * right.z) / grain),
                                         NearestWhole((at.x * up.x + at.y * up.y + at.z * up.z) / grain), o.model,
                                         p.level, p.lined, o.elongation, i,
                                         at.x * back.x + at.y * back.y + at.z * back.z});
    }
    // Candidates that may be copies of each other next to each other, in the plan's order.
    auto drawnAs = [](const CopyCandidate& c) {
        return std::make_tuple(c.x, c.y, reinterpret_cast<uintptr_t>(c.model), c.level, c.lined, c.elongation);
    };
    auto order = [&drawnAs](const CopyCandidate& a, const CopyCandidate& b) {
        const auto ka = drawnAs(a), kb = drawnAs(b);
        return ka != kb ? ka < kb : a.index < b.index;
    };
    std::sort(m_copies.begin(), m_copies.end(), order);
    auto sameTurn = [this](size_t a, size_t b) {
        const Matrice &p = m_plan[a].object->world, &q = m_plan[b].object->world;
        for (int r = 0; r < 3; ++r)
            if (std::memcmp(p.m[r], q.m[r], 3 * sizeof p.m[r][0]) != 0)
                return false;
        return true;
    };
    std::vector<size_t>& nearest = m_copyNearest; // per turn in the run: its nearest candidate
    for (size_t first = 0; first < m_copies.size();) {
        size_t end = first + 1;
        const CopyCandidate& a = m_copies[first];
        while (end < m_copies.size() && drawnAs(m_copies[end]) == drawnAs(a))
            ++end;
        nearest.clear();
        for (size_t k = first; k < end; ++k) {
            const CopyCandidate& c = m_copies[k];
            size_t* same = nullptr;
            for (size_t& n : nearest)
                if (sameTurn(m_copies[n].index, c.index)) {
                    same = &n;
                    break;
                }
            if (!same) {
                nearest.push_back(k);
                continue;
            }
            const CopyCandidate& n = m_copies[*same];
            if (c.nearness > n.nearness && m_plan[c.index].withinDepth) {
                m_plan[n.index].behind = true;
                ++hiddenCopyCount;
                *same = k;
            } else if (n.nearness >= c.nearness && m_plan[n.index].withinDepth) {
                m_plan[c.index].behind = true;
                ++hiddenCopyCount;
            }
        }
        first = end;
    }
}

void DesignObjectsDrawing::DrawShadows(const std::vector<Object*>& objects, const GlViewport& vp, const Matrice& shadow,
                                       const Vec4& c)
{
    // Each shadow is drawn as DrawObjectShadow draws it, the flat state set once for them all;
    // shadows that fall outside the viewport's view volume are left out.
    if (oneByOne) {
        for (Object* o : objects)
            if (o && o->model)
                DrawObjectShadow(*o, c);
        return;
    }
    const ViewVolume volume = ViewVolume::Of(vp, kCullMarginPixels, shadow);
    bool flat = false;
    for (Object* o : objects) {
        if (!o || !o->model || leftOut(*o, volume))
            continue;
        if (!flat) {
            beginFlat(c);
            flat = true;
        }
        colour(c);
        drawModelAt(*o, o->geometryKind == kGeometryModel);
    }
    if (flat)
        endFlat();
}
