#pragma once
// The heat-transfer fluid of a plant as it is filled: a fluid of the catalogue ("LIQUID"), either a
// fluid of its own figures (water) or a mixture of water and a glycol (LIQUID_MIX names the
// mixture, PERC_GLICO its glycol fraction 0..1, T_FREEZ_CUR and T_BOIL_CUR its freezing and boiling
// temperatures in K against the fraction, as pair lists "(x1,y1,x2,y2,...)").
//
// One fluid and fraction have one set of properties: a mixture's are those of the mixture's law at
// the fraction (GlycolProperty at 20 °C for density, viscosity, heat capacity and conductivity, the
// curves for the freezing and boiling temperatures), whether the fraction came with a catalogue
// item of a set fraction or was typed. The catalogue's figures of such an item are the law's too.

#include "core/Vars.h"

class CommonDb;

#include <string>

namespace fluid
{

// True when the fluid is a mixture: LIQUID_MIX without its blanks is not empty.
bool IsMixture(const Vars& fluid);
// The glycol fraction the calculation uses, 0..1: PERC_GLICO (0 when missing).
float Fraction(const Vars& fluid);
// The glycol fraction a plant is calculated with, 0..1, as the circuit's hydraulics take it from
// its fluid: PERC_GLICO, or, for a fluid that is not a mixture, its PERCGLICOLE / 100 when that is
// above 0. Missing values read as 0; nothing is added to fluid.
float CalculatedFraction(const Vars& fluid);
// The fractions both curves cover (the larger of their first fractions, the smaller of their last);
// false when neither curve has two points, or the range is empty.
bool FractionRange(const Vars& fluid, float& lowest, float& highest);
// The glycol fraction in percent as the texts print it: "50", "32.5".
std::wstring PercentText(float fraction);

// The fluid named as the installer fills it, in the program's language: a mixture by its mixture's
// name and its fraction ("Glicole propilenico al 50 %"), so that no item name of another fraction
// ("Glicole propilenico 30%") is ever printed for it, and without glycol (PERC_GLICO 0) as water;
// any other fluid by its NAME.
std::wstring FilledName(const Vars& fluid);
// Where the page's figures come from, in the program's language: the mixture's law, or the fluid's
// catalogue values.
std::wstring PropertySource(const Vars& fluid);

// The properties of a mixture at its fraction written into fluid: DENSITY_CALC (kg/m3),
// VISCOSITY_CALC (Pa s), HEATCAP_CALC (J/(kg K)), THERCOND_CALC (W/(m K)), T_FREEZ_CALC and
// T_BOIL_CALC (K, at atmospheric pressure), and FLUID_FILLED, the FilledName. A fraction outside
// the range its curves cover writes nothing and gives false with why: the fluid, PERC_GLICO, the
// value and the range, in the program's language. A fluid that is not a mixture is left as it is
// (true), FLUID_FILLED apart.
bool ApplyProperties(Vars& fluid, std::wstring* why = nullptr);

// A fluid item saved before its catalogue item gave its mixture and curves (no LIQUID_MIX at all,
// or a single number where a curve goes) takes from that item (MANUFACTURER and NAME, in db) the
// mixture it lacks, its boiling point when it has none, and the freezing and boiling curves in
// place of what is no curve, so that it is calculated, shown and named as the catalogue's fluid
// is. Its other values stay as they are. True when something was added.
bool CompleteFromCatalogue(CommonDb& db, Vars& fluid);

// The name of the result variable that holds FilledName.
inline constexpr wchar_t kFilledNameKey[] = L"FLUID_FILLED";

} // namespace fluid
