#pragma once
// The physical range of the numbers the calculations read, in one table: the check of a project
// before a run (document/project/InputRanges.h) and the check of a value typed into a window's cell
// (gridforms) both read it, so a value the windows accept is one a run accepts.
//
// A value outside its range (a chimney 3 m below ground, a flue gas at 1 K, a calorific value of
// -50, no flue-gas flow) would be calculated into results that look like results, some of them a
// "passed" verdict; it is an input error instead, found before any calculation.
//
// The table names each key it checks exactly: a whole name ("ALTEZZA"), a name completed by a
// number ("diam_fori_fascia_" + the band, "ggRisc" + the month) or by one of a few words
// ("TEMP_FUMI_" + OFF, MIN or MAX; "T_INDOOR_" + RISC or RAFF). A text a calculation writes into an
// item for its report ("diam_fori_fascia", the bands' diameters one after the other) is never
// taken for one of them.

#include <functional>
#include <string>

// The variable's value of the item being checked (its own set first, then its catalogue set); ""
// when the item has no such variable. Null: no item (the project's own variables).
using ItemValueLookup = std::function<std::wstring(const wchar_t* name)>;

// What is wrong with one value, or with a pair of values of one item.
struct PhysicalFault {
    enum class Kind {
        None,
        Empty,          // empty or blank where a number is read: "" is no 0
        NotANumber,     // not one number alone ("3,5", "3abc", "0x3"), where a number is read
        NotWholeNumber, // a count written otherwise than in digits ("1e2", read as 1)
        NotHeld,        // nan, infinite, or beyond the 3.4e38 a single-precision calculation holds
        Outside,        // a number outside its range
        NotAList,       // a list value (the fuel's shares, counts) that is no such list
        ListItem,       // a list item outside the range: item names it (with its component)
        SharesAbove,    // the shares of a list together above the whole: item holds their sum
        Order,          // a pair out of their physical order (the check of an item's pairs)
        TimeTable,      // a simulation's solver table whose times cannot be run: item names the row
    };
    Kind kind = Kind::None;
    // What is wrong, in English, ready to follow "<name> = <value> " (for Order the whole
    // sentence: "<low> = <value> is above <high> = <value> (why)"); "" when nothing is.
    std::wstring text;
    // The range the value (or the list item) should lie in: Outside, ListItem, TimeTable.
    double lowest = 0, highest = 0;
    bool lowestIncluded = true, unbounded = false, whole = false;
    std::wstring unit; // "K", "m", "Pa", "%" ...; "" for a pure number
    std::wstring item; // ListItem: "CH4 90" or "3"; SharesAbove: the sum; TimeTable: the row's name
    // Order: the two values of the pair.
    std::wstring lowKey, lowValue, highKey, highValue;
    bool equal = false; // Order: the two are equal where the lower must stay below

    bool Found() const { return kind != Kind::None; }
};

// The fault of one value against its range: None when it passes (an empty value, a value in range,
// a name without range). A value of a name with a range that is not one number alone ("3,5",
// "3abc", "0x3": the calculations would read 3, 3 and 0) is NotANumber; whatever its name, a
// number no single-precision calculation can hold (nan, inf, beyond 3.4e38) is NotHeld. Counts are
// whole numbers written in digits. A fuel's FRACTION is a list of components with their shares in
// per cent, each from 0 to 100 and all together no more than 100. A simulation's PARAMETER table
// (its start, stop and step times) runs forward in steps above 0. group is the item's GROUP
// (PYRX_CHIMNEY, PYRX_BOILER, TUBAZIONE, FLEX ...; "" for the sub-project's own variables); names
// are compared without regard to case, as the calculations look them up. Every discipline's ranges
// are here: flue systems, boiler cascades, air ducts, solar and equation plants, simulations.
PhysicalFault FindPhysicalFault(const std::wstring& name, const std::wstring& value, const std::wstring& group,
                                const ItemValueLookup& item);
// Whether the calculations read the value of name, for an item of group (item gives its shape), as
// one number with a range: the names FindPhysicalFault checks as numbers (and as numbers or
// formulas), not its lists nor a simulation's table. Such a value left empty or blank would be read
// as 0; the check of a project refuses it (document/project/InputRanges.h) unless the calculation
// gives the name a default of its own.
bool IsReadAsNumber(const std::wstring& name, const std::wstring& group, const ItemValueLookup& item);
// The fault of such a value left empty or blank: Empty, "is empty: a number is required".
PhysicalFault EmptyNumberFault();
// The fault of a value read as a number that has no range of its own (a stored result a report
// prints): Empty when it is empty or blank, NotANumber when it is not one number alone as
// ReadNumberText reads it ("3,5", "0x3", "3 m"), NotHeld for nan, inf or a number beyond 3.4e38;
// None for a number.
PhysicalFault FindNumberFault(const std::wstring& value);

// Its English text ready to follow "<name> = <value> ": "is outside its range (a length from 0.01 m
// to 500 m)"; "" when the value passes.
std::wstring CheckPhysicalValue(const std::wstring& name, const std::wstring& value, const std::wstring& group,
                                const ItemValueLookup& item);

// The order of an item's pairs of values, which physics gives (the flue gas at the lowest load no
// hotter than at the highest, an inner diameter no larger than the outer, a lower calorific value
// no higher than the higher, the cold water below the hot ...): None when every pair is in order or
// a value of it is missing or no number (its own range says so), else Order with the pair and
// the text "<low> = <value> is above <high> = <value> (why)". item gives the item's values; group
// its GROUP.
PhysicalFault FindPhysicalOrderFault(const std::wstring& group, const ItemValueLookup& item);
std::wstring CheckPhysicalOrder(const std::wstring& group, const ItemValueLookup& item);

// The first value of a sub-project that its range refuses (document/project/InputRanges.h), with
// where it stands: the item (its name in the program's language, its id, the page the windows show
// it on) or the sub-project's own variables, the key and the value as written, and what is wrong.
struct InputRangeFault {
    bool ofProject = false; // the sub-project's own variables, not an item's
    std::wstring itemName;  // NAME.<language> where the item has one, else NAME
    int itemId = 0;
    std::wstring page; // the item's page of the calculation's pages (SOLAR_WIZ_CALC); "" for none
    std::wstring key, value;
    PhysicalFault fault; // for a pair out of order, the pair's keys and values

    bool Found() const { return fault.Found(); }
};

// The fault in the program's language, for a window: what is wrong with the value, as a clause
// that follows the row's name ("il valore 5000 è fuori dal suo intervallo: da 223.15 a 333.15 K").
// Order names its two values by the labels given (the rows' own labels in a window; the keys
// where no window shows them).
std::wstring PhysicalFaultInLanguage(const PhysicalFault& fault, const std::wstring& value,
                                     const std::wstring& lowLabel = L"", const std::wstring& highLabel = L"");
