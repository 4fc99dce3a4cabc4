#pragma once
// Whether what was worked out from a sub-project still belongs to its design: the results of its
// calculation, its quote and, for a flue system, the design made from its chimney configuration
// for the quote.
//
// An edit of the design (an item added, deleted, moved, turned, resized, joined or given other
// values, the building's place changed) leaves each of them that the sub-project holds out of
// date: results out of date take the project panel's results step back, so that the designer
// calculates again before reading results, and a quote out of date is asked about before it is
// shown (the flue design out of date is made again first). A change of what is only seen (an item
// hidden or shown again, the view, the selection) changes nothing calculated and makes nothing
// out of date. A calculation gives results of the design as it stands, which the results window may
// apply; the results the project holds (the case applied to it, which its reports, its quote and
// the unattended runs read) become current only when a case of them is applied (the results' own
// values, no edit), or when one of its cases would change no value of the design: results shown
// and closed without applying them leave the project's out of date. A project to which no case
// was ever applied has no results but its calculation's.
//
// The state is kept with the project: a project saved while its results or quote were out of date
// opens with them out of date, since the values applied to it and its quote rows are saved with
// it and would otherwise read as current.

#include <string>
#include <vector>

class SolarDoc;

// The kinds of change a sub-project's design goes through.
enum class DesignEdit {
    ItemChanged,   // an item added, deleted, moved, turned, resized, joined or its joint removed
    ValuesChanged, // values of an item or of the project: a page of the calculation wizard,
                   // values pasted from another item, the building's place
    Display,       // an item hidden or shown again, a dimension line deleted (kept in the project,
                   // neither calculated nor quoted)
};

// What edit does to sub and to what the project made from it (see above). Returns true when it
// made anything out of date. An edit of a design made for a quote (a flue system's 2-D drawing or
// 3-D design, "#1524" and "#1523") leaves the quote out of date of the sub-projects of its group
// that hold one.
bool NoteDesignEdit(SolarDoc& sub, DesignEdit edit);

// The sub-project holds the results of a calculation applied to it: its project variables hold
// one of the results a case of its discipline always gives (a flue verdict VER_GLOBALE, a
// simulation's time axis, a solar fraction, a duct's pressures, an equation plant's year).
bool HoldsAppliedResults(const SolarDoc& sub);

// A calculation of sub left results (its result maps hold a case): they are the design's as it
// stands, and may be applied (CalculationOutdated is false). When a case was applied to the
// project before (HoldsAppliedResults), the results it holds are current again only when one of
// the cases would change no value of its items or of the project (the design holds that case
// already); otherwise they stay as they were until a case is applied (NoteResultsApplied). A
// project that holds none has no results but these. False (nothing changed) when it left none.
bool NoteCalculated(SolarDoc& sub);

// The designs made for the quote of sub in its document: its 3-D design "#1523" and 2-D drawing
// "#1524", of the same project group.
std::vector<SolarDoc*> DesignsForQuote(const SolarDoc& sub);

// A case of the results in sub's result maps was applied to it (the results window's "Applica"):
// the results it holds are the design's, and the results step is reached again.
void NoteResultsApplied(SolarDoc& sub);

// The sub-project holds results, a calculation's or applied to it, that its design has changed since.
bool ResultsOutdated(const SolarDoc& sub);

// The case maps the sub-project holds (the calculation a results window shows) were worked out
// before a change of its design: they are read, never applied nor reported.
bool CalculationOutdated(const SolarDoc& sub);

// The sub-project's out-of-date state as its project element's attribute "outdated" holds it:
// the words "results", "quote" (only while it holds quote rows) and "drawing" (only for a flue
// system whose quote step is reached), in that order, parted by blanks; "" when nothing is out of
// date.
std::wstring OutdatedAttribute(const SolarDoc& sub);

// Sets the state an attribute of OutdatedAttribute holds (in any order, parted by any blanks);
// results out of date take the results step back. A word it does not know leaves the state as it
// was and returns false, with the word in unknownWord.
bool ReadOutdatedAttribute(SolarDoc& sub, const std::wstring& text, std::wstring* unknownWord = nullptr);
