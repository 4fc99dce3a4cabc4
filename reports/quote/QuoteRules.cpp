/*
 * Reads quote rows and catalogue rules for the quote generation, and works out which pieces of a
 * code selection cover a requirement. A rule object's variables pass through FromVars into a
 * QuoteRule, where the textual switches become booleans, and the rule's other tests then work on
 * the stored texts alone. Code selection takes two calls in order: OrderCodeCandidates sorts the
 * amounts and finds the smallest piece, and ChooseCodePieces relies on both results. Its answer
 * holds positions in the sorted list, which the caller must map back through the first call's
 * indexes. No state is kept between calls.
 */
#include "reports/quote/QuoteRules.h"

#include "catalogue/CommonDb.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "reports/quote/QuoteKeys.h"

#include <cwchar>

namespace quote
{

std::wstring QuantityText(const money::Decimal& value)
{
    return money::FixedText(value, kQuantityDecimals);
}

std::wstring QuantityText(double value)
{
    return QuantityText(money::DecimalOf(value, 15));
}

std::wstring ValueOf(const Vars& vars, const std::wstring& name)
{
    const std::wstring* value = vars.FindNoCase(name);
    // A missing variable and one holding an empty text look the same to the caller.
    return value ? *value : std::wstring();
}

bool IsUnpriced(const Vars& row)
{
    const std::wstring price = Trim(ValueOf(row, L"PRICE"));
    if (price.empty() || !IsNumber(price))
        return true;
    // The mark counts only while the price is 0: a marked row with PRICE "12.5" is priced, and so
    // is an unmarked row with PRICE "0".
    return ValueOf(row, kUnpricedField) == L"1" && std::wcstod(price.c_str(), nullptr) == 0;
}

std::wstring PartLabel(const Vars& row)
{
    const std::wstring name = ValueOf(row, L"NAME");
    const std::wstring code = ValueOf(row, L"CODE");
    if (name.empty())
        return code;
    // NAME "P1" with CODE "C7" gives "P1 (C7)"; with CODE "P1" or no code it gives "P1".
    return code.empty() || code == name ? name : name + L" (" + code + L")";
}

bool IsManualRow(const Vars& row)
{
    // Exact name and value: only the spelling the program writes counts as a manual row.
    const int index = row.IndexOf(keys::kOriginPrev);
    // A field found here decides alone, even when it is empty; the lookup that ignores case serves
    // only rows without it.
    if (index >= 0)
        return row.values[static_cast<size_t>(index)] == kOriginManual;
    return ValueOf(row, L"ORIGIN_PREV") == kOriginManual;
}

VarsArray TakeManualRows(const VarsArray& rows)
{
    VarsArray manual;
    for (const Vars& row : rows)
        if (IsManualRow(row))
            manual.Add(row);
    return manual;
}

bool IsRuleDisabled(const std::wstring& enablePrev)
{
    const std::wstring text = Trim(enablePrev, L" ");
    for (const wchar_t* off : {L"falso", L"false", L"off", L"0", L"FALSO", L"FALSE", L"OFF"})
        if (text == off)
            return true;
    // An empty or missing ENABLE_PREV ends here too, so a rule is enabled unless it is switched
    // off.
    return false;
}

bool IsSumCalculation(const std::wstring& calculationType)
{
    return ToUpper(Trim(calculationType, L" ")).find(L"SUM") != std::wstring::npos;
}

QuoteRule QuoteRule::FromVars(const Vars& ruleVars)
{
    QuoteRule rule;
    // A variable the rule lacks becomes an empty text, which the tests below take as not given.
    rule.name = ValueOf(ruleVars, L"NAME");
    rule.manufacturer = ValueOf(ruleVars, L"MANUFACTURER");
    rule.fatherManufacturer = ValueOf(ruleVars, L"F_MANUFACTURER");
    rule.fatherSolarType = ValueOf(ruleVars, L"F_SOLAR_TYPE");
    rule.fatherGroup = ValueOf(ruleVars, L"F_GROUP");
    rule.sonSolarType = ValueOf(ruleVars, L"S_SOLAR_TYPE");
    rule.sonGroup = ValueOf(ruleVars, L"S_GROUP");
    rule.fatherSelectVar = ValueOf(ruleVars, L"F_SELECT_VAR");
    rule.sonSelectVar = ValueOf(ruleVars, L"S_SELECT_VAR");
    rule.condition = ValueOf(ruleVars, L"CONDITION_SELECT");
    rule.fatherCodeSelect = ValueOf(ruleVars, L"F_CODE_SELECT_VAR");
    rule.sonCodeSelect = ValueOf(ruleVars, L"S_CODE_SELECT_VAR");
    rule.quantity = ValueOf(ruleVars, L"QTY_VAR");
    rule.disabled = IsRuleDisabled(ValueOf(ruleVars, L"ENABLE_PREV"));
    rule.sum = IsSumCalculation(ValueOf(ruleVars, L"CALCULATION_TYPE"));
    return rule;
}

bool QuoteRule::IsQuantityOnly() const
{
    // Manufacturers and selection lists are not looked at, so a rule that has them can still be
    // quantity only.
    return fatherGroup == L"PROJECT" && fatherSolarType.empty() && sonGroup.empty() && sonSolarType.empty() &&
           condition.empty() && !quantity.empty();
}

namespace
{

bool isParenthesised(const std::wstring& text)
{
    // The empty test must come first: front() and back() are undefined on an empty string.
    return !text.empty() && text.front() == L'(' && text.back() == L')';
}

size_t listCount(const std::wstring& text)
{
    StringArray items;
    if (!SplitList(text, L",;)", false, items))
        return 1; // a list that does not split is one item
    return items.size();
}

} // namespace

bool QuoteRule::SelectionListsDiffer() const
{
    // Counts are compared only between two lists; a plain text on either side never makes them
    // differ.
    if (!isParenthesised(fatherSelectVar) || !isParenthesised(sonSelectVar))
        return false;
    return listCount(fatherSelectVar) != listCount(sonSelectVar);
}

std::wstring SonSolarTypeSelection(const std::wstring& solarType)
{
    // The double quotes are part of the pattern, so that "A" does not match inside "AB". The type
    // A_1 becomes %"A\_1"%, and a backslash is doubled because it is the ESCAPE character itself.
    std::wstring pattern = L"%\"";
    for (wchar_t c : solarType) {
        if (c == L'%' || c == L'_' || c == L'\\')
            pattern += L'\\';
        pattern += c;
    }
    pattern += L"\"%";
    return L"SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND (varvalue=" + QuoteLiteral(solarType) +
           L" OR varvalue LIKE " + QuoteLiteral(pattern) + L" ESCAPE '\\')";
}

std::vector<size_t> OrderCodeCandidates(const std::vector<double>& amounts, double* smallestPiece)
{
    std::vector<size_t> remaining(amounts.size());
    for (size_t i = 0; i < amounts.size(); ++i)
        remaining[i] = i;
    double smallest = 10000.0;
    std::vector<size_t> ordered;
    // Selection sort over indexes: each pass moves the largest amount left to the result. Amounts
    // {2, 5, 0, 5} give the indexes 1, 3, 0 and a smallest piece of 2.
    while (!remaining.empty()) {
        size_t best = 0;
        for (size_t r = 0; r < remaining.size(); ++r) {
            const double a = amounts[remaining[r]];
            if (a > 0 && a < smallest)
                smallest = a;
            // The strict comparison keeps the earlier candidate on a tie, and erase leaves the
            // remaining ones in their order.
            if (a > amounts[remaining[best]])
                best = r;
        }
        if (amounts[remaining[best]] > 0)
            ordered.push_back(remaining[best]);
        // Removed even when its amount is not above 0 and it was not listed; otherwise the loop
        // would not end.
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
    }
    if (smallestPiece)
        *smallestPiece = smallest;
    return ordered;
}

std::vector<size_t> ChooseCodePieces(double requirement, const std::vector<double>& orderedAmounts, double smallestPiece)
{
    std::vector<size_t> chosen;
    const size_t n = orderedAmounts.size();
    double rest = requirement;
    size_t i = 0; // 0-based position of the current piece
    // Requirement 7 with pieces {5, 3, 2}: 5 is taken and leaves 2; 3 is passed over because 2
    // still covers the rest; 2 is taken and leaves 0. The result is the positions 0 and 2.
    while (rest > 0 && i < n && chosen.size() < kMaxCodePieces) {
        const double d = rest - orderedAmounts[i];
        if (d == rest)
            break; // a piece too small to change the rest would never end
        const double next = i + 1 < n ? orderedAmounts[i + 1] : 0.0;
        const bool last = i + 1 == n;
        // Taken when it covers the rest and the next smaller piece would not, or when no smaller
        // piece exists. The position stays put, so the last piece repeats until the rest is used
        // up, possibly going beyond it.
        if ((d <= 0 && next < rest) || last) {
            chosen.push_back(i);
            // With pieces {5, 2} and requirement 6, taking 5 would leave 1, less than the smallest
            // piece, so 5 is passed over and 2 is chosen three times.
            rest = d;
        } else if (next < rest && (n != 2 || smallestPiece <= d)) {
            chosen.push_back(i);
            rest = d;
            // The same piece is tried again while the next one is smaller than the rest:
            // requirement 12 with {5, 3, 2} takes 5 twice before moving on.
            if (!(d > 0 && next < d))
                ++i;
        } else {
            ++i;
        }
    }
    return chosen;
}

} // namespace quote
