#pragma once
// What a calculation stores in a case, read back by its rules: the values a run writes as numbers,
// as counts, as a word of a few (a verdict, a switch, a load) or as a check's comparison, each in
// the form its run writes it. A case document edited after its run (a result emptied, written
// "3,5", a verdict that is not its checks') is no case its run made: a report reads its stored
// results by these rules before it prints a figure, and refuses the first that breaks them.
// Each discipline gives its rules in its record (Discipline::storedResults); the shared parts of
// those rules are here.

#include "core/PhysicalRanges.h"

#include <initializer_list>
#include <string>

class Vars;

// One value a calculation stored in a case, as a reader finds it.
struct StoredValue {
    int key = 0;               // its entry in the case map: 0 the case's own results, else an item's id
    const std::wstring& name;  // as stored
    const std::wstring& value; // as stored
    const Vars& entry;         // the whole entry, for a rule that reads a value beside this one
};

// The fault of a stored value by its discipline's rules: None for a value as its run writes it and
// for a value its run does not write (an input, a text). fault.text follows "<name> = \"<value>\" ".
using StoredResultRule = PhysicalFault (*)(const StoredValue& stored);

// A number as every calculation writes one ('.' before its decimals, nothing after it): empty,
// blank, "3,5", "0x3" or a number no calculation holds is the fault FindNumberFault gives.
PhysicalFault StoredNumberFault(const std::wstring& value);
// A whole number of at least lowest, in digits ("4"); a number otherwise is Outside, with lowest.
PhysicalFault StoredCountFault(const std::wstring& value, int lowest);
// One of the words given, exactly ("SI", "0", "ON 100%"); what follows "is not" in the text
// (written for the words: "0 or 1, as the calculation writes a switch") is what.
PhysicalFault StoredWordFault(const std::wstring& value, std::initializer_list<const wchar_t*> words,
                              const std::wstring& what);

// Whether name is one of a monthly series its run writes as a year and its twelve months, each a
// number: name is base + "Y" or base + one of "A" to "L" (January to December) and entry holds all
// thirteen (a solar plant's FacsY, FacsA ... FacsL; an equation plant's EnRichAcsY ...).
bool IsStoredMonthlySeries(const std::wstring& name, const Vars& entry);

// The rule of an engine's curves, which the simulations and the equation plants store alike: the
// last, first, largest and smallest value of a curve and its last value in its unit
// (<curve>_graph_lastVal, _graph_firstVal, _graph_maxY, _graph_minY, _graph_lastVal_um, each
// with the month's suffix "_m" of an equation plant) are numbers; its state against its limits
// (_graph_lastVal_st) is "OK", "WAR" or "ERR". None for other names.
PhysicalFault EngineCurveStoredFault(const StoredValue& stored);
