#pragma once
// The priced offer of an offer document (batch mode "/f "): the solar and generator items listed
// in the document completed from the price list and written through a template set.

#include <string>
#include <vector>

class DbResult;
class SolarDoc;
struct RunContext;
class Vars;
struct XmlTree;

// Looks up the price-list items (table `catalog`) whose variable name equals value (both bound as
// statement parameters, never pasted into the statement). With at least one row: desc = DESC
// (doubled quotes made single) + ", " + DESC_ADV when that is not empty (in a language other than
// Italian: DESC.<code> + ", " + DESC_ADV.<code> for an item that has DESC.<code>, so a description
// is in one language), unit = UM, price = PRICE,
// code = CODE, every other variable into others (emptied first, when given); several items: the
// last value of each name in id order wins. False, outputs untouched, when nothing matches or the
// query fails.
bool FindCatalogItemByVar(DbResult& result, const std::wstring& name, const std::wstring& value, std::wstring& desc,
                          std::wstring& unit, std::wstring& price, std::wstring& code, Vars* others);

// Writes the offer of the document tree with the templates of AppFolder + "Data/" + templateSet
// into projectPath with ".tovra" replaced by "_" + templateSet + ".rtf" (appended when the path
// holds no ".tovra"); an older report of that name is replaced. sub gives descProject, modifDate,
// WEB_IVA and WEB_TRASPO. Blocks: "PrjRef.rtf" (through WriteOfferHead, as the quote window's
// print writes it), the solar items ("OfferSol.rtf", "row.rtf" each,
// "closeSol.rtf" with TP_LIST), the solar items missing from the price list ("OfferMat.rtf",
// "rowMat.rtf", "closeMat.rtf", when "OfferMat.rtf" exists), the generator items ("OfferGen.rtf",
// "row.rtf", "closeGen.rtf") and "CloseOffer.rtf" with TP_LIST, IVA, TRASPO, TOT_LIST (the total
// with both surcharges, two decimals) and NOTE_WEB. Amounts are whole cents by the quote's rule
// (reports/quote/QuoteTotals.h): each total printed is the sum of the figures printed above it.
// False, nothing written, for an empty or unsafe template set name, an empty project path, no
// tree, a malformed offer document (a sub-project without "type", an offer element without
// "list", an item with fewer than two child elements) or a report that cannot be created.
// The template set may be named with its folder ("Relaz_Offer/Offer"); the report is then named
// by the set's last part. An unknown set, or a document whose "solar" sub-projects hold no offer
// list at all, writes nothing and leaves an earlier report in place; error (when given) receives
// why, refused (when given) whether it was what was asked (the set, the document, a value the set
// reads) rather than the report file that failed. The template sets and the price list are context's
// (its program folder's Data/, its catalogue).
//
// Every number of the document is read before anything is written, as the program's language writes
// numbers (core/TypedNumber.h: "12,5" is 12.5 in Italian): an item's quantity that is empty, not a
// number ("abc", "0x10", "1e9"), negative or too large to bill, and a VAT WEB_IVA or transport
// WEB_TRASPO that is not a number from 0 to 100 % with two decimals at most (missing or empty: 0),
// refuse the offer with one sentence naming the file, the item (its place, code and list) and the
// key, and the text as it stands; refused is then true and nothing is written. The price list's
// prices are read in the C form. Every item is printed: one the price list lacks (or describes not)
// in the block of missing items where the set has "OfferMat.rtf", else in its own block described as
// not in the price list (language text "non presente nel listino"), priced 0; unpriced (when given)
// receives the code of every item the offer prices 0 for want of a price (missing, or without a
// PRICE that is a number), in the document's order, for the caller to name.
bool GeneraOffertaRtf(SolarDoc& sub, const RunContext& context, const XmlTree* tree, const std::wstring& templateSet,
                      const std::wstring& projectPath, std::wstring* error = nullptr, bool* refused = nullptr,
                      std::vector<std::wstring>* unpriced = nullptr);
