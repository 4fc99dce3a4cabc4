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
// out of date. A calculation that gives results makes them current (a case applied from them, the
// results' own values, is no edit).
//
// The state is kept with the project: a project saved while its results or quote were out of date
// opens with them out of date, since the values applied to it and its quote rows are saved with
// it and would otherwise read as current.

#include <string>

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

// A calculation of sub left results (its result maps hold a case): they are the design's as it
// stands. False (nothing changed) when it left none.
bool NoteCalculated(SolarDoc& sub);

// The sub-project holds results, a calculation's or applied to it, that its design has changed since.
bool ResultsOutdated(const SolarDoc& sub);

// The sub-project's out-of-date state as its project element's attribute "outdated" holds it:
// the words "results", "quote" (only while it holds quote rows) and "drawing" (only for a flue
// system whose quote step is reached), in that order, parted by blanks; "" when nothing is out of
// date.
std::wstring OutdatedAttribute(const SolarDoc& sub);

// Sets the state an attribute of OutdatedAttribute holds (words it does not know are ignored);
// results out of date take the results step back.
void ReadOutdatedAttribute(SolarDoc& sub, const std::wstring& text);
