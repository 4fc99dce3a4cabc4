#pragma once
// The variables a calculation writes into a sub-project's and a case's result sets (the driver's
// error and warnings, per-object results, the solar and equation plants' yearly figures).
//
// Record keys are named keys::k<Name>: the key's words in CamelCase ("SOLAR_TYPE" -> kSolarType,
// "objectID" -> kObjectID), "Prefix" for a key that is completed by a number or a name ("alfa_" ->
// kAlfaPrefix). The value is the key exactly as files, catalogue and results spell it. A key read or
// written in more than one file has its constant in the header of its record kind; a key of one file
// may stay a literal there. docs/architecture.md says which header holds which kind.

namespace keys
{
inline constexpr wchar_t kActivePrefix[] = L"ACTIVE_";
inline constexpr wchar_t kCalcDriverError[] = L"CALC_DRIVER_ERROR";
inline constexpr wchar_t kCalcDriverMessage[] = L"CALC_DRIVER_MESSAGE";
inline constexpr wchar_t kCalcDriverWarnings[] = L"CALC_DRIVER_WARNINGS";
inline constexpr wchar_t kCalcIPiano[] = L"CALC_iPiano";
inline constexpr wchar_t kCalcLibraryWarnings[] = L"CALC_LIBRARY_WARNINGS";
inline constexpr wchar_t kCopCurveHr[] = L"COP_CURVE_HR";
inline constexpr wchar_t kCopCurveT[] = L"COP_CURVE_T";
inline constexpr wchar_t kDaysRaff[] = L"DAYS_RAFF";
inline constexpr wchar_t kDaysRisc[] = L"DAYS_RISC";
inline constexpr wchar_t kEerMax[] = L"EER_MAX";
inline constexpr wchar_t kFPrimRinnacsY[] = L"FPrimRinnacsY";
inline constexpr wchar_t kFPrimRinnpscY[] = L"FPrimRinnpscY";
inline constexpr wchar_t kFPrimRinnrisY[] = L"FPrimRinnrisY";
inline constexpr wchar_t kGlobalPrefix[] = L"GLOBAL_";
inline constexpr wchar_t kIbMax[] = L"IbMax";
inline constexpr wchar_t kMessage[] = L"Message";
inline constexpr wchar_t kNumCasi[] = L"NUM_CASI";
inline constexpr wchar_t kNumGenxpiano[] = L"NUM_GENXPIANO";
inline constexpr wchar_t kNumPiani[] = L"NUM_PIANI";
inline constexpr wchar_t kPosteval[] = L"POSTEVAL";
inline constexpr wchar_t kQeY[] = L"QeY";
inline constexpr wchar_t kQsY[] = L"QsY";
// The solver runs a solar case's sizing made (absent: its field was not sized).
inline constexpr wchar_t kSolarSizingRuns[] = L"SIZING_RUNS";
inline constexpr wchar_t kStaticDescadvPrefix[] = L"STATIC_DESCADV_";
inline constexpr wchar_t kStaticTxtPrefix[] = L"STATIC_TXT_";
inline constexpr wchar_t kStatus[] = L"Status";
inline constexpr wchar_t kTotCombinaz[] = L"TOT_COMBINAZ";
inline constexpr wchar_t kTotNumgen[] = L"TOT_NUMGEN";
// What a cascade selection took for a value left empty (its power, its most units), in the
// program's language; absent when it took nothing.
inline constexpr wchar_t kCascadeNotes[] = L"TOT_NOTES";
inline constexpr wchar_t kTotNummodel[] = L"TOT_NUMMODEL";
inline constexpr wchar_t kTotPowerMin[] = L"TOT_POWER_MIN";
inline constexpr wchar_t kTotPowerNom[] = L"TOT_POWER_NOM";
inline constexpr wchar_t kTotPriceCasc[] = L"TOT_PRICE_CASC";
inline constexpr wchar_t kTotQprimario[] = L"TOT_QPRIMARIO";
inline constexpr wchar_t kTotWidthCasc[] = L"TOT_WIDTH_CASC";
inline constexpr wchar_t kVerCavedio[] = L"VER_CAVEDIO";
inline constexpr wchar_t kVerInpressione[] = L"VER_INPRESSIONE";
} // namespace keys
