#pragma once
// The "-OFFER.json" file of a quote run of a flue design ("/pc"): the quote as JSON with typed
// numbers, read by a script without guessing.
//
// {
//   "format": "tovra-offer", "version": 2,
//   "project": "<project file name>",
//   "currency": "EUR",                            the price list's currency
//   "rows": [                                     one per quote row, in the quote's order
//     { "row": 1, "code": "<code>",
//       "description": "<text>",                  the catalogue's short text
//       "extendedDescription": "<text>" | null,   its extended text, null when it has none
//       "unit": "pz", "quantity": 2,              the quantity as the quote holds it
//       "unitPrice": 10.5,                        in the currency, to the cent
//       "amount": 21.0,                           quantity x unit price, rounded to the cent
//       "discount": 12.55,                        the row's discount in percent, as billed (two
//                                                 decimals at most; 0 none; negative a surcharge)
//       "discountedAmount": 18.36,                amount less the discount's share, to the cent
//       "datasheet": "<link>" | null } ],
//   "total": 21.0,                                the sum of the amounts, to the cent
//   "discountedTotal": 18.36,                     the sum of the discounted amounts
//   "discounts": [                                the quote's three cascade discounts, in turn
//     { "field": "DISC1", "percent": 7.77,        each on what the one before left
//       "amount": -1.43 } ...],                   what it takes off (positive: a surcharge adds)
//   "totalAfterDiscounts": 16.93                  discountedTotal plus the discounts' amounts
// }
//
// The figures are those of the offer table written into the project beside it ("offerList_pyrx"),
// worked out in whole cents by the quote's rule (reports/quote/QuoteTotals.h), so the amounts add
// up to the total to the cent at any size: a row without a price is priced 0.

#include <string>

class SolarDoc;

namespace batch
{

// The currency of the price list the quotes are priced from.
constexpr const char* kOfferCurrency = "EUR";

// The file's text (UTF-8) for the quote rows of sub; projectFile is the project's path.
std::string OfferResultJson(const SolarDoc& sub, const std::wstring& projectFile);

} // namespace batch
