#pragma once
// The checks a calculated case failed, said as the results window says them: the duct checks of an
// air-duct case (pressure against the fan, inlet velocity against the duct, reference velocity
// against comfort) and the limits of an engine's curves (a simulation's or a plant's results), in
// the program's language with the figures as the window shows them; and the judges of the air
// ducts' and the engine plants' disciplines made of them (Discipline::judge). The window's Note
// tab, the unattended runs and the calculation report print the same sentences.

#include "calc/drivers/CaseVerdict.h"

#include <string>
#include <vector>

class SolarDoc;
class Vars;

// A check a case failed: the language text of the check, filled with the figures as shown.
struct FailedCheck {
    int textId = 0;
    std::vector<std::wstring> args;
};

// The sentence of a failed check in the program's language.
std::wstring SayFailedCheck(const FailedCheck& check);

// The checks of duct case c that failed: the static pressure against the fan's (the first
// air-handling unit that gives a pressure for the side), the inlet velocity against the duct's
// highest and lowest, the reference velocity against the comfort velocity, each for the sides the
// calculation type has (a limit of 0 or below is no check). Nothing for a case without results.
std::vector<FailedCheck> FailedDuctChecks(SolarDoc& doc, int c);

// One sentence of a case: an error (else a warning).
struct CaseSentence {
    bool error = true;
    std::wstring text;
};

// The caption of an engine curve of the results P: its own text ("<base>_text", else the base), and
// for the curve of a placed item ("T_2") the item's name with its number, as the item's result tab
// is titled ("Temperatura ambiente \u2013 Locale riscaldato (2)").
std::wstring EngineCurveCaption(const SolarDoc& doc, const Vars& P, const std::wstring& base);

// The verdict of the engine curve base of the results P when its last value broke a limit
// ("<base>_graph_lastVal_st" "ERR" or "WAR"): the caption, the last value with one decimal in the
// curve's unit and the limit it broke ("..., sotto il limite di errore (5.5 °C)"). False (out
// untouched) for a curve that passed or has no verdict.
bool EngineCurveVerdict(const SolarDoc& doc, const Vars& P, const std::wstring& base, CaseSentence& out);

// The errors and warnings of an engine case's results P, in order: a failed run (Status 0), then
// every curve that broke a limit (the window's own "LISTERRWAR_" copies left out).
std::vector<CaseSentence> EngineCaseSentences(const SolarDoc& doc, const Vars& P);

// The glycol share of a plant's fluid as the calculation uses it, in per cent: a mixture's fraction
// (PERC_GLICO), or the share a fluid of its own gives (PERCGLICOLE).
float FluidGlycolPercent(const Vars& fluid);

// The freezing point of a plant's fluid in kelvin: T_FREEZ_CALC, or water's 273.15 K for a fluid
// without glycol that names none; 0 when it is not known.
double FluidFreezingK(const Vars& fluid);

// A temperature in kelvin as the pages show it, in degrees Celsius with one decimal ("0.0", never
// "-0.0").
std::wstring CelsiusText(double kelvin);

// The frost risk of a plant's fluid: the warning naming the town, its design outdoor temperature
// and the fluid's freezing point (CelsiusText) when the building's design temperature (proj_temp,
// K) is below the fluid's freezing point (FluidFreezingK). "" without a risk, or without a design
// temperature.
std::wstring FrostRiskWarning(const Vars& fluid, const Vars& building);

// The checks of the fluid of a collector loop without a circuit of its own (an equation plant's):
// a glycol share above 50 % (an error), no glycol at all (a warning), the frost risk (a warning).
std::vector<CaseSentence> FluidSentences(const Vars& fluid, const Vars& building);

// The judge of an air-duct case: the driver's message or reason, every duct check that failed
// (errors), then the driver's warnings. A case without results is judged by the driver's lines.
CaseJudgement JudgeDuctCase(SolarDoc& sub, int c);

// The judge of a simulation's or an equation plant's case: the driver's message or reason, the
// engine's sentences (a failed run, its status 0 or none at all, a curve that ended beyond an error
// limit: errors; beyond a warning limit: warnings), the checks of the plant's fluid when the case
// holds one (FluidSentences, with the first building's design temperature), then the driver's
// warnings. A room whose temperature ends above its error maximum fails the case. A case without
// results is judged by the driver's lines.
CaseJudgement JudgeEngineCase(SolarDoc& sub, int c);
