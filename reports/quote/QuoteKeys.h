#pragma once
// The columns of a quote row (the quote grid, the offer documents, the quote result files).
//
// Record keys are named keys::k<Name>: the key's words in CamelCase ("SOLAR_TYPE" -> kSolarType,
// "objectID" -> kObjectID), "Prefix" for a key that is completed by a number or a name ("alfa_" ->
// kAlfaPrefix). The value is the key exactly as files, catalogue and results spell it. A key read or
// written in more than one file has its constant in the header of its record kind; a key of one file
// may stay a literal there. docs/architecture.md says which header holds which kind.

namespace keys
{
inline constexpr wchar_t kCode[] = L"CODE";
inline constexpr wchar_t kDesc[] = L"DESC";
inline constexpr wchar_t kDescAdv[] = L"DESC_ADV";
inline constexpr wchar_t kLevel1[] = L"LEVEL1";
inline constexpr wchar_t kLinkPdf[] = L"LINK_PDF";
inline constexpr wchar_t kOfferDiscounts[] = L"OFFER_DISCOUNTS";
inline constexpr wchar_t kOfferNote[] = L"OFFER_NOTE";
inline constexpr wchar_t kOfferPersons[] = L"OFFER_PERSONS";
inline constexpr wchar_t kOfferTotal[] = L"OFFER_TOTAL";
inline constexpr wchar_t kOriginPrev[] = L"ORIGIN_PREV";
inline constexpr wchar_t kOriginSubPrev[] = L"ORIGIN_SUB_PREV";
inline constexpr wchar_t kPrevNote[] = L"PREV_NOTE";
inline constexpr wchar_t kQty[] = L"QTY";
inline constexpr wchar_t kQtyNdec[] = L"QTY_NDEC";
inline constexpr wchar_t kTotal[] = L"TOTAL";
inline constexpr wchar_t kTprice[] = L"TPRICE";
inline constexpr wchar_t kTpriceVar[] = L"TPRICE_VAR";
inline constexpr wchar_t kUm[] = L"UM";
} // namespace keys
