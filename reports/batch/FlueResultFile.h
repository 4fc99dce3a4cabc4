#pragma once
// The "-CALC.json" file of a flue calculation run ("/cc"): the results a script reads without
// guessing, as JSON with typed numbers and named keys that carry their units.
//
// {
//   "format": "tovra-flue-results", "version": 3,
//   "project": "<project file name>", "standard": "<METHOD>",
//   "pressureMode": "positive" | "natural",
//   "pressureSign": "above the outside air positive" | "below the outside air positive",
//   "cases": [                                 one per calculation case, numbered as its document
//     { "case": 1, "document": "<project>_1.tovra",
//       "passed": true,                         (VER_GLOBALE of the case; false when a check failed
//                                               or the case did not settle, null when the case has
//                                               no results)
//       "pressurised": true,                    (VER_INPRESSIONE of the case: true when the system
//                                               runs above the outside air pressure, false when it
//                                               runs below it)
//       "chimney": "<name>" | null, "connectingPipe": "<name>" | null,
//       "loadCases": [                          the library's load cases, numbered as the report
//         { "loadCase": 1,
//           "checks": [ { "check": "VERPRESS", "title": "<text>", "unit": "Pa", "appliance": 1,
//                         (check: the library's name; "VERTEMPALTRO" the temperature check at the
//                         load that does not govern it)
//                         "load": "ON 100%", "value": 5.2, "lowerLimit": null, "upperLimit": 108.0,
//                         "margin": 102.8, "passed": true,  (false: failed; null: the
//                         appliance's record is not verified, so the check has no verdict)
//                         "balance": { "draught_Pa", "chimneyResistance_Pa", "chimneyInletPressure_Pa",
//                                      "pipeResistance_Pa", "airResistance_Pa",
//                                      "roomUnderPressure_Pa", "appliance_Pa", "limit_Pa" } } ],
//           "elements": [ { "id": 2, "group": "PYRX_CONN_PIPE", "name": "<name>",
//                           "massFlow_g_s", "meanVelocity_m_s", "outletVelocity_m_s",
//                           "inletPressure_Pa" (the pressure at the element's inlet: a connecting
//                           pipe's is the one at the appliance's outlet),
//                           "pressureLoss_Pa", "gasInletTemperature_degC",
//                           "gasOutletTemperature_degC", "innerWallOutletTemperature_degC",
//                           "dewPoint_degC" } ] } ] } ] }
//
// Pressures follow the report's sign (the pressure mode's: in the positive-pressure mode above the
// outside air is positive, with natural draught below it); "balance" is present only where the
// calculation gives the terms of the pressure check; a value the case does not hold is null.

#include "calc/drivers/UnattendedMode.h"

#include <string>

class SolarDoc;

namespace batch
{

class RunJudgements;

// The file's text (UTF-8) for cases 1 .. caseCount of sub; projectFile is the project's path. The
// cases are judged by the discipline mode calculates, or taken from judgements when it is given.
std::string FlueResultsJson(SolarDoc& sub, int caseCount, const std::wstring& projectFile, UnattendedMode mode,
                            RunJudgements* judgements = nullptr);

} // namespace batch
