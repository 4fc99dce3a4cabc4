/*
 * Sets up muParser for the program's formulas and keeps the tables that turn texts into numbers
 * and back. A formula with quoted texts goes through ReplaceQuotedNames before it reaches the
 * parser, and DefineParserConstants supplies the variables; both take ids from GetNameId, so equal
 * texts compare as equal numbers. SumVector takes the opposite way, from an id back to a variable
 * name, and adds up that variable over the sets SumVectorMap offers during evaluation.
 */
#include "core/Formula.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/Automatic.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/xchar.h>
#include <locale>
#include <sstream>
#include <vector>

namespace
{

using mu::value_type;

// Names given out by GetNameId, indexed by id (entry 0 unused), for GetNameFromId.
std::vector<std::wstring>& namesById()
{
    static std::vector<std::wstring> names(1);
    return names;
}

// A decimal number at the start of text in the "C" conventions, whatever the process locale:
// leading blanks and a sign allowed, the rest after the number ignored; 0 when there is none.
double readDecimal(const std::wstring& text)
{
    const std::string narrow = WideToUtf8(text);
    const char* p = narrow.c_str();
    const char* end = p + narrow.size();
    // from_chars accepts neither leading blanks nor a '+', so both are consumed by hand. " +1.5
    // kW" gives 1.5.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p < end && (*p == '+' || *p == '-'))
        return 0.0; // from_chars would take a second '-'
    double value = 0.0;
    // A number out of the range of double is an error for from_chars as well, so "1e999" reads as
    // 0.
    if (std::from_chars(p, end, value, std::chars_format::general).ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

value_type sinhFn(value_type x)
{
    return std::sinh(x);
}
value_type coshFn(value_type x)
{
    return std::cosh(x);
}
value_type tanhFn(value_type x)
{
    return std::tanh(x);
}
value_type sinFn(value_type x)
{
    return std::sin(x);
}
value_type cosFn(value_type x)
{
    return std::cos(x);
}
value_type tanFn(value_type x)
{
    return std::tan(x);
}
value_type asinFn(value_type x)
{
    return std::asin(x);
}
value_type acosFn(value_type x)
{
    return std::acos(x);
}
value_type atanFn(value_type x)
{
    return std::atan(x);
}
value_type asinhFn(value_type x)
{
    return std::log(x + std::sqrt(x * x + 1));
}
value_type acoshFn(value_type x)
{
    return std::log(x + std::sqrt(x * x - 1));
}
value_type atanhFn(value_type x)
{
    // Real results exist only for -1 < x < 1. At either end the result is infinite and beyond it
    // NaN; no ParserError is raised.
    return 0.5 * std::log((1 + x) / (1 - x));
}
value_type log2Fn(value_type x)
{
    return std::log(x) / std::log(2.0);
}
value_type log10Fn(value_type x)
{
    return std::log10(x);
}
value_type lnFn(value_type x)
{
    return std::log(x);
}
value_type expFn(value_type x)
{
    return std::exp(x);
}
value_type sqrtFn(value_type x)
{
    return std::sqrt(x);
}
value_type signFn(value_type x)
{
    return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
}
value_type rintFn(value_type x)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(x + 0.5);
}
value_type floorFn(value_type x)
{
    return std::floor(x);
}
value_type ceilFn(value_type x)
{
    return std::ceil(x);
}
value_type absFn(value_type x)
{
    return std::fabs(x);
}
value_type notFn(value_type x)
{
    // This is a threshold, not a test for zero: 1e-13 and negative numbers give 1 too.
    return x <= 1e-12 ? 1.0 : 0.0;
}
value_type ifFn(value_type a, value_type b, value_type c)
{
    // The parser has computed both b and c before this call, so an error in the branch not chosen,
    // such as rdiv by zero, still ends the evaluation.
    return a == 0 ? c : b;
}

value_type rdivFn(value_type a, value_type b)
{
    // The remainder of the truncated values, with the sign of the dividend (C's '%'). fmod of the
    // truncated values gives exactly that and stays defined beyond the int range; a divisor that
    // truncates to 0 has no remainder and is refused.
    const value_type divisor = std::trunc(b);
    if (divisor == 0)
        throw mu::ParserError("division by zero in function rdiv.");
    // rdiv(-7.9, 3.2) is fmod(-7, 3), which is -1. rdiv(5, 0.5) never gets here, because 0.5
    // truncates to 0.
    return std::fmod(std::trunc(a), divisor);
}

value_type sumvectorFn(value_type id)
{
    return SumVector(id);
}

value_type sumFn(const value_type* args, int count)
{
    if (!count)
        throw mu::ParserError("too few arguments for function sum.");
    value_type sum = 0;
    for (int i = 0; i < count; ++i)
        sum += args[i];
    return sum;
}

value_type avgFn(const value_type* args, int count)
{
    if (!count)
        throw mu::ParserError("too few arguments for function sum.");
    return sumFn(args, count) / count;
}

value_type minFn(const value_type* args, int count)
{
    if (!count)
        throw mu::ParserError("too few arguments for function min.");
    // fmin passes over a NaN when the other operand is a number, so the result is NaN only if all
    // arguments are; maxFn does the same with fmax.
    value_type result = args[0];
    for (int i = 1; i < count; ++i)
        result = std::fmin(result, args[i]);
    return result;
}

value_type maxFn(const value_type* args, int count)
{
    if (!count)
        throw mu::ParserError("too few arguments for function min.");
    value_type result = args[0];
    for (int i = 1; i < count; ++i)
        result = std::fmax(result, args[i]);
    return result;
}

value_type negateFn(value_type x)
{
    return -x;
}
value_type andFn(value_type a, value_type b)
{
    return (a != 0 && b != 0) ? 1.0 : 0.0;
}
value_type orFn(value_type a, value_type b)
{
    return (a != 0 || b != 0) ? 1.0 : 0.0;
}
value_type xorFn(value_type a, value_type b)
{
    // Truth values are compared, not bits: 2 XOR 3 is 0, as both count as true.
    return ((a != 0) != (b != 0)) ? 1.0 : 0.0;
}

// DefineParserConstants tests its names against the same characters. The two sets must stay in
// step, because muParser throws on a constant whose name has a character outside this one.
const char kNameChars[] = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

// ---------------------------------------------------------------------------------------------

FormulaParser::FormulaParser() : mu::ParserBase()
{
    // The base class constructor cannot reach these overrides, so they are called here. The
    // character sets come first, because muParser checks the names of functions, constants and
    // operators against them as they are defined.
    AddValIdent(IsVal);
    InitCharSets();
    InitFun();
    InitConst();
    InitOprt();
}

std::string FormulaParser::ToParserText(const std::wstring& text)
{
    return WideToUtf8(text);
}

std::wstring FormulaParser::FromParserText(const std::string& text)
{
    return Utf8ToWide(text);
}

void FormulaParser::InitCharSets()
{
    DefineNameChars(kNameChars);
    DefineOprtChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-*^/?<>=#!$%&|~'_");
    DefineInfixOprtChars("/+-*^?<>=#!$%&|~'_");
}

void FormulaParser::InitFun()
{
    struct Unary {
        const char* name;
        mu::fun_type1 fn;
    };
    // Table order; sumvector sits between rdiv and abs.
    static const Unary head[] = {
        {"sin", sinFn},     {"cos", cosFn},     {"tan", tanFn},   {"asin", asinFn},   {"acos", acosFn},
        {"atan", atanFn},   {"sinh", sinhFn},   {"cosh", coshFn}, {"tanh", tanhFn},   {"asinh", asinhFn},
        {"acosh", acoshFn}, {"atanh", atanhFn}, {"log2", log2Fn}, {"log10", log10Fn}, {"log", log10Fn},
        {"ln", lnFn},       {"exp", expFn},     {"sqrt", sqrtFn}, {"sign", signFn},   {"rint", rintFn},
        {"floor", floorFn}, {"ceil", ceilFn},
    };
    struct Multi {
        const char* name;
        mu::multfun_type fn;
    };
    static const Multi multi[] = {{"sum", sumFn}, {"avg", avgFn}, {"min", minFn}, {"max", maxFn}};

    // Every name in lower case, then the whole table again in upper case.
    for (int pass = 0; pass < 2; ++pass) {
        // Names are looked up by exact spelling, so sin and SIN exist but Sin does not.
        auto name = [pass](const char* n) {
            std::string s = n;
            if (pass)
                for (char& c : s)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return s;
        };
        // The true lets muParser compute a call with constant arguments once, at parse time. It
        // fits these functions because their results depend on the arguments alone.
        for (const Unary& f : head)
            DefineFun(name(f.name), f.fn, true);
        DefineFun(name("rdiv"), rdivFn, true);
        // The sum depends on the case map installed at evaluation time, so a call is never folded
        // into a constant when the formula is parsed.
        DefineFun(name("sumvector"), sumvectorFn, false);
        DefineFun(name("abs"), absFn, true);
        DefineFun(name("if"), ifFn, true);
        for (const Multi& f : multi)
            DefineFun(name(f.name), f.fn, true);
        DefineFun(name("not"), notFn, true);
    }
}

void FormulaParser::InitConst()
{
    DefineConst("_pi", 3.141592653589793);
    DefineConst("_e", 2.718281828459045);
}

void FormulaParser::InitOprt()
{
    DefineInfixOprt("-", negateFn);
    // The library's own logical operators are "&&" and "||"; this language spells them in upper
    // case words (lower-case "and" is no operator).
    DefineOprt("AND", andFn, mu::prLAND);
    // OR and XOR share a precedence below that of AND, so 1 OR 0 AND 0 is read as 1 OR (0 AND 0)
    // and gives 1.
    DefineOprt("OR", orFn, mu::prLOR);
    DefineOprt("XOR", xorFn, mu::prLOR);
}

int FormulaParser::IsVal(const char* expr, int* pos, double* value)
{
    std::istringstream stream(expr);
    stream.imbue(std::locale::classic());
    // Blanks are not skipped: a number has to start exactly at expr, or 0 tells muParser to try
    // another kind of token.
    stream.unsetf(std::ios::skipws);
    double number = 0.0;
    stream >> number;
    if (stream.fail())
        return 0;
    // Once the number reaches the end of the text, tellg reports failure, so the whole length is
    // taken instead. For "2.5*x" tellg gives 3 and *pos moves on by 3.
    const std::streamoff end =
        stream.eof() ? static_cast<std::streamoff>(std::strlen(expr)) : static_cast<std::streamoff>(stream.tellg());
    if (end <= 0)
        return 0;
    *pos += static_cast<int>(end);
    *value = number;
    return 1;
}

// ---------------------------------------------------------------------------------------------

std::unordered_map<std::wstring, int>& NameIds()
{
    static std::unordered_map<std::wstring, int> ids;
    return ids;
}

int& NextNameId()
{
    static int next = 1;
    return next;
}

std::unordered_map<std::wstring, int>& ReservedNames()
{
    static std::unordered_map<std::wstring, int> names;
    return names;
}

float GetNameId(const std::wstring& text)
{
    auto& ids = NameIds();
    auto it = ids.find(text);
    if (it != ids.end())
        return static_cast<float>(it->second);
    // Ids come back as float, which holds whole numbers exactly up to 16777216; up to there
    // different texts keep different numbers. The map and the reverse table must be filled
    // together, or GetNameFromId would miss the text.
    const int id = NextNameId()++;
    ids.emplace(text, id);
    auto& names = namesById();
    if (names.size() <= static_cast<size_t>(id))
        names.resize(static_cast<size_t>(id) + 1);
    names[static_cast<size_t>(id)] = text;
    return static_cast<float>(id);
}

std::wstring GetNameFromId(double id)
{
    const double whole = std::trunc(id);
    const auto& names = namesById();
    // Written as a negation so that NaN is refused too, before the cast to an index. An id of 2.9
    // finds entry 2.
    if (!(whole >= 1) || whole >= static_cast<double>(names.size()))
        return std::wstring();
    return names[static_cast<size_t>(whole)];
}

std::wstring ReplaceQuotedNames(const std::wstring& formula)
{
    if (formula.find(L'"') == std::wstring::npos)
        return formula;
    std::wstring result = formula;
    ReplaceAll(result, L"\"\"", L"\"");
    // The quoted runs are those between the first and second quote, the third and fourth, ...
    std::vector<std::wstring> quoted;
    // The runs are collected before anything is replaced, since a replacement shifts the positions
    // that follow. An unpaired last quote ends the search and stays in the formula.
    size_t pos = 0;
    for (;;) {
        const size_t open = result.find(L'"', pos);
        if (open == std::wstring::npos)
            break;
        const size_t close = result.find(L'"', open + 1);
        if (close == std::wstring::npos)
            break;
        quoted.push_back(result.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    for (const std::wstring& text : quoted) {
        if (text.empty())
            continue;
        const float id = GetNameId(text);
        // All occurrences are replaced at once, so a repeated text finds nothing left on its
        // second turn. If GAS has id 1, TYPE == "GAS" becomes TYPE == 1.000000.
        ReplaceAll(result, L"\"" + text + L"\"", fmt::format(L"{:f}", static_cast<double>(id)));
    }
    return result;
}

bool IsReservedName(const std::wstring& name)
{
    const auto& reserved = ReservedNames();
    auto it = reserved.find(name);
    if (it != reserved.end() && it->second != 0)
        return true;
    return name == GetLanguageString(txt::Automatic);
}

void DefineParserConstants(Vars& vars, FormulaParser& parser, const std::wstring& prefix)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        vars.names[i] = Trim(vars.names[i]);
        const std::wstring& name = vars.names[i];
        if (name.empty())
            continue;
        const std::wstring constant = prefix + name;
        // The tests apply to prefix and name together: a name 1A is skipped without a prefix, but
        // with the prefix P_ it becomes the valid constant P_1A.
        if (constant.find_first_not_of(L"0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
                std::wstring::npos ||
            (constant[0] >= L'0' && constant[0] <= L'9'))
            continue;
        const std::wstring& value = vars.values[i];
        // "12.5" defines the constant as 12.5, while a text defines it as the id that the same
        // text gets when quoted in a formula.
        const double number = IsNumber(value) ? readDecimal(value) : static_cast<double>(GetNameId(value));
        parser.DefineConst(FormulaParser::ToParserText(constant), number);
    }
}

std::function<void(const CaseMapVisitor& visit)> SumVectorMap;

double SumVector(double id)
{
    if (!SumVectorMap)
        return 0.0;
    const std::wstring name = GetNameFromId(id);
    if (name.empty())
        return 0.0;
    double sum = 0.0;
    // With "10" in set 1, "2.5" in set 2 and "99" in set 0 the sum is 12.5, since set 0 is passed
    // over. A set without the variable adds nothing, and a value with no number at its start adds
    // 0.
    SumVectorMap([&](int key, const Vars& vars) {
        if (key <= 0)
            return;
        const int index = vars.IndexOf(name);
        if (index != -1)
            sum += readDecimal(vars.values[static_cast<size_t>(index)]);
    });
    return sum;
}

std::wstring FormatParserError(const std::wstring& where, const std::wstring& formula, const mu::ParserError& error)
{
    return fmt::format(L"ERROR - Parser - {} ({}) : {} (pos:{}, token:{})", where, formula,
                       FormulaParser::FromParserText(error.GetMsg()), error.GetPos(),
                       FormulaParser::FromParserText(error.GetToken()));
}
