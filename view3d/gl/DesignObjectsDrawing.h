#pragma once
// The objects of a design drawn together in a viewport every frame, with what is kept from frame
// to frame to keep that short. Its code lies in one file per idea:
// - DesignObjectsDrawing.cpp: the plan of each viewport's frame and its runs, the shadows;
// - DesignObjectsDetail.cpp: the drawn boxes kept, small objects simplified, coarser solids;
// - DesignObjectsFaces.cpp: the faces of plain-coloured models from one shared buffer;
// - DesignObjectsLines.cpp: the models' own lines kept per viewport;
// - DesignObjectsOutlines.cpp: the outlines kept per viewport.
// One object on its own is drawn by ObjectDrawing.h.

#include "view3d/gl/ObjectDrawing.h"
#include "view3d/model/DepthCover.h"
#include "view3d/model/GlViewport.h"
#include "view3d/model/PictureDetail.h"
#include "view3d/model/SolidLevels.h"
#include "view3d/model/ViewVolume.h"
#include "view3d/model/WorkerPool.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Model;
class Object;

// The objects of a design in one viewport, each as DrawObject draws it and in their order, drawn
// with little work per frame: objects whose drawn box lies outside the viewport's view volume are
// left out; a run of objects lit in their own colours shares one switch of the lighting state and
// their models' lines are drawn together after the run's faces; the outlines of the outlined
// objects are drawn together after the objects. Lines and outlines come from segments in world
// coordinates kept per viewport until an object, its model, pose or elongation, or (outlines) the
// viewport's camera changes; an outline remade for a new camera takes each object's points in the
// world as they were worked out for the last camera, while the object keeps its model and pose. Objects in their own
// colours that show only a few pixels across are drawn simplified (their shape cannot be made out there): without their
// outline and model lines below kDetailFromPixels (an outlined object then shows its box's silhouette as its outline),
// and below kSolidFromPixels as a point of one or two pixels at the middle of their box, lit
// facing the viewer in the colour of most of their triangles (an outlined object: a point a pixel
// wider in the outline's colour), so that they never vanish. The faces of models in plain
// colours are drawn from one buffer object in world coordinates that every viewport shares (each
// model's triangles over its shared corners, as its list draws them): an object takes room there
// only for the levels of its solid a viewport draws it at (one drawn as a point, or left out, takes
// none), made the first time one does, written again in place when its pose or elongation changes,
// and all of it given up when the design's objects or their models change; each viewport draws the
// part it needs with one call per run. What the view keeps of an object drawn from the buffer is
// that room; the model's corners, triangles and levels are kept once per model.
// Where an object in its own colours shows so small that a coarser level of its model's solid
// (SolidLevels) moves no point of it by more than kMostPixelsMoved pixels in a viewport, its faces
// (when in the shared buffer) and its outline are drawn from the coarsest such level there. A
// viewport's list of triangles from the shared buffer leaves out those that turn their back to its
// camera or are seen edge on, and those that cover no pixel's centre there (remade when the camera,
// its projection or the viewport's rectangle changes; each slot's corners in the world, its
// triangles' normals and where its corners show are worked out for the slot as the list is made);
// in a parallel viewport an object right behind a copy of itself draws no faces
// or lines (leaveOutHiddenCopies). What a viewport's list of faces covers is kept with it
// (DepthCover): an object in its own colours covered nearer wherever it could reach a pixel is not
// drawn, nor a sharp edge of an outline both of whose faces turn away where the cover hides it
// (leaveOutOccluded). Each object's drawn box is kept from frame to frame (remade when its model, the
// model's box, its pose or elongation changes) and projected once per viewport for leaving out,
// detail and level.
// One per view; the GL context must be current while it draws, and should be when it goes (its
// buffers are freed then).
class DesignObjectsDrawing
{
  public:
    DesignObjectsDrawing() = default;
    DesignObjectsDrawing(const DesignObjectsDrawing&) = delete;
    DesignObjectsDrawing& operator=(const DesignObjectsDrawing&) = delete;
    ~DesignObjectsDrawing();

    // Outlines of up to this many outlined items in a viewport are smoothed; more are drawn plain.
    static constexpr size_t kSmoothOutlinesUpTo = 250;
    // The models' lines of up to this many items in their own colours in a viewport are smoothed;
    // more are drawn plain.
    static constexpr size_t kSmoothLinesUpTo = 250;
    // Objects are left out of a viewport only when their box lies farther than this many pixels
    // past its edge (wide and smoothed lines reach a pixel or two past their end points).
    static constexpr double kCullMarginPixels = 4;
    // In the exact picture (PictureDetail::Exact): objects whose drawn box spans fewer pixels than
    // this (ViewVolume::PixelSpan) in a viewport are drawn there without their model's lines when it
    // has triangles, and outlined by their box.
    static constexpr double kDetailFromPixels = PictureDetail{}.detailFromPixels;
    // Below this span an object is drawn as a point: 2 pixels wide from 1 pixel up, else 1.
    static constexpr double kSolidFromPixels = PictureDetail{}.solidFromPixels;
    // A coarser level of a solid is drawn where no point of it moves farther on the screen.
    static constexpr double kMostPixelsMoved = PictureDetail{}.mostPixelsMoved;

    // Objects outside a viewport's view volume are left out (true), or drawn and clipped by the GL;
    // leftOutCount counts the objects and shadows left out since it was last set to 0.
    bool leaveOutUnseen = true;
    size_t leftOutCount = 0;
    // Every object drawn by DrawObject (every shadow by DrawObjectShadow) with nothing left out:
    // the plain drawing this one keeps the picture of (outlines apart, which it draws together).
    bool oneByOne = false;
    // Small objects drawn simplified (true), or every object in full detail; simplifiedCount counts
    // the objects drawn without some detail since it was last set to 0, pointCount those of them
    // drawn as points.
    bool simplifySmall = true;
    // Faces of models in plain colours drawn from the shared buffer (true), or each from its
    // model's list as DrawObject draws it.
    bool facesTogether = true;
    size_t simplifiedCount = 0;
    size_t pointCount = 0;
    // Solids drawn from a coarser level where it moves no point by more than kMostPixelsMoved (true),
    // or always in full; coarserCount counts the objects drawn from a coarser level since it was
    // last set to 0.
    bool coarserSolids = true;
    size_t coarserCount = 0;
    // In a parallel view with outlines drawn plain, of outline segments that show the same only the
    // nearest is drawn (true), or every one; sameOutlineCount counts the segments left out since it
    // was last set to 0 (when the outlines are remade).
    bool outlinesOnce = true;
    size_t sameOutlineCount = 0;
    // Past this many segments in a viewport's outlines, those that show the same are looked for by
    // the worker threads, each in a group of places of its own (what is left out is the same).
    size_t segmentPartsFrom = 4096;
    // An object outlined by its box draws the box's silhouette (BoxSilhouette: the outline of its
    // eight corners' images, as a closed loop) (true), or all twelve edges; silhouetteCount counts
    // the silhouettes made since it was last set to 0 (when the outlines are remade).
    bool boxSilhouettes = true;
    size_t silhouetteCount = 0;
    // A viewport's list of triangles from the shared buffer leaves out those that cover no pixel's
    // centre there (the GL draws nothing of them) (true), or keeps them; speckCount counts the
    // triangles left out since it was last set to 0 (when a viewport's list is remade).
    bool leaveOutSpecks = true;
    size_t speckCount = 0;
    // In a parallel viewport, an object in its own colours drawn the same as another (the same
    // model, turn, elongation and level) that stands right behind it (its origin shows at the same
    // point, to a millionth of a pixel), the nearer one wholly between the near and far planes,
    // is drawn without its faces and lines: at every pixel it could reach the nearer copy shows
    // in front (true), or every object is drawn; hiddenCopyCount counts the objects left out so
    // since it was last set to 0. Outlines are drawn for both (a copy's outline depends on its
    // distance).
    bool leaveOutHiddenCopies = true;
    size_t hiddenCopyCount = 0;
    // An object in its own colours that reaches no pixel, because the faces from the shared buffer
    // drawn in front of it cover every pixel its drawing could reach (its drawn box's rectangle on
    // the screen, kCullMarginPixels wider) nearer than it (DepthCover), is not drawn at all; and a
    // segment of an outline, a sharp edge both of whose faces turn their back to the eye, hidden
    // so wherever it could reach, is left out of the outline (true); or everything is drawn.
    // occludedCount counts the objects left out so since it was last set to 0, backEdgeCount the
    // segments (when the outlines are remade). Only where the faces are drawn opaque, tested
    // against the depths and writing them (the GL's state says so when a viewport's drawing
    // starts); the cover holds the triangles a few pixels large or more.
    bool leaveOutOccluded = true;
    // Objects of one catalogue model turned alike take their corners in the shared buffer and their
    // outline's points from the model's points turned once for them all, plus their move (true), or
    // each object's points are placed one by one (the same bits either way).
    bool turnOnce = true;
    size_t occludedCount = 0;
    size_t backEdgeCount = 0;
    // The least window area of a triangle the cover takes, in pixels.
    static constexpr double kCoverFromPixels = 4;
    // How far past a triangle's corners, in pixels, a pixel's centre is still taken as covered: more
    // than the GL's rounding of where the corners fall.
    static constexpr double kSpeckMarginPixels = 1.0 / 64;

    // Draws objects (null entries skipped) in viewport (its index 0-3 names the kept outlines)
    // under the viewport's view matrix, which must be the current model-view matrix, with the detail
    // of the picture asked for (the navigation picture draws no outlines nor models' lines, and
    // keeps those kept for the exact one).
    void Draw(const std::vector<Object*>& objects, const GlViewport& viewport,
              const PictureDetail& detail = PictureDetail::Exact());
    // The room the objects drawn from the shared buffer take there, in corners (an object's corners
    // at each level of its solid a viewport has drawn it at).
    size_t SharedFaceCorners() const { return m_faces.firstCorner.empty() ? 0 : m_faces.firstCorner.back(); }
    // What the drawing keeps of viewport index (0-3) for the frames after the last: the outlines'
    // segments (x y z of both ends of each) and what its faces cover.
    const std::vector<GLfloat>& KeptOutlines(size_t index) const { return m_outlines[index % 4].points; }
    const DepthCover& KeptCover(size_t index) const { return m_covers[index % 4]; }
    // While a rectangle is set (window pixels from the lower left: x0 y0 x1 y1), Draw sends the GL
    // of the faces, lines and outlines kept for the objects only those of objects whose drawn box
    // shows within kClipMarginPixels of it, for a drawing clipped to it (scissored): the GL
    // draws nothing else there. Everything else is drawn, and what the drawing keeps is made,
    // as without it. Null: everything is sent.
    void ClipTo(const double* rect);
    static constexpr double kClipMarginPixels = 8;
    // How the last drawing of viewport index (0-3) drew its lines: bit 0 set when its outlines
    // were drawn plain for their number (kSmoothOutlinesUpTo), bit 1 when its models' lines were
    // (kSmoothLinesUpTo); -1 when it drew every object one by one or was never drawn. The count
    // of one object can change how every other one's lines are drawn.
    int PlainLines(size_t index) const { return m_plainLines[index % 4]; }
    // The ground shadows of objects (null entries and objects without a model skipped) as
    // DrawObjectShadow draws them in colour, under the current model-view matrix, which must be
    // the viewport's view matrix times shadow (row vectors: shadow applied first); shadows outside
    // the viewport's view volume are left out.
    void DrawShadows(const std::vector<Object*>& objects, const GlViewport& viewport, const Matrice& shadow,
                     const Vec4& colour);

  private:
    struct PlannedObject {
        Object* object = nullptr;
        bool ownColours = false;  // lit in its own colours, its lines drawn with the run's
        bool lined = false;       // its model's lines drawn with the run's
        size_t faceSlot = 0;      // its faces in the shared buffer: slot + 1 (0: drawn by its list)
        float point = 0;          // drawn as a point this many pixels wide (0: drawn in full)
        int level = 0;            // its solid's level (0: the full solid, i: SolidLevels i - 1)
        Vec3 middle;              // of its drawn box, where its point goes
        bool withinDepth = false; // its drawn box between the viewport's near and far planes
        bool behind = false;      // its faces and lines left out: a copy in front hides them
        bool occluded = false;    // nothing of it drawn: the faces in front cover it (DepthCover)
        bool outlined = false;    // its outline drawn after the objects
        bool outlineBox = false;  // by its box's edges instead of its model's
        int outlineLevel = 0;     // from this level of its solid
        bool boxed = false;       // its drawn box known, as the viewport sees it:
        ViewVolume::BoxSight sight;
    };
    // Marks the objects of the plan whose faces and lines a nearer copy hides in a parallel
    // viewport (see leaveOutHiddenCopies).
    void markHiddenCopies(const GlViewport& viewport);
    // An object of the plan that may stand behind a copy of itself: where its origin shows (in
    // 2^-20 pixels), what it is drawn from, its place in the plan and how near it is.
    struct CopyCandidate {
        int64_t x = 0, y = 0;
        const Model* model = nullptr;
        int level = 0;
        bool lined = false;
        float elongation = 1;
        size_t index = 0;
        double nearness = 0;
    };
    std::vector<CopyCandidate> m_copies; // scratch
    std::vector<size_t> m_copyNearest;   // scratch
    // How an object in its own colours is drawn in a viewport: 0 in full detail, 1 without
    // outline and lines, 2 as a point (pointSize its width).
    // box: the object's drawn box (min, max), null when it has none.
    // sight: the object's drawn box seen in the viewport, null when it has none.
    int detailCut(const ViewVolume::BoxSight* sight, float& pointSize);
    // The level of the object's solid drawn in the viewport (see PlannedObject::level); stretch:
    // how far a model unit goes in the world at most (BoxRecord).
    int levelFor(const Object& object, const ViewVolume::BoxSight* sight, double stretch);
    // An object's drawn box as it was last worked out, with what it was worked out from.
    struct BoxRecord {
        const Object* object = nullptr;
        const Model* model = nullptr;
        int kind = 0;
        float elongation = 1;
        Vec3 modelMin, modelMax;
        size_t vertexCount = 0;
        Matrice world;
        bool boxed = false; // DrawnBox's answer, box its box
        Vec3 box[2];
        double stretch = 1; // how far a model unit goes in the world at most, stretched or not
        // True when it was worked out from what the object (with a model) shows now.
        bool Holds(const Object& object) const;
        void Take(const Object& object);
        // The object's slots in the shared buffer per level of its solid (-1: not looked up), as
        // faceSlotOf gave them while the slots stood as WorldFaces::made says.
        const Object* slotsOf = nullptr;
        size_t slotsMade = 0;
        std::array<int64_t, 8> slots{};
    };
    // The object's slot at level (faceSlotOf), remembered with its box record.
    size_t faceSlotFor(BoxRecord& record, const Object& object, int level);
    std::vector<BoxRecord> m_boxes; // per position in the objects last drawn
    // The levels of a model's solid, made once per model.
    struct ModelLevels {
        const void* vertices = nullptr; // the model's arrays they were made from
        const void* indices = nullptr;
        const void* edges = nullptr;
        size_t vertexCount = 0, indexCount = 0, edgeCount = 0;
        size_t made = 0; // m_levelsMade when made
        std::vector<SolidLevel> levels;
    };
    const ModelLevels& solidLevels(const Model& model);
    std::unordered_map<const Model*, ModelLevels> m_levels;
    size_t m_levelsMade = 0;
    // The colour of most of the model's triangles as its drawing sets it (ownColour without
    // materials); the model's list must be made.
    Vec4 mainColour(const Model& model);
    // This run's points, drawn at its end: x y z, r g b a, per size (1 and 2 pixels).
    struct Points {
        std::vector<GLfloat> xyz;
        std::vector<GLfloat> rgba;
    };
    std::array<Points, 2> m_points;
    void drawPoints(const GlViewport& viewport);
    struct MainMaterial {
        const void* faces = nullptr; // the model's arrays it was found in
        size_t faceCount = 0;
        size_t materialCount = 0;
        int material = -1;
    };
    std::unordered_map<const Model*, MainMaterial> m_mainMaterial;
    struct LineKey {
        const Object* object = nullptr;
        const Model* model = nullptr;
        Matrice world;
        float elongation = 1;
        Vec4 colour;
    };
    // The lines of this viewport's models in their own colours, in world coordinates.
    struct ModelLines {
        bool valid = false;
        std::vector<LineKey> keys;
        std::vector<size_t> firstVertex; // per object, and one past the last
        std::vector<GLfloat> points;     // x y z of both ends of each segment
        std::vector<GLfloat> colours;    // r g b a of each point
        GLuint buffer = 0;               // the points, then the colours, once sent
        bool sent = false;
    };
    bool leftOut(const Object& object, const class ViewVolume& volume);
    static Vec4 ownColourKey(const Object& object);
    bool currentLines(const ModelLines& kept) const;
    void rebuildLines(ModelLines& kept);
    ModelLines m_oldLines; // scratch of rebuildLines: the lines before, and where each object stood
    std::unordered_map<const Object*, size_t> m_oldLinePlace;
    // The lines of the object's model in colour c appended as its list draws them (x y z per point
    // to points, r g b a to colours).
    static void appendModelLines(const Object& object, const Vec4& c, std::vector<GLfloat>& points,
                                 std::vector<GLfloat>& colours);
    // The lines kept (kept.keys set) made from the lines before (old) by editing them where objects
    // came, went or changed; false (nothing else changed) when the objects kept do not stand in
    // their order before or too many changed.
    bool editLinesInPlace(ModelLines& kept, const ModelLines& old);
    // Scratch of editLinesInPlace: per object its place before (-1: made again), per place before
    // whether it is kept, and the lines made again with where each object's end.
    std::vector<int> m_lineFrom;
    std::vector<char> m_lineKept;
    std::vector<GLfloat> m_madeLinePoints, m_madeLineColours;
    std::vector<size_t> m_madeLineEnds;
    // The lines of the lined objects from .. to (exclusive), as each model's list draws them.
    // plain: unsmoothed whatever the GL state says.
    // reach: per lined object, whether it is sent (null: all are).
    static void drawLines(ModelLines& kept, size_t from, size_t to, bool plain, const std::vector<char>* reach);
    // The clipping rectangle (ClipTo), and per object drawn from the shared faces, lined and
    // outlined in the viewport drawn, in their order, whether it is sent.
    bool m_clipped = false;
    double m_clip[4] = {0, 0, 0, 0};
    std::vector<char> m_faceReach, m_lineReach, m_outlineReach;
    bool reachesClip(const PlannedObject& p) const;
    // Calls draw(first, end) for each run of consecutive places from .. to (exclusive) whose
    // reach is set (every place when reach is null), with ends[place] and ends[place + 1].
    template <typename Ends, typename DrawRun>
    static void drawRuns(const std::vector<char>* reach, const Ends& ends, size_t from, size_t to, DrawRun draw);
    // Makes list, which holds the parts of a list made before one after the other (the one at place
    // o before: length(o) things), hold the parts of the list made now, in their order: the part at
    // place k is the one at place from[k] before when that is not negative (those stand in their
    // order before; keptBefore marks them), else the next part made (made(n) for the n-th one: a
    // pointer to its things and their count). A part made goes where a part that goes stood, or
    // between those kept: only what follows a part whose length changed moves.
    template <typename T, typename Length, typename Made>
    static void editParts(std::vector<T>& list, const std::vector<int>& from, const std::vector<char>& keptBefore,
                          Length length, Made made);
    // How many parts editParts makes and runs of parts it takes out for from (per place now: its
    // place before, or -1 for a part made), or SIZE_MAX when the parts kept do not stand in their
    // order before.
    static size_t partEdits(const std::vector<int>& from, size_t before);

    // The window pixels (columns and rows, all included) a part of a cover reaches,
    // or a question to it looks at; none when
    // firstColumn > lastColumn.
    struct PixelRect {
        int firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
        bool Empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
        bool Meets(const PixelRect& o) const
        {
            return !Empty() && !o.Empty() && firstColumn <= o.lastColumn && o.firstColumn <= lastColumn &&
                   firstRow <= o.lastRow && o.firstRow <= lastRow;
        }
        void Grow(const PixelRect& o);
    };
    struct OutlineKey {
        const Object* object = nullptr;
        const Model* model = nullptr;
        Matrice world;
        bool box = false; // the edges of its box
        float elongation = 1;
        int level = 0;
    };
    // The camera and the window rectangle of a viewport that what the drawing keeps of it was
    // made for.
    struct ViewportSight {
        bool perspective = false;
        Vec3 eye, back;
        Matrice toClip; // the camera's projection and view
        int x = 0, y = 0, width = 0, height = 0;
        static ViewportSight Of(const GlViewport& vp);
        bool Same(const ViewportSight& o) const; // the same camera and rectangle
        bool SameProjection(const ViewportSight& o) const; // toClip and the rectangle
    };
    struct ViewportOutlines {
        bool valid = false;
        ViewportSight sight;
        bool once = false;        // outlinesOnce when made, for the zoom and height in pixels
        bool silhouettes = false; // boxSilhouettes when made
        bool occluded = false;    // leaveOutOccluded when made, with the cover made:
        size_t coverMade = 0;
        float zoom = 0;
        size_t coverEditsSeen = 0; // of m_coverEdits, made with
        std::vector<OutlineKey> keys;
        // Per outlined object: its segments (x y z of both ends of each) before those that show
        // the same as another are left out, the pixels of the cover it looked at, and what it
        // counted; kept for the object while it and the camera stay, and the cover there.
        std::vector<GLfloat> all;
        std::vector<size_t> firstPoint; // per object, and one past the last (floats)
        std::vector<PixelRect> asked;
        std::vector<size_t> silhouetteCounts, backEdgeCounts;
        std::vector<GLfloat> points; // x y z of both ends of each segment
        // Per outlined object, where its segments start in points (in points of 3 floats), and
        // one past the last.
        std::vector<size_t> drawnFirst;
        GLuint buffer = 0;           // the points, once sent
        bool sent = false;
        // What the buffer holds while the points are not sent (when valid).
        std::vector<GLfloat> inBuffer;
        bool inBufferValid = false;
        // What keepNearestCopies found in all when last made (none once outlines are made without
        // it): the camera's axes and the grain it placed the ends with, per segment whether it was
        // kept, and per object the rectangle (in grains: x0 y0 x1 y1) its segments' ends show in.
        // Only segments that can show the same as those of objects made again are looked at again.
        struct Nearest {
            bool valid = false;
            double grain = 0;
            Vec3 right, up, back;
            std::vector<char> kept;
            std::vector<std::array<int64_t, 4>> within;
        } nearest;
    };
    // Per model: for each edge, the first earlier edge between the same two points (either way
    // round), -1 when none. A solid's caps and sides often both have their rim: drawing it twice
    // shows nothing more.
    struct ModelEdges {
        const void* vertices = nullptr; // the model's arrays the list was made from
        size_t edgeCount = 0;
        std::vector<int> sameAs;
    };
    const std::vector<int>& sameEdges(const Model& model);
    // covered: a cover stands for the viewport's faces (its back edges left out where it hides them).
    bool current(const ViewportOutlines& kept, const GlViewport& viewport, bool covered) const;
    void rebuild(ViewportOutlines& kept, const GlViewport& viewport, const DepthCover* cover);
    // Leaves out of a parallel viewport's outlines the segments another nearer one shows the same.
    // Returns how many it left out.
    size_t keepNearestCopies(ViewportOutlines& kept, const GlViewport& viewport);
    // The segments keepNearestCopies keeps, worked out from what it found before (kept.nearest, for
    // m_oldOutlines' segments) by looking again only at the segments of objects made again and
    // those that show the same as one of theirs; false (nothing set) when what it found before
    // does not stand for the outlines before or too many are made again.
    bool keepNearestAgain(ViewportOutlines& kept, const ViewportOutlines::Nearest& axes);
    // Scratch of keepNearestCopies: where a segment's ends show (in 2^-10 pixels), how near each
    // is, and the digest of where it shows; per group of places (segments that show the same fall
    // in one group), its segments' sights in order, the segment standing for each place met and
    // its table of those places.
    struct SegmentSight {
        std::array<int64_t, 4> key;
        double nearness[2];
        uint64_t hash;
    };
    // Where the segment from ends[0..2] to ends[3..5] shows, seen along axes (grain, right, up, back).
    static SegmentSight sightOf(const GLfloat* ends, const ViewportOutlines::Nearest& axes);
    // Of two segments that show the same place, one drawn later against the one standing for the
    // place so far: 1 when the later one is nearer at both ends (it stands for the place, the other
    // is left out), -1 when the standing one is at least as near at both ends (the later one is
    // left out), 0 when each is nearer at one end (both stay).
    static int laterAgainstStanding(const SegmentSight& later, const SegmentSight& standing);
    struct PlacedSegment {
        SegmentSight sight;
        uint32_t segment = 0; // in the viewport's segments
    };
    std::vector<std::vector<std::vector<PlacedSegment>>> m_segmentGroups; // per part, per group: segments
    std::array<std::vector<PlacedSegment>, 8> m_segmentStanding;      // per group: per place, its segment
    std::vector<uint32_t> m_segmentTable;
    std::vector<char> m_segmentKept;
    // Scratch of keepNearestAgain: the objects before carried over, the places segments made again
    // show at (a table of them), the rectangles those objects show in, each object's rectangle,
    // and the segments looked at again in order, each with where it shows.
    std::vector<char> m_nearCarried;
    std::vector<SegmentSight> m_nearPlaces;
    std::vector<uint32_t> m_nearPlaceTable;
    std::vector<std::array<int64_t, 4>> m_nearRects, m_nearWithin;
    struct SegmentAgain {
        size_t segment = 0;
        uint32_t sight = 0; // in m_nearPlaces
    };
    std::vector<SegmentAgain> m_nearAgain;

    // A model's faces as its list draws them, over shared corners: where each corner is and which
    // normal and material it takes, and the corners of each triangle in the list's order (material
    // by material); the same for each level of its solid. Only models whose materials are all plain
    // colours, with every index in range, are drawn from the shared buffer.
    struct FaceCorners {
        std::vector<Vec3> position;        // per corner, model coordinates
        std::vector<int> normal, material; // per corner
        std::vector<GLuint> order;         // three corners per triangle
        // Per side of each triangle (three per triangle, the side from its corner j to j + 1): the
        // one other triangle that runs the side the other way between the same two points, -1
        // when there is none or more than one.
        std::vector<int> across;
    };
    static void findSidesAcross(FaceCorners& f);
    struct FaceShape {
        const void* indices = nullptr; // the model's arrays it was made from
        size_t indexCount = 0, normalIndexCount = 0, triangleCount = 0, normalCount = 0, vertexCount = 0;
        std::vector<Vec4> colours;
        std::vector<int> kinds;
        size_t levelsMade = 0; // ModelLevels::made it was made with
        size_t checkedIn = 0;  // the drawing (m_drawCall) it was last found current in
        bool together = false;
        std::vector<FaceCorners> levels; // the full solid, then each level of SolidLevels
    };
    const FaceShape& faceShape(const Model& model);
    // The shared buffer: per slot one object's corners at one level of its model's solid, made the
    // first time a viewport draws the object at that level (an object drawn as a point, or left out,
    // takes no room), written again in place when the object moves, and all given up when the
    // design's objects or their models change.
    struct FaceKey {
        const Object* object = nullptr;
        const Model* model = nullptr;
        Matrice world;
        float elongation = 1;
        int level = 0;
    };
    struct WorldFaces {
        std::vector<FaceKey> keys;
        std::vector<GLuint> firstCorner; // per slot, and one past the last
        // (object, level) -> slot: the object's address times 32 plus the level.
        std::unordered_map<uint64_t, size_t> slotOf;
        // The design's objects drawn from the buffer, in order, with their models, as last seen.
        std::vector<std::pair<const Object*, const Model*>> design;
        size_t shapesMade = 0; // m_shapesMade when its slots were given up last
        size_t made = 0;       // counts the times its slots were given up
        size_t moved = 0;      // counts the times slots were written again in place
        GLuint buffer = 0;
        size_t capacity = 0; // the buffer's room, in corners
        size_t written = 0;  // the slots whose corners are in the buffer (the first ones)
    };
    // The corners of one level of a model's solid stretched along Y by an elongation and turned by
    // the 3 x 3 part of a world matrix, without its move, as TransformPoint sums them: an object of
    // the model standing turned so has each corner in the world at these plus its move (the last
    // term of the same sums, so the same bits), and the same normals and colours in the buffer.
    // Objects of one model mostly stand turned alike: the turn is worked out once for them all.
    struct TurnedCorners {
        double turn[3][3] = {};
        float elongation = 1;
        std::vector<double> xyz;        // per corner
        std::vector<GLfloat> rest;      // per corner: normal and colour, as the buffer holds them
    };
    // Per level of a model's solid, the turns made for it (at most kTurnsKept; objects turned
    // otherwise are placed corner by corner); all given up when a model's shape is made again.
    static constexpr size_t kTurnsKept = 8;
    std::unordered_map<const FaceCorners*, std::vector<TurnedCorners>> m_turned;
    size_t m_turnedFor = 0; // m_shapesMade they were made for
    // The turned corners for the slot of key (its shape looked up), made when first asked for; null
    // when too many turns are kept for its level. Not to be called from the pool's parts.
    const TurnedCorners* turnedCorners(const FaceKey& key);
    // Points turned once for the objects turned alike (the faces' corners, the outlines' points):
    // the points stretched along Y by the elongation and turned by the 3 x 3 part of world, as
    // TransformPoint sums them without the move's term, x y z per point.
    static void turnPoints(const std::vector<Vec3>& points, float elongation, const Matrice& world,
                           std::vector<double>& xyz);
    // Turned points placed by world's move: each point's x y z written every stride floats from out on.
    static void placeTurned(const std::vector<double>& turned, const Matrice& world, GLfloat* out, size_t stride);
    // True when the 3 x 3 part of world is the turn, bit for bit.
    static bool sameTurn(const double (&turn)[3][3], const Matrice& world);
    // The turn of world (its 3 x 3 part) kept.
    static void keepTurn(double (&turn)[3][3], const Matrice& world);
    // The slots of the objects that moved written again; every slot given up when the design's
    // objects (or their models) are not the same as when the slots were made.
    void updateFaces(const std::vector<Object*>& objects);
    // The slot of the object at level, made (not yet written) when it has none.
    size_t faceSlotOf(const Object& object, int level);
    // The slots made since the last call written into the buffer (the buffer made larger first
    // when they do not fit: every slot is written again then).
    void writeNewSlots();
    // Writes slots from .. to (exclusive), which lie one after the other in the buffer.
    void writeSlots(size_t from, size_t to);
    // Writes slots 0 to to (exclusive) into the bound shared buffer, made just before, mapped
    // into memory; false when it could not be mapped or its contents were lost.
    bool writeSlotsMapped(size_t to);
    // The slot's corners in the world, written as the buffer holds them (x y z, normal, r g b a per
    // corner) from out on.
    // turned: its corners turned (turnedCorners), or null.
    void writeSlot(const FaceKey& key, const FaceShape& shape, const TurnedCorners* turned, GLfloat* out) const;
    // Where the corners of corners lie in the world for the object of key: x y z per corner, as the
    // buffer holds them.
    // turned: its corners turned (turnedCorners), or null.
    static void worldPoints(const FaceKey& key, const FaceCorners& corners, const TurnedCorners* turned,
                            std::vector<GLfloat>& xyz);
    std::vector<const TurnedCorners*> m_slotTurned; // scratch: per slot being written
    std::vector<GLfloat> m_slotData;  // scratch: the corners of the slots being written
    std::vector<size_t> m_movedSlots; // scratch: the slots written again in place
    // The triangles a viewport draws from the shared buffer, in its order.
    struct DrawnSlot {
        size_t slot = 0;
        int level = 0;
        bool operator==(const DrawnSlot&) const = default;
    };
    struct SlotMade {
        const Model* model = nullptr;
        Matrice world;
        float elongation = 1;
        size_t specks = 0;
        PixelRect reach; // of its triangles for the cover
    };
    struct ViewportFaces {
        std::vector<DrawnSlot> slots;
        size_t made = 0; // WorldFaces::made and moved it was made for
        size_t moved = 0;
        ViewportSight sight; // the camera it was made for: turned-away triangles left out
        bool specks = false; // leaveOutSpecks when made, for the projection and rectangle:
                             // triangles that cover no pixel's centre left out
        std::vector<size_t> firstIndex; // per slot, and one past the last
        std::vector<GLuint> indices;    // the triangles of every slot in the list
        bool covered = false;           // cover made (leaveOutOccluded when made)
        // Per slot of the list, what its part was made from and gave, so that a slot whose object
        // has not moved keeps its part when the list is made again for the same camera: its
        // triangles for the cover (and where they reach), and the specks it left out.
        std::vector<SlotMade> slotsMade;
        std::vector<size_t> firstCovering; // per slot, and one past the last
        std::vector<CoverTriangle> covering;
        // What is drawn of it: the slots not occluded, where their triangles start in the buffer,
        // and which slots were left out when it was sent.
        std::vector<DrawnSlot> drawn;
        std::vector<size_t> drawnFirst;
        std::vector<char> leftOut;
        bool sent = false;
        GLuint buffer = 0;
        std::vector<GLuint> inBuffer; // what the buffer holds, once made
    };
    // Triangles that turn their back to the viewport's camera are left out (the GL would cull them);
    // with leaveOutOccluded, the viewport's cover (m_covers[index]) is made from the list.
    void updateViewportFaces(ViewportFaces& kept, const GlViewport& viewport, size_t index);
    // The slots of the list whose objects are occluded (per slot of the list, in leftOut) left out
    // of what the viewport draws; sent to the GL when that changed.
    void sendDrawnFaces(ViewportFaces& kept, const std::vector<char>& leftOut);
    // Whether the GL's state lets the cover stand for what is drawn: faces opaque, depth-tested with
    // the usual test and written, culled by their winding as the list expects, nothing clipped
    // or discarded besides.
    static bool coverHolds();
    std::array<DepthCover, 4> m_covers; // per viewport: what its list's faces cover
    // The work of remaking a viewport's lists is shared out in parts past this many objects.
    static constexpr size_t kPartsFrom = 64;
    // The parts such work over count things (past kPartsFrom) is shared out in: a few per thread
    // of the pool, each of at least kLeastPart things, so that a thread whose things take longer
    // (or that waits for a processor) holds the others up less.
    static constexpr size_t kPartsPerThread = 3;
    static constexpr size_t kLeastPart = 16;
    size_t partsFor(size_t count) const;
    WorkerPool m_pool{WorkersFor()};
    static unsigned WorkersFor();
    std::array<size_t, 4> m_coverMade{};
    // Scratch of a viewport's list made in parts: per slot of the list, what it draws from; per
    // part, its triangles, where each slot's end, its specks and the triangles it gives the cover,
    // per slot which triangles of its level it lists (drawn: certainly as front faces), and the
    // slot's corners in the world and where each corner shows in the window (worked out when first
    // needed for the slot).
    struct ListSlot {
        const FaceCorners* corners = nullptr;
        const FaceKey* key = nullptr;
        GLuint firstCorner = 0;
        const TurnedCorners* turned = nullptr;
    };
    struct CornerWindow {
        size_t slot = 0;      // the slot it was worked out for (ListPart::slotsSeen)
        bool seen = false;    // in front of the eye's plane
        bool inDepth = false; // and between the near and far planes
        double x = 0, y = 0;
        double z = 0; // window depth
    };
    struct ListPart {
        std::vector<GLuint> indices;
        std::vector<size_t> ends;
        std::vector<CoverTriangle> covering;
        std::vector<size_t> coveringEnds;  // per slot made
        std::vector<size_t> slotSpecks;    // per slot made
        std::vector<PixelRect> slotReach;  // per slot made
        size_t specks = 0;
        std::vector<char> drawn;
        std::vector<size_t> listed;
        std::vector<GLfloat> points;
        std::vector<CornerWindow> windows;
        size_t slotsSeen = 0;
    };
    std::vector<ListSlot> m_listSlots;
    std::vector<ListPart> m_listParts;
    // Scratch of a list made again: the list before, where each slot stood in it (-1: nowhere), the
    // places of the slots made again, and which places before are kept.
    ViewportFaces m_oldList;
    std::vector<int> m_oldPlace;
    std::vector<size_t> m_toMake;
    std::vector<char> m_oldKept;
    std::vector<PixelRect> m_dirty;
    // Scratch of a list edited in place: the parts made, in its order, and the reach of the slots that
    // went.
    struct MadePart {
        const GLuint* indices = nullptr;
        size_t indexCount = 0;
        const CoverTriangle* covering = nullptr;
        size_t coveringCount = 0;
    };
    std::vector<MadePart> m_madeParts;
    std::vector<SlotMade> m_madeSlots;
    std::vector<PixelRect> m_gone;
    // Per viewport: the parts of its cover made again since it was last made whole (m_coverMade),
    // which the outlines kept for it look at.
    std::array<std::vector<PixelRect>, 4> m_coverEdits;
    // A cover is made whole again rather than in parts past this many parts made again since.
    static constexpr size_t kMostCoverEdits = 1024;
    std::vector<char> m_slotLeftOut; // scratch: per slot of a list, occluded
    // Draws the triangles of the viewport's drawn slots from .. to (exclusive).
    void drawFaces(const ViewportFaces& kept, size_t from, size_t to);
    std::unordered_map<const Model*, FaceShape> m_faceShapes;
    size_t m_drawCall = 0; // counts the drawings of a viewport
    size_t m_shapesMade = 0;
    WorldFaces m_faces;
    std::array<ViewportFaces, 4> m_viewportFaces;
    std::vector<DrawnSlot> m_drawnSlots; // scratch: this viewport's slots, in order
    std::vector<GLuint> m_faceIndices;

    std::vector<PlannedObject> m_plan; // this viewport's objects, in order
    PictureDetail m_detail;            // of the viewport drawn
    std::vector<Object*> m_lined;      // the own-colour objects whose models have lines, in order
    std::array<ModelLines, 4> m_lines;
    std::vector<Object*> m_outlined; // this frame's outlined objects, in order
    std::vector<char> m_outlineBox;  // per outlined object: its box's edges instead of its model's
    std::vector<int> m_outlineLevel; // per outlined object: its solid's level
    // Scratch of the outlines made in parts: per outlined object what its outline is made from; per
    // part its segments, counts and which planes, edges and segments of a model it has looked at.
    struct OutlinePoints;
    struct OutlineWork {
        const std::vector<int>* same = nullptr;
        const SolidLevel* level = nullptr;
        // Its points in the world: points->levels[pointsLevel]. When place is set they are still
        // to be placed, from the points turned (x y z per point) or else from the points from.
        OutlinePoints* points = nullptr;
        size_t pointsLevel = 0;
        bool place = false;
        const std::vector<Vec3>* from = nullptr;
        const double* turned = nullptr;
    };
    struct OutlinePart {
        std::vector<GLfloat> points;
        size_t silhouettes = 0, backEdges = 0;
        // Per object made: where its points end, what it counted, the cover's pixels it asked.
        std::vector<size_t> ends, objectSilhouettes, objectBackEdges;
        std::vector<PixelRect> asked;
        std::vector<char> facing, away, drawn, segmentDrawn;
    };
    std::vector<OutlineWork> m_outlineWork;
    // Scratch of outlines made again: the outlines before, where each object stood there, the
    // objects whose outlines are made again and where each of the others comes from.
    ViewportOutlines m_oldOutlines;
    std::unordered_map<const Object*, size_t> m_oldOutlinePlace;
    std::vector<size_t> m_outlinesToMake;
    std::vector<int> m_outlineFrom;
    std::vector<OutlinePart> m_outlineParts;
    // The outlines made, in their order: their segments and count of floats, and the part and
    // place in it they come from.
    std::vector<std::pair<const GLfloat*, size_t>> m_madeOutlines;
    std::vector<std::pair<size_t, size_t>> m_madeOutlineAt;
    // Per object before, whether its outline is carried over.
    std::vector<char> m_outlineCarried;
    // Whether the outlines before were edited into those now (m_oldOutlines.all no longer holds
    // them): then the segments of the objects not carried over, one object after the other, and
    // how many floats the outlines before held.
    bool m_outlinesEdited = false;
    std::vector<GLfloat> m_goneOutlines;
    size_t m_oldOutlineFloats = 0;
    std::array<std::vector<GLfloat>, 2> m_outlinePoints; // x y z of small outlined objects, 2 and 3 pixels wide
    size_t m_outlinedHere = 0;                           // the objects outlined in the viewport drawn, hidden or not
    // An outlined object's points in the world, as its outline's segments take them (x y z per
    // point): its model's vertices (level 0), then the points of each level of its solid, each
    // worked out when first needed; kept while the object keeps its model, pose and levels.
    struct OutlinePoints {
        const Model* model = nullptr;
        Matrice world;
        const void* vertices = nullptr; // the model's array they come from
        size_t vertexCount = 0;
        size_t levelsMade = 0;                    // ModelLevels::made they come from
        std::vector<std::vector<GLfloat>> levels; // per level: x y z per point, empty until needed
        size_t used = 0;                          // the last rebuild that used them
    };
    // The object's points at level (0: its model's vertices) for this rebuild, into work: those
    // kept, or what placeOutlinePoints places them from (the parts place them, each its objects').
    void outlinePoints(const Object& object, int level, const SolidLevel* points, OutlineWork& work);
    static void placeOutlinePoints(const OutlineWork& work, const Matrice& world);
    bool m_placeOutlinesFirst = false; // an object outlined twice: its points placed before the parts
    std::unordered_map<const Object*, OutlinePoints> m_outlinePointsOf;
    // The points of a catalogue model (its vertices, or a level of its solid) turned by the 3 x 3
    // part of a world matrix, as TransformPoint sums them without the move's term: the objects of
    // the model turned alike take each point at these plus their move. Per array of points (with
    // the ModelLevels::made of a level's), at most kTurnsKept turns.
    struct TurnedPoints {
        double turn[3][3] = {};
        size_t made = 0;
        std::vector<double> xyz;
    };
    std::unordered_map<const void*, std::vector<TurnedPoints>> m_turnedPoints;
    size_t m_outlineRebuilds = 0;
    std::unordered_map<const Model*, ModelEdges> m_modelEdges;
    std::array<ViewportOutlines, 4> m_outlines;
    std::array<int, 4> m_plainLines{-1, -1, -1, -1};
};

template <typename T, typename Length, typename Made>
inline void DesignObjectsDrawing::editParts(std::vector<T>& list, const std::vector<int>& from,
                                            const std::vector<char>& keptBefore, Length length, Made made)
{
    // The list holds the parts placed so far, then the parts before from next on: pos is where
    // the part next starts.
    size_t pos = 0, next = 0, madeCount = 0;
    const size_t before = keptBefore.size();
    for (const int at : from) {
        if (at >= 0) {
            const size_t o = static_cast<size_t>(at);
            size_t goes = 0;
            for (; next < o; ++next)
                goes += length(next);
            if (goes > 0)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos),
                           list.begin() + static_cast<std::ptrdiff_t>(pos + goes));
            pos += length(o);
            next = o + 1;
            continue;
        }
        const auto [things, count] = made(madeCount++);
        const auto start = list.begin() + static_cast<std::ptrdiff_t>(pos);
        if (next < before && !keptBefore[next]) {
            // In place of the part that stood here and goes.
            const size_t was = length(next++), same = std::min(was, count);
            std::copy(things, things + same, start);
            if (count > was)
                list.insert(start + static_cast<std::ptrdiff_t>(was), things + was, things + count);
            else if (count < was)
                list.erase(start + static_cast<std::ptrdiff_t>(count), start + static_cast<std::ptrdiff_t>(was));
        } else {
            list.insert(start, things, things + count);
        }
        pos += count;
    }
    // The parts after the last one kept go.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos), list.end());
}

template <typename Ends, typename DrawRun>
inline void DesignObjectsDrawing::drawRuns(const std::vector<char>* reach, const Ends& ends, size_t from, size_t to,
                                    DrawRun draw)
{
    if (!reach) {
        draw(ends[from], ends[to]);
        return;
    }
    for (size_t i = from; i < to;) {
        if (!(*reach)[i]) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < to && (*reach)[j])
            ++j;
        draw(ends[i], ends[j]);
        i = j;
    }
}
