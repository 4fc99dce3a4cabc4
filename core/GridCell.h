#pragma once
// The named cell of a grid form as a plain record, free of any window code, so that the core can
// read its type and the grid forms of the window layer can fill it.

#include "core/Vars.h"

#include <array>
#include <cstdint>
#include <string>

class CGridWnd; // the grid window (window layer); only pointed to here
class GridId;   // a variable definition bound to a cell (window layer); only pointed to here

// The 60 attribute texts of one grid element, index by index (index 0 "id", 1 "type", ...).
struct GridAttributes {
    static constexpr int kCount = 60;
    static constexpr int kId = 0;
    static constexpr int kType = 1;
    std::array<std::wstring, kCount> texts;
};

// A named cell of a grid form. A new cell has every field zero, null or empty.
struct GridCell {
    // Covered range, inclusive, in grid rows and columns (0 = header).
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
    CGridWnd* grid = nullptr;     // owning grid, not owned
    GridId* definition = nullptr; // bound variable definition, not owned; may be null
    GridAttributes attributes;
    // Choice table: for "combobox"/"comboboxfit" cells the "\r\n" lists "ID" and labels by
    // language code; for other cells the variables of one catalogue item.
    Vars choices;
    std::wstring value;               // stored value
    // The words the grid shows for value when value is a catalogue code the table of codes in
    // words names (a boiler's TIPOLOGY "BOILERS_B"); "" when the grid shows value itself.
    std::wstring shownWords;
    // Why the cell shows a stored value as it stands instead of its number: a value a file holds
    // that is no number read whole where the cell holds one ("3,5" for a height), a clause in the
    // program's language; "" when the cell holds what it was given or what was typed.
    std::wstring refusedStored;
    std::wstring linkedName;          // x for a cell whose id is "CHOICES_" + x
    std::wstring* external = nullptr; // a caller's text kept equal to value; not owned
    int32_t catalogueValues = 0;

    // The cell type attribute ("editbox", "combobox", ...), as read from the grid file.
    const std::wstring& Type() const { return attributes.texts[GridAttributes::kType]; }
};
