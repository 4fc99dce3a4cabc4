#pragma once
// A quote made again from the design, and what it keeps of the user's work on the quote before.
//
// Every row but the manual ones is made again from the design (GeneraPreventivo). What the user did
// to a generated row (opened it for modification or made it a special piece, gave it a note or a
// discount) is put on the row made again for the same item: the row of the same first level, name
// and code. The quantity is the design's whatever the row held: the quote bills what the design
// holds. A row the user edited whose item the design no longer holds (deleted, or swapped for
// another model, which the quote bills at its own price) is not billed: the edit goes with the row,
// and the user is told which parts kept their edits and which lost them.
//
// What a design bills tells whether a change of its values that is no edit of the design (a case of
// the results applied) reaches a quote made before: the quote is out of date only when the rows the
// design now makes differ from those it made before, so that a case that changes nothing billed
// asks nothing.

#include "core/Vars.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class SolarDoc;
struct RunContext;

namespace quote
{

// The field in which a row opened for modification or made a special piece keeps the identity of
// the generated row it came from (its code may be typed over).
inline constexpr wchar_t kSourceKeyField[] = L"PREV_SOURCE_KEY";

// The identity of a generated row: its LEVEL1, NAME and CODE, one a line.
std::wstring GeneratedRowKey(const Vars& row);

// The user's work on the generated rows of a quote, taken before the quote is made again.
struct HandEdits {
    struct Edit {
        std::wstring key; // the identity of the generated row the work was done on
        Vars row;         // the row as the user left it
        bool modified = false; // opened for modification or made a special piece
    };
    std::vector<Edit> edits; // in the quote's order
};
// Takes the edits of rows (manual rows are kept by the generation itself and are left out).
HandEdits TakeHandEdits(const VarsArray& rows);

// What putting the edits back did, each part named as PartLabel names it (the part the user
// worked on, as the quote showed it).
struct CarriedEdits {
    std::vector<std::wstring> kept;    // put on the row made again for the same item
    std::vector<std::wstring> dropped; // their item is no longer in the design: not billed
    bool Empty() const { return kept.empty() && dropped.empty(); }
};
// Puts edits on rows, the rows just made from the design: a modified row's code, manufacturer,
// description, price and kind of modification, and every note and discount, go onto the generated
// row of its identity (one edit a row, in order); the rows keep the design's quantities.
CarriedEdits PutBackHandEdits(VarsArray& rows, const HandEdits& edits);
// What the quote window says of carried edits, in the program's language, one line for the kept
// and one for the dropped; "" when there are none.
std::wstring CarriedEditsText(const CarriedEdits& carried);

// What rows bill: the quantity per identity and manufacturer of each generated row (manual rows
// left out; a quantity that could not be computed counts as a part of its own).
using DesignBill = std::map<std::wstring, double>;
DesignBill BillOf(const VarsArray& rows);

// What sub's design bills as it stands: the quote of ruleGroup made aside (sub's quote rows and
// project variables as they were afterwards). None when the run could not complete.
std::optional<DesignBill> BillOfDesign(SolarDoc& sub, const RunContext& context, const std::wstring& ruleGroup);

// Before a change of sub's values that is no edit of its design (a case of its results applied):
// what its quote of "OFFER_DESIGN" bills, when it holds a quote that is not out of date already and
// is made by the rules (a flue system's quote follows its own design, which is made again at the
// next quote); none otherwise.
std::optional<DesignBill> BillBeforeChange(SolarDoc& sub, const RunContext& context);
// After the change: the quote is out of date when the design bills otherwise now. True when this
// marked it.
bool NoteChangedBill(SolarDoc& sub, const RunContext& context, const std::optional<DesignBill>& before);

} // namespace quote
