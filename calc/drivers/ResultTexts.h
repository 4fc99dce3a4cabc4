#pragma once
// Ready-made RTF fragments for the calculation report, built from a result set (key 0 of a case's
// result map) into a set of fragments the report writes as RTF. Every value and text taken from the
// results is RTF-escaped ('\', '{', '}'), so a result name or unit holding those characters cannot
// break the report.

#include <string>

class Vars;

// The text with '\', '{' and '}' escaped for RTF.
std::wstring RtfEscape(const std::wstring& text);

// The flue verdict texts of the five checks VERPRESS, VERVELOC, VERTEMP, VERPRESG, VERPRCDF:
// CALC_X_INDEX, CALC_X_CASI, TRANSLATE_TXT_X, TRANSLATE_GLOBAL_X, TRANSLATE_DESCADV_X into
// fragments. Returns 1 when they were written; 0 (nothing written) when NUM_CASI is 0 or
// NUM_PIANI × NUM_GENXPIANO is 0.
int BuildPyrxResultText(Vars& results, Vars& fragments);

// CALC_ERROR_TABLE and CALC_WARNING_TABLE (into fragments) from the "LISTERRWAR_..._graph_lastVal_st"
// variables ("ERR" or "WAR"): one row per result outside its limits, language text 109 for an empty
// table.
void BuildErrWarTables(Vars& results, Vars& fragments);
