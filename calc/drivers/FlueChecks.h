#pragma once
// The checks of a calculated flue case as every reader shows them: a check's comparison text read
// into its numbers, the unit each check is shown in, the method and pressure mode of the case, and
// the judge of the flue systems' discipline, which says every failed check of every condition and
// appliance with its value and limit.

#include "calc/drivers/CaseVerdict.h"
#include "calc/drivers/StoredResults.h"

#include <string>
#include <vector>

class SolarDoc;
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
    std::wstring key;   // VERPRESS, VERVELOC, VERTEMP, VERPRESG, VERPRCDF
    std::wstring unit;  // "Pa", "m/s", "\u00B0C", "g/s"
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

// The judge of a flue case (Discipline::judge): the driver's message or reason; every check of an
// active condition that failed (its "_VALID" "0"), for every appliance, said with its value, its
// unit and the limit it broke ("<check>, appliance 1 (<load>): 132.5 Pa, above the upper limit
// (108 Pa)"), prefixed by its condition when the case has several; a verdict of the calculation
// other than "SI" (VER_GLOBALE) without a failed check named; then the driver's warnings. A case
// without results is judged by the driver's lines alone.
CaseJudgement JudgeFlueCase(SolarDoc& sub, int c);

// The flue systems' rules of what their calculation stores (Discipline::storedResults), as the
// calculation library writes a case: every item's CALC_ and SEC_CALC_ results numbers; of the
// case's own, the load cases and appliances (NUM_CASI, NUM_GENXPIANO from 1, NUM_PIANI from 0)
// counts, each check's value and limit ("5.2<(108.0)"; nothing only where it has no verdict of 0
// or 1), its verdict _VALID 1, 0 or -1, its balance terms (_PH ... _PW) numbers, its load
// (_CARICO, STATOGEN) "ON 100%", "ON 30%" or "OFF", its switch ACTIVE_ 1 or 0, its verdict over
// all load cases GLOBAL_ 1, 0 or -1, its texts STATIC_TXT_ and STATIC_DESCADV_ "#<id>" (nothing
// only for a check never made), and the verdicts "SI" or nothing as their checks give them: an
// appliance's (VER_GLOBALE_V<k>) "SI" exactly when none of its checks failed, the system's
// (VER_GLOBALE) exactly when every appliance passed and no shaft failed (VER_CAVEDIO),
// VER_INPRESSIONE as the appliances' pressures of the first load case give it.
PhysicalFault FlueStoredResultFault(const StoredValue& stored);
