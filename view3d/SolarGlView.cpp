#include "view3d/SolarGlView.h"

#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "document/model/Model.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "view3d/edit/model/DesignInteraction.h"
#include "view3d/gl/GlSupport.h"
#include "view3d/gl/ModelDrawing.h"
#include "view3d/gl/ObjectDrawing.h"
#include "view3d/model/FrameKey.h"
#include "view3d/model/TitleBlock.h"
#include "view3d/model/ViewVolume.h"

#include <GL/gl.h>
#include <wx/print.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace
{
constexpr double kGridGrey = 0.6;
// How far past its viewport's edges a viewport's drawing may reach (its widest lines and points).
constexpr int kReachPixels = 8;
// The axes' marker is drawn in a square this many pixels wide, this far in from its viewport's
// lower left corner.
constexpr int kAxesSize = 25;
constexpr int kAxesInset = 4;

bool settingOn(const wchar_t* key)
{
    return ConfigVars().GetBool(key, L"");
}

} // namespace

SolarGlView::SolarGlView(wxWindow* parent, SolarDoc* doc)
    : GlView(parent, doc && doc->is2d != 0), document(doc), m_restTimer(this)
{
    Bind(wxEVT_TIMER, &SolarGlView::onRested, this, m_restTimer.GetId());
}

SolarGlView::~SolarGlView()
{
    if (document && document->glView == this)
        document->glView = nullptr;
}

SolarGlView* CreateDesignView(wxWindow* parent, SolarDoc& sub)
{
    auto* view = new SolarGlView(parent, &sub);
    sub.glView = view;
    return view;
}

// ---------------------------------------------------------------- rendering

namespace
{
// A window rectangle: x y width height, from the window's lower left.
using PixelBox = std::array<int, 4>;
PixelBox viewportReach(const GlViewport& v, const PixelBox& window);
} // namespace

// A frame draws, for each viewport shown in turn, its scene (drawViewport), then what lies over
// it (rubber band or cursor mark, axes, frame). After a viewport's scene the whole window is kept
// (FramePictures) under the digest of everything drawn so far: the scene's inputs (addScene), each
// viewport's camera and rectangle (addViewport) and what was drawn over the viewports before it
// (addViewportOverlay). A frame whose digest up to some viewport matches a kept picture starts
// from that picture, with the GL state its drawing left, and draws only what comes after; so a
// frame shown again costs a copy and what lies over the viewports, and while the perspective
// viewport (the last) turns the other three cost a copy. The digest covers everything the
// drawing reads:
// - the window: its size, which viewports are shown, flat or not (the light colours);
// - every setting (the background, the ground, shadows, grid step, colours of the selection,
//   text height ...): the whole of the settings' names and values;
// - the stock textures, lists and the shadow matrix, and the objects' drawing's switches;
// - the sub-project's state, its items in order and for each its object: kind, pose, elongation,
//   hidden, selected, collided, defined, its connection points (pose, selected) and its model's
//   load state (display list, arrays, box, colours); a pipe or dimension line (drawn from its own
//   mesh) with its mesh, points, colour and label; the type of selected objects (the accessory
//   colour) and, where connection markers are drawn, each point's catalogue values;
// - the selected items and connection points, the mouse mode and "show all connections";
// - per viewport: its rectangle, camera, projection, zoom and scene bounds; over it the active
//   viewport and the focus (the frame's colour) and the rubber band;
// - the GL state the frame starts from (GlStateRecord), as the last frame, a pick or another
//   view sharing the context left it.
// A frame drawn with the drawing's counters set since the last frame (someone counts what a
// frame draws) draws in full, and so does a frame compiled into a display list or drawn in
// another render mode, a frame with the cursor mark (tested against the depths of the scene,
// which a kept picture holds only to a unit of the depth buffer), or with a GL that cannot keep
// pictures.
// A viewport whose camera moves is drawn with the navigation picture (chooseDetail), which its
// digest tells apart from the exact one; the rest timer draws the exact picture once the camera
// has rested.
void SolarGlView::RenderScene(bool present)
{
    if (!MakeCurrent())
        return;
    const std::vector<int> shown = controller.Shown();
    chooseDetail(shown);
    const bool navigationFrame = !ExactShown();
    GLint listing = 0, renderMode = GL_RENDER;
    glGetIntegerv(GL_LIST_INDEX, &listing);
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    // The cursor mark is drawn into each viewport's scene, tested against its depths.
    const bool mark = mouseMode == 11 && document && document->selectedConnections.empty();
    const bool keep = keepPictures && !mark && listing == 0 && renderMode == GL_RENDER && FramePictures::Supported() &&
                      shown.size() <= FramePictures::kSlots && controller.width > 0 && controller.height > 0;
    // keys: the pictures' digests; plain: the same without which picture each viewport shows (a
    // viewport drawn exact where it showed the navigation picture has not changed for the user).
    // rest: the same digests without the items' poses.
    std::array<uint64_t, FramePictures::kSlots> keys{}, plain{}, rest{};
    size_t resume = 0; // the scenes of the first resume viewports come from a kept picture
    bool partial = false; // drawn again only where moved items were and are (drawMovedParts)
    // The GL gives the window's buffers their new size as the first frame after a resize starts
    // (where it draws some pixels differently from the frames after it): no picture of it is kept.
    const bool resized = controller.width != m_lastSize[0] || controller.height != m_lastSize[1];
    if (keep) {
        // The drawing leaves some of the GL state it sets for what follows, and the frame starts
        // from what the last user of the context left (a pick, another view): a frame that starts
        // from another state may draw other pixels.
        GlStateRecord start;
        start.Read();
        FrameKey restChain(start.Digest());
        addScene(restChain, m_poses);
        FrameKey chain = restChain;
        chain.AddBytes(m_poses.data(), m_poses.size() * sizeof(uint64_t));
        for (size_t s = 0; s < shown.size(); ++s) {
            addViewport(chain, shown[s]);
            addViewport(restChain, shown[s]);
            plain[s] = chain.Value();
            chain.Add(m_navigation[static_cast<size_t>(shown[s])]);
            restChain.Add(m_navigation[static_cast<size_t>(shown[s])]);
            keys[s] = chain.Value();
            rest[s] = restChain.Value();
            addViewportOverlay(chain, shown[s]);
            addViewportOverlay(restChain, shown[s]);
        }
        // The depths matter to the viewports drawn after the picture (the frames, axes and rubber
        // band over the last one test none).
        if (drawingCounters() == m_countersAfter)
            for (size_t s = shown.size(); s > 0 && resume == 0; --s) {
                if (!m_pictures.Has(s - 1, keys[s - 1]))
                    continue;
                // A frame with the navigation picture keeps no picture after this one: the depths
                // matter only where the viewports drawn after it reach (a wide line or a point a
                // few pixels past their edges), and only those are copied back.
                int reach[4] = {0, 0, 0, 0};
                if (navigationFrame && s < shown.size()) {
                    int x0 = controller.width, y0 = controller.height, x1 = 0, y1 = 0;
                    for (size_t later = s; later < shown.size(); ++later) {
                        const GlViewport& v = controller.viewports[shown[later]];
                        x0 = std::min(x0, v.x - kReachPixels);
                        y0 = std::min(y0, v.y - kReachPixels);
                        x1 = std::max(x1, v.x + v.width + kReachPixels);
                        y1 = std::max(y1, v.y + v.height + kReachPixels);
                    }
                    reach[0] = x0, reach[1] = y0, reach[2] = x1 - x0, reach[3] = y1 - y0;
                }
                if (m_pictures.Restore(s - 1, s < shown.size(), navigationFrame ? reach : nullptr))
                    resume = s;
            }
        // After an edit that moved items and changed nothing else, the pictures of the frame
        // before are drawn again only where the items were and are.
        const bool band = mouseMode == 7 && leftHeld;
        if (resume == 0 && !navigationFrame && !resized && !band && drawingCounters() == m_countersAfter &&
            m_keptScene.count == shown.size() && m_keptScene.poses.size() == m_poses.size()) {
            bool same = true;
            for (size_t s = 0; s < shown.size() && same; ++s)
                same = rest[s] == m_keptScene.rest[s] && m_pictures.Has(s, m_keptScene.keys[s]);
            if (same && movedRects(shown, m_movedRects)) {
                partial = drawMovedParts(shown, start, keys, m_movedRects);
                partCount += partial;
                if (!partial)
                    m_pictures.Forget(); // parts of them may have been drawn again
            }
        }
    }
    // What the clear of the whole window left, when it wrote every bit (the first picture is
    // cleared the same way).
    std::optional<FramePictures::Clear> cleared;
    if (resume == 0 && !partial) {
        const Vec4 fallback(1, 1, 1, 1);
        const Vec4 bg = GetConfigVec4(L"coloreSfondo", &fallback);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(static_cast<GLfloat>(bg.x), static_cast<GLfloat>(bg.y), static_cast<GLfloat>(bg.z),
                     static_cast<GLfloat>(bg.w));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (keep) {
            GLboolean colourMask[4] = {}, depthMask = GL_FALSE;
            GLint stencilMask = 0;
            glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
            glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
            if (colourMask[0] && colourMask[1] && colourMask[2] && colourMask[3] && depthMask &&
                (stencilMask & 0xff) == 0xff) {
                FramePictures::Clear& c = cleared.emplace();
                glGetFloatv(GL_COLOR_CLEAR_VALUE, c.colour);
                glGetDoublev(GL_DEPTH_CLEAR_VALUE, &c.depth);
                glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &c.stencil);
            }
        }
    }
    keptCount += resume;
    // The viewports whose scenes the frame has (from a kept picture, or drawn again in part).
    const size_t from = partial ? shown.size() : resume;
    m_lastSize[0] = controller.width;
    m_lastSize[1] = controller.height;
    // The slots whose pictures were copied from the back buffer in this frame: the picture after a
    // viewport differs from the one before it only where the overlay of the viewport before and
    // the viewport's own drawing reach, and the first from the cleared window only where its
    // viewport's drawing reaches (a rubber band aside, drawn where the pointer went).
    std::array<bool, FramePictures::kSlots> keptNow{};
    const bool band = mouseMode == 7 && leftHeld;
    const PixelBox window{0, 0, controller.width, controller.height};
    for (size_t s = 0; s < shown.size(); ++s) {
        const int i = shown[s];
        const GlViewport& v = controller.viewports[i];
        if (keep) {
            // A viewport that changed in this frame and the one before is changing from frame to
            // frame (turned, zoomed): its picture would not serve the next frame.
            const bool changed = plain[s] != m_lastKeys[s];
            const bool worthKeeping = !(changed && m_changedBefore[s]) && !resized;
            m_changedBefore[s] = changed;
            m_lastKeys[s] = plain[s];
            if (s + 1 < from)
                continue; // its scene and what lies over it are in the picture
            if (s + 1 == from) {
                // Its scene is in the picture; what drawing it sets for later readers is set.
                controller.drawingIndex = i;
                CurrentViewMatrix() = v.view;
                CurrentProjectionMatrix() = v.projection;
            } else {
                ApplyViewport(v);
                drawViewport(i);
                if (worthKeeping && !navigationFrame) {
                    const bool depths = s + 1 < shown.size();
                    if (s > 0 && keptNow[s - 1] && !band) {
                        const std::vector<PixelBox> changed{
                            viewportReach(controller.viewports[shown[s - 1]], window), viewportReach(v, window)};
                        keptNow[s] = m_pictures.KeepChanged(s, s - 1, keys[s], controller.width, controller.height,
                                                            depths, changed);
                    } else if (s == 0 && cleared && !band) {
                        keptNow[s] = m_pictures.KeepCleared(s, keys[s], controller.width, controller.height, depths,
                                                            *cleared, {viewportReach(v, window)});
                    } else {
                        keptNow[s] = m_pictures.Keep(s, keys[s], controller.width, controller.height, depths);
                    }
                    if (keptNow[s])
                        m_slotPlainLines[s] = m_objectsDrawing.PlainLines(static_cast<size_t>(i));
                }
            }
        } else {
            ApplyViewport(v);
            drawViewport(i);
        }
        if (mouseMode == 7 && i == controller.activeIndex && leftHeld) {
            DrawRubberBand(leftDown, point);
        } else if (mouseMode == 11 && document && document->selectedConnections.empty()) {
            Vec3 p = cursorPoint;
            SnapToGrid(PositiveSetting(keys::kGridSnap, 0.1f), p);
            glColor4d(0, 0, 1, 1);
            GlDrawMarker(p, v.zoom * 2 * 5 / (v.height > 0 ? v.height : 1));
            glColor4d(1, 1, 1, 1);
        }
        drawAxes(v);
        DrawFrame(v);
    }
    if (resume < shown.size())
        m_countersAfter = drawingCounters();
    if (keep)
        keepScene(shown, keys, rest);
    glViewport(0, 0, controller.width, controller.height);
    if (present)
        SwapBuffers();
    restFrom(clock());
    if (present && document && !navigationFrame && DesignFrameShownHook())
        DesignFrameShownHook()();
}

namespace
{
// A window rectangle: x y width height, from the window's lower left.
using PixelBox = std::array<int, 4>;

bool boxesMeet(const PixelBox& a, const PixelBox& b)
{
    return a[2] > 0 && a[3] > 0 && b[2] > 0 && b[3] > 0 && a[0] < b[0] + b[2] && b[0] < a[0] + a[2] &&
           a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

PixelBox boxWithin(const PixelBox& a, const PixelBox& b)
{
    const int x0 = std::max(a[0], b[0]), y0 = std::max(a[1], b[1]);
    const int x1 = std::min(a[0] + a[2], b[0] + b[2]), y1 = std::min(a[1] + a[3], b[1] + b[3]);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelBox boxAround(const PixelBox& a, const PixelBox& b)
{
    const int x0 = std::min(a[0], b[0]), y0 = std::min(a[1], b[1]);
    const int x1 = std::max(a[0] + a[2], b[0] + b[2]), y1 = std::max(a[1] + a[3], b[1] + b[3]);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixels of the window a viewport's drawing can reach: the viewport, kReachPixels wider on
// each side (its widest lines and points).
PixelBox viewportReach(const GlViewport& v, const PixelBox& window)
{
    return boxWithin({v.x - kReachPixels, v.y - kReachPixels, v.width + 2 * kReachPixels, v.height + 2 * kReachPixels},
                     window);
}

// Whether what lies over viewport v (the axes' marker in its lower left corner and its frame, lines
// along its edges) can reach any pixel of rect: both reach at most kReachPixels past where they
// are drawn.
bool overlayReaches(const GlViewport& v, const PixelBox& rect)
{
    const PixelBox axes{v.x + kAxesInset - kReachPixels, v.y + kAxesInset - kReachPixels,
                        kAxesSize + 2 * kReachPixels, kAxesSize + 2 * kReachPixels};
    if (boxesMeet(rect, axes))
        return true;
    const PixelBox outer{v.x - kReachPixels, v.y - kReachPixels, v.width + 2 * kReachPixels,
                         v.height + 2 * kReachPixels};
    if (!boxesMeet(rect, outer))
        return false;
    // The frame's lines lie along the edges: a rectangle well inside misses them.
    const int inset = 2 * kReachPixels;
    return !(rect[0] >= v.x + inset && rect[1] >= v.y + inset && rect[0] + rect[2] <= v.x + v.width - inset &&
             rect[1] + rect[3] <= v.y + v.height - inset);
}

void scissorTo(const PixelBox& b)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(b[0], b[1], b[2], b[3]);
}

// Past this many items moved at once the frame is drawn in full, and so when the rectangles drawn
// again would cover more than a share of the window (1 / kMostAreaShare): drawn in full, it costs
// less.
constexpr size_t kMostMoved = 16;
constexpr size_t kMostRects = 12;
constexpr long long kMostAreaShare = 2;
} // namespace

// The first frame after an edit that moved items (their poses, nothing else) starts from the
// pictures of the frame before, which show everything else as it is. What a moved item changes lies
// where its drawn box shows before and after in each viewport (kReachPixels wider, as its widest
// lines and points reach): there, and only there, the other items it hid or showed the same as a
// copy of itself (DesignObjectsDrawing's leaving out) and its own faces, lines, outline and point
// differ; for the first selected item, also where the boxes of its connection markers (which the
// overlay draws over the scene) show before and after. Each such rectangle is cleared and the whole
// frame drawn again clipped to it (scissored), from the GL state the frame starts from, viewport by
// viewport in order as a frame drawn in full draws it, so that every pixel inside comes out as a
// frame drawn in full draws it: the GL draws each pixel from what reaches it alone. Viewports whose
// drawing cannot reach the rectangle are not drawn; the one after starts from the state the kept
// picture holds of the one before and what lies over that. After each viewport's scene the
// rectangle goes into its slot, so that the pictures kept are those of this frame. The frame is
// drawn in full instead when an item's drawing is not bounded by those boxes (no model, every
// item's connection markers shown, its shadow shown), when the GL state a viewport's scene leaves
// differs from the one kept, or when the number of items whose lines are drawn plain in a viewport
// changes their drawing.
bool SolarGlView::movedRects(const std::vector<int>& shown, std::vector<std::array<int, 4>>& rects)
{
    rects.clear();
    m_moved.clear();
    if (!document || m_poses.size() != document->items.size())
        return false;
    for (size_t k = 0; k < m_poses.size(); ++k)
        if (m_poses[k] != m_keptScene.poses[k].digest) {
            m_moved.push_back(k);
            if (m_moved.size() > kMostMoved)
                return false;
        }
    if (m_moved.empty())
        return false;
    const SolarDoc& doc = *document;
    const bool allConnections = doc.state == 1 || doc.state == 3 || mouseMode == 5 || showAllConnections;
    const Object* selectedFront =
        !doc.selectedItems.empty() && doc.selectedItems.front() ? doc.selectedItems.front()->object : nullptr;
    const bool shadows = settingOn(L"bShowShadow");
    const PixelBox window{0, 0, controller.width, controller.height};
    for (size_t k : m_moved) {
        const Object* o = doc.items[k] ? doc.items[k]->object : nullptr;
        if (!o || !o->model || o->geometryKind != kGeometryModel || allConnections)
            return false;
        std::vector<std::array<Vec3, 2>> boxes(2);
        if (!DrawnBoxAt(*o, m_keptScene.poses[k].world, boxes[0][0], boxes[0][1]) ||
            !DrawnBox(*o, boxes[1][0], boxes[1][1]))
            return false;
        // The first selected item's connection markers, drawn over the scene, where they were and are.
        if (o == selectedFront) {
            if (m_keptScene.marked != o || m_keptScene.markers.size() != o->connections.size())
                return false;
            for (size_t c = 0; c < o->connections.size(); ++c) {
                const Matrice* const worlds[2] = {&m_keptScene.markers[c], &o->connections[c].world};
                for (const Matrice* at : worlds) {
                    std::array<Vec3, 2>& box = boxes.emplace_back();
                    ConnectionMarkerBox(o->connections[c], *at, box[0], box[1]);
                }
            }
        }
        for (int i : shown) {
            const GlViewport& v = controller.viewports[i];
            const PixelBox reach = viewportReach(v, window);
            if (shadows && i == 3) {
                rects.push_back(reach);
                continue;
            }
            const ViewVolume volume = ViewVolume::Of(v, kReachPixels);
            for (const auto& box : boxes) {
                const ViewVolume::BoxSight sight = volume.Sight(box[0], box[1]);
                if (sight.excluded)
                    continue;
                if (!std::isfinite(sight.span) || !std::isfinite(sight.left) || !std::isfinite(sight.right) ||
                    !std::isfinite(sight.bottom) || !std::isfinite(sight.top) ||
                    std::max(sight.right - sight.left, sight.top - sight.bottom) > 4.0 * (v.width + v.height)) {
                    rects.push_back(reach);
                    continue;
                }
                const int x0 = static_cast<int>(std::floor(sight.left)) - kReachPixels;
                const int y0 = static_cast<int>(std::floor(sight.bottom)) - kReachPixels;
                const int x1 = static_cast<int>(std::ceil(sight.right)) + kReachPixels + 1;
                const int y1 = static_cast<int>(std::ceil(sight.top)) + kReachPixels + 1;
                const PixelBox shows = boxWithin({x0, y0, x1 - x0, y1 - y0}, reach);
                if (shows[2] > 0 && shows[3] > 0)
                    rects.push_back(shows);
            }
        }
    }
    // Rectangles that overlap are drawn again as one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < rects.size() && !merged; ++a)
            for (size_t b = a + 1; b < rects.size() && !merged; ++b)
                if (boxesMeet(rects[a], rects[b])) {
                    rects[a] = boxAround(rects[a], rects[b]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                    merged = true;
                }
    }
    if (rects.size() > kMostRects) {
        for (size_t a = 1; a < rects.size(); ++a)
            rects[0] = boxAround(rects[0], rects[a]);
        rects.resize(1);
    }
    long long area = 0;
    for (const PixelBox& r : rects)
        area += static_cast<long long>(r[2]) * r[3];
    return area * kMostAreaShare <= static_cast<long long>(controller.width) * controller.height;
}

void SolarGlView::drawViewportOverlayWithin(const GlViewport& v, const std::array<int, 4>& rect)
{
    // As a frame drawn in full draws it: the axes unclipped, the frame clipped to the viewport.
    scissorTo(rect);
    drawAxes(v);
    const PixelBox inside = boxWithin(rect, {v.x, v.y, v.width, v.height});
    glScissor(inside[0], inside[1], inside[2], inside[3]);
    DrawFrame(v);
}

bool SolarGlView::drawMovedParts(const std::vector<int>& shown, const GlStateRecord& start,
                                 const std::array<uint64_t, FramePictures::kSlots>& keys,
                                 const std::vector<std::array<int, 4>>& rects)
{
    const size_t n = shown.size();
    const Vec4 fallback(1, 1, 1, 1);
    const Vec4 bg = GetConfigVec4(L"coloreSfondo", &fallback);
    const PixelBox window{0, 0, controller.width, controller.height};
    for (const PixelBox& rect : rects) {
        start.Apply();
        scissorTo(rect);
        glClearColor(static_cast<GLfloat>(bg.x), static_cast<GLfloat>(bg.y), static_cast<GLfloat>(bg.z),
                     static_cast<GLfloat>(bg.w));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        bool drawn = false; // a scene drawn into the rectangle
        bool live = true;   // the GL state is the one the frame drawn in full has here
        // The slot whose picture holds inside the rectangle what the back buffer holds there
        // (kSlots: none); the slots after it take it from there.
        size_t same = FramePictures::kSlots;
        for (size_t s = 0; s < n; ++s) {
            const int i = shown[s];
            const GlViewport& v = controller.viewports[i];
            const PixelBox reach = viewportReach(v, window);
            if (!boxesMeet(rect, reach)) {
                // What the viewports before drew there is what this one's picture holds there.
                if (drawn) {
                    if (same < FramePictures::kSlots ? !m_pictures.CopyPart(same, s, keys[s], rect.data())
                                                     : !m_pictures.KeepPart(s, keys[s], rect.data()))
                        return false;
                    same = s;
                }
                live = false;
                continue;
            }
            same = FramePictures::kSlots;
            if (!live) {
                const GlStateRecord* before = m_pictures.StateOf(s - 1);
                if (!before)
                    return false;
                before->Apply();
                drawViewportOverlayWithin(controller.viewports[shown[s - 1]], rect);
            }
            ApplyViewport(v);
            scissorTo(rect);
            const double clip[4] = {static_cast<double>(rect[0]), static_cast<double>(rect[1]),
                                    static_cast<double>(rect[0] + rect[2]), static_cast<double>(rect[1] + rect[3])};
            m_objectsDrawing.ClipTo(clip);
            drawViewport(i);
            m_objectsDrawing.ClipTo(nullptr);
            const GlStateRecord* kept = m_pictures.StateOf(s);
            if (!kept || m_objectsDrawing.PlainLines(static_cast<size_t>(i)) != m_slotPlainLines[s])
                return false;
            GlStateRecord after;
            after.Read();
            if (!after.SameApartFromScissor(*kept) || !m_pictures.KeepPart(s, keys[s], rect.data()))
                return false;
            drawn = live = true;
            if (s + 1 < n)
                drawViewportOverlayWithin(v, rect);
            // What lies over the viewport drawn nothing inside the rectangle: the back buffer still
            // holds there what this viewport's picture holds.
            if (s + 1 == n || !overlayReaches(v, rect))
                same = s;
        }
    }
    // Every slot stands for this frame; the frame's picture, with the state the last scene left.
    const int nothing[4] = {0, 0, 0, 0};
    for (size_t s = 0; s < n; ++s)
        if (!m_pictures.KeepPart(s, keys[s], nothing))
            return false;
    return m_pictures.Restore(n - 1, false);
}

void SolarGlView::keepScene(const std::vector<int>& shown, const std::array<uint64_t, FramePictures::kSlots>& keys,
                            const std::array<uint64_t, FramePictures::kSlots>& rest)
{
    const size_t n = shown.size();
    for (size_t s = 0; s < n; ++s)
        if (!m_pictures.Has(s, keys[s])) {
            m_keptScene.count = 0;
            return;
        }
    if (m_keptScene.count == n && std::equal(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n),
                                             m_keptScene.keys.begin()))
        return;
    m_keptScene.count = n;
    m_keptScene.keys = keys;
    m_keptScene.rest = rest;
    std::vector<ItemPose>& poses = m_keptScene.poses;
    const bool same = poses.size() == m_poses.size();
    poses.resize(m_poses.size());
    for (size_t k = 0; k < m_poses.size(); ++k) {
        if (same && poses[k].digest == m_poses[k])
            continue;
        poses[k].digest = m_poses[k];
        const SolarObject* item = document ? document->items[k] : nullptr;
        poses[k].world = item && item->object ? item->object->world : Matrice();
    }
    m_keptScene.marked = document && !document->selectedItems.empty() && document->selectedItems.front()
                             ? document->selectedItems.front()->object
                             : nullptr;
    m_keptScene.markers.clear();
    if (m_keptScene.marked)
        for (const Connection& c : m_keptScene.marked->connections)
            m_keptScene.markers.push_back(c.world);
}

std::function<void()>& DesignFrameShownHook()
{
    static std::function<void()> hook;
    return hook;
}

// A motion's rest counts from the end of its last frame: the rest timer is set again from there.
void SolarGlView::restFrom(CameraRest::Clock::time_point drawn)
{
    std::optional<CameraRest::Clock::duration> due;
    for (CameraRest& rest : m_rest) {
        rest.Drawn(drawn);
        if (const auto in = rest.ExactDueIn(drawn))
            due = due ? std::min(*due, *in) : *in;
    }
    if (due && !ExactShown()) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due).count();
        m_restTimer.StartOnce(static_cast<int>(ms) + 1);
    }
}

std::array<size_t, 10> SolarGlView::drawingCounters() const
{
    const DesignObjectsDrawing& d = m_objectsDrawing;
    return {d.leftOutCount,    d.simplifiedCount, d.pointCount,      d.coarserCount,  d.sameOutlineCount,
            d.silhouetteCount, d.speckCount,      d.hiddenCopyCount, d.occludedCount, d.backEdgeCount};
}

namespace
{
void addMatrix(FrameKey& key, const Matrice& m)
{
    key.AddBytes(&m.m[0][0], sizeof m.m);
}

void addVec(FrameKey& key, const Vec3& v)
{
    key.Add(v.x).Add(v.y).Add(v.z);
}

void addVars(FrameKey& key, const Vars& vars)
{
    key.Add(vars.names.size());
    for (size_t i = 0; i < vars.names.size(); ++i)
        key.AddText(vars.names[i]).AddText(i < vars.values.size() ? vars.values[i] : std::wstring());
}

template <typename T> void addArray(FrameKey& key, const std::vector<T>& values)
{
    key.AddBytes(values.data(), values.size() * sizeof(T));
}

// What a model's drawing reads of it: shared catalogue models by their load state (they are
// read once and never change after), a model of the object's own (a pipe's or a dimension
// line's mesh, remade in place) by its arrays.
void addModel(FrameKey& key, const Model& m, bool own)
{
    key.Add(&m).Add(m.displayList).Add(m.faceCount);
    addVec(key, m.bboxMin);
    addVec(key, m.bboxMax);
    addVec(key, m.lineColor);
    key.Add(m.vertices.data()).Add(m.vertices.size()).Add(m.normals.size()).Add(m.texCoords.size());
    key.Add(m.vertexIndices.size()).Add(m.lineIndices.size()).Add(m.normalIndices.size()).Add(m.normalPerVertex);
    key.Add(m.texCoordIndices.size()).Add(m.faceMaterials.size()).Add(m.edges.size()).Add(m.planes.size());
    for (const Vec4& c : m.materialColors)
        key.Add(c.x).Add(c.y).Add(c.z).Add(c.w);
    addArray(key, m.materialKinds);
    if (own) {
        for (const Vec3& v : m.vertices)
            addVec(key, v);
        for (const Vec3& n : m.normals)
            addVec(key, n);
        addArray(key, m.vertexIndices);
        addArray(key, m.lineIndices);
        addArray(key, m.normalIndices);
    }
}
} // namespace

void SolarGlView::addScene(FrameKey& key, std::vector<uint64_t>& poses)
{
    poses.clear();
    key.Add(controller.width).Add(controller.height).Add(controller.flat).Add(controller.maximised);
    key.Add(AmbientWhite).Add(DiffuseWhite);
    addVars(key, ConfigVars());
    const GlStock& stock = Gl();
    key.Add(stock.ready).Add(stock.texReflection).Add(stock.texLogo).Add(stock.texWood).Add(stock.texFire);
    key.Add(stock.texMarble).Add(stock.arrowList).Add(stock.markerList).Add(stock.groundList);
    key.AddBytes(stock.shadowMatrix, sizeof stock.shadowMatrix);
    const DesignObjectsDrawing& d = m_objectsDrawing;
    key.Add(d.leaveOutUnseen).Add(d.oneByOne).Add(d.simplifySmall).Add(d.facesTogether).Add(d.coarserSolids);
    key.Add(d.outlinesOnce).Add(d.boxSilhouettes).Add(d.leaveOutSpecks).Add(d.leaveOutHiddenCopies);
    key.Add(d.leaveOutOccluded).Add(d.turnOnce);
    key.Add(document).Add(mouseMode == 5).Add(showAllConnections);
    if (!document)
        return;
    const SolarDoc& doc = *document;
    const bool allConnections = doc.state == 1 || doc.state == 3 || mouseMode == 5 || showAllConnections;
    const Object* selectedFront =
        !doc.selectedItems.empty() && doc.selectedItems.front() ? doc.selectedItems.front()->object : nullptr;
    key.Add(doc.state).Add(doc.items.size());
    poses.reserve(doc.items.size());
    for (const SolarObject* item : doc.items) {
        Object* o = item ? item->object : nullptr;
        key.Add(item).Add(o);
        if (!o) {
            poses.push_back(0);
            continue;
        }
        key.Add(o->geometryKind).Add(o->hidden).Add(o->selected).Add(o->collided).Add(o->defined);
        key.Add(o->elongation).Add(o->placedItemId).Add(o->model);
        FrameKey pose;
        addMatrix(pose, o->world);
        addMatrix(pose, o->inverseWorld);
        for (const Connection& c : o->connections)
            addMatrix(pose, c.world);
        poses.push_back(pose.Value());
        const bool own = o->geometryKind != kGeometryModel;
        if (o->model)
            addModel(key, *o->model, own);
        if (o->selected)
            key.AddText(o->ObjType());
        const bool markers = allConnections || o == selectedFront;
        if (markers)
            key.AddText(o->ObjType());
        key.Add(o->connections.size());
        for (const Connection& c : o->connections) {
            key.Add(c.selected);
            if (markers)
                addVars(key, c.vars);
        }
        if (!own)
            continue;
        if (const auto* pipe = dynamic_cast<const Flessibile*>(o)) {
            for (const Vec3& p : pipe->points)
                addVec(key, p);
            key.Add(pipe->colour.x).Add(pipe->colour.y).Add(pipe->colour.z).Add(pipe->colour.w);
            key.Add(pipe->outerDiameter);
        } else if (const auto* quota = dynamic_cast<const Quota*>(o)) {
            for (const Vec3& p : quota->points)
                addVec(key, p);
            key.AddText(quota->LabelText());
        }
    }
    key.Add(doc.selectedItems.size());
    for (const SolarObject* item : doc.selectedItems)
        key.Add(item);
    key.Add(doc.selectedConnections.size());
    for (const Connection* c : doc.selectedConnections) {
        key.Add(c);
        if (c) {
            addMatrix(key, c->world);
            addVars(key, c->vars);
        }
    }
}

void SolarGlView::chooseDetail(const std::vector<int>& shown)
{
    const auto now = clock();
    // Compiled into a display list or drawn in another render mode, a frame is drawn exact.
    GLint listing = 0, renderMode = GL_RENDER;
    glGetIntegerv(GL_LIST_INDEX, &listing);
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    const bool allowed = navigationPicture && document && NavigationPictureFor(document->items.size()) &&
                         listing == 0 && renderMode == GL_RENDER;
    m_navigation.fill(false);
    std::optional<CameraRest::Clock::duration> due;
    for (int i : shown) {
        if (i < 0 || i >= static_cast<int>(m_rest.size()))
            continue;
        // The camera alone: a viewport resized or moved in the window does not move its camera.
        const GlViewport& v = controller.viewports[i];
        FrameKey camera;
        camera.Add(v.kind).Add(v.zoom).Add(v.perspective);
        addMatrix(camera, v.view);
        addVec(camera, v.eye);
        CameraRest& rest = m_rest[static_cast<size_t>(i)];
        // Followed while the navigation picture is not drawn too, so that a motion going on
        // when it is allowed again is known as one.
        const bool moving = rest.Frame(now, camera.Value());
        if (!allowed)
            continue;
        m_navigation[static_cast<size_t>(i)] = moving;
        navigationCount += moving;
        if (const auto in = rest.ExactDueIn(now))
            due = due ? std::min(*due, *in) : *in;
    }
    if (due) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due).count();
        m_restTimer.StartOnce(static_cast<int>(ms) + 1);
    } else if (m_restTimer.IsRunning()) {
        m_restTimer.Stop();
    }
}

void SolarGlView::onRested(wxTimerEvent&)
{
    Refresh(false);
}

bool SolarGlView::ExactShown() const
{
    return std::none_of(m_navigation.begin(), m_navigation.end(), [](bool n) { return n; });
}

void SolarGlView::addViewport(FrameKey& key, int i) const
{
    const GlViewport& v = controller.viewports[i];
    key.Add(i).Add(v.kind).Add(v.index).Add(v.x).Add(v.y).Add(v.width).Add(v.height).Add(v.aspect);
    addMatrix(key, v.camera);
    addMatrix(key, v.view);
    addMatrix(key, v.projection);
    key.Add(v.zoom).Add(v.pitch).Add(v.yaw).Add(v.perspective);
    addVec(key, v.eye);
    addVec(key, v.sceneMin);
    addVec(key, v.sceneMax);
}

void SolarGlView::addViewportOverlay(FrameKey& key, int i) const
{
    key.Add(i == controller.activeIndex).Add(focused);
    const bool band = mouseMode == 7 && i == controller.activeIndex && leftHeld;
    key.Add(band);
    if (band)
        key.Add(leftDown[0]).Add(leftDown[1]).Add(point[0]).Add(point[1]);
}

void SolarGlView::drawViewport(int i)
{
    controller.drawingIndex = i;
    const GlViewport& v = controller.viewports[i];
    glLoadMatrixd(&v.view.m[0][0]);
    CurrentViewMatrix() = v.view;
    drawGround(v);
    if (i == 3) {
        drawShadows();
        drawSky();
    }
    drawObjects(v);
    drawOverlay();
}

void SolarGlView::drawGround(const GlViewport& v)
{
    // A view without objects shows the grid so that it never looks blank.
    const bool empty = !document || document->items.empty();
    if (!settingOn(L"bShowPlane") && !empty)
        return;
    if (v.index == 3) {
        if (!settingOn(L"bShowPlane"))
            return;
        glLineWidth(1);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glEnable(GL_LIGHTING);
        // Lit in white, so that the ground shows its picture's own colours (the material is
        // otherwise the colour an item's drawing left).
        const GLfloat white[4] = {1, 1, 1, 1};
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
        glCallList(Gl().groundList);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        return;
    }
    const GridLines g = ComputeGrid(v, PositiveSetting(keys::kGridSnap, 0.1f));
    glLineWidth(1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    const double T = g.step;
    auto N = [T](double a) { return std::floor(a / T + 0.5) * T; };
    for (double u = g.uMin; u <= g.uMax + T * 0.5; u = N(u + T)) {
        if (std::fabs(u) < T * 1e-6)
            glColor3d(std::fabs(g.yAxis.x), std::fabs(g.yAxis.y), std::fabs(g.yAxis.z));
        else
            glColor3d(kGridGrey, kGridGrey, kGridGrey);
        const Vec3 a = g.xAxis * u + g.yAxis * g.vMin, b = g.xAxis * u + g.yAxis * g.vMax;
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    for (double w = g.vMin; w <= g.vMax + T * 0.5; w = N(w + T)) {
        if (std::fabs(w) < T * 1e-6)
            glColor3d(std::fabs(g.xAxis.x), std::fabs(g.xAxis.y), std::fabs(g.xAxis.z));
        else
            glColor3d(kGridGrey, kGridGrey, kGridGrey);
        const Vec3 a = g.xAxis * g.uMin + g.yAxis * w, b = g.xAxis * g.uMax + g.yAxis * w;
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    glEnd();
    glColor4d(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
}

void SolarGlView::drawShadows()
{
    if (!settingOn(L"bShowShadow") || !document)
        return;
    glPushMatrix();
    glMultMatrixd(Gl().shadowMatrix);
    m_objects.clear();
    for (SolarObject* item : document->items) {
        Object* o = item ? item->object : nullptr;
        if (o && !o->hidden && o->model)
            m_objects.push_back(o);
    }
    // The shadow matrix is stored as glMultMatrixd takes it, which is the row-vector layout.
    Matrice shadow;
    for (int i = 0; i < 16; ++i)
        shadow.m[i / 4][i % 4] = Gl().shadowMatrix[i];
    m_objectsDrawing.DrawShadows(m_objects, controller.viewports[controller.drawingIndex], shadow,
                                 Vec4(0.5, 0.5, 0.5, 1));
    glColor4d(1, 1, 1, 1);
    glPopMatrix();
}

void SolarGlView::drawSky()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor3d(1, 1, 1);
    glTexCoord2d(0, 0), glVertex3d(-1, -1, 1);
    glTexCoord2d(1, 0), glVertex3d(1, -1, 1);
    glColor3d(0, 0.5, 1);
    glTexCoord2d(1, 1), glVertex3d(1, 1, 1);
    glTexCoord2d(0, 1), glVertex3d(-1, 1, 1);
    glEnd();
    glColor4d(1, 1, 1, 1);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void SolarGlView::drawObjects(const GlViewport& v)
{
    if (!document)
        return;
    m_objects.clear();
    for (SolarObject* item : document->items)
        if (item && item->object)
            m_objects.push_back(item->object);
    const bool navigation = v.index >= 0 && v.index < static_cast<int>(m_navigation.size()) &&
                            m_navigation[static_cast<size_t>(v.index)];
    m_objectsDrawing.Draw(m_objects, v, navigation ? PictureDetail::Navigation() : PictureDetail::Exact());
}

void SolarGlView::drawOverlay()
{
    if (!document)
        return;
    if (document->state == 1 || document->state == 3 || mouseMode == 5 || showAllConnections) {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (SolarObject* item : document->items)
            if (item && item->object)
                DrawObjectConnections(*item->object);
    } else if (!document->selectedItems.empty() && document->selectedItems.front() &&
               document->selectedItems.front()->object) {
        Object& o = *document->selectedItems.front()->object;
        glDepthFunc(GL_ALWAYS);
        DrawObjectConnections(o);
        glDepthFunc(GL_LEQUAL);
        DrawObjectConnections(o);
    }
    if (!document->selectedConnections.empty()) {
        glColor4d(0, 1, 0, 1);
        for (Connection* c : document->selectedConnections)
            if (c)
                DrawConnection(*c);
        glColor4d(1, 1, 1, 1);
    }
}

void SolarGlView::drawAxes(const GlViewport& v)
{
    glViewport(v.x + kAxesInset, v.y + kAxesInset, kAxesSize, kAxesSize);
    glLoadIdentity();
    glTranslated(0, 0, -1.01);
    // The camera's rotation only: the world axes as this viewport sees them.
    Matrice r = v.view;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0;
    glMultMatrixd(&r.m[0][0]);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3d(1, 0, 0), glVertex3d(0, 0, 0), glVertex3d(10, 0, 0);
    glColor3d(0, 1, 0), glVertex3d(0, 0, 0), glVertex3d(0, 10, 0);
    glColor3d(0, 0, 1), glVertex3d(0, 0, 0), glVertex3d(0, 0, 10);
    glEnd();
    glColor4d(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glViewport(v.x, v.y, v.width, v.height);
}

// ---------------------------------------------------------------- picking and zoom

SolarObject* SolarGlView::PickObject(double x, double y, double w, double h)
{
    if (controller.activeIndex < 0 || !document || document->items.empty())
        return nullptr;
    document->ClearSelection();
    controller.drawingIndex = controller.activeIndex;
    if (!MakeCurrent())
        return nullptr;
    const GlViewport& v = controller.viewports[controller.activeIndex];
    GlBeginSelect(selection);
    const double region[4] = {x, y, w, h};
    ApplyViewport(v, region);
    glLoadMatrixd(&v.view.m[0][0]);
    // Only objects whose box reaches into the picked region can be hit: the others are not drawn.
    Matrice toClip;
    glGetDoublev(GL_PROJECTION_MATRIX, &toClip.m[0][0]);
    const ViewVolume pickVolume(Matrice::Product(toClip, v.view));
    const std::wstring filter = mouseMode == 2   ? L"STANDARD FLEXIBLE"
                                : mouseMode == 3 ? L"ACCESSORY"
                                : mouseMode == 4 ? L"QUOTE"
                                                 : L"";
    for (size_t i = 0; i < document->items.size(); ++i) {
        SolarObject* item = document->items[i];
        Object* o = item ? item->object : nullptr;
        if (!o || o->hidden)
            continue;
        Vec3 a, b;
        if (DrawnBox(*o, a, b) && pickVolume.Excludes(a, b))
            continue;
        if (!filter.empty()) {
            const std::wstring type = o->ObjType();
            if (type.empty() || filter.find(type) == std::wstring::npos)
                continue;
        }
        // Names are item positions (from 1), never addresses.
        glLoadName(static_cast<GLuint>(i + 1));
        DrawObjectShape(*o);
    }
    GlEndSelect(selection);
    MakeCurrent();
    Refresh(false);
    if (selection.hits == 0 || selection.names.empty())
        return nullptr;
    const unsigned name =
        GetVarInt(ConfigVars(), L"reverseFindObj", 0) == 1 ? selection.names.back() : selection.names.front();
    if (name == 0 || name > document->items.size())
        return nullptr;
    return document->items[name - 1];
}

void SolarGlView::SceneBounds(Vec3& mn, Vec3& mx) const
{
    mn = Vec3(9999, 9999, 9999);
    mx = Vec3(-9999, -9999, -9999);
    bool any = false;
    if (document)
        for (SolarObject* item : document->items) {
            const Object* o = item ? item->object : nullptr;
            if (!o)
                continue;
            if (o->model) {
                Object::GrowBounds(o, mn, mx);
            } else {
                Vec3 a, b;
                FallbackBox(*o, a, b);
                mn = Vec3Min(mn, a);
                mx = Vec3Max(mx, b);
            }
            any = true;
        }
    if (!any || mn.x > mx.x) {
        mn = Vec3(-1, -1, -1);
        mx = Vec3(1, 1, 1);
    }
}

void SolarGlView::ZoomAllNow(bool immediate)
{
    if (controller.width == 0)
        layout();
    Vec3 mn, mx;
    SceneBounds(mn, mx);
    mn = mn - Vec3(0.1, 0.1, 0.1);
    mx = mx + Vec3(0.1, 0.1, 0.1);
    controller.SetSceneBounds(mn, mx);
    ZoomToBox(mn, mx, immediate);
}

void SolarGlView::ZoomAll(int flag)
{
    ZoomAllNow(flag != 0 || !IsShownOnScreen());
}

void SolarGlView::UpdateProjections()
{
    for (int i = 0; i < 3; ++i)
        controller.viewports[i].SetProjection();
}

void SolarGlView::SetMouseMode(int mode)
{
    if (mode < 0 || mode > 15)
        return;
    mouseMode = mode;
    Refresh(false);
}

void SolarGlView::SetCameraPreset(int kind, double pitch, double yaw)
{
    GlViewport& v = controller.viewports[3];
    v.kind = kind;
    v.pitch = static_cast<float>(pitch);
    v.yaw = static_cast<float>(yaw);
    v.SetRotation(pitch, yaw, 0);
    Refresh(false);
}

void SolarGlView::SetStandardView(int kind)
{
    controller.viewports[3].SetStandardView(kind);
    Refresh(false);
}

namespace
{

// The printed page: the title block of the view.
class TitlePrintout : public wxPrintout
{
  public:
    TitlePrintout() : wxPrintout("TovraD-3D") {}
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override { *minPage = *maxPage = *from = *to = 1; }
    bool OnPrintPage(int) override
    {
        wxDC* dc = GetDC();
        if (!dc)
            return false;
        const wxRect paper = GetPaperRectPixels();
        int w = 0, h = 0, dpiX = 0, dpiY = 0;
        GetPageSizePixels(&w, &h);
        GetPPIPrinter(&dpiX, &dpiY);
        const PageGeometry g = PageFromPrinter(-paper.x, -paper.y, w, h, dpiX, dpiY);
        wxFont font(wxFontInfo(wxSize(0, std::max(1, static_cast<int>(4 * g.scaleY))))
                        .FaceName("Arial")
                        .Weight(wxFONTWEIGHT_THIN));
        dc->SetFont(font);
        for (const TitleBlockItem& item : TitleBlockItems()) {
            const DeviceRect r = ToDevice(item, g);
            if (!item.boxed) {
                dc->DrawText(wxString(item.text), r.left, r.top);
                continue;
            }
            drawBoxed(*dc, wxString(item.text), wxRect(wxPoint(r.left, r.top), wxPoint(r.right, r.bottom)));
        }
        return true;
    }

  private:
    // Words wrapped inside the box, line breaks kept; the last line that fits ends in "...".
    static void drawBoxed(wxDC& dc, const wxString& text, const wxRect& box)
    {
        const int lineHeight = dc.GetCharHeight();
        int y = box.y;
        wxArrayString paragraphs = wxSplit(text, '\n', 0);
        for (size_t p = 0; p < paragraphs.size(); ++p) {
            wxString line;
            for (const wxString& word : wxSplit(paragraphs[p], ' ', 0)) {
                const wxString tried = line.empty() ? word : line + " " + word;
                if (!line.empty() && dc.GetTextExtent(tried).x > box.width) {
                    if (y + 2 * lineHeight > box.GetBottom()) {
                        dc.DrawText(line + "...", box.x, y);
                        return;
                    }
                    dc.DrawText(line, box.x, y);
                    y += lineHeight;
                    line = word;
                } else {
                    line = tried;
                }
            }
            if (y + lineHeight > box.GetBottom() + 1)
                return;
            dc.DrawText(line, box.x, y);
            y += lineHeight;
        }
    }
};

} // namespace

void SolarGlView::PrintView()
{
    // The check looks at this view's own kind: a flat view prints nothing.
    if (controller.flat)
        return;
    wxPrinter printer;
    TitlePrintout printout;
    printer.Print(this, &printout, true); // cancelled: nothing printed
    Refresh(false);
}

void SolarGlView::ToggleMaximizedViewport()
{
    controller.maximised = controller.maximised == -1 ? controller.activeIndex : -1;
    layout();
    Refresh(false);
}

void SolarGlView::ForgetItem(const SolarObject* item)
{
    if (currentItem == item)
        currentItem = nullptr;
}

// ---------------------------------------------------------------- mouse and keys

void SolarGlView::general(int code)
{
    switch (code) {
    case MouseLeftUp:
    case MouseRightUp:
        if (dragged) {
            PushView();
            dragged = false;
            Refresh(false);
        }
        break;
    case MouseLeftDown:
    case MouseRightDown:
        SetActiveViewport(point[0], point[1]);
        break;
    case MouseWheelForward:
    case MouseWheelBack: {
        SetActiveViewport(point[0], point[1]);
        const bool perspective = controller.activeIndex == 3;
        const double wheel = PositiveSetting(keys::kSpeedWheel, 0.5f);
        double step = 0;
        if (code == MouseWheelForward)
            step = perspective ? wheel : 0.5 * controller.viewports[0].zoom;
        else
            step = perspective ? -wheel : -0.25 * controller.viewports[0].zoom;
        GlView::Zoom(step, false);
        PushView();
        break;
    }
    default:
        break;
    }
}

void SolarGlView::OnMouseEvent(int code)
{
    if (mouseHook && mouseHook(code))
        return;
    const bool down = code == MouseLeftDown || code == MouseRightDown;
    switch (mouseMode) {
    case 1:
    case 2:
    case 3:
    case 4:
        if (down) {
            SetActiveViewport(point[0], point[1]);
            if (mouseMode != 1 || !document || document->state != 2) {
                const double size = mouseMode == 1 ? 5 : 3;
                SolarObject* item = PickObject(point[0], point[1], size, size);
                if (item) {
                    SolarDoc::SelectObject(document, item);
                    SetStatusProgress(0, ItemStatusText(*item), 0);
                } else if (document) {
                    document->ClearSelection();
                    SetStatusProgress(0, L"Ready", 0);
                }
            }
            return;
        }
        if (code == MouseMove && leftHeld && document && !document->selectedItems.empty()) {
            dragged = true;
            Pan(delta[0], delta[1]);
            return;
        }
        break;
    case 9:
        if (code == MouseMove && leftHeld) {
            dragged = true;
            Pan(delta[0], delta[1]);
            return;
        }
        break;
    case 10:
        if (code == MouseMove && leftHeld) {
            if (controller.activeIndex == 3) {
                const double s = PositiveSetting(keys::kSpeedMovimento, 0.01f);
                controller.OrbitPerspective(3 * s * delta[0], 3 * s * delta[1]);
                Refresh(false);
            } else {
                Pan(delta[0], delta[1]);
            }
            dragged = true;
            return;
        }
        if (code == MouseMove && rightHeld) {
            GlView::Zoom(PositiveSetting(keys::kSpeedZoom, 0.01f) * delta[1], true);
            dragged = true;
            return;
        }
        break;
    default:
        break;
    }
    general(code);
}

void SolarGlView::OnKeyEvent(int key)
{
    if (keyHook && keyHook(key))
        return;
    switch (key) {
    case WXK_ESCAPE:
        OnMouseEvent(MouseCancel);
        break;
    case WXK_PAGEUP:
        GlView::Zoom(0.5, false);
        break;
    case WXK_PAGEDOWN:
        GlView::Zoom(-0.5, false);
        break;
    case WXK_LEFT:
        Pan(10, 0);
        break;
    case WXK_UP:
        Pan(0, -10);
        break;
    case WXK_RIGHT:
        Pan(-10, 0);
        break;
    case WXK_DOWN:
        Pan(0, 10);
        break;
    default:
        break;
    }
}
