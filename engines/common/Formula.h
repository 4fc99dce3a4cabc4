#pragma once
// The formulas of the equation engine's files, parsed once and evaluated as often as needed, with
// nothing to load: the engine starts once per month of a plant, so a start must cost no more than
// its arithmetic.
//
// Why the equation engine does not use muParser, as the program (core/Formula.h) and the simulation
// engine do: the engine is linked statically where the build finds the static libraries (see
// engines/TovraEq/CMakeLists.txt), and the system ships muParser as a shared library only, which
// every start would have to load. The program's formula language is another one besides (quoted
// texts as name ids, AND/OR/XOR, if(), rdiv ...), so the two parsers do not stand in for each
// other.
//
// The language (that of the simulation engine's parser, for what the files use):
// - numbers with '.' as decimal point and an optional exponent ("1.5", ".5", "2e-3"), and names;
// - operators, from the weakest binding: "c ? a : b" (right to left), "||", "&&", the comparisons
//   "==", "!=", "<", ">", "<=", ">=" (one level, left to right, giving 1 or 0), "+" and "-",
//   "*" and "/", a sign "-" or "+", and "^" (right to left, binding tighter than a sign: -2^2 is -4,
//   2^3^2 is 512, 2^-1 is 0.5); any value other than 0 counts as true;
// - functions: sin, cos, tan, asin, acos, atan, sinh, cosh, tanh, asinh, acosh, atanh, exp, ln and
//   log (natural), log10, log2, sqrt, abs, sign, rint (nearest whole number, halves upwards); min,
//   max, sum and avg of one or more values; and linear(x, x1..xn, y1..yn) (see Linear).
// A division by zero gives an infinity, which the engine reports where it checks its values.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace engines
{

// A formula that does not parse, or a function given arguments it refuses.
class FormulaError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The names a formula may use, each with the address of its value (read at every evaluation).
using FormulaNames = std::map<std::string, const double*>;

class Formula
{
  public:
    // Parses text; throws FormulaError saying what is wrong and where (a name not in names
    // included).
    Formula(const std::string& text, const FormulaNames& names);
    // Throws FormulaError when linear is given points it refuses.
    double Eval() const;

  private:
    enum class Kind { Number, Name, Negate, Binary, Choice, Call };
    struct Node {
        Kind kind = Kind::Number;
        double value = 0;             // Number
        const double* source = nullptr; // Name
        int op = 0;                   // Binary: the operator; Call: the function
        std::vector<int> args;        // operand nodes
        // linear() whose points are all numbers, checked once: its abscissae then its ordinates
        // (empty for any other node, and for points linear refuses).
        std::vector<double> points;
    };
    class Parser;
    double eval(int node) const;

    std::vector<Node> m_nodes;
    int m_root = -1;
};

} // namespace engines
