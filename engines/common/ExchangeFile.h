#pragma once
// What both engine programs share: reading and rewriting the XML exchange file they are given,
// number lists in the list-text form of the exchange files, and the piecewise-linear function
// "linear" of their formulas.
//
// The engines are separate programs; they read and write the files with a small XML reader and
// writer of their own (ExchangeXml.h), the simulation engine uses muParser, and nothing of the
// design program.

#include "ExchangeXml.h"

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

// An exchange file in memory (ExchangeXml.h: what is read, and written back as libxml2 writes it).
class ExchangeFile
{
  public:
    // False with error set when the file cannot be read or is not XML with a root element.
    bool Load(const std::string& path, std::string& error);
    Node* Root() const;
    // Writes the document to a temporary file beside path and puts it in path's place (the two
    // exchanged and the old one removed, or renamed over it where the file system cannot exchange
    // files), so a reader never sees a half-written file. False with error set on failure (path
    // left as it was): a write the system refused is "cannot write <path>: <system's reason>".
    bool SaveOver(const std::string& path, std::string& error) const;

  private:
    XmlDocument m_doc;
};

// First child element of that name (exact); null when none.
Node* FindChild(const Node* parent, const char* name);
// Text content of the first child element of that name; "" when none.
std::string ChildText(const Node* parent, const char* name);
// The child elements of section that have a non-empty "Name", in document order.
std::vector<NamedExpr> ReadNamedExprs(const Node* section);
// Appends element name with text under parent.
Node* AddText(Node* parent, const char* name, const std::string& text);
// Replaces the text of child name of parent (added when missing).
void SetChildText(Node* parent, const char* name, const std::string& text);

// "(v1,v2,...)" with each value written "%.9g"; one value alone is written without parentheses
// when single is true.
std::string FormatList(const std::vector<double>& values, bool single = false);

// The results section: the root's first "PostEvals" (added when missing).
Node* ResultSection(Node* root);
// Gives the result name its solution: the "Solution" of the first child of section whose "Name"
// is name, or a new "Result" child with "Name" and "Solution".
void SetResult(Node* section, const std::string& name, const std::string& solution);
// Replaces the root's "Info" element by one holding "Status" (1 or 0), "Message" and the extra
// (name, value) children in order.
void WriteInfo(Node* root, bool ok, const std::string& message,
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
