#pragma once
// Texts of the flue calculation report that the calculation results hold only in coded form: the
// method's settings in words and the table of every check, case and appliance with its limit,
// calculated value, margin and verdict. How a check's comparison is read and in which unit each
// check is shown is the calculation's own (calc/drivers/FlueChecks.h).

#include "calc/drivers/FlueChecks.h"

#include <string>
#include <vector>

class Vars;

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
