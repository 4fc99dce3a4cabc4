#pragma once
// The formula language of catalogue queries, grid limits and cell formulas, quote rules and
// result tables, evaluated by muParser.
//
// Formulas work on numbers only. Texts take part through name ids: every distinct text gets a
// positive id for the life of the process, a quoted text in a formula is replaced by its id before
// parsing (ReplaceQuotedNames), and a variable whose value is a text becomes a constant equal to
// that text's id (DefineParserConstants), so `TYPE == "GAS"` compares ids.
//
// muParser works on narrow (char) strings: formulas cross over as UTF-8 (ToParserText) and its
// messages come back through FromParserText. Errors arrive as mu::ParserError with message,
// position and token; FormatParserError gives the program's log line for them.
//
// The equation engine (engines/TovraEq) reads its files' formulas with a small parser of its own,
// engines/common/Formula.h: it is linked statically, and muParser is at hand as a shared library
// only. Its language is the engines' one, not this.

#include <muParserBase.h>

#include <functional>
#include <string>
#include <unordered_map>

class Vars;

// The program's formula parser: its own name and operator characters, the function table below,
// the constants _pi and _e, the prefix '-', a number reader that always takes '.' as the decimal
// point, and the logical operators AND, OR, XOR (upper case only).
//
// Functions (each also under its upper-case name): sin cos tan asin acos atan sinh cosh tanh
// asinh acosh atanh log2 log10 log (= log10) ln exp sqrt sign rint (floor(x + 0.5)) floor ceil
// rdiv(a, b) (remainder of the truncated values, sign of a; a zero divisor is an error) sumvector
// abs if(a, b, c) (c when a is 0, else b) sum avg min max (one or more arguments) not (1 when
// x <= 1e-12, else 0).
//
// Named FormulaParser rather than mu::Parser: the muParser library exports a class of that name.
class FormulaParser : public mu::ParserBase
{
  public:
    FormulaParser();

    // SetExpr with a wide formula (converted with ToParserText).
    void SetFormula(const std::wstring& formula) { SetExpr(ToParserText(formula)); }

    static std::string ToParserText(const std::wstring& text);
    static std::wstring FromParserText(const std::string& text);

  protected:
    void InitCharSets() override;
    void InitFun() override;
    void InitConst() override;
    void InitOprt() override;

    // Reads the longest decimal number at expr (classic "C" rules: '.' decimal point, optional
    // exponent); advances *pos by the characters read. 0 when no number starts there.
    static int IsVal(const char* expr, int* pos, double* value);
};

// The process-wide text ids: text -> id (from 1, never reused) and the next id to give.
std::unordered_map<std::wstring, int>& NameIds();
int& NextNameId();
// Names that formulas may not define (grid cell ids, texts 1262/1263 ...) -> marker (non-zero).
std::unordered_map<std::wstring, int>& ReservedNames();

// The id of the text (entered with the next id when new), as a single-precision number.
float GetNameId(const std::wstring& text);
// The text whose id is the integer part of id (truncated); "" when none.
std::wstring GetNameFromId(double id);
// The formula with every doubled quote made single and every quoted text replaced by its id
// written with "%f" ("1.000000"); empty quoted texts are left alone.
std::wstring ReplaceQuotedNames(const std::wstring& formula);
// True when the name is reserved (exact) with a non-zero marker, or equals language text 880.
bool IsReservedName(const std::wstring& name);

// Defines every variable of the set as a constant prefix + name of the parser. Names are trimmed
// in the set itself; empty names, names with characters outside [0-9_a-zA-Z] and names starting
// with a digit are skipped. A value that IsNumber accepts is read as a number (an empty value is
// 0); any other value gives the constant its text id. mu::ParserError from the parser passes on.
void DefineParserConstants(Vars& vars, FormulaParser& parser, const std::wstring& prefix = std::wstring());

// The sets sumvector adds over, while a simulation evaluates one case: the driver installs a
// function that calls visit(objectId, vars) for every entry of the case's map (key 0 is the
// project's own set), and clears it (nullptr) when done. Empty at all other times.
using CaseMapVisitor = std::function<void(int key, const Vars& vars)>;
extern std::function<void(const CaseMapVisitor& visit)> SumVectorMap;

// sumvector(id): the sum of the variable named by the id over every object (key > 0) of
// SumVectorMap that has it (exact name), each value read as a number; 0 without a map or name.
double SumVector(double id);

// "ERROR - Parser - <where> (<formula>) : <message> (pos:<position>, token:<token>)", the log line
// for a parser error raised while evaluating formula.
std::wstring FormatParserError(const std::wstring& where, const std::wstring& formula, const mu::ParserError& error);
