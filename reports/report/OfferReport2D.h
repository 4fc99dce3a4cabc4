#pragma once
// The priced offer of one sub-project with the 2-D drawings of its document: a project head, one
// block per quote row, a closing block and, per drawing sub-project ("#1524"), a page with the
// drawing as an embedded metafile and its parts list.

#include <string>

class CMakeRtf;
namespace quote
{
struct CascadeTotals;
}
class SolarDoc;
struct RunContext;
class Vars;
struct ReportWindow;

// Writes the offer from the templates in AppFolder + "Data/" + templateFolder (its sub-folder of
// the program's language when it has one, LanguageSetFolder) at destPath, or, without one, at
// AppFolder + <last component of templateFolder> + ".rtf" ("Relaz_Offer\OfferDX" gives
// "OfferDX.rtf"); an earlier file there stays until the new one is whole. Templates, in order:
// "PrjRef.rtf" (with a current document; OFFER_DATE is the date of issue beside the project's
// DATAMOD), "row.rtf" per quote row or, without it, "rowlevel.rtf" per print row
// (each written as PrepareOfferRow makes it: quantity, PRICE and TPRICE in the language's number
// form, item texts in its language; the stored rows keep theirs), "CloseOffer.rtf" (OFFER_TOTAL:
// the price agreed: quote::QuoteTotalsOf the quote rows and the cascade discounts DISC1..3, the
// total the quote window shows; OFFER_DISCOUNTS the cascade's lines, CascadeDiscountsRtf; OFFER_NOTE
// the note under its label, OfferNoteRtf), and per
// drawing sub-project ("#1524") with
// items: "PrjRef2D.rtf" (IMAGE_EMF, the drawing's metafile, drawn in a temporary file that is
// removed again), "row2D.rtf" per run of equally named elements in drawing-number order (INDEXES
// "3" or "3 - 5"), "PrjRef2DAcc.rtf" and "row2DAcc.rtf" per accessory name (INDEXES = its count).
// The drawing options come from the first "Home" sub-project (PRINT_ENABLE_DRAW equal to language
// text 106 leaves the drawings out); without one, every option is on.
// False, nothing written, for an empty template folder, a sub-project without quote rows, a report
// that cannot be created (a destination folder that does not exist), a drawing that cannot be
// written whole (a full disk: the cause in the log), or a destination that is a project file or
// lies in the Data folder. The templates are those of context's program folder; the head, the
// drawing options and the drawings come from context's document (none without one).
bool GeneraOfferta2D(SolarDoc& sub, const RunContext& context, const std::wstring& templateFolder, const std::wstring& destPath,
                     ReportWindow* parentWnd);

// The persons of an offer's head (its variable OFFER_PERSONS) from the project header's report
// variables, as RTF: the client's name and address (CLIRAGSOC; CLIIND CLILOC CLIPROV), the designer
// (PROGET) and the installer (INSTAL), each under its label only when it is given: a client reads
// no label without a name. "" when none is given.
std::wstring OfferPersonsRtf(const Vars& header);

// The note of an offer's closing block (its variable OFFER_NOTE), as RTF: a paragraph with the
// label (language text "Notes") and the note; "" when the note is empty, so no label stands alone.
std::wstring OfferNoteRtf(const std::wstring& note);

// The cascade discounts of an offer's closing block (its variable OFFER_DISCOUNTS), as RTF table
// rows at the right of the page in the words of the quote window: the rows' total, each discount
// given with its percent and the amount it takes off ("Sconto 1 % 12,5" "-17.470,95"; a negative
// one as the surcharge it is, "Sconto 2 % maggiorazione 5,0" "+6.114,78"), each the totals before
// and after it, so that the lines add up to the cent, and the total after the discounts; "" when
// the quote has no cascade discount.
std::wstring CascadeDiscountsRtf(const quote::CascadeTotals& totals);

// The report name of a template folder: its text after the last '/' (else the last '\', else the
// whole text), separators at its end ignored.
std::wstring OfferReportName(const std::wstring& templateFolder);

// Writes the offer's head "PrjRef.rtf" of the template folder folder (ending in '/') with vars,
// the one way both offer routes write it: a head that ends with the paragraph its column heads
// close ("\par }") is written without that paragraph, so the first row follows the column heads as
// every later row follows the one above it; any other head is written whole. OFFER_PERSONS is set
// from vars (OfferPersonsRtf). False (nothing written) when the template cannot be opened.
bool WriteOfferHead(CMakeRtf& rtf, const std::wstring& folder, const Vars& vars);
