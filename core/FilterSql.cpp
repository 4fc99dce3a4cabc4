/*
 * Turns filter conditions such as POWER>=20 into SQL clauses that narrow a set of object ids.
 * BuildConditionQuery cuts each condition at its operator with SplitAtSeparators, swaps in
 * variable values, checks the result against what the operator accepts and appends one clause. A
 * condition that fails a check is dropped and the remaining ones still count. InitFilterOperators
 * has to run first: with an empty operator list no condition can be cut, so each one ends as a
 * syntax error.
 */
#include "core/FilterSql.h"

#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

void InitFilterOperators()
{
    // The word operators carry their blanks, so a name such as BRAND is not cut at the AND inside
    // it. Matching is by exact case: " like " is not found.
    FilterOperators() = {L">=",         L">",      L"<=",       L"<",    L"==",    L"=",        L"!=",
                         L" NOT LIKE ", L" LIKE ", L" NOT IN ", L" IN ", L" AND ", L" BETWEEN "};
}

int SplitAtSeparators(const std::wstring& text, const std::vector<std::wstring>& separators,
                      std::vector<std::wstring>& out, bool keepSeparators)
{
    if (separators.empty())
        return 0;
    std::vector<std::wstring> pieces;
    int found = 0;
    size_t pos = 0;
    for (;;) {
        size_t best = std::wstring::npos;
        const std::wstring* which = nullptr;
        // For "POWER>=20" both ">=" and ">" are found at 5 and "=" at 6. The first of the list at
        // 5 wins, giving POWER, >= and 20; with ">" listed earlier the value would become "=20".
        for (const std::wstring& separator : separators) {
            if (separator.empty())
                continue;
            const size_t at = text.find(separator, pos);
            // Strictly leftmost: at an equal position the earlier separator of the array stays.
            if (at != std::wstring::npos && (best == std::wstring::npos || at < best)) {
                best = at;
                which = &separator;
            }
        }
        if (!which)
            break;
        ++found;
        const std::wstring piece = text.substr(pos, best - pos);
        // Text that starts with a separator loses that separator: ">=20" leaves the single piece
        // "20", which BuildConditionQuery then refuses by its piece count.
        if (!piece.empty()) {
            pieces.push_back(piece);
            if (keepSeparators)
                pieces.push_back(*which);
        }
        pos = best + which->size();
    }
    if (found == 0)
        return 0;
    if (pos < text.size())
        pieces.push_back(text.substr(pos));
    out.insert(out.end(), pieces.begin(), pieces.end());
    return found;
}

namespace
{

// True for a decimal number written the C way (sign, digits, '.', exponent), nothing else.
bool isNumberText(const std::wstring& text)
{
    // strtod alone would also take leading blanks, hexadecimal, "inf" and "nan", so the characters
    // are checked first. The end check below refuses "12-3", where strtod stops after 12, and
    // isfinite refuses an overflow such as 1e999.
    if (text.empty() || text.find_first_not_of(L"0123456789+-.eE") != std::wstring::npos)
        return false;
    const std::string narrow = WideToUtf8(text);
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    return end == narrow.c_str() + narrow.size() && std::isfinite(value);
}

// Rebuilds an IN list "(a, 'b', \"c\", 3)" from its items: numbers stay numbers, every other item
// becomes a quoted text. The closing ')' may be missing, because the condition-list splitter
// takes it as a separator. False when the text does not start with '(', a quote is left open or
// anything follows the closing ')'.
bool rebuildInList(const std::wstring& text, std::wstring& out)
{
    const std::wstring list = Trim(text);
    if (list.empty() || list.front() != L'(')
        return false;
    std::vector<std::wstring> items;
    std::wstring item;
    bool quoted = false; // the item was written between quotes
    wchar_t quote = 0;   // the open quote, 0 outside quotes
    bool closed = false;
    auto finish = [&]() {
        const std::wstring bare = Trim(item);
        // A quoted item keeps its inner blanks and may be empty, and a quoted '3' stays a text. An
        // unquoted item is trimmed and must not be empty, so "(1,,2)" and "()" are refused.
        if (quoted)
            items.push_back(QuoteSqlText(item));
        else if (isNumberText(bare))
            items.push_back(bare);
        else if (!bare.empty())
            items.push_back(QuoteSqlText(bare));
        else
            return false;
        item.clear();
        quoted = false;
        return true;
    };
    for (size_t i = 1; i < list.size(); ++i) {
        const wchar_t c = list[i];
        if (closed) {
            if (c != L' ' && c != L'\t')
                return false;
        } else if (quote) {
            if (c == quote) {
                // A doubled quote stands for one quote character: 'it''s' is collected as it's,
                // and QuoteSqlText doubles the apostrophe again on output.
                if (i + 1 < list.size() && list[i + 1] == quote) {
                    item += c;
                    ++i;
                } else {
                    quote = 0;
                }
            } else {
                item += c;
            }
        } else if (c == L'\'' || c == L'"') {
            // A quote may open only at the start of an item. Both ab'c' and a second quoted run in
            // the same item are refused.
            if (!Trim(item).empty() || quoted)
                return false;
            item.clear();
            quote = c;
            quoted = true;
        } else if (c == L',' || c == L')') {
            if (!finish())
                return false;
            closed = c == L')';
        } else if (quoted) {
            if (c != L' ' && c != L'\t')
                return false; // text after the closing quote
        } else {
            item += c;
        }
    }
    if (quote)
        return false;
    // Without a closing ')' the last item is still pending and must be finished here; "(1,2" gives
    // "(1,2)".
    if (!closed && !finish())
        return false;
    out = L"(";
    for (size_t k = 0; k < items.size(); ++k)
        out += (k ? L"," : L"") + items[k];
    out += L")";
    return true;
}

} // namespace

std::wstring QuoteSqlText(const std::wstring& value)
{
    std::wstring out = value;
    // The doubling has to come before the outer apostrophes are added, or those would be doubled
    // too.
    ReplaceAll(out, L"'", L"''");
    return L"'" + out + L"'";
}

std::wstring BuildConditionQuery(const std::wstring& conditions, Vars* vars)
{
    if (conditions.empty() || !vars)
        return std::wstring();
    StringArray list;
    if (!SplitList(conditions, list))
        return std::wstring();
    const std::vector<std::wstring>& operators = FilterOperators();
    std::wstring result;
    for (const std::wstring& condition : list) {
        std::vector<std::wstring> pieces;
        SplitAtSeparators(condition, operators, pieces, true);
        auto syntaxError = [&]() { WriteLogText(L"Error : Syntax error <" + condition + L">"); };
        // Name, operator and value make three pieces; "X BETWEEN 1 AND 5" makes five. A value that
        // itself holds an operator also makes five, as in "NAME=a=b", and is refused below because
        // its operator is not BETWEEN.
        if (pieces.size() != 3 && pieces.size() != 5) {
            syntaxError();
            continue;
        }
        const std::wstring name = Trim(pieces[0]);
        const std::wstring op = pieces[1];
        std::wstring value = Trim(pieces[2]);
        std::wstring upper;
        bool knownOperator = false;
        for (const std::wstring& candidate : operators)
            knownOperator = knownOperator || candidate == op;
        const bool between = pieces.size() == 5;
        if (!knownOperator || (between && (op != L" BETWEEN " || pieces[3] != L" AND "))) {
            syntaxError();
            continue;
        }
        if (between)
            upper = Trim(pieces[4]);
        // A blank name or value drops the condition without a log line. The test comes before the
        // variable lookup, so a variable with an empty value still goes on to the operator checks.
        if (name.empty() || op.empty() || value.empty())
            continue;
        // The lookup comes before the number tests and the quoting, so those apply to the text
        // that really enters the SQL.
        if (vars->Contains(value))
            value = vars->Get(value, L"");
        if (between && vars->Contains(upper))
            upper = vars->Get(upper, L"");

        std::wstring part;
        if (between) {
            // "X BETWEEN a AND b" needs both bounds, and both must be numbers.
            if (upper.empty() || !isNumberText(value) || !isNumberText(upper)) {
                syntaxError();
                continue;
            }
            part = L"(CAST(varvalue AS REAL)  BETWEEN " + value + L" AND " + upper + L")";
        } else if (op == L" AND " || op == L" BETWEEN ") {
            syntaxError(); // a bare AND or a BETWEEN without its AND
            continue;
        } else if (op == L"=" || op == L"==") {
            part = L"varvalue = " + QuoteSqlText(value);
        } else if (op == L"!=" || op == L" LIKE " || op == L" NOT LIKE ") {
            part = L"varvalue " + op + L" " + QuoteSqlText(value);
        } else if (op == L" IN " || op == L" NOT IN ") {
            std::wstring items;
            if (!rebuildInList(value, items)) {
                syntaxError();
                continue;
            }
            part = L"varvalue " + op + items;
        } else {
            // Only >=, >, <= and < get here. The value is written without quotes, so it must be a
            // number, and the CAST makes the comparison numeric: as texts, "9" would be greater
            // than "20".
            if (!isNumberText(value)) {
                syntaxError();
                continue;
            }
            part = L"CAST(varvalue AS REAL) " + op + L" " + value;
        }
        // A row of objects carries one variable name and value, so two conditions cannot be met by
        // the same row; intersecting the id sets joins them instead. The result starts with
        // INTERSECT and therefore needs a SELECT in front of it.
        result +=
            L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname=" + QuoteSqlText(name) + L" AND " + part;
    }
    return result;
}
