#pragma once
// Quote generation: the rule engine that rebuilds a sub-project's quote rows from the catalogue's
// quote rules of one rule group, then completes them (QuoteCompletion.h).
//
// The rules are the objects of the table "objects" whose GROUP is the rule group, applied in
// ascending objid order. Each rule picks its fathers (placed items, and the project itself for
// F_GROUP "PROJECT"), for each father its subjects (the father, or the catalogue's son items
// accepted by CONDITION_SELECT, optionally narrowed by the code selection) and for each subject a
// quantity from QTY_VAR; every rule's value is kept under its NAME for the '@NAME@' substitutions
// of the rules that follow.
//
// Formula errors are logged and never stop the run; they are counted in the report and make the
// result false:
// - a failed condition rejects the son;
// - a failed requirement formula chooses nothing for that pass;
// - a failed quantity formula produces the row with QTY 0 and why in QTY_ERROR (the parser's message,
//   or, for a value the item does not have, "<part> has no value <name>, which the rule <rule>
//   reads" in the program's language; its quantity is unknown, never taken from another row) and
//   adds 0 to the rule value.
// Each son is tested with the father's variables and its own only: the variables of one son are
// never seen by the test of another.

#include <cstdint>
#include <string>
#include <vector>

class SolarDoc;
struct RunContext;

namespace quote
{

struct QuoteRunReport {
    // The run ended with the rows in place (false: the catalogue could not be read or an
    // unexpected error stopped it; the previous rows were put back).
    bool completed = false;
    int rules = 0;         // rules applied
    int formulaErrors = 0; // condition, requirement and quantity formulas that failed
    int failedRows = 0;    // rows produced with a failed quantity (QTY_ERROR)
    int queryErrors = 0;   // son queries that failed (that father was skipped)
    std::wstring error;    // why the run did not complete
    // What the user must be told of the quote made, one text per part in the program's language:
    // the generated rows the price list gives no price for (listed priced 0, IsUnpriced) and the
    // rows whose quantity could not be computed (listed at 0, with why: "<part> has no value
    // LENGHT, which the rule ... reads").
    std::vector<std::wstring> unpriced;
    std::vector<std::wstring> failedQuantities;
};

// Rebuilds sub's quote rows (SolarDoc::GeneraPreventivo): the rows whose ORIGIN_PREV is exactly
// "MANUAL" are kept and listed after the generated rows; every other row is replaced by the rows
// of the rules of ruleGroup ("OFFER_DESIGN", "OFFER_DESIGN_TARQ", ...) and the rows of the design
// elements of designSubProject (null: the current document's "#1524", else "#1523" sub-projects),
// a placed item that such a design was laid out from (DrawnItems) quoted by its elements only,
// merged, priced, raised to whole packs, ordered by LEVEL1 and ID, with the plant's component
// quotes spliced in. Writes OFFERTOT_DIBA (two decimals), OFFER_PLANT_ENABLE "1" for a "plant"
// sub-project and GROUP "PROJECT" when the project is a father. Needs an open catalogue; the
// current table is "objects" afterwards.
// True when the run completed without a formula or query error. False when a formula failed (the quote is
// complete but holds rejected sons or failed rows, see the log) or when the run could not
// complete, in which case sub's quote rows are the ones it had before. report (may be null)
// receives the details.
// The catalogue is context's; the design sub-projects, when designSubProject is null, those of
// context's document (DesignSubProjects).
bool GeneraPreventivo(SolarDoc& sub, const RunContext& context, SolarDoc* designSubProject,
                      const std::wstring& ruleGroup, QuoteRunReport* report = nullptr);

} // namespace quote
