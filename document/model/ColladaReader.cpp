#include "document/model/ColladaReader.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/model/ColladaReaderModule.h"
#include "document/model/DaeText.h"
#include "document/model/Model.h"
#include "document/model/ModelReaders.h"
#include "platform/SystemInfo.h"

#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/xchar.h>
#include <limits>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>

namespace
{

// The namespace of COLLADA 1.5 documents; a document of another version (1.4.1 has its own) is
// refused.
const char* const kCollada15Namespace = "http://www.collada.org/2008/03/COLLADASchema";

// The module that calls the COLLADA library, loaded at the first file read through the library
// and kept for the process (ColladaReaderModule.h). It is looked for beside the object that holds
// this reader (the program, or a shared object linking it), never on a search path: the path of
// that object as the loader mapped it, or for the program itself the system's link to its file
// (dladdr would give the program's first argument, which its starter chooses).
struct LoadedModule {
    const ColladaModuleTable* table = nullptr;
    std::wstring why; // when table is null: the module's path and the loader's message
};

// The library's tens of thousands of symbol relocations point mostly into itself and the few
// libraries it links. Bound deep, each is looked up in the module's own libraries first instead of
// through every library of the program (a hundred in the window program): the module loads in a
// quarter of the time. The module uses nothing of the program's, and the program replaces no
// function of the libraries they share (the allocator among them), so the bindings are the same.
// A sanitizer's runtime replaces the allocator in the program and refuses modules bound deep.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVRA_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TOVRA_SANITIZED_BUILD 1
#endif
#endif
#ifdef TOVRA_SANITIZED_BUILD
constexpr int kModuleOpenFlags = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kModuleOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

std::filesystem::path readerFolder()
{
    Dl_info info{};
    link_map* object = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&ReadDaeModel), &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) &&
        object && object->l_name && object->l_name[0] == '/')
        return std::filesystem::path(object->l_name).parent_path();
    return std::filesystem::path(platform::ExecutablePath()).parent_path();
}

LoadedModule loadModule()
{
    LoadedModule loaded;
    const std::filesystem::path folder = readerFolder();
    if (folder.empty()) {
        loaded.why = L"the folder of the program is unknown";
        return loaded;
    }
    const std::filesystem::path path = folder / kColladaModuleFile;
    void* handle = dlopen(path.c_str(), kModuleOpenFlags);
    const auto entry = handle ? reinterpret_cast<ColladaModuleEntry>(dlsym(handle, kColladaModuleEntry)) : nullptr;
    if (!entry) {
        const char* text = dlerror();
        loaded.why = L"the model reader's module " + path.wstring() + L" cannot be loaded (" +
                     Utf8ToWide(text ? text : "no reason given") + L")";
        if (handle)
            dlclose(handle);
        return loaded;
    }
    loaded.table = entry();
    return loaded;
}

const LoadedModule& colladaModule()
{
    // Made once, whichever thread asks first; the module stays loaded to the end of the process.
    static const LoadedModule loaded = loadModule();
    return loaded;
}

// The library's messages about one file go to the log.
void logLibraryMessage(const char* message)
{
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    WriteLog(L"COLLADA: {}", Utf8ToWide(text));
}

// The two trees a file is walked over: the COLLADA library's elements, and the XML parse.
// Each gives the same few answers about an element (its name, children, attributes, text and
// number arrays), so one walk reads both.
struct LibraryTree {
    using Element = ColladaElement;
    static const ColladaModuleTable& library() { return *colladaModule().table; }
    static bool Named(Element* element, const char* name) { return std::strcmp(library().name(element), name) == 0; }
    // The first child element called name (nullptr when there is none or element is nullptr).
    static Element* Child(Element* element, const char* name)
    {
        return element ? library().child(element, name) : nullptr;
    }
    static std::vector<Element*> Children(Element* element, const char* name = nullptr)
    {
        std::vector<Element*> out;
        if (element)
            library().children(element, name, out);
        return out;
    }
    // The attribute's value as the library holds it ("" when the element has none).
    static std::string Attribute(Element* element, const char* name)
    {
        return element ? library().attribute(element, name) : std::string();
    }
    // The element's own text.
    static std::string CharData(Element* element) { return element ? library().charData(element) : std::string(); }
    static std::vector<double> StoredNumbers(Element* element);
    static std::string Name(Element* element) { return library().name(element); }
    static Element* FirstChildElement(Element* element) { return library().firstChild(element); }
};

struct XmlTree {
    using Element = xmlNode;
    static bool Named(const Element* element, const char* name)
    {
        return std::strcmp(reinterpret_cast<const char*>(element->name), name) == 0;
    }
    static Element* Child(Element* element, const char* name)
    {
        for (Element* n = element ? element->children : nullptr; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE && Named(n, name))
                return n;
        return nullptr;
    }
    static std::vector<Element*> Children(Element* element, const char* name = nullptr)
    {
        std::vector<Element*> out;
        for (Element* n = element ? element->children : nullptr; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE && (!name || Named(n, name)))
                out.push_back(n);
        return out;
    }
    // The attribute's value as written ("" when the element has none).
    static std::string Attribute(const Element* element, const char* name)
    {
        for (const xmlAttr* a = element ? element->properties : nullptr; a; a = a->next) {
            if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0)
                continue;
            const xmlNode* value = a->children;
            if (value && !value->next && value->type == XML_TEXT_NODE)
                return value->content ? reinterpret_cast<const char*>(value->content) : "";
            std::unique_ptr<xmlChar, decltype(xmlFree)> text(xmlNodeListGetString(element->doc, value, 1), xmlFree);
            return text ? reinterpret_cast<const char*>(text.get()) : "";
        }
        return {};
    }
    // The element's own text (its text children, without the text of child elements).
    static std::string CharData(const Element* element)
    {
        std::string text;
        for (const xmlNode* n = element ? element->children : nullptr; n; n = n->next)
            if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
                text += reinterpret_cast<const char*>(n->content);
        return text;
    }
    static std::vector<double> StoredNumbers(Element* element);
    static std::string Name(const Element* element) { return reinterpret_cast<const char*>(element->name); }
    static Element* FirstChildElement(Element* element)
    {
        for (Element* n = element->children; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE)
                return n;
        return nullptr;
    }
};

template <class Tree>
void indexIds(typename Tree::Element* element, std::map<std::string, typename Tree::Element*>& ids)
{
    // Depth first in document order, without recursion (a document may nest deeply).
    std::vector<typename Tree::Element*> stack{element};
    while (!stack.empty()) {
        typename Tree::Element* e = stack.back();
        stack.pop_back();
        const std::string id = Tree::Attribute(e, "id");
        if (!id.empty())
            ids.emplace(id, e);
        const std::vector<typename Tree::Element*> kids = Tree::Children(e);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
}

// The values of an array element as the library stored them when it read the file: a float_array's
// doubles, a p's indices; the text of any other element read as numbers. A value that is no finite
// number ends them, as it ends a list read from text.
std::vector<double> LibraryTree::StoredNumbers(Element* element)
{
    std::vector<double> out;
    if (!element || library().storedNumbers(element, out))
        return out;
    return daetext::Numbers(CharData(element));
}

// The values of an array element read from its text.
std::vector<double> XmlTree::StoredNumbers(Element* element)
{
    return element ? daetext::Numbers(CharData(element)) : std::vector<double>();
}

// The name attribute of each param: the axis it gives ('X', 'Y', 'Z'; 0 for any other name).
template <class Tree> std::vector<char> paramAxes(const std::vector<typename Tree::Element*>& params)
{
    std::vector<char> axes;
    axes.reserve(params.size());
    for (typename Tree::Element* param : params) {
        const std::string name = Tree::Attribute(param, "name");
        axes.push_back(name == "X" || name == "Y" || name == "Z" ? name[0] : 0);
    }
    return axes;
}

// The document the bytes hold, or nullptr with why they are not a well-formed XML document.
// Parsed without entity substitution or network access.
struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
std::unique_ptr<xmlDoc, DocumentFree> parseXml(const std::string& bytes, std::wstring& why)
{
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        why = L"it is too large to read";
        return nullptr;
    }
    xmlParserCtxt* parser = xmlNewParserCtxt();
    if (!parser) {
        why = L"no memory to read it";
        return nullptr;
    }
    // What the parse finds wrong is read from the context below; libxml2 writes some faults on
    // standard error whatever the options say unless they have a handler of their own.
    if (parser->sax)
        parser->sax->serror = [](void*, xmlErrorPtr) {};
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        xmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()), "model.dae", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
    if (!doc) {
        const xmlError* e = xmlCtxtGetLastError(parser);
        std::string text = e && e->message ? e->message : "not well-formed";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        why = fmt::format(L"line {}: {}", e ? e->line : 0, Utf8ToWide(text));
    }
    xmlFreeParserCtxt(parser);
    return doc;
}

// The first child element of parent called name in the XML parse.
xmlNode* xmlChild(xmlNode* parent, const char* name)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0)
            return n;
    return nullptr;
}

// Whether the XML parse holds a COLLADA 1.5 document: root COLLADA in the 1.5 namespace.
bool collada15(xmlNode* root)
{
    return root && std::strcmp(reinterpret_cast<const char*>(root->name), "COLLADA") == 0 && root->ns &&
           root->ns->href && std::strcmp(reinterpret_cast<const char*>(root->ns->href), kCollada15Namespace) == 0;
}

// The meter attribute of COLLADA/asset/unit as written in the file (the COLLADA library keeps the
// schema's default 1 for text that is no number, so the file itself is read); false when the
// element or the attribute is missing.
bool rawUnitText(xmlNode* root, std::string& out)
{
    xmlNode* unit = xmlChild(xmlChild(root, "asset"), "unit");
    if (!unit)
        return false;
    std::unique_ptr<xmlChar, decltype(xmlFree)> meter(xmlGetProp(unit, reinterpret_cast<const xmlChar*>("meter")),
                                                      xmlFree);
    if (!meter)
        return false;
    out = reinterpret_cast<const char*>(meter.get());
    return true;
}

// The turns of node lines along the axes, which nearly every model's are, with the cosine and
// sine std::cos and std::sin give for them (of the turn in radians, a * 0.017453292): a model
// whose nodes all lie along the axes is read without calling either. The first call of one in a
// process has its code and tables in the maths library read in, which takes longer than reading
// a small model whole.
struct AxisTurn {
    float degrees;
    double cosine;
    double sine;
};
constexpr AxisTurn kAxisTurns[] = {
    {-0x1.64e64ap-20f, 0x1.ffffffffffffep-1, -0x1.8ea91f1471d1ep-26}, // up the Y axis (lineTurn)
    {-90.0f, 0x1.91f710e8d312fp-25, -0x1.ffffffffffff6p-1},            // along +X
    {90.0f, 0x1.91f710e8d312fp-25, 0x1.ffffffffffff6p-1},              // along -X
    {-180.0f, -0x1.fffffffffffd9p-1, -0x1.91f710e8d3127p-24},          // down the Y axis
};

// The turn of a numbered node's line from its first end to its second, (dx, dy), in degrees: the
// angle of std::atan2(dy, dx) less 90 degrees, as a float. Along an axis the angle is the one
// std::atan2 gives there, without calling it: +-pi/2 up or down the Y axis (dx zero), 0 along +X
// and pi along -X (dy +0; -0 along -X is -pi).
float lineTurn(double dx, double dy)
{
    constexpr double kHalfPi = 0x1.921fb54442d18p+0, kPi = 0x1.921fb54442d18p+1;
    double angle = 0;
    if (dx == 0 && (dy > 0 || dy < 0))
        angle = dy > 0 ? kHalfPi : -kHalfPi;
    else if (dy == 0 && !std::signbit(dy) && (dx > 0 || dx < 0))
        angle = dx > 0 ? 0.0 : kPi;
    else
        angle = std::atan2(dy, dx);
    return static_cast<float>(angle * 180.0 / 3.1415927 - 90.0);
}

// Frame with origin o whose Y axis is turned by a degrees about Z.
Matrice nodeFrame(const Vec3& o, float a)
{
    if (a == 0)
        return Matrice::Set(1, 0, 0, 0, 1, 0, 0, 0, 1, o.x, o.y, o.z);
    double c = 0, s = 0;
    bool known = false;
    for (const AxisTurn& turn : kAxisTurns)
        if (turn.degrees == a) {
            c = turn.cosine;
            s = turn.sine;
            known = true;
        }
    if (!known) {
        const double r = a * 0.017453292;
        c = std::cos(r);
        s = std::sin(r);
    }
    return Matrice::Set(c, s, 0, -s, c, 0, 0, 0, 1, o.x, o.y, o.z);
}

template <class Tree> class DaeWalk
{
    using Element = typename Tree::Element;
    static Element* child(Element* element, const char* name) { return Tree::Child(element, name); }
    static std::vector<Element*> children(Element* element, const char* name) { return Tree::Children(element, name); }
    static std::string attribute(Element* element, const char* name) { return Tree::Attribute(element, name); }
    static std::string charData(Element* element) { return Tree::CharData(element); }
    static std::vector<double> storedNumbers(Element* element) { return Tree::StoredNumbers(element); }
    static std::vector<char> paramAxes(const std::vector<Element*>& params) { return ::paramAxes<Tree>(params); }
    Element* follow(const std::string& url, const char* elementName) const
    {
        if (url.size() < 2 || url[0] != '#')
            return nullptr;
        auto it = m_ids.find(url.substr(1));
        if (it == m_ids.end() || !Tree::Named(it->second, elementName))
            return nullptr;
        return it->second;
    }

  public:
    DaeWalk(const std::wstring& path, DaeModelData& data, std::wstring& error)
        : m_path(path), m_data(data), m_error(error)
    {
    }
    bool Run(Element* root);

  private:
    bool fail(const std::wstring& why)
    {
        m_error = L"the COLLADA file " + m_path + L": " + why;
        return false;
    }
    // An element of numbers (an array, an index list, a point, a radius) holds nothing but its
    // numbers: one holding an element is refused by both readers alike (the library would fault
    // on some, libraryCanPlace), not read around it.
    bool onlyNumbers(Element* element)
    {
        Element* inner = element ? Tree::FirstChildElement(element) : nullptr;
        if (!inner)
            return true;
        return fail(L"the element <" + Utf8ToWide(Tree::Name(element)) + L"> holds an element <" +
                    Utf8ToWide(Tree::Name(inner)) + L">; it may hold numbers only");
    }
    // A point (metres) the model can hold: each coordinate within kModelCoordinateLimit. One beyond
    // it would blank the 3-D view of every project showing the model: the file is refused.
    bool placeable(const Vec3& p, const std::string& id)
    {
        for (double v : {p.x, p.y, p.z})
            if (!(std::fabs(v) <= kModelCoordinateLimit))
                return fail(fmt::format(L"a point of {} lies at {:g} m, beyond the {:g} m a model can hold",
                                        Utf8ToWide(id), v, kModelCoordinateLimit));
        return true;
    }
    bool readLines(Element* lines, const std::string& id);
    // The points of the vertices a "lines" element names, in their order.
    bool readVertices(const std::vector<Element*>& verticesList, const std::string& id, std::vector<Vec3>& points);
    bool readCurves(Element* geometry);
    bool readSource(Element* source, const std::string& id, std::vector<Vec3>& out);
    bool readTriangles(Element* triangles, const std::string& id, Element* instance);
    int colourOf(Element* instance, const std::string& symbol);

    std::wstring m_path;
    DaeModelData& m_data;
    std::wstring& m_error;
    std::map<std::string, Element*> m_ids;
    std::map<std::string, int> m_colourOfMaterial; // material id -> index into colours
    std::map<std::vector<Element*>, std::vector<Vec3>> m_linePoints; // vertices named -> their points
    float m_unit = 1.0f;

  public:
    std::string rawUnit; // the unit's meter as written in the file ("" when it has none)
};

template <class Tree> bool DaeWalk<Tree>::readCurves(Element* geometry)
{
    Element* brep = child(geometry, "brep");
    if (!brep)
        return true;
    Element* curves = child(brep, "curves");
    for (Element* curve : children(curves, "curve")) {
        Element* originElement = child(curve, "origin");
        if (!originElement)
            return fail(L"a curve has no origin");
        if (!onlyNumbers(originElement))
            return false;
        const std::vector<double> o = daetext::Numbers(charData(originElement));
        const Vec3 origin = o.size() >= 3 ? Vec3(o[0], o[1], o[2]) : Vec3();
        double rx = 0, ry = 0;
        if (Element* circle = child(curve, "circle")) {
            if (!onlyNumbers(child(circle, "radius")))
                return false;
            const std::vector<double> r = daetext::Numbers(charData(child(circle, "radius")));
            if (r.empty())
                return fail(L"a circle has no radius");
            rx = ry = r[0];
        } else if (Element* ellipse = child(curve, "ellipse")) {
            if (!onlyNumbers(child(ellipse, "radius")))
                return false;
            const std::vector<double> r = daetext::Numbers(charData(child(ellipse, "radius")));
            if (r.size() < 2)
                return fail(L"an ellipse lacks its two radii");
            rx = r[0];
            ry = r[1];
        } else {
            continue;
        }
        for (int t = 0; t < 360; ++t) {
            const double a = t * 3.14159265358979323846 / 180.0;
            const Vec3 point = (origin + Vec3(rx * std::cos(a), ry * std::sin(a), 0)) * m_unit;
            if (!placeable(point, attribute(geometry, "id")))
                return false;
            m_data.points.push_back(point);
        }
    }
    return true;
}

template <class Tree> bool DaeWalk<Tree>::readVertices(const std::vector<Element*>& verticesList, const std::string& id,
                           std::vector<Vec3>& points)
{
    for (Element* vertices : verticesList) {
        for (Element* vinput : children(vertices, "input")) {
            Element* source = follow(attribute(vinput, "source"), "source");
            if (!source)
                return fail(L"the vertices of " + Utf8ToWide(id) + L" do not lead to a source");
            Element* common = child(source, "technique_common");
            Element* accessor = common ? child(common, "accessor") : nullptr;
            Element* array = accessor ? follow(attribute(accessor, "source"), "float_array") : nullptr;
            if (!array)
                continue;
            const std::vector<Element*> params = children(accessor, "param");
            if (params.empty())
                return fail(L"the accessor of " + Utf8ToWide(id) + L" has no params");
            if (!onlyNumbers(array))
                return false;
            const std::vector<double> values = storedNumbers(array);
            double declared = 0;
            if (!daetext::StrictNumber(attribute(array, "count"), declared) ||
                declared != static_cast<double>(values.size()))
                return fail(L"an array of " + Utf8ToWide(id) + L" holds " + std::to_wstring(values.size()) +
                            L" values, not its count");
            const std::vector<char> axes = paramAxes(params);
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

template <class Tree> bool DaeWalk<Tree>::readLines(Element* lines, const std::string& id)
{
    std::vector<Element*> verticesRead;
    for (Element* input : children(lines, "input")) {
        Element* vertices = follow(attribute(input, "source"), "vertices");
        if (!vertices)
            return fail(L"an input of the lines of " + Utf8ToWide(id) + L" does not lead to vertices");
        verticesRead.push_back(vertices);
    }
    // The points of those vertices are read once: older line models hold one "lines" element per
    // segment, all naming the same vertices, and reading the whole array again for each segment took
    // minutes.
    auto known = m_linePoints.find(verticesRead);
    if (known == m_linePoints.end()) {
        std::vector<Vec3> read;
        if (!readVertices(verticesRead, id, read))
            return false;
        known = m_linePoints.emplace(verticesRead, std::move(read)).first;
    }
    const std::vector<Vec3>& points = known->second;
    Element* pElement = child(lines, "p");
    if (!onlyNumbers(pElement))
        return false;
    std::vector<double> indices = storedNumbers(pElement);
    if (indices.size() < 2)
        return fail(L"the lines of " + Utf8ToWide(id) + L" have fewer than two indices");
    // Segment j joins the points of indices 2j and 2j + 1. The element's count says how many
    // segments it holds; an index list longer than that is read as far as the count, a count
    // that is no whole number or reaches past the list as far as the list.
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
    const std::wstring wpath = m_path, wid = Utf8ToWide(id);
    if (low.rfind("line-n_", 0) == 0 && low.size() >= 8) {
        const size_t bar = id.find('_', 7);
        const long n = bar == std::string::npos ? 0 : std::strtol(id.substr(7, bar - 7).c_str(), nullptr, 10);
        const bool digits = bar != std::string::npos && bar > 7 && std::isdigit(static_cast<unsigned char>(id[7]));
        if (!digits || n < 1) {
            WriteLog(L"Warning DXF->DAE : {}, il layer {} non è un nodo valido", wpath, wid);
            return true;
        }
        if (n > kDaeNodeSlots)
            return fail(fmt::format(L"the node layer {} is numbered above {}", wid, kDaeNodeSlots));
        // A node is the first segment on its layer; more segments there are logged (once for the
        // element) and left out.
        if (!m_data.nodeDefined[n - 1]) {
            const Vec3 p0 = segmentEnd(0, 0), p1 = segmentEnd(0, 1);
            if (!placeable(p0 * m_unit, id) || !placeable(p1 * m_unit, id))
                return false;
            m_data.nodeFrames[n - 1] = nodeFrame(p0 * m_unit, lineTurn(p1.x - p0.x, p1.y - p0.y));
            m_data.nodeDefined[n - 1] = true;
            m_data.highestNode = std::max(m_data.highestNode, static_cast<int>(n - 1));
            ++m_data.nodeCount;
            if (segments == 1)
                return true;
        }
        WriteLog(L"Warning DXF->DAE : {}, il layer {} è già definito (trovate più linee sul layer)", wpath,
                 wid);
    } else if (low.rfind("line-", 0) == 0) {
        for (size_t j = 0; j < segments; ++j)
            for (int end : {0, 1}) {
                const Vec3 point = segmentEnd(j, end) * m_unit;
                if (!placeable(point, id))
                    return false;
                m_data.points.push_back(point);
            }
    } else if (low.rfind("node-", 0) == 0) {
        // Each segment on such a layer is a node of its own.
        for (size_t j = 0; j < segments; ++j) {
            if (m_data.nodeCount >= kDaeNodeSlots)
                return fail(fmt::format(L"more than {} nodes", kDaeNodeSlots));
            const Vec3 p0 = segmentEnd(j, 0), p1 = segmentEnd(j, 1);
            if (!placeable(p0 * m_unit, id) || !placeable(p1 * m_unit, id))
                return false;
            const double dx = p1.x - p0.x, dy = p1.y - p0.y;
            float b;
            if (dx == 0)
                b = dy > 0 ? 90.0f : (dy < 0 ? -90.0f : 0.0f);
            else
                b = static_cast<float>(std::atan(dy / dx) * 180.0 / 3.1415927);
            m_data.nodeFrames[m_data.nodeCount] = nodeFrame(p0 * m_unit, b - 90.0f);
            ++m_data.nodeCount;
        }
    }
    return true;
}

template <class Tree> bool DaeWalk<Tree>::readSource(Element* source, const std::string& id, std::vector<Vec3>& out)
{
    const std::wstring wid = Utf8ToWide(id);
    Element* common = source ? child(source, "technique_common") : nullptr;
    Element* accessor = common ? child(common, "accessor") : nullptr;
    Element* array = accessor ? follow(attribute(accessor, "source"), "float_array") : nullptr;
    if (!array)
        return fail(L"a source of " + wid + L" has no accessor of a float_array");
    if (!onlyNumbers(array))
        return false;
    const std::vector<double> values = storedNumbers(array);
    double declared = 0;
    if (!daetext::StrictNumber(attribute(array, "count"), declared) || declared != static_cast<double>(values.size()))
        return fail(L"an array of " + wid + L" holds " + std::to_wstring(values.size()) + L" values, not its count");
    const std::vector<Element*> params = children(accessor, "param");
    double count = 0, stride = 1;
    if (!daetext::StrictNumber(attribute(accessor, "count"), count) || count < 0 ||
        (!attribute(accessor, "stride").empty() && !daetext::StrictNumber(attribute(accessor, "stride"), stride)) ||
        stride < static_cast<double>(params.size()) || stride < 1 || params.empty())
        return fail(L"an accessor of " + wid + L" has no valid count, stride and params");
    if (count * stride > static_cast<double>(values.size()))
        return fail(L"an accessor of " + wid + L" reaches past its array");
    const size_t n = static_cast<size_t>(count), step = static_cast<size_t>(stride);
    const std::vector<char> axes = paramAxes(params);
    out.clear();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p;
        for (size_t k = 0; k < axes.size(); ++k)
            daetext::SetAxis(p, axes[k], values[i * step + k]);
        out.push_back(p);
    }
    return true;
}

template <class Tree> int DaeWalk<Tree>::colourOf(Element* instance, const std::string& symbol)
{
    // instance_geometry/bind_material/technique_common/instance_material[symbol] -> material ->
    // instance_effect -> effect/profile_COMMON/technique/<shading>/diffuse/color.
    Element* bind = instance ? child(instance, "bind_material") : nullptr;
    Element* common = bind ? child(bind, "technique_common") : nullptr;
    for (Element* im : children(common, "instance_material")) {
        if (attribute(im, "symbol") != symbol)
            continue;
        Element* material = follow(attribute(im, "target"), "material");
        if (!material)
            return -1;
        const std::string key = attribute(material, "id");
        auto known = m_colourOfMaterial.find(key);
        if (known != m_colourOfMaterial.end())
            return known->second;
        Element* ie = child(material, "instance_effect");
        Element* effect = ie ? follow(attribute(ie, "url"), "effect") : nullptr;
        Element* profile = effect ? child(effect, "profile_COMMON") : nullptr;
        Element* technique = profile ? child(profile, "technique") : nullptr;
        for (const char* shading : {"lambert", "phong", "blinn", "constant"}) {
            Element* s = technique ? child(technique, shading) : nullptr;
            Element* diffuse = s ? child(s, std::string(shading) == "constant" ? "emission" : "diffuse") : nullptr;
            Element* color = diffuse ? child(diffuse, "color") : nullptr;
            if (!color)
                continue;
            const std::vector<double> c = daetext::Numbers(charData(color));
            if (c.size() < 3)
                return -1;
            auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
            m_data.colours.emplace_back(unit(c[0]), unit(c[1]), unit(c[2]), c.size() > 3 ? unit(c[3]) : 1.0);
            const int index = static_cast<int>(m_data.colours.size()) - 1;
            m_colourOfMaterial[key] = index;
            return index;
        }
        return -1;
    }
    return -1;
}

template <class Tree> bool DaeWalk<Tree>::readTriangles(Element* triangles, const std::string& id, Element* instance)
{
    const std::wstring wid = Utf8ToWide(id);
    std::vector<Vec3> positions, normals;
    int positionOffset = -1, normalOffset = -1, inputs = 0;
    for (Element* input : children(triangles, "input")) {
        double offset = 0;
        if (!daetext::StrictNumber(attribute(input, "offset"), offset) || offset < 0 || offset > 15 ||
            offset != std::floor(offset))
            return fail(L"an input of the triangles of " + wid + L" has no valid offset");
        inputs = std::max(inputs, static_cast<int>(offset) + 1);
        const std::string semantic = attribute(input, "semantic");
        if (semantic == "VERTEX") {
            Element* vertices = follow(attribute(input, "source"), "vertices");
            Element* position = nullptr;
            for (Element* vinput : children(vertices, "input"))
                if (attribute(vinput, "semantic") == "POSITION")
                    position = follow(attribute(vinput, "source"), "source");
            if (!position || !readSource(position, id, positions))
                return m_error.empty() ? fail(L"the triangles of " + wid + L" lead to no positions") : false;
            positionOffset = static_cast<int>(offset);
        } else if (semantic == "NORMAL") {
            Element* source = follow(attribute(input, "source"), "source");
            if (!source || !readSource(source, id, normals))
                return m_error.empty() ? fail(L"the normals of " + wid + L" lead to no source") : false;
            normalOffset = static_cast<int>(offset);
        }
    }
    if (positionOffset < 0)
        return fail(L"the triangles of " + wid + L" have no VERTEX input");
    double count = 0;
    if (!daetext::StrictNumber(attribute(triangles, "count"), count) || count < 0 || count != std::floor(count))
        return fail(L"the triangles of " + wid + L" have no valid count");
    Element* pElement = child(triangles, "p");
    if (!onlyNumbers(pElement))
        return false;
    const std::vector<double> p = storedNumbers(pElement);
    if (static_cast<double>(p.size()) != count * 3 * inputs)
        return fail(fmt::format(L"the triangles of {} count {:.0f} but list {} indices", wid, count,
                                static_cast<int>(p.size())));
    // Indices go into the shared lists after the points of earlier elements.
    const size_t positionBase = m_data.meshPositions.size(), normalBase = m_data.meshNormals.size();
    auto index = [](double v, size_t size, int& out) {
        if (v < 0 || v >= static_cast<double>(size) || v != std::floor(v))
            return false;
        out = static_cast<int>(v);
        return true;
    };
    const int colour = colourOf(instance, attribute(triangles, "material"));
    const size_t n = static_cast<size_t>(count);
    for (size_t t = 0; t < n; ++t) {
        DaeTriangle tri;
        tri.colour = colour;
        for (int corner = 0; corner < 3; ++corner) {
            const size_t at = (t * 3 + static_cast<size_t>(corner)) * static_cast<size_t>(inputs);
            int v = 0;
            if (!index(p[at + static_cast<size_t>(positionOffset)], positions.size(), v))
                return fail(L"the triangles of " + wid + L" name a point outside their positions");
            tri.position[corner] = static_cast<int>(positionBase) + v;
            if (normalOffset >= 0) {
                if (!index(p[at + static_cast<size_t>(normalOffset)], normals.size(), v))
                    return fail(L"the triangles of " + wid + L" name a normal outside their normals");
                tri.normal[corner] = static_cast<int>(normalBase) + v;
            }
        }
        m_data.triangles.push_back(tri);
    }
    for (const Vec3& q : positions) {
        if (!placeable(q * m_unit, id))
            return false;
        m_data.meshPositions.push_back(q * m_unit);
    }
    for (Vec3 q : normals) {
        if (Length(q) > 0)
            q = q * (1.0 / Length(q));
        m_data.meshNormals.push_back(q);
    }
    return true;
}

template <class Tree> bool DaeWalk<Tree>::Run(Element* root)
{
    indexIds<Tree>(root, m_ids);
    Element* asset = child(root, "asset");
    if (!asset)
        return fail(L"no asset");
    // The unit's meter as written: a text that is no number is refused, not taken as the default 1.
    Element* unit = child(asset, "unit");
    if (!unit || rawUnit.empty())
        return fail(L"no unit in the asset");
    double meter = 0;
    if (!daetext::StrictNumber(rawUnit, meter) || !(meter > 0) || !std::isfinite(static_cast<float>(meter)))
        return fail(L"the unit's meter \"" + Utf8ToWide(rawUnit) + L"\" is not a positive number");
    m_unit = static_cast<float>(meter);
    Element* scene = child(root, "scene");
    Element* instance = scene ? child(scene, "instance_visual_scene") : nullptr;
    if (!instance)
        return fail(L"no scene with an instance_visual_scene");
    Element* visual = follow(attribute(instance, "url"), "visual_scene");
    if (!visual)
        return fail(L"the instance_visual_scene does not lead to a visual_scene");
    for (Element* node : children(visual, "node")) {
        for (Element* ig : children(node, "instance_geometry")) {
            Element* geometry = follow(attribute(ig, "url"), "geometry");
            if (!geometry)
                continue;
            if (!readCurves(geometry))
                return false;
            const std::string id = attribute(geometry, "id");
            for (Element* lines : children(child(geometry, "mesh"), "lines"))
                if (!readLines(lines, id))
                    return false;
            for (Element* triangles : children(child(geometry, "mesh"), "triangles"))
                if (!readTriangles(triangles, id, ig))
                    return false;
        }
    }
    if (m_data.nodeCount == 0) {
        WriteLog(L"Error DXF->DAE : {}, nodo/i non trovati", m_path);
        return fail(L"no connection node");
    }
    if (m_data.nodeCount != m_data.highestNode + 1) {
        WriteLog(L"Error DXF->DAE : {}, layer nodi non validi", m_path);
        return fail(L"the node layers are not numbered 1, 2, 3 ...");
    }
    return true;
}

} // namespace

bool ReadDaeModel(const std::wstring& path, DaeModelData& data, std::wstring& error, DaeReader reader)
{
    data = DaeModelData();
    std::string bytes;
    if (!ReadFileToStringA(bytes, path)) {
        error = L"the COLLADA file " + path + L" cannot be read";
        return false;
    }
    // The library is used by one file at a time (its one document, its message handler).
    static std::mutex guard;
    std::unique_lock<std::mutex> lock(guard, std::defer_lock);
    const ColladaModuleTable* library = nullptr;
    // One XML parse first: the COLLADA library's own reader can crash on a broken document, so only
    // a well-formed COLLADA 1.5 document that it can place whole is given to it; the unit is taken
    // from this parse as written.
    std::string rawUnit;
    {
        std::wstring malformed;
        const std::unique_ptr<xmlDoc, DocumentFree> doc = parseXml(bytes, malformed);
        if (!doc) {
            WriteLog(L"COLLADA: {} is not well-formed XML ({})", path, malformed);
            error = L"the COLLADA file " + path + L" is not well-formed XML (" + malformed + L")";
            return false;
        }
        xmlNode* root = xmlDocGetRootElement(doc.get());
        if (!collada15(root)) {
            WriteLog(L"COLLADA: {} is no COLLADA 1.5 document", path);
            error = L"the COLLADA file " + path + L" is not a COLLADA 1.5 document";
            return false;
        }
        rawUnitText(root, rawUnit);
        if (reader == DaeReader::XmlParse) {
            DaeWalk<XmlTree> walk(path, data, error);
            walk.rawUnit = rawUnit;
            return walk.Run(root);
        }
        // A run that reads its models' nodes alone (the XML parse) never loads the library.
        const LoadedModule& module = colladaModule();
        if (!module.table) {
            WriteLog(L"COLLADA: {} is not read: {}", path, module.why);
            error = L"the COLLADA file " + path + L" cannot be read: " + module.why;
            return false;
        }
        library = module.table;
        lock.lock();
        std::string placeWhy;
        if (!library->canPlace(root, placeWhy)) {
            const std::wstring why =
                placeWhy.empty() ? L"the COLLADA library has no description of COLLADA 1.5" : Utf8ToWide(placeWhy);
            WriteLog(L"COLLADA: {} is refused before the COLLADA library reads it: {}", path, why);
            error = L"the COLLADA file " + path + L": " + why;
            return false;
        }
    }
    ColladaElement* root = nullptr;
    switch (library->open(bytes.c_str(), &logLibraryMessage, kColladaMessageLimit, &root)) {
    case ColladaOpenResult::TooManyMessages:
        error = fmt::format(L"the COLLADA file {}: the library reported more than {} messages about it (the limit of "
                            L"one model file); the file is malformed",
                            path, kColladaMessageLimit);
        return false;
    case ColladaOpenResult::NotCollada:
        error = L"the COLLADA file " + path + L" is not a COLLADA 1.5 document";
        library->close();
        return false;
    case ColladaOpenResult::Opened:
        break;
    }
    DaeWalk<LibraryTree> walk(path, data, error);
    walk.rawUnit = rawUnit;
    const bool ok = walk.Run(root);
    library->close();
    return ok;
}

namespace
{

// The model's vertices as a whole reading makes them: the drawing's points, then a solid's
// positions.
void takeVertices(Model& model, DaeModelData& data)
{
    model.vertices = std::move(data.points);
    if (!data.triangles.empty())
        model.vertices.insert(model.vertices.end(), data.meshPositions.begin(), data.meshPositions.end());
}

} // namespace

bool ReadColladaModelNodes(Model& model, const std::wstring& path, std::wstring& error)
{
    DaeModelData data;
    if (!ReadDaeModel(path, data, error, DaeReader::XmlParse))
        return false;
    for (int slot = 0; slot < data.nodeCount; ++slot)
        model.AddNode(data.nodeFrames[slot]);
    // The box of the vertices the whole reading gives; the vertices themselves wait for the library.
    takeVertices(model, data);
    model.ComputeBoundingBox();
    model.vertices = std::vector<Vec3>();
    model.sourcePath = path;
    model.geometryReader = &ReadColladaModelFile;
    return true;
}

bool ReadColladaModelFile(Model& model, const std::wstring& path, std::wstring& error)
{
    DaeModelData data;
    if (!ReadDaeModel(path, data, error))
        return false;
    for (int slot = 0; slot < data.nodeCount; ++slot)
        model.AddNode(data.nodeFrames[slot]);
    model.lineIndices.clear();
    for (size_t i = 0; i < data.points.size(); ++i)
        model.lineIndices.push_back(static_cast<int>(i));
    const int base = static_cast<int>(data.points.size());
    takeVertices(model, data);
    if (!data.triangles.empty()) {
        // A solid: its positions follow the drawing's points; each triangle takes the colour of its
        // material (one plain colour, never textured), the model's line colour when it has none.
        model.normals = data.meshNormals;
        model.materialColors = data.colours;
        int fallback = -1;
        bool allNormals = true;
        for (const DaeTriangle& t : data.triangles) {
            model.AddTriangle(base + t.position[0], base + t.position[1], base + t.position[2]);
            for (int corner = 0; corner < 3; ++corner) {
                model.normalIndices.push_back(t.normal[corner]);
                allNormals = allNormals && t.normal[corner] >= 0;
            }
            int colour = t.colour;
            if (colour < 0) {
                if (fallback < 0) {
                    model.materialColors.emplace_back(model.lineColor.x, model.lineColor.y, model.lineColor.z, 1.0);
                    fallback = static_cast<int>(model.materialColors.size()) - 1;
                }
                colour = fallback;
            }
            model.faceMaterials.push_back(colour);
        }
        model.materialKinds.assign(model.materialColors.size(), MaterialPlain);
        if (!allNormals) {
            model.normals.clear();
            model.normalIndices.clear();
            model.ComputeNormals();
        }
        // Planes and edges give the outline of the solid.
        model.ComputePlanes();
        model.ComputeEdges();
    }
    model.ComputeBoundingBox();
    return true;
}
