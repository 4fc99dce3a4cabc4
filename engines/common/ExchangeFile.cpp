// Exchange-file helpers of the engine programs.

#include "ExchangeFile.h"

#include "Formula.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engines
{

ExchangeFile::~ExchangeFile()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

bool ExchangeFile::Load(const std::string& path, std::string& error)
{
    // Plain C file reading: the engine starts once per file, and the C++ streams would set up their
    // whole locale (some dozens of pages touched) for one read and one write.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string text;
    char buffer[1 << 14];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    const bool readWhole = !std::ferror(in);
    std::fclose(in);
    if (!readWhole) {
        error = "cannot read " + path;
        return false;
    }
    m_doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), path.c_str(), nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!m_doc || !xmlDocGetRootElement(m_doc)) {
        error = path + " is not an XML document";
        return false;
    }
    return true;
}

xmlNode* ExchangeFile::Root() const
{
    return m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
}

bool ExchangeFile::SaveOver(const std::string& path, std::string& error) const
{
    xmlChar* dump = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_doc, &dump, &size, "UTF-8", 1);
    if (!dump || size <= 0) {
        error = "the results could not be written";
        if (dump)
            xmlFree(dump);
        return false;
    }
    const std::string temp = path + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    int err = out ? 0 : errno;
    bool written = out && std::fwrite(dump, 1, static_cast<size_t>(size), out) == static_cast<size_t>(size);
    if (out && !written)
        err = errno;
    if (out && std::fclose(out) != 0 && written) {
        written = false;
        err = errno;
    }
    xmlFree(dump);
    if (!written) {
        // The file and the system's reason (a full disk, no permission), as the program's own file
        // writers say them: the caller tells a fault of the machine by them.
        error = "cannot write " + path + ": " + std::strerror(err ? err : EIO);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

xmlNode* FindChild(xmlNode* parent, const char* name)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0)
            return n;
    return nullptr;
}

std::string ChildText(xmlNode* parent, const char* name)
{
    xmlNode* child = FindChild(parent, name);
    if (!child)
        return std::string();
    xmlChar* content = xmlNodeGetContent(child);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    if (content)
        xmlFree(content);
    return text;
}

std::vector<NamedExpr> ReadNamedExprs(xmlNode* section)
{
    std::vector<NamedExpr> out;
    for (xmlNode* n = section ? section->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        NamedExpr e{ChildText(n, "Name"), ChildText(n, "Expr")};
        if (!e.name.empty())
            out.push_back(e);
    }
    return out;
}

xmlNode* AddText(xmlNode* parent, const char* name, const std::string& text)
{
    return xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name),
                           reinterpret_cast<const xmlChar*>(text.c_str()));
}

void SetChildText(xmlNode* parent, const char* name, const std::string& text)
{
    if (xmlNode* child = FindChild(parent, name)) {
        xmlChar* escaped = xmlEncodeSpecialChars(parent->doc, reinterpret_cast<const xmlChar*>(text.c_str()));
        xmlNodeSetContent(child, escaped);
        xmlFree(escaped);
        return;
    }
    AddText(parent, name, text);
}

std::string FormatList(const std::vector<double>& values, bool single)
{
    char buf[64];
    if (single && values.size() == 1) {
        std::snprintf(buf, sizeof buf, "%.9g", values[0]);
        return buf;
    }
    std::string out = "(";
    for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%.9g", values[i]);
        if (i)
            out += ",";
        out += buf;
    }
    return out + ")";
}

xmlNode* ResultSection(xmlNode* root)
{
    if (xmlNode* section = FindChild(root, "PostEvals"))
        return section;
    return xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("PostEvals"), nullptr);
}

void SetResult(xmlNode* section, const std::string& name, const std::string& solution)
{
    for (xmlNode* n = section->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && ChildText(n, "Name") == name) {
            SetChildText(n, "Solution", solution);
            return;
        }
    xmlNode* result = xmlNewChild(section, nullptr, reinterpret_cast<const xmlChar*>("Result"), nullptr);
    AddText(result, "Name", name);
    AddText(result, "Solution", solution);
}

void WriteInfo(xmlNode* root, bool ok, const std::string& message,
               const std::vector<std::pair<std::string, std::string>>& extra)
{
    if (xmlNode* old = FindChild(root, "Info")) {
        xmlUnlinkNode(old);
        xmlFreeNode(old);
    }
    xmlNode* info = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("Info"), nullptr);
    AddText(info, "Status", ok ? "1" : "0");
    AddText(info, "Message", message);
    for (const auto& [name, value] : extra)
        AddText(info, name.c_str(), value);
}

namespace
{

// The value at x on the segment that ends at abscissa i.
double segmentAt(double x, const double* xs, const double* ys, int i)
{
    const double width = xs[i] - xs[i - 1];
    if (width <= 0)
        return ys[i];
    return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / width;
}

// LinearChecked for abscissae that may hold a NaN (which no ordering covers): the first abscissa
// at or beyond x, found one by one.
double linearScan(double x, const double* xs, const double* ys, int n)
{
    if (x <= xs[0])
        return ys[0];
    if (x >= xs[n - 1])
        return ys[n - 1];
    for (int i = 1; i < n; ++i)
        if (x <= xs[i])
            return segmentAt(x, xs, ys, i);
    return ys[n - 1];
}

} // namespace

double Linear(const double* args, int count)
{
    if (count < 3 || (count - 1) % 2 != 0)
        throw FormulaError("linear: needs x followed by n abscissae and n ordinates");
    const int n = (count - 1) / 2;
    const double x = args[0];
    const double* xs = args + 1;
    const double* ys = args + 1 + n;
    bool unordered = false;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && xs[i] < xs[i - 1])
            throw FormulaError("linear: the abscissae decrease");
        unordered = unordered || std::isnan(xs[i]);
    }
    return unordered ? linearScan(x, xs, ys, n) : LinearChecked(x, xs, ys, n);
}

double LinearChecked(double x, const double* xs, const double* ys, int n)
{
    if (x <= xs[0])
        return ys[0];
    if (x >= xs[n - 1] || std::isnan(x))
        return ys[n - 1];
    // The first abscissa at or beyond x (there is one: x is below the last).
    const int i = static_cast<int>(std::lower_bound(xs + 1, xs + n, x) - xs);
    return segmentAt(x, xs, ys, i);
}

bool IsVariableName(const std::string& name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

} // namespace engines
