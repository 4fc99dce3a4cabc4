#pragma once
// The quote's outputs, written beside the project and named after it: the quote as a spreadsheet
// (every row, or the group rows only) and the RTF offer with the 2-D drawing; each opened with the
// desktop's program for its kind (ShellOpen.h).

#include "ui/quote/model/QuoteModel.h"

#include <functional>
#include <string>
#include <vector>

class SolarDoc;

struct ReportWindow;

namespace quoteui
{

// Where the quote's outputs (the sheets and the printed offers) go, a full path ending with '/':
// the folder of the sub-project's saved project; for a project never saved, the user's documents
// folder ($XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else the home folder). Never the
// program's folder.
std::wstring QuoteOutputFolder(const SolarDoc& sub);
// What the outputs are named after: the saved project's file name without ".tovra", else the
// document's title; characters a file name cannot hold become '_'; "Offerta" when nothing is left.
std::wstring QuoteOutputBase(const SolarDoc& sub);

// The file names of the two sheets of a project named base: "<base>_Offer.xlsx" (every row) and
// "<base>_Offer_groups.xlsx" (the group rows).
std::wstring QuoteSheetName(const std::wstring& base, bool groupsOnly);

// Writes the quote (refilled with the open groups kept) as a spreadsheet beside the project
// (QuoteSheet.h) and opens it. Returns the count of quote rows at the call; nothing is written when
// it is 0. path (may be null) receives the file written ("" when none); error (may be null) why it
// was not written. While the quote holds a discount outside -100 to 100 % nothing is written and
// error is QuoteModel::StoredRefusal's sentence naming the field.
int ExportQuoteSheet(QuoteModel& model, bool groupsOnly, std::wstring* path = nullptr, std::wstring* error = nullptr);

// The offer template folders under "Data/Relaz_Offer" (the folder "Disabled" left out), in name
// order.
std::vector<std::wstring> ListTemplateFolders();
// The template menu: the folder names other than "OfferSX", each with its command number
// 28928 + its index in folders; at most 256 items.
struct TemplateMenuItem {
    int command = 0;
    std::wstring folder;
};
std::vector<TemplateMenuItem> TemplateMenu(const std::vector<std::wstring>& folders);
constexpr int kTemplateMenuFirstCommand = 28928;

// The print options asked before an offer; false cancels the offer. The window layer of the
// calculation wizard installs it; without one the offer is written with the stored options.
using PrintOptionsHook = std::function<bool(SolarDoc& sub, const std::wstring& pageName)>;
void SetPrintOptionsHook(PrintOptionsHook hook);
// True when the print options are to be asked for sub before its offer.
bool NeedsPrintOptions(SolarDoc& sub);

// The RTF offer with the template folder name ("OfferDX", "OfferSX", a menu folder): the grid is
// refilled with the open groups kept, the print options asked, the print rows rebuilt, the offer
// written (from "Data/Relaz_Offer/<name>" when that folder exists, else from "Data/Offer") beside
// the project as "<base>_<name>.rtf" ("<base>_Offer.rtf" from "Data/Offer") and opened. False when
// it was cancelled or not written (error, may be null, then says why; empty when cancelled). path
// (may be null) receives the report. While the quote holds a discount outside -100 to 100 % nothing
// is written and nothing asked: false with QuoteModel::StoredRefusal's sentence in error.
bool GenerateOffer(QuoteModel& model, const std::wstring& name, ReportWindow* parent, std::wstring* path = nullptr,
                   std::wstring* error = nullptr);

} // namespace quoteui
