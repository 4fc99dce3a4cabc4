#pragma once
// The conversion of a DXF drawing (millimetres) into a COLLADA 1.5 line model: the collector
// receives the entities from the DXF reader, turns arcs, circles and the curved segments of
// lightweight polylines into straight segments, and writes one geometry of line sets per drawing
// layer that holds segments. The model reader reads layers named "N_<n>_..." as connection nodes.

#include "core/maths/Geometry.h"
#include "document/model/Model.h"

#include <dxflib/dl_creationadapter.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Straight segments one drawing may give (arcs, circles and curved polyline segments are cut into
// many, more for a larger radius in a smaller extent); a drawing that needs more is refused as too
// detailed.
constexpr long kDxfSegmentLimit = 200000;
// Size of a DXF file that is read at all.
constexpr long long kDxfFileByteLimit = 64ll << 20;
// Layers one drawing may have (its LAYER table and the layers its segments name besides): each
// written layer is a geometry of the model; a drawing with more is refused as too detailed.
constexpr long kDxfLayerLimit = 100000;
// The extent of a drawing's segments (largest minus smallest coordinate in each axis), in the
// drawing's millimetres: what a model may span (kModelExtentLimit).
constexpr double kDxfExtentLimitMm = kModelExtentLimit * 1000;

// A count a DXF entity declares ahead of its elements (the vertices of a lightweight polyline,
// group 90), for which the DXF reader reserves memory as soon as it reads the count. Each
// element takes at least one group pair of the file, so a count beyond the pairs that follow it
// is one the file cannot hold.
struct DxfDeclaredCount {
    std::wstring entity;   // "LWPOLYLINE", "SPLINE", "LEADER"
    std::wstring layer;    // the entity's layer ("0" when it names none)
    std::wstring elements; // "vertices", "knots", "control points", "fit points"
    int groupCode = 0;
    long long declared = 0;   // the count as written
    long long pairsAfter = 0; // the group pairs of the file after the count
};
// Reads the bytes of a DXF file line by line as the DXF reader does and finds the first declared
// count beyond the group pairs after it, or whose value as the reader takes it (an int) is; false
// when every count fits (or the file declares none).
bool FindDxfCountBeyondFile(const std::string& bytes, DxfDeclaredCount& found);

// A real value (group codes 10 to 59 and 210 to 239) of an entity the collector draws (LINE, ARC,
// CIRCLE, LWPOLYLINE) or of the header's extents ($EXTMIN, $EXTMAX) that is no finite number: the
// DXF reader takes "nan", "inf" and any other text as 0 and 1e400 as the largest double, so such a
// drawing would be converted into something else than it says.
struct DxfBadValue {
    std::wstring entity; // "LINE", "CIRCLE", ..., or the header variable "$EXTMAX"
    std::wstring handle; // the entity's handle (group 5) as written; empty when it has none
    std::wstring layer;  // the entity's layer ("0" when it names none; empty for a header variable)
    int groupCode = 0;
    long long line = 0; // line of the file holding the value, from 1
    std::wstring text;  // the value as written
};
// Reads the bytes line by line as FindDxfCountBeyondFile does and finds the first such value: one
// that is not wholly one number as the program reads a number a file holds (ReadNumberText, core/
// ListText.h: '.' before the decimals, an optional sign and exponent, blanks around it; "1,5",
// "0x10", "12abc" and an empty line are none, though the DXF reader would take "1,5" for 1.5) or
// is no finite double (nan, inf, beyond 1.8e308). False when every value reads.
bool FindDxfValueNotFinite(const std::string& bytes, DxfBadValue& found);

class DL_CreationClass : public DL_CreationAdapter
{
  public:
    // One straight segment: its ends (mm) and its layer (an index into layerNames). What the model
    // is written from, and nothing more: 56 bytes a segment (a record of a segment's texts and
    // fields took 120 bytes and the layer's name again, 290 bytes a segment in all).
    struct Segment {
        double coordinates[6] = {};
        uint32_t layer = 0;
    };
    struct variableVector {
        std::wstring name;
        double values[3] = {};
        int groupCode = 0;
    };

    // The layer names met, in the LAYER table or on a segment, each once, in the order met.
    std::deque<std::wstring> layerNames;
    // The entries of the LAYER table in the order the reader reports them, by name (an index into
    // layerNames; a name the table lists twice is there twice).
    std::vector<uint32_t> layerTable;
    // The segments in the order they arrive (points reach no model and are not kept). Held in
    // blocks, so that none is copied as they grow.
    std::deque<Segment> segments;
    std::vector<variableVector> headerVectors;
    Vec3 extentsMin, extentsMax;
    double width = 0;        // |max x - min x| of the extents
    double height = 0;       // |max y - min y|
    // Set when an entity would take the segments beyond kDxfSegmentLimit: what it was and how many
    // segments it needed. Nothing is collected from then on.
    std::wstring tooDetailed;
    // Set when a segment has a coordinate that is no number a model can hold (beyond
    // kModelCoordinateLimit, or none at all), or an arc or circle a radius beyond it (1e308, inf,
    // nan): which entity (its handle when it has one) on which layer and the value. Nothing is
    // collected from then on.
    std::wstring coordinateBeyond;
    // Set when the drawing names more than kDxfLayerLimit layers (its table and its segments'
    // layers together). Nothing is collected from then on.
    std::wstring tooManyLayers;
    // Asked now and then while the drawing is read (when set): once it says true nothing is
    // collected any more, and cancelledRead is set.
    std::function<bool()> cancelled;
    bool cancelledRead = false;
    // Smallest and largest coordinate of the segments collected, per axis (mm); min above max
    // while there is none.
    Vec3 segmentsMin{1, 1, 1}, segmentsMax{-1, -1, -1};
    // Why the segments' extent passes kDxfExtentLimitMm in some axis (the axis, the extent and the
    // entities at both ends), or "" when it fits or there is no segment.
    std::wstring ExtentBeyondLimit() const;

    void addLayer(const DL_LayerData& data) override;
    void addLine(const DL_LineData& data) override;
    void addArc(const DL_ArcData& data) override;
    void addCircle(const DL_CircleData& data) override;
    void addPolyline(const DL_PolylineData& data) override;
    void addVertex(const DL_VertexData& data) override;
    void endEntity() override;
    void setVariableVector(const std::string& key, double v1, double v2, double v3, int code) override;

    // An arc of centre (cx, cy, cz) and radius from angle a1 to a2 (degrees), clockwise when
    // clockwise is set, cut into max(3, 30 x length / M) segments (M the larger extent; none when
    // that count is not finite).
    void AddArcSegments(double cx, double cy, double cz, double radius, double a1, double a2, bool clockwise);

    // Writes the collected segments as a COLLADA 1.5.0 document (unit millimetre, Z up) to path
    // (a temporary file renamed over it). Each layer of the LAYER table that holds segments gives
    // a geometry "line-<layer>" with one position source, one vertices element and one lines
    // element holding all its k segments (count k, indices 0 1 2 3 ... 2k-1), and a visual-scene
    // node "line-<layer>-scene" on "L<index in the layer table>". Characters an XML id may not
    // hold become '_' in ids. No two elements share an id: a layer whose ids would meet those of a
    // layer written before it ("a b" after "a_b", "BODY-position" after "BODY", whose position
    // source is "line-BODY-position") is written as "line-<layer>-2" (or -3 ..., the first that
    // meets no id written and no layer's own), and logged; a drawing without such layers keeps every
    // id as above. Segments on a layer missing from the table are written under a layer appended to
    // the table. The texts are written to the file as they are made, never whole in memory. False
    // when the file cannot be written, or when cancelled (asked before each geometry, when given)
    // says true: nothing is then left at path.
    bool WriteCollada(const std::wstring& path, const std::function<bool()>& cancelled = {});

  private:
    // False (and tooDetailed set) when count more segments of the entity named what would pass
    // the limit.
    bool roomFor(double count, const wchar_t* what);
    // False once nothing is to be collected any more (a limit passed, or cancelled).
    bool collecting();
    size_t m_asked = 0; // items collected since cancelled was last asked
    // "the CIRCLE (handle 2F) on layer \"x\"": the entity the reader reports, by its type, its
    // handle when it has one and its layer.
    std::wstring entityName(const wchar_t* what);
    // False (and coordinateBeyond set) when the radius of the arc or circle named what is no
    // number a model can hold.
    bool radiusFits(double radius, const wchar_t* what);
    // The index in layerNames of a layer name met (in the table or on a segment), added when new;
    // -1 (and tooManyLayers set) when it is one beyond kDxfLayerLimit.
    long layerIndex(const std::wstring& name);
    std::unordered_map<std::wstring_view, uint32_t> m_layerIndex; // views into layerNames
    // The layer of the last segment, as the reader reports it, and its index.
    std::string m_lastLayer;
    long m_lastLayerIndex = -1;
    // The entities at the smallest and largest coordinate of each axis, for the extent's message:
    // their type, handle (-1 none) and the segment's index in segments.
    struct SegmentEnd {
        const wchar_t* what = L"";
        int handle = -1;
        size_t segment = 0;
    };
    SegmentEnd m_atMin[3], m_atMax[3];
    // Appends one segment of the entity named what; false (and coordinateBeyond set) when one of
    // its coordinates is beyond what a model holds.
    bool appendSegment(const wchar_t* what, double x1, double y1, double z1, double x2, double y2, double z2);
    void expandPolyline();
    void expandPolylineSegments();
    bool m_expandingPolyline = false;
    bool m_polylineOpen = false;
    int m_polylineFlags = 0;
    size_t m_polylineCount = 0;
    std::vector<DL_VertexData> m_vertices;
};

// Reads the DXF file at path into the collector. False with error naming the file when it cannot be
// read ("file could not be opened"), is larger than kDxfFileByteLimit, declares a count its bytes
// cannot hold (FindDxfCountBeyondFile: found before the DXF reader reserves anything) or a real
// value that is no finite number (FindDxfValueNotFinite, naming the entity, its handle or line and
// its layer), would give more than kDxfSegmentLimit segments or name more than kDxfLayerLimit
// layers ("drawing too detailed"), has a segment with a coordinate or an arc or circle with a
// radius beyond kModelCoordinateLimit, segments spanning more than kDxfExtentLimitMm in an axis, or
// makes the DXF library throw; or, when the collector's cancelled says true ("cancelled"). The
// process's locale is as it was before (the DXF library sets it to "C").
bool ReadDxfDrawing(const std::wstring& dxfPath, DL_CreationClass& collector, std::wstring& error);

// Reads the DXF file at path into a new collector (ReadDxfDrawing) and writes its model beside it
// (the name with ".dae"), or to daePath when given. False with error naming the file when the DXF
// cannot be read, yields no line at all (an empty, truncated or foreign file: "no lines in the
// drawing"; nothing is written) or the model cannot be written ("create DAE"). cancelled (when
// given) is asked while the drawing is read and before each geometry is written: once it says true
// the conversion ends, false ("cancelled"), and leaves no model.
bool ConvertDxfToDae(const std::wstring& dxfPath, const std::wstring& daePath, std::wstring& error,
                     const std::function<bool()>& cancelled = {});
