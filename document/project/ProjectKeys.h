#pragma once
// The variables of a project's header (code, description, dates) as the reports print them.
//
// Record keys are named keys::k<Name>: the key's words in CamelCase ("SOLAR_TYPE" -> kSolarType,
// "objectID" -> kObjectID), "Prefix" for a key that is completed by a number or a name ("alfa_" ->
// kAlfaPrefix). The value is the key exactly as files, catalogue and results spell it. A key read or
// written in more than one file has its constant in the header of its record kind; a key of one file
// may stay a literal there. docs/architecture.md says which header holds which kind.

namespace keys
{
inline constexpr wchar_t kCodpro[] = L"CODPRO";
inline constexpr wchar_t kDatamod[] = L"DATAMOD";
inline constexpr wchar_t kDescpro[] = L"DESCPRO";
inline constexpr wchar_t kOfferDate[] = L"OFFER_DATE";
} // namespace keys
