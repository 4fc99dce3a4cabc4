#pragma once
// What both engine programs share: reading and rewriting the XML exchange file they are given,
// number lists in the list-text form of the exchange files, and the piecewise-linear function
// "linear" of their formulas.
//
// The engines are separate programs; they use libxml2 (and the simulation engine muParser) directly
// and nothing of the design program.

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace mu
{
class Parser;
}

namespace engines
{

// One named entry of a section: the texts of its "Name" and "Expr" children.
struct NamedExpr {
    std::string name;
    std::string expr;
};

// An exchange file in memory. Parsed without entity substitution or network access.
class ExchangeFile
{
  public:
    ExchangeFile() = default;
    ~ExchangeFile();
    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;

    // False with error set when the file cannot be read or is not XML with a root element.
    bool Load(const std::string& path, std::string& error);
    xmlNode* Root() const;
    // Writes the document to a temporary file beside path and renames it over path, so a reader
    // never sees a half-written file. False with error set on failure (path left as it was): a
    // write the system refused is "cannot write <path>: <system's reason>".
    bool SaveOver(const std::string& path, std::string& error) const;

  private:
    xmlDoc* m_doc = nullptr;
};

// First child element of that name (exact); null when none.
xmlNode* FindChild(xmlNode* parent, const char* name);
// Text content of the first child element of that name; "" when none.
std::string ChildText(xmlNode* parent, const char* name);
// The child elements of section that have a non-empty "Name", in document order.
std::vector<NamedExpr> ReadNamedExprs(xmlNode* section);
// Appends element name with text under parent.
xmlNode* AddText(xmlNode* parent, const char* name, const std::string& text);
// Replaces the text of child name of parent (added when missing).
void SetChildText(xmlNode* parent, const char* name, const std::string& text);

// "(v1,v2,...)" with each value written "%.9g"; one value alone is written without parentheses
// when single is true.
std::string FormatList(const std::vector<double>& values, bool single = false);

// The results section: the root's first "PostEvals" (added when missing).
xmlNode* ResultSection(xmlNode* root);
// Gives the result name its solution: the "Solution" of the first child of section whose "Name"
// is name, or a new "Result" child with "Name" and "Solution".
void SetResult(xmlNode* section, const std::string& name, const std::string& solution);
// Replaces the root's "Info" element by one holding "Status" (1 or 0), "Message" and the extra
// (name, value) children in order.
void WriteInfo(xmlNode* root, bool ok, const std::string& message,
               const std::vector<std::pair<std::string, std::string>>& extra = {});

// linear(x, x1, ..., xn, y1, ..., yn): the straight line through the points (xi, yi) at x, the end
// values held outside [x1, xn]. The xi must not decrease; a wrong argument count or decreasing xi
// throws FormulaError (Formula.h).
double Linear(const double* args, int count);
// Linear's value at x for points it has accepted (n >= 1 abscissae xs, never decreasing and none
// a NaN, and their ordinates ys).
double LinearChecked(double x, const double* xs, const double* ys, int n);
// Gives a muParser parser the function linear (its refusals become parser errors). Numbers use '.'
// whatever the locale. In the simulation engine's library (ParserLinear.cpp).
void DefineLinear(mu::Parser& parser);

// True for a name formulas accept as a variable: a letter or '_' followed by letters, digits, '_'.
bool IsVariableName(const std::string& name);

} // namespace engines
