#pragma once
// The variables of a sub-project (SolarDoc::projectVars): its calculation options, the quote's
// totals and switches, the figures the batch preparation stores for reports.
//
// Record keys are named keys::k<Name>: the key's words in CamelCase ("SOLAR_TYPE" -> kSolarType,
// "objectID" -> kObjectID), "Prefix" for a key that is completed by a number or a name ("alfa_" ->
// kAlfaPrefix). The value is the key exactly as files, catalogue and results spell it. A key read or
// written in more than one file has its constant in the header of its record kind; a key of one file
// may stay a literal there. docs/architecture.md says which header holds which kind.

namespace keys
{
inline constexpr wchar_t kCorrelaHd[] = L"correlaHd";
inline constexpr wchar_t kEnableDxfOption[] = L"ENABLE_DXF_OPTION";
// A plant's group of its simulation's quote that the plant's own quote rows take the place of.
inline constexpr wchar_t kLevel1Replace[] = L"LEVEL1_REPLACE";
inline constexpr wchar_t kLiquid1[] = L"liquid1";
// The designer's notes typed in the results window.
inline constexpr wchar_t kNoteCalc[] = L"NOTE_CALC";
inline constexpr wchar_t kOfferPlantEnable[] = L"OFFER_PLANT_ENABLE";
inline constexpr wchar_t kOffertotDiba[] = L"OFFERTOT_DIBA";
inline constexpr wchar_t kStatoACS[] = L"statoACS";
inline constexpr wchar_t kStatoPSC[] = L"statoPSC";
inline constexpr wchar_t kStatoRIS[] = L"statoRIS";
inline constexpr wchar_t kTemplateReference[] = L"template_reference";
inline constexpr wchar_t kTemplateid[] = L"templateid";
inline constexpr wchar_t kWebFrazACS[] = L"webFrazACS";
inline constexpr wchar_t kWebFrazPSC[] = L"webFrazPSC";
inline constexpr wchar_t kWebFrazRIS[] = L"webFrazRIS";
inline constexpr wchar_t kWebPowerACS[] = L"webPowerACS";
inline constexpr wchar_t kWebPowerPSC[] = L"webPowerPSC";
inline constexpr wchar_t kWebPowerRIS[] = L"webPowerRIS";
} // namespace keys
