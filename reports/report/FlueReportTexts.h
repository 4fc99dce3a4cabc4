#pragma once
// Texts of the flue calculation report that the calculation results hold only in coded form: the
// method's settings in words and the table of every check, case and appliance with its limit,
// calculated value, margin and verdict.

#include <string>
#include <vector>

class Vars;

// One verification's comparison text split into its numbers: "v<(hi)", "v>(lo)", "(lo)<v<(hi)"
// or "v=(hi)" (numbers already in the check's display unit).
struct CheckComparison {
    bool valid = false;
    double value = 0;
    double lower = 0;
    double upper = 0;
    bool hasLower = false;
    bool hasUpper = false;
    int decimals = 0; // the most decimals of the numbers in the text
    // What the limit asks for, as printed ("< 108.0", "> 26.5", "0.5 - 30.0", "= 15.0").
    std::wstring limitText;
    // The distance to the nearest limit in the passing direction (negative when it fails).
    double margin = 0;
};
// scale turns the numbers of the text into the unit they are shown in (FlueCheckShown::scale);
// the decimals shrink with it (4 decimals of kg/s are 1 decimal of g/s).
CheckComparison ParseCheckComparison(const std::wstring& text, double scale = 1.0);

// The five checks of a flue case in the order of the results, with the unit each is shown in.
// The unit follows the method: EN 13384-2 checks the appliance's flue-gas mass flow under
// VERPRESG (the calculation writes it in kg/s), shown in g/s like every other flow of the results;
// under the other methods VERPRESG is a pressure. Every reader of the checks (result file,
// report, results window) takes unit and scale from here.
struct FlueCheckShown {
    std::wstring key;  // VERPRESS, VERVELOC, VERTEMP, VERPRESG, VERPRCDF
    std::wstring unit; // "Pa", "m/s", "\u00B0C", "g/s"
    double scale = 1.0; // shown = written by the calculation x scale
};
const std::vector<std::wstring>& FlueCheckKeys();
// method: METHOD_IDCALC of the case ("EN_13384-2p", "UNI_10640", ...).
FlueCheckShown FlueCheckShownFor(const std::wstring& key, const std::wstring& method);
// METHOD_IDCALC read from results, else from projectVars.
std::wstring FlueMethodOf(const Vars& results, const Vars& projectVars);
// A comparison text of the calculation ("0.0115>(0.0108)") in the unit it is shown in
// ("11.5>(10.8)"); the text as it is when it is no comparison or the scale is 1.
std::wstring FlueCheckTextShown(const std::wstring& text, const FlueCheckShown& shown);

// Whether the case was calculated in the positive-pressure mode (METHOD_IDCALC ending in 'p',
// read from results, else from projectVars).
bool FluePositivePressure(const Vars& results, const Vars& projectVars);

// Adds to one object's results the pressures as the report shows them: REPORT_PS_C<n> (and
// SEC_REPORT_PS_C<n>) is CALC_PS_C<n> with the sign of the pressure mode (positive-pressure mode:
// above the outside air positive; natural draught: below it positive).
void AddFlueObjectReportVars(Vars& object, bool positivePressure);

// Adds to results (the project results of one flue case), every text from the language table:
//  FLUE_PRESSURE_MODE, FLUE_OPERATION  the method's pressure mode and operating conditions;
//  FLUE_PRESSURE_SIGN                  what a positive pressure means in this report;
//  FLUE_BALANCE_RULE                   the pressure check's rule in the terms of the balance;
//  FLUE_GLOBAL_VERDICT                 the verdict of the whole system;
//  CHECK_NAME_k, CHECK_CASE_k, CHECK_GEN_k, CHECK_LOAD_k, CHECK_LIMIT_k, CHECK_VALUE_k,
//  CHECK_MARGIN_k                      one row per active check, case and appliance (k from 1; a
//                                      check made at two loads has a row for each load);
//                                      its verdict CHECK_VERDICT_k goes into fragments, RTF with a
//                                      failed verdict highlighted;
//  CHECKDESC_NAME_k, CHECKDESC_TEXT_k  each check shown, with its description;
//  BAL_CASE_k ... BAL_LIMIT_k          the pressure check's balance (draught PH, chimney resistance
//                                      PR, pressure at the chimney inlet, pipe resistance PFV, air
//                                      resistance PB, room under-pressure PL, appliance PW, limit)
//                                      for each row of the pressure check that carries its terms;
//  FLUE_MESSAGES                       the driver's error and warning texts, or "none" in words.
// projectVars supplies the settings when results lack them.
void BuildFlueReportTexts(Vars& results, const Vars& projectVars, Vars& fragments);
