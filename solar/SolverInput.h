#pragma once
// The variable section of the solar solver's input: the project stretch, one block per object
// (building, fluid, hot-water, heating and pool loads) and the plant lines (collectors, storage,
// heat pumps, boilers, exchangers), one case of a solar sub-project turned into text.

#include "core/Vars.h"

#include <stdexcept>
#include <string>

class SolarDoc;

// A value that would change the shape of the solver input (a line break in an item's value, a
// blank or nothing in a variable name): the case cannot be written. what() names the variable.
class SolverInputError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// text without "(" and ")", with "," and ";" replaced by one blank and line feeds removed.
std::wstring FormatListForSolver(const std::wstring& text);
// text repeated count times ("" for count <= 0).
std::wstring RepeatText(int count, const std::wstring& text);

// From a collector's "dispPanels" ("(4,4,3)"): panels "4 4 3", rows "3" and the largest series
// (maxPanel, written only when the layout can be split); from its "PRESSURE_DROP" pairs the curve
// with flows times the rows and drops times the largest series. Without a layout: panels "1",
// rows "1", curve "". Reads add missing names to collector, as every variable-set read does.
void MaxDispPanels(Vars& collector, std::wstring& panels, std::wstring& rows, std::wstring& curve, int& maxPanel);

// The variable section of case n (from "//Project vars" to the last plant line, ending with a
// line feed). Project variables without a name are left out; a project variable's value is written
// on its one line, each line break a blank (the designer's note, the warnings of an applied case).
// Throws SolverInputError for a project variable whose name holds a blank or line break, or any
// other value written into the section that holds a line break;
// std::out_of_range for a case outside the input maps.
std::wstring ScriviDatiSolver(SolarDoc& sub, int n);
