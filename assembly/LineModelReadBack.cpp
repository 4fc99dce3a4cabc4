#include "assembly/LineModelReadBack.h"

#include "core/FilePaths.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/model/DaeText.h"
#include "document/model/Model.h"
#include "platform/Files.h"

#include <libxml/xmlreader.h>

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
#include <unordered_set>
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

bool named(const xmlNode* element, const char* name)
{
    return element && element->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(element->name), name) == 0;
}

xmlNode* child(xmlNode* element, const char* name)
{
    for (xmlNode* n = element ? element->children : nullptr; n; n = n->next)
        if (named(n, name))
            return n;
    return nullptr;
}

std::vector<xmlNode*> children(xmlNode* element, const char* name)
{
    std::vector<xmlNode*> out;
    for (xmlNode* n = element ? element->children : nullptr; n; n = n->next)
        if (named(n, name))
            out.push_back(n);
    return out;
}

xmlNode* firstChildElement(xmlNode* element)
{
    for (xmlNode* n = element ? element->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

// The attribute's value as written, as the model reader takes it; false when there is none.
bool attribute(const xmlNode* element, const char* name, std::string& out)
{
    for (const xmlAttr* a = element ? element->properties : nullptr; a; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0)
            continue;
        const xmlNode* value = a->children;
        if (value && !value->next && value->type == XML_TEXT_NODE) {
            out = value->content ? reinterpret_cast<const char*>(value->content) : "";
        } else {
            std::unique_ptr<xmlChar, decltype(xmlFree)> text(xmlNodeListGetString(element->doc, value, 1), xmlFree);
            out = text ? reinterpret_cast<const char*>(text.get()) : "";
        }
        return true;
    }
    out.clear();
    return false;
}

std::string attribute(const xmlNode* element, const char* name)
{
    std::string value;
    attribute(element, name, value);
    return value;
}

// The element's own text.
std::string charData(const xmlNode* element)
{
    std::string text;
    for (const xmlNode* n = element ? element->children : nullptr; n; n = n->next)
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            text += reinterpret_cast<const char*>(n->content);
    return text;
}

// Whether an element of the subtree (the element itself included) holds an id.
bool holdsId(xmlNode* element)
{
    std::string id;
    if (attribute(element, "id", id))
        return true;
    for (xmlNode* n = element->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && holdsId(n))
            return true;
    return false;
}

// The file as the streaming parse reads it, a piece at a time.
int readPiece(void* context, char* buffer, int length)
{
    const long long n = static_cast<platform::File*>(context)->Read(buffer, static_cast<size_t>(length));
    return n < 0 ? -1 : static_cast<int>(n);
}

int closeNothing(void*)
{
    return 0;
}

struct ReaderFree {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

// Where the streaming read ends: the model read (its answer stands), or left to the model reader.
enum class Stream { Read, LeftToModelReader };

class StreamedModel
{
  public:
    StreamedModel(const std::wstring& path, LineModelSummary& summary, std::wstring& error)
        : m_path(path), m_summary(summary), m_error(error)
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
    bool onlyNumbers(xmlNode* element)
    {
        xmlNode* inner = firstChildElement(element);
        if (!inner)
            return true;
        return fail(L"the element <" + Utf8ToWide(reinterpret_cast<const char*>(element->name)) +
                    L"> holds an element <" + Utf8ToWide(reinterpret_cast<const char*>(inner->name)) +
                    L">; it may hold numbers only");
    }
    bool placeable(const Vec3& p, const std::string& id)
    {
        for (double v : {p.x, p.y, p.z})
            if (!(std::fabs(v) <= kModelCoordinateLimit))
                return fail(fmt::format(L"a point of {} lies at {:g} m, beyond the {:g} m a model can hold",
                                        Utf8ToWide(id), v, kModelCoordinateLimit));
        return true;
    }
    // The element of the geometry being read with the id a url names ("#id"), when it is named
    // name; null when it is another. Sets m_outside when the geometry holds no element of that id.
    xmlNode* follow(const std::string& url, const char* name)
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
    void indexIds(xmlNode* element)
    {
        std::string id;
        if (attribute(element, "id", id) && !id.empty())
            m_ids.emplace(id, element);
        for (xmlNode* n = element->children; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE)
                indexIds(n);
    }
    // One geometry, expanded from the stream; Stream::Read with m_failure set when it fails.
    Stream readGeometry(xmlNode* geometry);
    bool readLines(xmlNode* lines, const std::string& id);
    bool readVertices(const std::vector<xmlNode*>& verticesList, const std::string& id, std::vector<Vec3>& points);

    std::wstring m_path;
    LineModelSummary& m_summary;
    std::wstring& m_error;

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
    std::map<std::string, xmlNode*> m_ids;
    bool m_outside = false;
};

bool StreamedModel::readVertices(const std::vector<xmlNode*>& verticesList, const std::string& id,
                                 std::vector<Vec3>& points)
{
    for (xmlNode* vertices : verticesList) {
        for (xmlNode* input : children(vertices, "input")) {
            xmlNode* source = follow(attribute(input, "source"), "source");
            if (!source)
                return fail(L"the vertices of " + Utf8ToWide(id) + L" do not lead to a source");
            xmlNode* accessor = child(child(source, "technique_common"), "accessor");
            xmlNode* array = accessor ? follow(attribute(accessor, "source"), "float_array") : nullptr;
            if (!array)
                continue;
            const std::vector<xmlNode*> params = children(accessor, "param");
            if (params.empty())
                return fail(L"the accessor of " + Utf8ToWide(id) + L" has no params");
            if (!onlyNumbers(array))
                return false;
            const std::vector<double> values = daetext::Numbers(charData(array));
            double declared = 0;
            if (!daetext::StrictNumber(attribute(array, "count"), declared) ||
                declared != static_cast<double>(values.size()))
                return fail(L"an array of " + Utf8ToWide(id) + L" holds " + std::to_wstring(values.size()) +
                            L" values, not its count");
            std::vector<char> axes;
            for (xmlNode* param : params) {
                const std::string name = attribute(param, "name");
                axes.push_back(name == "X" || name == "Y" || name == "Z" ? name[0] : 0);
            }
            Vec3 p;
            size_t k = 0;
            for (double v : values) {
                daetext::SetAxis(p, axes[k], v);
                if (++k == params.size()) {
                    points.push_back(p);
                    p = Vec3();
                    k = 0;
                }
            }
        }
    }
    return true;
}

bool StreamedModel::readLines(xmlNode* lines, const std::string& id)
{
    std::vector<xmlNode*> verticesRead;
    for (xmlNode* input : children(lines, "input")) {
        xmlNode* vertices = follow(attribute(input, "source"), "vertices");
        if (!vertices)
            return fail(L"an input of the lines of " + Utf8ToWide(id) + L" does not lead to vertices");
        verticesRead.push_back(vertices);
    }
    std::vector<Vec3> points;
    if (!readVertices(verticesRead, id, points))
        return false;
    xmlNode* pElement = child(lines, "p");
    if (!onlyNumbers(pElement))
        return false;
    const std::vector<double> indices = pElement ? daetext::Numbers(charData(pElement)) : std::vector<double>();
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
    auto segmentEnd = [&](size_t j, int end) { return points[static_cast<size_t>(indices[2 * j + end])]; };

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
            if (!placeable(segmentEnd(0, 0) * m_unit, id) || !placeable(segmentEnd(0, 1) * m_unit, id))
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
                if (!placeable(segmentEnd(j, end) * m_unit, id))
                    return false;
                ++m_summary.points;
            }
    }
    return true;
}

Stream StreamedModel::readGeometry(xmlNode* geometry)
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
    xmlNode* mesh = child(geometry, "mesh");
    if (child(geometry, "brep") || !children(mesh, "triangles").empty())
        return Stream::LeftToModelReader;
    // A model refused already (the unit is read before any geometry) is only followed to its end.
    if (!m_failure.empty() || !m_unitKnown)
        return Stream::Read;
    for (xmlNode* lines : children(mesh, "lines"))
        if (!readLines(lines, id))
            break;
    // A reference to an element outside the geometry: the model reader follows it through the file.
    return m_outside ? Stream::LeftToModelReader : Stream::Read;
}

Stream StreamedModel::Run(bool& accepted)
{
    accepted = false;
    platform::File file;
    if (!OpenFileForRead(m_path, file) || file.Size() <= 0) {
        m_error = L"the COLLADA file " + m_path + L" cannot be read";
        return Stream::Read;
    }
    // The parse's last fault, as the model reader names a file that is not well-formed.
    struct Fault {
        int line = 0;
        std::string message;
    } fault;
    std::unique_ptr<xmlTextReader, ReaderFree> reader(
        xmlReaderForIO(&readPiece, &closeNothing, &file, "model.dae", nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
    if (!reader)
        return Stream::LeftToModelReader;
    xmlTextReaderSetStructuredErrorHandler(
        reader.get(),
        [](void* context, xmlErrorPtr e) {
            if (!e || e->level < XML_ERR_ERROR)
                return;
            auto& f = *static_cast<Fault*>(context);
            f.line = e->line;
            f.message = e->message ? e->message : "not well-formed";
        },
        &fault);
    xmlTextReaderPtr r = reader.get();
    // A parse that stops at a fault (as a model cut short ends): said as the model reader says it.
    auto notWellFormed = [&]() {
        std::string message = fault.message.empty() ? std::string("not well-formed") : fault.message;
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        const std::wstring why = fmt::format(L"line {}: {}", fault.line, Utf8ToWide(message));
        WriteLog(L"COLLADA: {} is not well-formed XML ({})", m_path, why);
        m_error = L"the COLLADA file " + m_path + L" is not well-formed XML (" + why + L")";
        return Stream::Read;
    };
    // An element that cannot be read whole: a fault of the parse, or something else to the model
    // reader.
    auto cannotExpand = [&]() { return fault.message.empty() ? Stream::LeftToModelReader : notWellFormed(); };
    auto localName = [r]() {
        const xmlChar* name = xmlTextReaderConstLocalName(r);
        return std::string(name ? reinterpret_cast<const char*>(name) : "");
    };
    // The root element.
    int status = xmlTextReaderRead(r);
    while (status == 1 && xmlTextReaderNodeType(r) != XML_READER_TYPE_ELEMENT)
        status = xmlTextReaderRead(r);
    if (status == 1) {
        const xmlChar* uri = xmlTextReaderConstNamespaceUri(r);
        if (localName() != "COLLADA" || !uri || std::strcmp(reinterpret_cast<const char*>(uri), kCollada15Namespace) != 0)
            return Stream::LeftToModelReader;
        std::string rootId;
        if (attribute(xmlTextReaderCurrentNode(r), "id", rootId))
            return Stream::LeftToModelReader;
        status = xmlTextReaderIsEmptyElement(r) == 1 ? 0 : xmlTextReaderRead(r);
    }
    std::string top; // the child of the root being read
    while (status == 1) {
        const int type = xmlTextReaderNodeType(r);
        const int depth = xmlTextReaderDepth(r);
        if (type == XML_READER_TYPE_END_ELEMENT && depth == 1)
            top.clear();
        if (type != XML_READER_TYPE_ELEMENT) {
            status = xmlTextReaderRead(r);
            continue;
        }
        const std::string name = localName();
        const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
        if (depth == 1) {
            if (name == "asset" && !m_asset && m_geometryIds.empty()) {
                m_asset = true;
                xmlNode* asset = xmlTextReaderExpand(r);
                if (!asset)
                    return cannotExpand();
                if (holdsId(asset))
                    return Stream::LeftToModelReader;
                xmlNode* unit = child(asset, "unit");
                m_unitElement = unit != nullptr;
                if (unit) {
                    std::unique_ptr<xmlChar, decltype(xmlFree)> meter(xmlGetProp(unit, BAD_CAST "meter"), xmlFree);
                    m_rawUnit = meter ? reinterpret_cast<const char*>(meter.get()) : "";
                }
                double value = 0;
                m_unitKnown = m_unitElement && !m_rawUnit.empty() && daetext::StrictNumber(m_rawUnit, value) &&
                              value > 0 && std::isfinite(static_cast<float>(value));
                m_unit = static_cast<float>(value);
                status = xmlTextReaderNext(r);
                continue;
            }
            if ((name == "library_geometries" && m_geometryIds.empty() && !m_visualScene) ||
                (name == "library_visual_scenes" && !m_visualScene)) {
                if (xmlTextReaderHasAttributes(r) == 1)
                    return Stream::LeftToModelReader;
                top = empty ? std::string() : name;
                status = xmlTextReaderRead(r);
                continue;
            }
            if (name == "scene" && !m_scene) {
                m_scene = true;
                xmlNode* scene = xmlTextReaderExpand(r);
                if (!scene)
                    return cannotExpand();
                if (holdsId(scene))
                    return Stream::LeftToModelReader;
                xmlNode* instance = child(scene, "instance_visual_scene");
                m_sceneUrl = instance ? attribute(instance, "url") : std::string();
                if (!instance)
                    m_scene = false;
                status = xmlTextReaderNext(r);
                continue;
            }
            return Stream::LeftToModelReader;
        }
        if (depth == 2 && top == "library_geometries" && name == "geometry") {
            xmlNode* geometry = xmlTextReaderExpand(r);
            if (!geometry)
                return cannotExpand();
            if (readGeometry(geometry) == Stream::LeftToModelReader)
                return Stream::LeftToModelReader;
            status = xmlTextReaderNext(r);
            continue;
        }
        if (depth == 2 && top == "library_visual_scenes" && name == "visual_scene" && !m_visualScene) {
            m_visualScene = true;
            attribute(xmlTextReaderCurrentNode(r), "id", m_visualSceneId);
            // The visual scene's id must not be one a geometry or its parts could hold.
            if (m_visualSceneId.empty() || m_visualSceneId.rfind("line-", 0) == 0)
                return Stream::LeftToModelReader;
            status = xmlTextReaderRead(r);
            continue;
        }
        if (depth == 3 && top == "library_visual_scenes" && name == "node") {
            // Each node names the geometries in the order they were written.
            xmlNode* node = xmlTextReaderExpand(r);
            if (!node)
                return cannotExpand();
            for (xmlNode* instance : children(node, "instance_geometry")) {
                if (m_sceneGeometries >= m_geometryIds.size() ||
                    attribute(instance, "url") != "#" + m_geometryIds[m_sceneGeometries])
                    return Stream::LeftToModelReader;
                ++m_sceneGeometries;
            }
            status = xmlTextReaderNext(r);
            continue;
        }
        return Stream::LeftToModelReader;
    }
    if (status != 0)
        return notWellFormed();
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

bool ReadBackLineModel(const std::wstring& path, LineModelSummary& summary, std::wstring& error)
{
    summary = LineModelSummary();
    error.clear();
    bool accepted = false;
    {
        LineModelSummary streamed;
        StreamedModel model(path, streamed, error);
        if (model.Run(accepted) == Stream::Read) {
            if (accepted)
                summary = streamed;
            summary.streamed = true;
            return accepted;
        }
    }
    error.clear();
    DaeModelData data;
    if (!ReadDaeModel(path, data, error, DaeReader::XmlParse))
        return false;
    summary.nodeCount = data.nodeCount;
    summary.points = data.points.size();
    return true;
}
