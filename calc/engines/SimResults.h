#pragma once
// Reading an engine's result file into a variable set: the results of "PostEvals" (one per child,
// "Name" and "Solution"), the per-item values, display names, units and limits taken from the
// items' output tables, chart series over the "Time" axis with their extremes and last values, and
// the children of "Info".

#include "calc/drivers/Discipline.h"

#include <string>
#include <vector>

class SolarDoc;
class Vars;

// Reads the result file at path into target, every written name followed by suffix (except the
// "Info" children). Items are those of input case 0 of sub. True when the file was read to its
// "Info" element; false when the file is missing or not XML or has no "PostEvals" (nothing set),
// or has no "Info" (the results are set).
bool ReadSimResults(SolarDoc* sub, const std::wstring& path, Vars* target, const std::wstring& suffix);
// ReadSimResults without a word when the file does not parse: nothing is shown or logged, and the
// answer is false (ReadSimResults on the same file then says why). Otherwise as ReadSimResults.
bool ReadSimResultsQuietly(SolarDoc* sub, const std::wstring& path, Vars* target, const std::wstring& suffix);

// The first item of a list text: the text after any leading '(', ',', ';', ')' up to the next of
// them ("(7.5,2)" gives "7.5").
std::wstring FirstListItem(const std::wstring& text);

// A chart series: "(t1,v1,t2,v2,...)" with every number written "%f".
std::wstring ChartSeriesText(const std::vector<float>& times, const std::vector<float>& values);

// A case of an engine run that could not be calculated: logs "ERROR - <module> : <reason>" and
// stores as the results of case 0 only CALC_DRIVER_ERROR (reason, for the log and the result
// tables) and CALC_DRIVER_MESSAGE (message, what the designer reads: the program's language, no
// path), so no window or report takes the case for a calculated one. Answers false.
bool FailEngineCase(SolarDoc* sub, const std::wstring& module, const std::wstring& reason, const std::wstring& message);

// The calculation report's texts of the engine plants, the simulations' and the equation plants'
// alike (their types share a module bit): the equation balances and the simulation's values.
OwnReportTexts EngineReportTexts();
