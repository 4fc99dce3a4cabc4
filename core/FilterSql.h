#pragma once
// Catalogue filter conditions ("(POWER>=20;TYPE=GAS)") turned into SQL over the item table
// `objects`, and the splitter at separator strings they are parsed with.

#include <string>
#include <vector>

class Vars;

// Fills FilterOperators with the 13 catalogue-filter operators in their fixed order
// (">=", ">", "<=", "<", "==", "=", "!=", " NOT LIKE ", " LIKE ", " NOT IN ", " IN ", " AND ",
// " BETWEEN "); the order decides between operators that start at the same position.
void InitFilterOperators();

// Splits text at the separator strings, left to right; at one position the first separator of
// the array wins. Appends the non-empty pieces to out (not emptied first) and, with
// keepSeparators, after each appended piece the separator that ends it. An empty piece is not
// appended, nor the separator after it. Returns the number of separators found; 0 (nothing
// appended) when separators is empty or none occurs.
int SplitAtSeparators(const std::wstring& text, const std::vector<std::wstring>& separators,
                      std::vector<std::wstring>& out, bool keepSeparators);

// An SQL text literal: the value in apostrophes, every apostrophe in it doubled.
std::wstring QuoteSqlText(const std::wstring& value);

// One " INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='<name>' AND <condition>"
// clause per condition of the list (enclosed in parentheses, separated by ',' or ';'), in order.
// A value naming a variable of vars takes that variable's value. Names and text values are SQL
// literals with every apostrophe doubled; the numeric operators and BETWEEN take only values that
// are numbers; an IN list is rebuilt from its quoted texts and numbers. A malformed condition is
// logged ("Error : Syntax error <condition>") and adds nothing. Empty result when the list is
// empty, vars is null or the list does not split.
std::wstring BuildConditionQuery(const std::wstring& conditions, Vars* vars);
