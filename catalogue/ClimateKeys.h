#pragma once
// The columns of a town's climate row (catalogue towns and climate tables) as the sub-project
// copies them.
//
// Record keys are named keys::k<Name>: the key's words in CamelCase ("SOLAR_TYPE" -> kSolarType,
// "objectID" -> kObjectID), "Prefix" for a key that is completed by a number or a name ("alfa_" ->
// kAlfaPrefix). The value is the key exactly as files, catalogue and results spell it. A key read or
// written in more than one file has its constant in the header of its record kind; a key of one file
// may stay a literal there. docs/architecture.md says which header holds which kind.

namespace keys
{
inline constexpr wchar_t kCountry[] = L"country";
inline constexpr wchar_t kLatitude[] = L"latitude";
inline constexpr wchar_t kLongitude[] = L"longitude";
inline constexpr wchar_t kState[] = L"state";
inline constexpr wchar_t kTown[] = L"town";
} // namespace keys
