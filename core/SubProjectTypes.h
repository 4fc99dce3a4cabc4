#pragma once
// The sub-project type keys: the "type" of a project element in a ".tovra" file and
// SolarDoc::typeKey. Each key is written here and nowhere else; code names a type by its constant,
// so a misspelt type does not compile. Their module bits are GetModuleBit's (core/Globals.h); the
// disciplines that design them say so in their records (calc/drivers/Discipline.h).

namespace subtype
{
inline constexpr wchar_t kSolar[] = L"solar";       // solar plants
inline constexpr wchar_t kSolarV[] = L"solar-v";    // the solar pre-sizing (no discipline claims it)
inline constexpr wchar_t kPyrx[] = L"pyr-x";        // flue systems (and the boiler cascades' items)
inline constexpr wchar_t kZindo[] = L"zin-do";      // chimneys
inline constexpr wchar_t kTarq[] = L"tar-q";        // boiler cascades
inline constexpr wchar_t kVeltar[] = L"veltar";     // micro-perforated air ducts
inline constexpr wchar_t kEquation[] = L"equation"; // equation plants
inline constexpr wchar_t kSim[] = L"sim";           // room simulations
inline constexpr wchar_t kPlant[] = L"plant";       // the plants quoted with a simulation
} // namespace subtype
