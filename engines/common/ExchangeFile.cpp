// Exchange-file helpers of the engine programs.

#include "ExchangeFile.h"

#include "Formula.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace engines
{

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
    std::string why;
    if (!m_doc.Parse(text, why)) {
        error = path + " is not an XML document: " + why;
        return false;
    }
    return true;
}

Node* ExchangeFile::Root() const
{
    return m_doc.Root();
}

bool ExchangeFile::SaveOver(const std::string& path, std::string& error) const
{
    const std::string text = m_doc.Write();
    const std::string temp = path + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    int err = out ? 0 : errno;
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out && !written)
        err = errno;
    if (out && std::fclose(out) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        // The file and the system's reason (a full disk, no permission), as the program's own file
        // writers say them: the caller tells a fault of the machine by them.
        error = "cannot write " + path + ": " + std::strerror(err ? err : EIO);
        std::remove(temp.c_str());
        return false;
    }
    // The two files trade places, and the one that was read is removed: a file renamed over
    // another asks the file system to write it out at once (the file was replaced, so it takes the
    // new one for one that must last), which an exchange file that the next run writes again need
    // not. Where the file system cannot exchange, the written file is renamed over the other.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        std::remove(temp.c_str());
        return true;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

Node* FindChild(const Node* parent, const char* name)
{
    if (parent)
        for (const std::unique_ptr<Node>& n : parent->children)
            if (n->IsElement() && n->name == name)
                return n.get();
    return nullptr;
}

std::string ChildText(const Node* parent, const char* name)
{
    const Node* child = FindChild(parent, name);
    return child ? child->TextContent() : std::string();
}

std::vector<NamedExpr> ReadNamedExprs(const Node* section)
{
    std::vector<NamedExpr> out;
    if (!section)
        return out;
    for (const std::unique_ptr<Node>& n : section->children) {
        if (!n->IsElement())
            continue;
        NamedExpr e{ChildText(n.get(), "Name"), ChildText(n.get(), "Expr")};
        if (!e.name.empty())
            out.push_back(e);
    }
    return out;
}

Node* AddText(Node* parent, const char* name, const std::string& text)
{
    Node* element = parent->AddElement(name);
    element->AddText(text);
    return element;
}

void SetChildText(Node* parent, const char* name, const std::string& text)
{
    if (Node* child = FindChild(parent, name)) {
        // Its content replaced by the text (nothing for an empty text).
        child->children.clear();
        if (!text.empty())
            child->AddText(text);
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

Node* ResultSection(Node* root)
{
    if (Node* section = FindChild(root, "PostEvals"))
        return section;
    return root->AddElement("PostEvals");
}

void SetResult(Node* section, const std::string& name, const std::string& solution)
{
    for (const std::unique_ptr<Node>& n : section->children)
        if (n->IsElement() && ChildText(n.get(), "Name") == name) {
            SetChildText(n.get(), "Solution", solution);
            return;
        }
    Node* result = section->AddElement("Result");
    AddText(result, "Name", name);
    AddText(result, "Solution", solution);
}

void WriteInfo(Node* root, bool ok, const std::string& message,
               const std::vector<std::pair<std::string, std::string>>& extra)
{
    if (const Node* old = FindChild(root, "Info"))
        std::erase_if(root->children, [old](const std::unique_ptr<Node>& n) { return n.get() == old; });
    Node* info = root->AddElement("Info");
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
