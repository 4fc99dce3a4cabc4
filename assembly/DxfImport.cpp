#include "assembly/DxfImport.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/XmlParts.h"

#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <fmt/xchar.h>
#include <new>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

// Single-precision values of the usual constants, as the drawings were converted before.
constexpr double kDegToRad = 0.01745329238474369;
constexpr double kFullTurn = 6.2831854820251465;
constexpr double kHalfTurn = 3.1415927410125732;
constexpr double kQuarterTurn = 1.5707963705062866;
constexpr double kRadToDeg = 57.2957763671875;

const char* const kColladaNamespace = "http://www.collada.org/2008/03/COLLADASchema";

// An XML id from a layer name: characters an id may not hold become '_'.
std::string idText(const std::wstring& name)
{
    std::string out = WideToUtf8(name);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 128 && !std::isalnum(u) && c != '_' && c != '-' && c != '.')
            c = '_';
    }
    return out;
}

// The endings of the ids of a geometry's parts, after the geometry's own id (the empty ending):
// its position source, that source's array, its vertices and its node in the scene.
constexpr std::string_view kIdEndings[] = {"", "-position", "-position-array", "-vertices", "-scene"};

// The geometry ids of the written layers, one for each, so that no two elements of the model share
// an id. A layer's id is "line-" and its name made an id (idText); two names can give ids that meet
// ("a b" and "a_b" give the same, "BODY"'s position source is "line-BODY-position", the id of a
// layer "BODY-position"), and a reader following a reference then finds one layer's element for the
// other's, losing its segments or the model. The first layer to hold an id keeps it; a later layer
// whose ids meet one held is given "-2", "-3" ... after its own, the first ending none of whose ids
// meets one held or one any layer's own id could give. A drawing whose layers' ids never meet keeps
// every one as it was. Renamed layers are logged.
class GeometryIds
{
  public:
    // bases: each written layer's own id, in the order written.
    explicit GeometryIds(std::vector<std::string> bases) : m_bases(std::move(bases))
    {
        m_state.reserve(m_bases.size());
        for (const std::string& base : m_bases)
            m_state.try_emplace(base, kFree);
        m_chosen.resize(m_bases.size());
        m_renamed.reserve(16);
        for (size_t i = 0; i < m_bases.size(); ++i) {
            if (!meets(m_bases[i], false)) {
                m_state[m_bases[i]] = kHeld;
                continue;
            }
            for (size_t k = 2;; ++k) {
                std::string candidate = m_bases[i] + "-" + std::to_string(k);
                if (!meets(candidate, true)) {
                    m_chosen[i] = std::move(candidate);
                    m_renamed.insert(m_chosen[i]);
                    break;
                }
            }
        }
    }

    // The id of written layer i.
    const std::string& operator[](size_t i) const { return m_chosen[i].empty() ? m_bases[i] : m_chosen[i]; }
    bool Renamed(size_t i) const { return !m_chosen[i].empty(); }

  private:
    enum State : char { kFree, kHeld };

    // Whether an id of base with some ending is an id of a base held (or, with anyBase, of any
    // layer's own id) with some ending.
    bool meets(const std::string& base, bool anyBase) const
    {
        std::string id;
        for (const std::string_view mine : kIdEndings) {
            id.assign(base).append(mine);
            for (const std::string_view theirs : kIdEndings) {
                if (id.size() < theirs.size() || id.compare(id.size() - theirs.size(), theirs.size(), theirs) != 0)
                    continue;
                const std::string_view other(id.data(), id.size() - theirs.size());
                const auto at = m_state.find(other);
                if ((at != m_state.end() && (anyBase || at->second == kHeld)) || m_renamed.count(other))
                    return true;
            }
        }
        return false;
    }

    // The views look into m_bases and m_chosen, which stay where they are once made.
    std::vector<std::string> m_bases;
    std::unordered_map<std::string_view, State> m_state;
    std::unordered_set<std::string_view> m_renamed;
    std::vector<std::string> m_chosen; // empty where the layer keeps its own id
};

// Segment count of a sweep: truncated, none when not finite or not positive. A count beyond the
// limit is answered as one more than the limit, so the drawing is refused rather than truncated.
long segmentCount(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    if (value > static_cast<double>(kDxfSegmentLimit))
        return kDxfSegmentLimit + 1;
    return static_cast<long>(value);
}

} // namespace

bool DL_CreationClass::collecting()
{
    if (!tooDetailed.empty() || !coordinateBeyond.empty() || !tooManyLayers.empty() || cancelledRead)
        return false;
    // Asked every so many items: a call a segment would cost more than the segment.
    if (cancelled && ++m_asked >= 1024) {
        m_asked = 0;
        if (cancelled()) {
            // The reader goes on to the end of the file (it cannot be stopped without leaving its
            // file open), collecting nothing.
            cancelledRead = true;
            return false;
        }
    }
    return true;
}

long DL_CreationClass::layerIndex(const std::wstring& name)
{
    if (!tooManyLayers.empty())
        return -1;
    if (const auto at = m_layerIndex.find(name); at != m_layerIndex.end())
        return at->second;
    if (layerNames.size() >= static_cast<size_t>(kDxfLayerLimit)) {
        tooManyLayers = fmt::format(L"it names more than {} layers (the layer \"{}\" is one more), beyond the {} a "
                                    L"drawing may have",
                                    kDxfLayerLimit, name, kDxfLayerLimit);
        return -1;
    }
    const auto index = static_cast<uint32_t>(layerNames.size());
    layerNames.push_back(name);
    m_layerIndex.emplace(layerNames.back(), index);
    return index;
}

void DL_CreationClass::addLayer(const DL_LayerData& data)
{
    if (!collecting())
        return;
    const long index = layerIndex(Utf8ToWide(data.name));
    if (index >= 0)
        layerTable.push_back(static_cast<uint32_t>(index));
}

namespace
{

std::wstring nameOfEntity(const wchar_t* what, int handle, const std::wstring& layer)
{
    if (handle < 0)
        return fmt::format(L"the {} on layer \"{}\"", what, layer);
    return fmt::format(L"the {} (handle {:X}) on layer \"{}\"", what, handle, layer);
}

} // namespace

std::wstring DL_CreationClass::entityName(const wchar_t* what)
{
    const DL_Attributes attributes = getAttributes();
    return nameOfEntity(what, attributes.getHandle(), Utf8ToWide(attributes.getLayer()));
}

bool DL_CreationClass::radiusFits(double radius, const wchar_t* what)
{
    if (!collecting())
        return false;
    // A radius of 1e308 (or inf, nan) makes the count of chords no number, and the arc or circle
    // vanished without a word; its points lie beyond what a model holds anyway.
    if (std::fabs(radius) <= kModelCoordinateLimit)
        return true;
    coordinateBeyond = fmt::format(L"{} has the radius {:g} (mm), beyond the {:g} a model can hold", entityName(what),
                                   radius, kModelCoordinateLimit);
    return false;
}

bool DL_CreationClass::roomFor(double count, const wchar_t* what)
{
    if (!tooDetailed.empty())
        return false;
    if (count <= static_cast<double>(kDxfSegmentLimit - static_cast<long>(segments.size())))
        return true;
    tooDetailed = fmt::format(L"{} needs {:.0f} segments, beyond the {} a drawing may have", entityName(what), count,
                              kDxfSegmentLimit);
    return false;
}

bool DL_CreationClass::appendSegment(const wchar_t* what, double x1, double y1, double z1, double x2, double y2,
                                     double z2)
{
    if (!collecting())
        return false;
    // A coordinate beyond single precision (or no number at all, from an arc of such a radius)
    // would blank the whole 3-D view of every project that shows the model: the drawing is refused
    // before anything is written.
    for (double v : {x1, y1, z1, x2, y2, z2})
        if (!(std::fabs(v) <= kModelCoordinateLimit)) {
            coordinateBeyond = fmt::format(L"{} has the coordinate {:g} (mm), beyond the {:g} a model can hold",
                                           entityName(what), v, kModelCoordinateLimit);
            return false;
        }
    const DL_Attributes attributes = getAttributes();
    // The segments of an entity, and mostly the entities one after the other, share their layer.
    const std::string& layer = attributes.getLayer();
    if (m_lastLayerIndex < 0 || layer != m_lastLayer) {
        m_lastLayerIndex = layerIndex(Utf8ToWide(layer));
        m_lastLayer = layer;
    }
    if (m_lastLayerIndex < 0)
        return false;
    Segment segment;
    const double c[6] = {x1, y1, z1, x2, y2, z2};
    std::copy(c, c + 6, segment.coordinates);
    segment.layer = static_cast<uint32_t>(m_lastLayerIndex);
    // The extent of the segments, with the entity at each end for the message.
    const bool first = segmentsMin.x > segmentsMax.x;
    for (int axis = 0; axis < 3; ++axis) {
        const double lo = std::min(c[axis], c[axis + 3]), hi = std::max(c[axis], c[axis + 3]);
        double& mn = axis == 0 ? segmentsMin.x : axis == 1 ? segmentsMin.y : segmentsMin.z;
        double& mx = axis == 0 ? segmentsMax.x : axis == 1 ? segmentsMax.y : segmentsMax.z;
        if (first || lo < mn) {
            mn = lo;
            m_atMin[axis] = {what, attributes.getHandle(), segments.size()};
        }
        if (first || hi > mx) {
            mx = hi;
            m_atMax[axis] = {what, attributes.getHandle(), segments.size()};
        }
    }
    segments.push_back(segment);
    return true;
}

std::wstring DL_CreationClass::ExtentBeyondLimit() const
{
    if (segmentsMin.x > segmentsMax.x)
        return {};
    const double mins[3] = {segmentsMin.x, segmentsMin.y, segmentsMin.z};
    const double maxs[3] = {segmentsMax.x, segmentsMax.y, segmentsMax.z};
    const wchar_t* const axes[3] = {L"x", L"y", L"z"};
    auto nameOf = [this](const SegmentEnd& end) {
        return nameOfEntity(end.what, end.handle,
                            end.segment < segments.size() ? layerNames[segments[end.segment].layer] : L"");
    };
    for (int axis = 0; axis < 3; ++axis) {
        // Both ends lie within kModelCoordinateLimit; their difference may not (it is then inf).
        const double extent = maxs[axis] - mins[axis];
        if (extent <= kDxfExtentLimitMm)
            continue;
        return fmt::format(L"the drawing spans {} mm in {}, from {} ({}) to {} ({}), beyond the {} mm ({} m) a model "
                           L"may span",
                           extent, axes[axis], mins[axis], nameOf(m_atMin[axis]), maxs[axis], nameOf(m_atMax[axis]),
                           kDxfExtentLimitMm,
                           kModelExtentLimit);
    }
    return {};
}

void DL_CreationClass::addLine(const DL_LineData& data)
{
    if (roomFor(1, L"LINE"))
        appendSegment(L"LINE", data.x1, data.y1, data.z1, data.x2, data.y2, data.z2);
}

void DL_CreationClass::AddArcSegments(double cx, double cy, double cz, double radius, double a1, double a2,
                                      bool clockwise)
{
    const wchar_t* what = m_expandingPolyline ? L"LWPOLYLINE" : L"ARC";
    if (!radiusFits(radius, what))
        return;
    if (!clockwise && a2 < a1)
        a2 += 360;
    const double sweep = std::fabs(a1 - a2) * kDegToRad;
    const double length = sweep * radius;
    const double size = std::max(width, height);
    const double quotient = 30 * length / size;
    if (!std::isfinite(quotient))
        return;
    const long n = segmentCount(std::max(3.0, quotient));
    if (n > 0 && !roomFor(std::floor(std::max(3.0, quotient)), what))
        return;
    const double start = a1 * kDegToRad;
    for (long i = 1; i <= n; ++i) {
        const double step = sweep / n;
        const double t0 = clockwise ? start - (i - 1) * step : start + (i - 1) * step;
        const double t1 = clockwise ? start - i * step : start + i * step;
        if (!appendSegment(what, cx + radius * std::cos(t0), cy + radius * std::sin(t0), cz,
                           cx + radius * std::cos(t1), cy + radius * std::sin(t1), cz))
            return;
    }
}

void DL_CreationClass::addArc(const DL_ArcData& data)
{
    AddArcSegments(data.cx, data.cy, data.cz, data.radius, data.angle1, data.angle2, false);
}

void DL_CreationClass::addCircle(const DL_CircleData& data)
{
    if (!radiusFits(data.radius, L"CIRCLE"))
        return;
    const double size = std::max(width, height);
    const double wanted = 30 * data.radius * kFullTurn / size;
    const long n = segmentCount(wanted);
    if (n > 0 && !roomFor(std::floor(wanted), L"CIRCLE"))
        return;
    for (long i = 1; i <= n; ++i) {
        const double t0 = 2 * (i - 1) * kHalfTurn / n, t1 = 2 * i * kHalfTurn / n;
        if (!appendSegment(L"CIRCLE", data.cx + data.radius * std::cos(t0), data.cy + data.radius * std::sin(t0),
                           data.cz, data.cx + data.radius * std::cos(t1), data.cy + data.radius * std::sin(t1),
                           data.cz))
            return;
    }
}

// The reader reports both kinds of polyline as the header, the vertices and the end of the entity
// (a heavy one then ends its sequence). Only a lightweight polyline states its vertex count (group
// 90) in the header; a heavy one reports 0 there, which keeps it out.
void DL_CreationClass::addPolyline(const DL_PolylineData& data)
{
    m_polylineOpen = true;
    m_polylineFlags = data.flags;
    m_polylineCount = data.number;
    m_vertices.clear();
}

void DL_CreationClass::addVertex(const DL_VertexData& data)
{
    if (m_polylineOpen)
        m_vertices.push_back(data);
}

void DL_CreationClass::endEntity()
{
    if (m_polylineOpen) {
        m_polylineOpen = false;
        if (m_polylineCount > 0 && m_polylineCount == m_vertices.size())
            expandPolyline();
        m_vertices.clear();
    }
}

void DL_CreationClass::expandPolyline()
{
    m_expandingPolyline = true;
    expandPolylineSegments();
    m_expandingPolyline = false;
}

void DL_CreationClass::expandPolylineSegments()
{
    const size_t count = m_vertices.size();
    const bool closed = m_polylineFlags == 1;
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 == count && !closed)
            break;
        const DL_VertexData& p1 = m_vertices[i];
        const DL_VertexData& p2 = m_vertices[(i + 1) % count];
        if (std::fabs(p1.bulge) <= 1e-12) {
            if (roomFor(1, L"LWPOLYLINE"))
                appendSegment(L"LWPOLYLINE", p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
            continue;
        }
        const double theta = 4 * std::atan(p1.bulge);
        const Vec3 a(p1.x, p1.y, p1.z), b(p2.x, p2.y, p2.z);
        const Vec3 m = (a + b) * 0.5;
        const Vec3 d = b - a;
        const double h = 0.5 * Length(d);
        const double radius = std::fabs(h / std::sin(0.5 * theta));
        double e = std::sqrt(std::fabs(radius * radius - h * h));
        const double alpha = AngleFromXAxis(d);
        const bool counterClockwise = p1.bulge > 0;
        const double beta = counterClockwise ? alpha + kQuarterTurn : alpha - kQuarterTurn;
        if (std::fabs(theta) > kHalfTurn)
            e = -e;
        const Vec3 c(m.x + e * std::cos(beta), m.y + e * std::sin(beta), m.z);
        double a1 = AngleFromXAxis(a - c) * kRadToDeg;
        const double a2 = AngleFromXAxis(b - c) * kRadToDeg;
        if (a1 < a2)
            a1 += 360;
        AddArcSegments(c.x, c.y, c.z, radius, a1, a2, !counterClockwise);
    }
}

void DL_CreationClass::setVariableVector(const std::string& key, double v1, double v2, double v3, int code)
{
    variableVector v;
    v.name = Utf8ToWide(key);
    v.values[0] = v1;
    v.values[1] = v2;
    v.values[2] = v3;
    v.groupCode = code;
    headerVectors.push_back(v);
    if (key == "$EXTMIN")
        extentsMin = Vec3(v1, v2, v3);
    else if (key == "$EXTMAX")
        extentsMax = Vec3(v1, v2, v3);
    width = std::fabs(extentsMax.x - extentsMin.x);
    height = std::fabs(extentsMax.y - extentsMin.y);
}

bool DL_CreationClass::WriteCollada(const std::wstring& path, const std::function<bool()>& cancelled)
{
    // The layers in the order written: the table's, each at its first place, then the layers of
    // segments the table does not list (their segments would be lost), in the order met. Found in
    // one pass (a drawing of 50,000 layers took minutes when every layer looked through every
    // segment).
    constexpr size_t kNone = static_cast<size_t>(-1);
    const size_t names = layerNames.size();
    std::vector<size_t> tablePlace(names, kNone); // the place in the table; the table's length and on when appended
    std::vector<uint32_t> labels;
    for (size_t i = 0; i < layerTable.size(); ++i)
        if (tablePlace[layerTable[i]] == kNone) {
            tablePlace[layerTable[i]] = i;
            labels.push_back(layerTable[i]);
        }
    // The segments of each layer in the order they came, as their places in segments: counted,
    // then placed (4 bytes a segment; a list of each layer's segments took a block per layer).
    std::vector<uint32_t> first(names + 1, 0);
    size_t appended = layerTable.size();
    for (const Segment& segment : segments) {
        if (tablePlace[segment.layer] == kNone) {
            WriteLog(L"WARNING - DXF->DAE : {}, layer {} is not in the layer table", path, layerNames[segment.layer]);
            tablePlace[segment.layer] = appended++;
            labels.push_back(segment.layer);
        }
        ++first[segment.layer + 1];
    }
    for (size_t n = 0; n < names; ++n)
        first[n + 1] += first[n];
    std::vector<uint32_t> order(segments.size());
    {
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (size_t i = 0; i < segments.size(); ++i)
            order[next[segments[i].layer]++] = static_cast<uint32_t>(i);
    }

    // Written element by element straight into the file: a tree of the whole model took seconds
    // and hundreds of MB for every 10,000 layers before a byte of it was written.
    XmlStreamWriter out;
    if (!out.Begin(path))
        return false;
    out.Open("COLLADA", {{"xmlns", kColladaNamespace}, {"version", "1.5.0"}});
    out.Open("asset");
    out.Empty("unit", {{"meter", "0.001"}, {"name", "millimeter"}});
    out.Text("up_axis", {}, "Z_UP");
    out.Close();
    // The geometries, then a node of the scene for each in the same order.
    struct Written {
        uint32_t layer;
        size_t place;
    };
    std::vector<Written> written;
    written.reserve(labels.size());
    for (const uint32_t layer : labels)
        if (first[layer + 1] > first[layer])
            written.push_back({layer, tablePlace[layer]});
    // Every id the model holds is one element's only.
    std::vector<std::string> bases;
    bases.reserve(written.size());
    for (const Written& w : written)
        bases.push_back("line-" + idText(layerNames[w.layer]));
    const GeometryIds ids(std::move(bases));
    for (size_t g = 0; g < written.size(); ++g)
        if (ids.Renamed(g))
            WriteLog(L"WARNING - DXF->DAE : {}, layer {} is written as {}: its own id is another layer's", path,
                     layerNames[written[g].layer], Utf8ToWide(ids[g]));
    // A long text goes to the file in parts of this size.
    constexpr size_t kPartBytes = 1u << 16;
    std::string part;
    part.reserve(kPartBytes + 512);
    out.Open("library_geometries");
    for (size_t g = 0; g < written.size(); ++g) {
        // Nothing is left of a model cancelled (the writer discards its unfinished file).
        if (cancelled && cancelled())
            return false;
        const uint32_t layer = written[g].layer;
        const std::string& n = ids[g];
        const size_t k = first[layer + 1] - first[layer];
        out.Open("geometry", {{"id", n}});
        out.Open("mesh");
        out.Open("source", {{"id", n + "-position"}});
        out.BeginText("float_array", {{"id", n + "-position-array"}, {"count", std::to_string(6 * k)}});
        part.clear();
        for (size_t j = first[layer]; j < first[layer + 1]; ++j) {
            for (const double c : segments[order[j]].coordinates)
                fmt::format_to(std::back_inserter(part), "{:f} ", c);
            if (part.size() >= kPartBytes) {
                out.TextPart(part);
                part.clear();
            }
        }
        out.TextPart(part);
        out.EndText();
        out.Open("technique_common");
        out.Open("accessor", {{"count", std::to_string(2 * k)}, {"source", "#" + n + "-position-array"}, {"stride", "3"}});
        for (const char* axis : {"X", "Y", "Z"})
            out.Empty("param", {{"name", axis}, {"type", "float"}});
        out.Close(); // accessor
        out.Close(); // technique_common
        out.Close(); // source
        // One vertices element per geometry: ids in a document are unique.
        out.Open("vertices", {{"id", n + "-vertices"}});
        out.Empty("input", {{"semantic", "POSITION"}, {"source", "#" + n + "-position"}});
        out.Close();
        // All the layer's segments in one lines element, segment j being the points 2j and 2j + 1:
        // an element per segment made a big drawing's model about three times the size, and its
        // elements took minutes to read back.
        out.Open("lines", {{"count", std::to_string(k)}});
        out.Empty("input", {{"offset", "0"}, {"semantic", "VERTEX"}, {"source", "#" + n + "-vertices"}});
        out.BeginText("p");
        part.clear();
        for (size_t j = 0; j < 2 * k; ++j) {
            if (j > 0)
                part += ' ';
            fmt::format_to(std::back_inserter(part), "{}", j);
            if (part.size() >= kPartBytes) {
                out.TextPart(part);
                part.clear();
            }
        }
        out.TextPart(part);
        out.EndText();
        out.Close(); // lines
        out.Close(); // mesh
        out.Close(); // geometry
    }
    out.Close(); // library_geometries
    out.Open("library_visual_scenes");
    out.Open("visual_scene", {{"id", "scene"}, {"name", "scene"}});
    for (size_t g = 0; g < written.size(); ++g) {
        const std::string& id = ids[g];
        const std::string scene = id + "-scene";
        out.Open("node", {{"id", scene}, {"name", scene}, {"layer", "L" + std::to_string(written[g].place)}});
        out.Empty("instance_geometry", {{"url", "#" + id}});
        out.Close();
    }
    out.Close(); // visual_scene
    out.Close(); // library_visual_scenes
    out.Open("scene");
    out.Empty("instance_visual_scene", {{"url", "#scene"}});
    out.Close();
    out.Close(); // COLLADA
    return out.Finish();
}

namespace
{

// The counts the DXF reader reserves memory for when it reads them, by entity and group code.
struct CountGroup {
    const char* entity;
    int code;
    const wchar_t* elements;
};
constexpr CountGroup kCountGroups[] = {
    {"LWPOLYLINE", 90, L"vertices"}, {"SPLINE", 72, L"knots"},   {"SPLINE", 73, L"control points"},
    {"SPLINE", 74, L"fit points"},   {"LEADER", 76, L"vertices"},
};

// The lines of a DXF file as the DXF reader gets them: at most 1023 bytes a read (a longer line is
// read in pieces), cut at a zero byte, blanks and tabs stripped at the start, line breaks, blanks
// and tabs at the end. A read that gets nothing (the end of the file, or a zero byte first) leaves
// the text as it was, as the reader's does.
class DxfLines
{
  public:
    explicit DxfLines(const std::string& bytes) : m_bytes(bytes) {}
    bool Next(std::string& text)
    {
        if (m_end) {
            text.clear();
            return false;
        }
        constexpr size_t kReadBytes = 1023;
        const size_t start = m_at;
        m_lineOfRead = m_line;
        while (m_at - start < kReadBytes) {
            if (m_at == m_bytes.size()) {
                m_end = true;
                break;
            }
            if (m_bytes[m_at++] == '\n') {
                ++m_line;
                break;
            }
        }
        std::string_view line(m_bytes.data() + start, m_at - start);
        line = line.substr(0, line.find('\0'));
        if (line.empty())
            return true;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        text.assign(line);
        return true;
    }
    bool AtEnd() const { return m_end; }
    // The line of the file (from 1) the last read began on.
    long long Line() const { return m_lineOfRead; }

  private:
    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_end = false;
    long long m_line = 1;
    long long m_lineOfRead = 1;
};

} // namespace

bool FindDxfCountBeyondFile(const std::string& bytes, DxfDeclaredCount& found)
{
    struct Seen {
        DxfDeclaredCount count;
        size_t entity; // index into the entities' layers
        long long pair;
    };
    std::vector<Seen> counts;
    std::vector<std::string> layers; // the layer of each entity met so far ("0" when it names none)
    std::string entity;
    DxfLines lines(bytes);
    std::string codeText, value;
    long long pairs = 0;
    for (;;) {
        if (lines.Next(codeText) && lines.Next(value)) {
            // The reader's group code: the leading number of the line, as an int.
            const int code = static_cast<int>(std::strtol(codeText.c_str(), nullptr, 10));
            if (code == 0 || code == 9) {
                entity = value;
                layers.push_back("0");
            } else if (code == 8 && !layers.empty()) {
                layers.back() = value;
            } else {
                for (const CountGroup& group : kCountGroups)
                    if (group.code == code && entity == group.entity) {
                        Seen seen;
                        seen.count.entity = Utf8ToWide(group.entity);
                        seen.count.elements = group.elements;
                        seen.count.groupCode = code;
                        seen.count.declared = std::strtol(value.c_str(), nullptr, 10);
                        seen.entity = layers.empty() ? 0 : layers.size() - 1;
                        seen.pair = pairs;
                        counts.push_back(seen);
                    }
            }
            ++pairs;
        }
        if (lines.AtEnd())
            break;
    }
    for (Seen& seen : counts) {
        seen.count.pairsAfter = pairs - seen.pair - 1;
        // The reader takes the count as an int: a count beyond the int range is reserved as what is
        // left of it there.
        const long long reserved = static_cast<int>(seen.count.declared);
        if (seen.count.declared > seen.count.pairsAfter || reserved > seen.count.pairsAfter) {
            seen.count.layer = Utf8ToWide(layers.empty() ? std::string("0") : layers[seen.entity]);
            found = seen.count;
            return true;
        }
    }
    return false;
}

namespace
{

// The entities whose real values the collector turns into segments, and the header's extents,
// which set the chord counts of every arc and circle.
bool drawnEntity(const std::string& name)
{
    return name == "LINE" || name == "ARC" || name == "CIRCLE" || name == "LWPOLYLINE" || name == "$EXTMIN" ||
           name == "$EXTMAX";
}

bool realGroup(int code)
{
    return (code >= 10 && code <= 59) || (code >= 210 && code <= 239);
}

// The value read whole as the program reads every number a file holds (ReadNumberText): DXF writes
// its numbers with a '.' before the decimals, so "1,5" is no number (the DXF reader would take it
// for 1.5), nor are "0x10", "12abc", "nan" or an empty line; a finite double.
bool finiteNumber(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) {
        // Only ASCII makes a number; any other byte stands for itself, which no number holds.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        wide += static_cast<wchar_t>(c);
    }
    double number = 0;
    return ReadNumberText(wide, number) && std::isfinite(number);
}

} // namespace

bool FindDxfValueNotFinite(const std::string& bytes, DxfBadValue& found)
{
    DxfLines lines(bytes);
    std::string codeText, value, entity, layer = "0", handle;
    bool have = false; // found holds a value of the current entity; its layer and handle may follow
    for (;;) {
        if (lines.Next(codeText) && lines.Next(value)) {
            const int code = static_cast<int>(std::strtol(codeText.c_str(), nullptr, 10));
            if (code == 0 || code == 9) {
                if (have)
                    return true;
                entity = value;
                layer = "0";
                handle.clear();
            } else if (code == 8 || code == 5) {
                (code == 8 ? layer : handle) = value;
                if (have) {
                    found.layer = Utf8ToWide(layer);
                    found.handle = Utf8ToWide(handle);
                }
            } else if (!have && realGroup(code) && drawnEntity(entity) && !finiteNumber(value)) {
                have = true;
                found = DxfBadValue();
                found.entity = Utf8ToWide(entity);
                found.groupCode = code;
                found.line = lines.Line();
                found.text = Utf8ToWide(value);
                found.layer = entity[0] == '$' ? L"" : Utf8ToWide(layer);
                found.handle = Utf8ToWide(handle);
            }
        }
        if (lines.AtEnd())
            break;
    }
    return have;
}

bool ReadDxfDrawing(const std::wstring& dxfPath, DL_CreationClass& collector, std::wstring& error)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(ResolvePath(dxfPath), ec);
    if (!ec && size > static_cast<uintmax_t>(kDxfFileByteLimit)) {
        error = fmt::format(L"Error DXF->DAE : {}, drawing too detailed: the file has {} bytes, beyond the {} a "
                            L"drawing may have",
                            dxfPath, static_cast<unsigned long long>(size), kDxfFileByteLimit);
        return false;
    }
    // The counts the file declares are weighed against its bytes before the DXF reader reserves
    // memory for them (a 500-byte file declaring 3e12 vertices took it 10 GB and minutes).
    std::string bytes;
    if (!ReadFileToStringA(bytes, dxfPath)) {
        error = fmt::format(L"Error DXF->DAE : {}, file could not be opened", dxfPath);
        return false;
    }
    if (bytes.size() > static_cast<size_t>(kDxfFileByteLimit)) {
        error = fmt::format(L"Error DXF->DAE : {}, drawing too detailed: the file has {} bytes, beyond the {} a "
                            L"drawing may have",
                            dxfPath, bytes.size(), kDxfFileByteLimit);
        return false;
    }
    DxfDeclaredCount count;
    if (FindDxfCountBeyondFile(bytes, count)) {
        error = fmt::format(L"Error DXF->DAE : {}, the {} on layer \"{}\" declares {} {} (group {}), more than the {} "
                            L"group pairs after it in the file can hold",
                            dxfPath, count.entity, count.layer, count.declared, count.elements, count.groupCode,
                            count.pairsAfter);
        return false;
    }
    DxfBadValue bad;
    if (FindDxfValueNotFinite(bytes, bad)) {
        std::wstring entity = (bad.entity.rfind(L"$", 0) == 0 ? L"the header's " : L"the ") + bad.entity;
        if (!bad.handle.empty())
            entity += L" (handle " + bad.handle + L")";
        const std::wstring layer = bad.layer.empty() ? L"" : L" on layer \"" + bad.layer + L"\"";
        error = fmt::format(L"Error DXF->DAE : {}, {}{} has the value \"{}\" (group {}, line {}), which is no finite "
                            L"number",
                            dxfPath, entity, layer, bad.text, bad.groupCode, bad.line);
        return false;
    }
    bytes = std::string();
    if (collector.cancelled && collector.cancelled()) {
        collector.cancelledRead = true;
        error = fmt::format(L"Error DXF->DAE : {}, cancelled", dxfPath);
        return false;
    }
    bool read = false;
    {
        // The DXF reader sets the process's locale to "C" while it reads and leaves it so: the
        // program's (its characters' among them) is put back.
        const char* const current = std::setlocale(LC_ALL, nullptr);
        const std::string locale = current ? current : "";
        bool threw = true;
        try {
            DL_Dxf dxf;
            read = dxf.in(ResolvePath(dxfPath), &collector);
            threw = false;
        } catch (const std::bad_alloc&) {
            error = fmt::format(L"Error DXF->DAE : {}, drawing too detailed: the memory ran out while reading it", dxfPath);
        } catch (const std::exception& e) {
            error = fmt::format(L"Error DXF->DAE : {}, the DXF reader stopped: {}", dxfPath, Utf8ToWide(e.what()));
        }
        if (!locale.empty())
            std::setlocale(LC_ALL, locale.c_str());
        if (threw)
            return false;
    }
    if (collector.cancelledRead) {
        error = fmt::format(L"Error DXF->DAE : {}, cancelled", dxfPath);
        return false;
    }
    if (!read) {
        error = fmt::format(L"Error DXF->DAE : {}, file could not be opened", dxfPath);
        return false;
    }
    if (!collector.tooDetailed.empty()) {
        error = fmt::format(L"Error DXF->DAE : {}, drawing too detailed: {}", dxfPath, collector.tooDetailed);
        return false;
    }
    if (!collector.tooManyLayers.empty()) {
        error = fmt::format(L"Error DXF->DAE : {}, drawing too detailed: {}", dxfPath, collector.tooManyLayers);
        return false;
    }
    if (!collector.coordinateBeyond.empty()) {
        error = fmt::format(L"Error DXF->DAE : {}, {}", dxfPath, collector.coordinateBeyond);
        return false;
    }
    const std::wstring extent = collector.ExtentBeyondLimit();
    if (!extent.empty()) {
        error = fmt::format(L"Error DXF->DAE : {}, {}", dxfPath, extent);
        return false;
    }
    return true;
}

bool ConvertDxfToDae(const std::wstring& dxfPath, const std::wstring& daePath, std::wstring& error,
                     const std::function<bool()>& cancelled)
{
    std::wstring target = daePath;
    if (target.empty())
        target = dxfPath.size() >= 3 ? dxfPath.substr(0, dxfPath.size() - 3) + L"dae" : dxfPath + L".dae";
    DL_CreationClass collector;
    collector.cancelled = cancelled;
    if (!ReadDxfDrawing(dxfPath, collector, error))
        return false;
    if (collector.segments.empty()) {
        error = fmt::format(L"Error DXF->DAE : {}, no lines in the drawing", dxfPath);
        return false;
    }
    try {
        if (collector.WriteCollada(target, cancelled))
            return true;
    } catch (const std::bad_alloc&) {
    }
    error = cancelled && cancelled() ? fmt::format(L"Error DXF->DAE : {}, cancelled", dxfPath)
                                     : fmt::format(L"Error DXF->DAE : {}, create DAE", dxfPath);
    return false;
}
