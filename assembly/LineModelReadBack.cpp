#include "assembly/LineModelReadBack.h"

#include "core/FilePaths.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/model/DaeText.h"
#include "document/model/Model.h"
#include "platform/Files.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fmt/xchar.h>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

const char* const kCollada15Namespace = "http://www.collada.org/2008/03/COLLADASchema";

// The ends of the ids the conversion gives a geometry's parts ("line-<layer>-position", ...) and
// its scene node: a geometry id ending so could be the id of another geometry's part.
constexpr const char* kPartIdEnds[] = {"-position", "-position-array", "-vertices", "-scene"};

bool endsWith(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// An element of the part of the model being read (the asset, a geometry, a node of the visual
// scene, the scene), as the streaming parse reports it: its name (without prefix), its attributes
// and its child elements, in the order written. Of its text only what is read again is kept: the
// numbers of a list (float_array, p), read as the text comes (daetext), never the text itself.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Element>> children;
    std::vector<double> numbers;
};

bool named(const Element* element, const char* name)
{
    return element && element->name == name;
}

Element* child(Element* element, const char* name)
{
    if (element)
        for (const auto& c : element->children)
            if (c->name == name)
                return c.get();
    return nullptr;
}

std::vector<Element*> children(Element* element, const char* name)
{
    std::vector<Element*> out;
    if (element)
        for (const auto& c : element->children)
            if (c->name == name)
                out.push_back(c.get());
    return out;
}

Element* firstChildElement(Element* element)
{
    return element && !element->children.empty() ? element->children.front().get() : nullptr;
}

// The attribute's value as written (its references resolved), as the model reader takes it; false
// when there is none.
bool attribute(const Element* element, const char* name, std::string& out)
{
    if (element)
        for (const auto& [key, value] : element->attributes)
            if (key == name) {
                out = value;
                return true;
            }
    out.clear();
    return false;
}

std::string attribute(const Element* element, const char* name)
{
    std::string value;
    attribute(element, name, value);
    return value;
}

// Whether an element of the subtree (the element itself included) holds an id.
bool holdsId(const Element* element)
{
    std::string id;
    if (attribute(element, "id", id))
        return true;
    for (const auto& c : element->children)
        if (holdsId(c.get()))
            return true;
    return false;
}

// The numbers of a list as its text comes, in pieces: the words complete so far (those before the
// last blank) are read as daetext::Numbers reads the whole text, the rest waits for the next piece.
// The list ends at the first word that is no number, as it does there.
class NumberList
{
  public:
    explicit NumberList(std::vector<double>& out) : m_out(out) {}
    // False when the piece adds more than limit numbers, or the list holds a word longer than any
    // number.
    bool Add(const char* text, size_t length, size_t limit)
    {
        if (m_ended)
            return true;
        size_t lastBlank = length;
        while (lastBlank > 0 && !blank(text[lastBlank - 1]))
            --lastBlank;
        if (lastBlank == 0) {
            m_rest.append(text, length);
            return m_rest.size() <= kWordLimit;
        }
        bool fits = true;
        if (m_rest.empty()) {
            fits = read(text, text + lastBlank, limit);
        } else {
            m_rest.append(text, lastBlank);
            fits = read(m_rest.data(), m_rest.data() + m_rest.size(), limit);
        }
        m_rest.assign(text + lastBlank, length - lastBlank);
        return fits;
    }
    // The text has ended.
    bool End(size_t limit)
    {
        const bool fits = m_ended || read(m_rest.data(), m_rest.data() + m_rest.size(), limit);
        m_rest = std::string();
        return fits;
    }

  private:
    // Longer than any number a list may hold as a word (digits, sign, point, exponent).
    static constexpr size_t kWordLimit = 4096;
    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Reads the words from at to end, at most limit numbers.
    bool read(const char* at, const char* end, size_t limit)
    {
        size_t added = 0;
        for (double v = 0; !m_ended;) {
            if (!daetext::NextNumber(at, end, v)) {
                m_ended = at != end;
                break;
            }
            if (added++ == limit)
                return false;
            m_out.push_back(v);
        }
        return true;
    }
    std::vector<double>& m_out;
    std::string m_rest;
    bool m_ended = false;
};

// The file as the streaming parse reads it, a piece at a time, each looked at before the parse gets
// it: a markup declaration ("<!": a document type, a comment, a CDATA section; the conversion
// writes none) ends the stream before the parse sees it, and the model reader reads the file (its
// parse of a document type, its entities and its sections is the one that counts).
struct ModelStream {
    platform::File* file = nullptr;
    bool afterLt = false; // the last byte passed was '<'
    bool declaration = false;
};

int readPiece(void* context, char* buffer, int length)
{
    ModelStream& in = *static_cast<ModelStream*>(context);
    if (in.declaration)
        return -1;
    const long long n = in.file->Read(buffer, static_cast<size_t>(length));
    if (n <= 0)
        return n < 0 ? -1 : 0;
    const char* at = buffer;
    const char* const end = buffer + n;
    while (at < end) {
        if (in.afterLt) {
            in.afterLt = false;
            if (*at == '!') {
                in.declaration = true;
                return -1;
            }
        }
        const char* lt = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(end - at)));
        if (!lt)
            break;
        in.afterLt = true;
        at = lt + 1;
    }
    return static_cast<int>(n);
}

int closeNothing(void*)
{
    return 0;
}

// Where the streaming read ends: the model read (its answer stands), or left to the model reader.
enum class Stream { Read, LeftToModelReader };

// The numbers the conversion writes in one geometry at most: six coordinates and two indices a
// segment. A geometry holding more is none the conversion wrote: the model reader reads it.
constexpr size_t kGeometryNumberLimit = 8 * static_cast<size_t>(kDxfSegmentLimit);

class StreamedModel
{
  public:
    StreamedModel(const std::wstring& path, LineModelSummary& summary, std::wstring& error,
                  const std::function<bool()>& cancelled)
        : m_path(path), m_summary(summary), m_error(error), m_cancelled(cancelled)
    {
    }

    // Reads the file; false (Read) with m_error set when the model reader would refuse it.
    Stream Run(bool& accepted);

  private:
    bool fail(const std::wstring& why)
    {
        m_failure = L"the COLLADA file " + m_path + L": " + why;
        return false;
    }
    bool onlyNumbers(Element* element)
    {
        Element* inner = firstChildElement(element);
        if (!inner)
            return true;
        return fail(L"the element <" + Utf8ToWide(element->name) + L"> holds an element <" + Utf8ToWide(inner->name) +
                    L">; it may hold numbers only");
    }
    // The points of a geometry's lines, as far as they are read again: whether each (in metres)
    // lies within what a model can hold, and for one that does not, its first coordinate beyond it.
    // A byte a point: a layer of kDxfSegmentLimit segments held as points took 9.6 MB.
    struct Points {
        std::vector<unsigned char> beyond;
        std::unordered_map<size_t, double> beyondAt;
        size_t size() const { return beyond.size(); }
        void add(const Vec3& p)
        {
            for (double v : {p.x, p.y, p.z})
                if (!(std::fabs(v) <= kModelCoordinateLimit)) {
                    beyondAt.emplace(beyond.size(), v);
                    beyond.push_back(1);
                    return;
                }
            beyond.push_back(0);
        }
    };
    bool placeable(const Points& points, size_t i, const std::string& id)
    {
        if (!points.beyond[i])
            return true;
        return fail(fmt::format(L"a point of {} lies at {:g} m, beyond the {:g} m a model can hold", Utf8ToWide(id),
                                points.beyondAt.at(i), kModelCoordinateLimit));
    }
    // The element of the geometry being read with the id a url names ("#id"), when it is named
    // name; null when it is another. Sets m_outside when the geometry holds no element of that id.
    Element* follow(const std::string& url, const char* name)
    {
        if (url.size() < 2 || url[0] != '#')
            return nullptr;
        const auto found = m_ids.find(url.substr(1));
        if (found == m_ids.end()) {
            m_outside = true;
            return nullptr;
        }
        return named(found->second, name) ? found->second : nullptr;
    }
    void indexIds(Element* element)
    {
        std::string id;
        if (attribute(element, "id", id) && !id.empty())
            m_ids.emplace(id, element);
        for (const auto& c : element->children)
            indexIds(c.get());
    }
    // One geometry, read whole from the stream; Stream::Read with m_failure set when it fails.
    Stream readGeometry(Element* geometry);
    bool readLines(Element* lines, const std::string& id);
    bool readVertices(const std::vector<Element*>& verticesList, const std::string& id, Points& points);

    // The streaming parse's events.
    static void onStart(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                        int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                        const xmlChar** attributes);
    static void onEnd(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    static void onText(void* context, const xmlChar* text, int length);
    void start(const std::string& name, const xmlChar* uri, int attributeCount, const xmlChar** attributes);
    void end();
    // The part just read whole: what it says, or the model left to the model reader.
    void partRead();
    // Stops the parse: the model is the model reader's.
    void leave()
    {
        m_left = true;
        xmlStopParser(m_parser);
    }

    std::wstring m_path;
    LineModelSummary& m_summary;
    std::wstring& m_error;
    const std::function<bool()>& m_cancelled;

    xmlParserCtxtPtr m_parser = nullptr;
    bool m_left = false;
    bool m_cancelledRead = false;
    int m_depth = -1;  // of the element open last (the root 0)
    std::string m_top; // the child of the root being read
    // The part being read: its elements open, from its root down, and its root's depth.
    std::unique_ptr<Element> m_part;
    std::vector<Element*> m_open;
    int m_partDepth = 0;
    enum class Part { Asset, Geometry, Node, Scene } m_partKind = Part::Asset;
    std::unique_ptr<NumberList> m_numbers; // the list of the element open last, while its text comes
    size_t m_partNumbers = 0;              // the numbers of the geometry read so far

    // The asset's unit, read before the geometries.
    bool m_asset = false, m_unitElement = false;
    std::string m_rawUnit;
    float m_unit = 1.0f;
    bool m_unitKnown = false;
    // The geometries' ids in the order written, and the scene's nodes' geometries checked
    // against them.
    std::deque<std::string> m_geometryIds;
    std::unordered_set<std::string_view> m_geometryIdSet;
    size_t m_sceneGeometries = 0;
    bool m_visualScene = false;
    std::string m_visualSceneId;
    bool m_scene = false;
    std::string m_sceneUrl;
    // The first geometry that fails, as the model reader says it; the node layers read before it.
    std::wstring m_failure;
    std::array<bool, kDaeNodeSlots> m_nodeDefined{};
    int m_nodeCount = 0, m_highestNode = 0;
    std::vector<std::wstring> m_log;
    // The geometry being read: its elements by id.
    std::map<std::string, Element*> m_ids;
    bool m_outside = false;
    // The parse's last fault.
    struct Fault {
        int line = 0;
        std::string message;
    } m_fault;
};

bool StreamedModel::readVertices(const std::vector<Element*>& verticesList, const std::string& id, Points& points)
{
    for (Element* vertices : verticesList) {
        for (Element* input : children(vertices, "input")) {
            Element* source = follow(attribute(input, "source"), "source");
            if (!source)
                return fail(L"the vertices of " + Utf8ToWide(id) + L" do not lead to a source");
            Element* accessor = child(child(source, "technique_common"), "accessor");
            Element* array = accessor ? follow(attribute(accessor, "source"), "float_array") : nullptr;
            if (!array)
                continue;
            const std::vector<Element*> params = children(accessor, "param");
            if (params.empty())
                return fail(L"the accessor of " + Utf8ToWide(id) + L" has no params");
            if (!onlyNumbers(array))
                return false;
            const std::vector<double>& values = array->numbers;
            double declared = 0;
            if (!daetext::StrictNumber(attribute(array, "count"), declared) ||
                declared != static_cast<double>(values.size()))
                return fail(L"an array of " + Utf8ToWide(id) + L" holds " + std::to_wstring(values.size()) +
                            L" values, not its count");
            std::vector<char> axes;
            for (Element* param : params) {
                const std::string name = attribute(param, "name");
                axes.push_back(name == "X" || name == "Y" || name == "Z" ? name[0] : 0);
            }
            points.beyond.reserve(points.size() + values.size() / params.size());
            Vec3 p;
            size_t k = 0;
            for (double v : values) {
                daetext::SetAxis(p, axes[k], v);
                if (++k == params.size()) {
                    points.add(p * m_unit);
                    p = Vec3();
                    k = 0;
                }
            }
        }
    }
    return true;
}

bool StreamedModel::readLines(Element* lines, const std::string& id)
{
    std::vector<Element*> verticesRead;
    for (Element* input : children(lines, "input")) {
        Element* vertices = follow(attribute(input, "source"), "vertices");
        if (!vertices)
            return fail(L"an input of the lines of " + Utf8ToWide(id) + L" does not lead to vertices");
        verticesRead.push_back(vertices);
    }
    Points points;
    if (!readVertices(verticesRead, id, points))
        return false;
    Element* pElement = child(lines, "p");
    if (!onlyNumbers(pElement))
        return false;
    const std::vector<double> none;
    const std::vector<double>& indices = pElement ? pElement->numbers : none;
    if (indices.size() < 2)
        return fail(L"the lines of " + Utf8ToWide(id) + L" have fewer than two indices");
    size_t segments = indices.size() / 2;
    double count = 0;
    if (daetext::StrictNumber(attribute(lines, "count"), count) && count >= 1 && count == std::floor(count) &&
        count < static_cast<double>(segments))
        segments = static_cast<size_t>(count);
    for (size_t k = 0; k < 2 * segments; ++k)
        if (indices[k] < 0 || indices[k] >= static_cast<double>(points.size()) || indices[k] != std::floor(indices[k]))
            return fail(L"the lines of " + Utf8ToWide(id) + L" name a point outside their array");
    auto segmentEnd = [&](size_t j, int end) { return static_cast<size_t>(indices[2 * j + end]); };

    const std::string low = daetext::Lower(id);
    const std::wstring wid = Utf8ToWide(id);
    if (low.rfind("line-n_", 0) == 0 && low.size() >= 8) {
        const size_t bar = id.find('_', 7);
        const long n = bar == std::string::npos ? 0 : std::strtol(id.substr(7, bar - 7).c_str(), nullptr, 10);
        const bool digits = bar != std::string::npos && bar > 7 && std::isdigit(static_cast<unsigned char>(id[7]));
        if (!digits || n < 1) {
            m_log.push_back(fmt::format(L"Warning DXF->DAE : {}, il layer {} non è un nodo valido", m_path, wid));
            return true;
        }
        if (n > kDaeNodeSlots)
            return fail(fmt::format(L"the node layer {} is numbered above {}", wid, kDaeNodeSlots));
        // A node is the first segment on its layer; more segments there are logged and left out.
        if (!m_nodeDefined[static_cast<size_t>(n - 1)]) {
            if (!placeable(points, segmentEnd(0, 0), id) || !placeable(points, segmentEnd(0, 1), id))
                return false;
            m_nodeDefined[static_cast<size_t>(n - 1)] = true;
            m_highestNode = std::max(m_highestNode, static_cast<int>(n - 1));
            ++m_nodeCount;
            if (segments == 1)
                return true;
        }
        m_log.push_back(
            fmt::format(L"Warning DXF->DAE : {}, il layer {} è già definito (trovate più linee sul layer)", m_path, wid));
    } else {
        // Every id is "line-..." here (readGeometry).
        for (size_t j = 0; j < segments; ++j)
            for (int end : {0, 1}) {
                if (!placeable(points, segmentEnd(j, end), id))
                    return false;
                ++m_summary.points;
            }
    }
    return true;
}

Stream StreamedModel::readGeometry(Element* geometry)
{
    std::string id;
    // A geometry the scene could not name apart from another element (see the header), or one the
    // conversion does not write, is the model reader's to read.
    if (!attribute(geometry, "id", id) || id.rfind("line-", 0) != 0 || !m_asset)
        return Stream::LeftToModelReader;
    for (const char* end : kPartIdEnds)
        if (endsWith(id, end))
            return Stream::LeftToModelReader;
    m_geometryIds.push_back(id);
    if (!m_geometryIdSet.insert(m_geometryIds.back()).second)
        return Stream::LeftToModelReader;
    m_ids.clear();
    m_outside = false;
    indexIds(geometry);
    for (const auto& [partId, element] : m_ids)
        if (element != geometry && partId != id + "-position" && partId != id + "-position-array" &&
            partId != id + "-vertices")
            return Stream::LeftToModelReader;
    Element* mesh = child(geometry, "mesh");
    if (child(geometry, "brep") || !children(mesh, "triangles").empty())
        return Stream::LeftToModelReader;
    // A model refused already (the unit is read before any geometry) is only followed to its end.
    if (!m_failure.empty() || !m_unitKnown)
        return Stream::Read;
    for (Element* lines : children(mesh, "lines"))
        if (!readLines(lines, id))
            break;
    // A reference to an element outside the geometry: the model reader follows it through the file.
    return m_outside ? Stream::LeftToModelReader : Stream::Read;
}

void StreamedModel::onStart(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
                            const xmlChar**, int attributeCount, int, const xmlChar** attributes)
{
    auto& self = *static_cast<StreamedModel*>(context);
    if (!self.m_left)
        self.start(reinterpret_cast<const char*>(localName), uri, attributeCount, attributes);
}

void StreamedModel::onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto& self = *static_cast<StreamedModel*>(context);
    if (!self.m_left)
        self.end();
}

void StreamedModel::onText(void* context, const xmlChar* text, int length)
{
    auto& self = *static_cast<StreamedModel*>(context);
    if (self.m_left || !self.m_numbers || length <= 0)
        return;
    const size_t before = self.m_open.back()->numbers.size();
    if (!self.m_numbers->Add(reinterpret_cast<const char*>(text), static_cast<size_t>(length),
                             kGeometryNumberLimit - self.m_partNumbers))
        self.leave();
    self.m_partNumbers += self.m_open.back()->numbers.size() - before;
}

void StreamedModel::start(const std::string& name, const xmlChar* uri, int attributeCount, const xmlChar** attributes)
{
    ++m_depth;
    // The attributes as written, their references resolved by the parse (five values each: name,
    // prefix, namespace, start and end of the value).
    auto attributesOf = [attributeCount, attributes](Element& element) {
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar* const* a = attributes + 5 * i;
            element.attributes.emplace_back(reinterpret_cast<const char*>(a[0]),
                                            std::string(reinterpret_cast<const char*>(a[3]),
                                                        static_cast<size_t>(a[4] - a[3])));
        }
    };
    auto startPart = [&](Part kind) {
        m_partKind = kind;
        m_part = std::make_unique<Element>();
        m_part->name = name;
        attributesOf(*m_part);
        m_open.assign(1, m_part.get());
        m_partDepth = m_depth;
        m_partNumbers = 0;
    };
    if (m_part) {
        // An element of the part: a list's numbers are read as its text comes, unless the model is
        // refused already or its unit unknown (the geometry is then only followed to its end).
        m_numbers.reset();
        auto element = std::make_unique<Element>();
        element->name = name;
        attributesOf(*element);
        Element* added = element.get();
        m_open.back()->children.push_back(std::move(element));
        m_open.push_back(added);
        if (m_partKind == Part::Geometry && (name == "float_array" || name == "p") && m_failure.empty() &&
            m_unitKnown) {
            m_numbers = std::make_unique<NumberList>(added->numbers);
            // Room for the numbers the list says it holds (an array's count, its lines' two a
            // segment), within what a geometry may hold: a list grown as it comes held it twice
            // while it grew.
            double declared = 0;
            if (name == "float_array")
                daetext::StrictNumber(attribute(added, "count"), declared);
            else if (m_open.size() >= 2 && daetext::StrictNumber(attribute(m_open[m_open.size() - 2], "count"), declared))
                declared *= 2;
            const size_t room = kGeometryNumberLimit - m_partNumbers;
            if (declared > 0)
                added->numbers.reserve(declared < static_cast<double>(room) ? static_cast<size_t>(declared) : room);
        }
        return;
    }
    if (m_depth == 0) {
        // The root.
        if (name != "COLLADA" || !uri || std::strcmp(reinterpret_cast<const char*>(uri), kCollada15Namespace) != 0)
            return leave();
        Element root;
        attributesOf(root);
        std::string rootId;
        if (attribute(&root, "id", rootId))
            return leave();
        return;
    }
    if (m_depth == 1) {
        if (name == "asset" && !m_asset && m_geometryIds.empty()) {
            m_asset = true;
            return startPart(Part::Asset);
        }
        if ((name == "library_geometries" && m_geometryIds.empty() && !m_visualScene) ||
            (name == "library_visual_scenes" && !m_visualScene)) {
            if (attributeCount > 0)
                return leave();
            m_top = name;
            return;
        }
        if (name == "scene" && !m_scene) {
            m_scene = true;
            return startPart(Part::Scene);
        }
        return leave();
    }
    if (m_depth == 2 && m_top == "library_geometries" && name == "geometry") {
        if (m_cancelled && m_cancelled()) {
            m_cancelledRead = true;
            xmlStopParser(m_parser);
            return;
        }
        return startPart(Part::Geometry);
    }
    if (m_depth == 2 && m_top == "library_visual_scenes" && name == "visual_scene" && !m_visualScene) {
        m_visualScene = true;
        Element scene;
        attributesOf(scene);
        attribute(&scene, "id", m_visualSceneId);
        // The visual scene's id must not be one a geometry or its parts could hold.
        if (m_visualSceneId.empty() || m_visualSceneId.rfind("line-", 0) == 0)
            return leave();
        return;
    }
    if (m_depth == 3 && m_top == "library_visual_scenes" && name == "node")
        return startPart(Part::Node);
    leave();
}

void StreamedModel::end()
{
    if (m_part) {
        if (m_numbers) {
            const size_t before = m_open.back()->numbers.size();
            if (!m_numbers->End(kGeometryNumberLimit - m_partNumbers))
                leave();
            m_partNumbers += m_open.back()->numbers.size() - before;
            m_numbers.reset();
        }
        if (m_depth-- > m_partDepth) {
            m_open.pop_back();
            return;
        }
        if (!m_left)
            partRead();
        m_part.reset();
        m_open.clear();
        return;
    }
    if (m_depth-- == 1)
        m_top.clear();
}

void StreamedModel::partRead()
{
    Element* part = m_part.get();
    switch (m_partKind) {
    case Part::Asset: {
        if (holdsId(part))
            return leave();
        Element* unit = child(part, "unit");
        m_unitElement = unit != nullptr;
        if (unit)
            attribute(unit, "meter", m_rawUnit);
        double value = 0;
        m_unitKnown = m_unitElement && !m_rawUnit.empty() && daetext::StrictNumber(m_rawUnit, value) && value > 0 &&
                      std::isfinite(static_cast<float>(value));
        m_unit = static_cast<float>(value);
        return;
    }
    case Part::Scene: {
        if (holdsId(part))
            return leave();
        Element* instance = child(part, "instance_visual_scene");
        m_sceneUrl = instance ? attribute(instance, "url") : std::string();
        if (!instance)
            m_scene = false;
        return;
    }
    case Part::Geometry:
        if (readGeometry(part) == Stream::LeftToModelReader)
            leave();
        return;
    case Part::Node:
        // Each node names the geometries in the order they were written.
        for (Element* instance : children(part, "instance_geometry")) {
            if (m_sceneGeometries >= m_geometryIds.size() ||
                attribute(instance, "url") != "#" + m_geometryIds[m_sceneGeometries])
                return leave();
            ++m_sceneGeometries;
        }
        return;
    }
}

Stream StreamedModel::Run(bool& accepted)
{
    accepted = false;
    platform::File file;
    if (!OpenFileForRead(m_path, file) || file.Size() <= 0) {
        m_error = L"the COLLADA file " + m_path + L" cannot be read";
        return Stream::Read;
    }
    // A parse of events, pulled from the file as it goes: it reads a text in pieces and holds none
    // whole, so that a text of any length the conversion writes (one layer of kDxfSegmentLimit
    // segments passes the 10,000,000 bytes the library's own tree takes in one text) is read, and
    // never more of it than its numbers.
    xmlSAXHandler events{};
    events.initialized = XML_SAX2_MAGIC;
    events.startElementNs = &StreamedModel::onStart;
    events.endElementNs = &StreamedModel::onEnd;
    events.characters = &StreamedModel::onText;
    events.ignorableWhitespace = &StreamedModel::onText;
    ModelStream stream;
    stream.file = &file;
    xmlInitParser();
    m_parser = xmlCreateIOParserCtxt(&events, this, &readPiece, &closeNothing, &stream, XML_CHAR_ENCODING_NONE);
    if (!m_parser)
        return Stream::LeftToModelReader;
    struct ParserFree {
        void operator()(xmlParserCtxtPtr parser) const { xmlFreeParserCtxt(parser); }
    };
    const std::unique_ptr<xmlParserCtxt, ParserFree> parser(m_parser);
    // References resolved as the model reader's tree resolves them (no document type reaches the
    // parse: only the XML's own).
    xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
    m_parser->sax->serror = [](void* context, xmlErrorPtr e) {
        if (!e || e->level < XML_ERR_ERROR)
            return;
        auto& self = *static_cast<StreamedModel*>(context);
        self.m_fault.line = e->line;
        self.m_fault.message = e->message ? e->message : "not well-formed";
    };
    xmlParseDocument(m_parser);
    if (m_cancelledRead) {
        m_summary.cancelled = true;
        m_error = L"the read-back of the COLLADA file " + m_path + L" was cancelled";
        return Stream::Read;
    }
    if (m_left || stream.declaration)
        return Stream::LeftToModelReader;
    if (!m_parser->wellFormed || !m_fault.message.empty()) {
        // A parse that stops at a fault (as a model cut short ends): said as the model reader says
        // it.
        std::string message = m_fault.message.empty() ? std::string("not well-formed") : m_fault.message;
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        const std::wstring why = fmt::format(L"line {}: {}", m_fault.line, Utf8ToWide(message));
        WriteLog(L"COLLADA: {} is not well-formed XML ({})", m_path, why);
        m_error = L"the COLLADA file " + m_path + L" is not well-formed XML (" + why + L")";
        return Stream::Read;
    }
    // Every geometry named by the scene, once, in the order written: the model reader reads them
    // in this order too.
    if (m_sceneGeometries != m_geometryIds.size())
        return Stream::LeftToModelReader;
    // What the model reader finds wrong, in the order it looks.
    std::wstring refusal;
    if (!m_asset)
        refusal = L"no asset";
    else if (!m_unitElement || m_rawUnit.empty())
        refusal = L"no unit in the asset";
    else if (!m_unitKnown)
        refusal = L"the unit's meter \"" + Utf8ToWide(m_rawUnit) + L"\" is not a positive number";
    else if (!m_scene)
        refusal = L"no scene with an instance_visual_scene";
    else if (!m_visualScene || m_sceneUrl != "#" + m_visualSceneId)
        refusal = L"the instance_visual_scene does not lead to a visual_scene";
    if (!refusal.empty()) {
        m_error = L"the COLLADA file " + m_path + L": " + refusal;
        return Stream::Read;
    }
    WriteLogLines(m_log);
    if (!m_failure.empty()) {
        m_error = m_failure;
        return Stream::Read;
    }
    if (m_nodeCount == 0) {
        WriteLog(L"Error DXF->DAE : {}, nodo/i non trovati", m_path);
        m_error = L"the COLLADA file " + m_path + L": no connection node";
        return Stream::Read;
    }
    if (m_nodeCount != m_highestNode + 1) {
        WriteLog(L"Error DXF->DAE : {}, layer nodi non validi", m_path);
        m_error = L"the COLLADA file " + m_path + L": the node layers are not numbered 1, 2, 3 ...";
        return Stream::Read;
    }
    m_summary.nodeCount = m_nodeCount;
    accepted = true;
    return Stream::Read;
}

} // namespace

bool ReadBackLineModel(const std::wstring& path, LineModelSummary& summary, std::wstring& error,
                       const std::function<bool()>& cancelled)
{
    summary = LineModelSummary();
    error.clear();
    bool accepted = false;
    {
        LineModelSummary streamed;
        StreamedModel model(path, streamed, error, cancelled);
        if (model.Run(accepted) == Stream::Read) {
            if (accepted)
                summary = streamed;
            summary.streamed = true;
            summary.cancelled = streamed.cancelled;
            return accepted;
        }
    }
    error.clear();
    if (cancelled && cancelled()) {
        summary.cancelled = true;
        error = L"the read-back of the COLLADA file " + path + L" was cancelled";
        return false;
    }
    DaeModelData data;
    if (!ReadDaeModel(path, data, error, DaeReader::XmlParse))
        return false;
    summary.nodeCount = data.nodeCount;
    summary.points = data.points.size();
    return true;
}
