#include "reports/report/OfferReport2D.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/texts/Customer.h"
#include "core/texts/Designer.h"
#include "core/texts/Discount1.h"
#include "core/texts/Discount2.h"
#include "core/texts/Discount3.h"
#include "core/texts/Installer.h"
#include "core/texts/No.h"
#include "core/texts/Notes.h"
#include "core/texts/Surcharge.h"
#include "core/texts/TotalAfterDiscounts.h"
#include "core/texts/Total_1662.h"
#include "core/texts/Yes.h"
#include "document/drawing/EmfBackend.h"
#include "document/drawing/Export2D.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/ProjectKeys.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteTotals.h"
#include "reports/report/CalcReport.h"
#include "reports/report/ReportValues.h"
#include "reports/rtf/MakeRtf.h"
#include "reports/rtf/RtfPicture.h"

#include <filesystem>
#include <fmt/xchar.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A drawn item's variables with its name and texts in the report's language (NAME.ENG); the
// design object keeps its own.
Vars inLanguage(const Vars& vars)
{
    Vars copy(vars);
    LocalizeReportVars(copy);
    return copy;
}

std::wstring objectName(const SolarObject* item)
{
    return item->object->vars.Get(keys::kName, L"");
}

bool isProtectedDestination(const std::wstring& appFolder, const std::wstring& destPath)
{
    if (GetFileExtUpper(destPath) == L"TOVRA")
        return true;
    std::error_code ec;
    const fs::path data = fs::weakly_canonical(ResolvePath(appFolder + L"Data"), ec);
    const fs::path dest = fs::weakly_canonical(ResolvePath(destPath), ec);
    const std::string d = data.string() + "/";
    return !ec && dest.string().compare(0, d.size(), d) == 0;
}

class OfferWriter
{
  public:
    OfferWriter(CMakeRtf& rtf, const std::wstring& folder) : m_rtf(rtf), m_folder(folder) {}

    std::wstring path(const wchar_t* name) const { return m_folder + name; }
    bool exists(const wchar_t* name) const { return FileExists(path(name)); }
    // Opens, writes and closes one template; false when it could not be opened.
    bool write(const wchar_t* name, bool warnMissing, bool trimEnd)
    {
        if (!m_rtf.OpenTemplate(path(name), warnMissing))
            return false;
        m_rtf.WriteTemplate(trimEnd);
        m_rtf.CloseTemplate();
        return true;
    }

    // False when the drawing could not be drawn (a temporary file that cannot be made or written
    // whole, as on a full disk): an offer without the drawing its rows refer to is not written.
    bool drawingPages(SolarDoc& drawing, const Vars& header, const Vars& projectVars, Vars* options)
    {
        // The drawing goes into the report; its metafile is drawn in a temporary file and removed,
        // so that printing an offer writes nothing but the offer.
        const Export2DMetafileFn draw = drawing.services.export2DMetafile;
        if (!draw) {
            WriteLogText(L"ERROR - GeneraOfferta2D, the drawing of the offer could not be written: the 2-D drawing "
                         L"is not available in this program");
            return false;
        }
        const TemporaryFile metafile(L"tovra-offer-drawing-", L".emf");
        if (metafile.Path().empty() || !draw(options, drawing, metafile.Path())) {
            WriteLogText(L"ERROR - GeneraOfferta2D, the drawing of the offer could not be written: " +
                         (metafile.Path().empty() ? std::wstring(L"no temporary file") : LastMetafileFailure()));
            return false;
        }
        const std::wstring picture = RtfPictureFromFile(metafile.Path(), 0.0);
        if (m_rtf.OpenTemplate(path(L"PrjRef2D.rtf"), false)) {
            m_rtf.AddVars(L"", header);
            m_rtf.AddVars(L"", projectVars);
            m_rtf.SetRtf(L"IMAGE_EMF", picture);
            m_rtf.WriteTemplate(true);
            m_rtf.CloseTemplate();
        }

        std::vector<SolarObject*> elements;
        std::vector<SolarObject*> accessories;
        for (SolarObject* item : drawing.items) {
            if (!item || !item->object)
                continue;
            const std::wstring type = item->object->vars.Get(keys::kObjType, L"");
            if (type == L"QUOTE")
                continue;
            if (type == L"ACCESSORY") {
                accessories.push_back(item);
                continue;
            }
            // Kept in drawing-number order; equal numbers keep their list order.
            auto at = elements.begin();
            while (at != elements.end() && (*at)->object->passOrder <= item->object->passOrder)
                ++at;
            elements.insert(at, item);
        }

        bool runOpen = false;
        uint32_t runStart = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            const uint32_t number = elements[i]->object->passOrder;
            if (!runOpen) {
                runOpen = true;
                runStart = number;
            }
            const std::wstring next = i + 1 < elements.size() ? objectName(elements[i + 1]) : std::wstring();
            if (objectName(elements[i]) == next && i + 1 < elements.size())
                continue;
            if (exists(L"row2D.rtf") && m_rtf.OpenTemplate(path(L"row2D.rtf"), true)) {
                m_rtf.ClearVars();
                m_rtf.AddVars(L"", inLanguage(elements[i]->object->vars));
                m_rtf.SetVar(L"INDEXES", runStart == number ? fmt::format(L"{}", static_cast<int>(number))
                                                            : fmt::format(L"{} - {}", static_cast<int>(runStart),
                                                                          static_cast<int>(number)));
                m_rtf.WriteTemplate(true);
                m_rtf.CloseTemplate();
            }
            runOpen = false;
        }

        if (accessories.empty())
            return true;
        write(L"PrjRef2DAcc.rtf", false, true);
        for (size_t i = 0; i < accessories.size(); ++i) {
            int count = 1;
            const std::wstring name = objectName(accessories[i]);
            for (size_t j = i + 1; j < accessories.size();) {
                if (objectName(accessories[j]) == name) {
                    accessories.erase(accessories.begin() + static_cast<long>(j));
                    ++count;
                } else {
                    ++j;
                }
            }
            if (exists(L"row2DAcc.rtf") && m_rtf.OpenTemplate(path(L"row2DAcc.rtf"), true)) {
                m_rtf.ClearVars();
                m_rtf.AddVars(L"", inLanguage(accessories[i]->object->vars));
                m_rtf.SetVar(L"INDEXES", fmt::format(L"{}", count));
                m_rtf.WriteTemplate(true);
                m_rtf.CloseTemplate();
            }
        }
        return true;
    }

  private:
    CMakeRtf& m_rtf;
    std::wstring m_folder;
};

} // namespace

bool WriteOfferHead(CMakeRtf& rtf, const std::wstring& folder, const Vars& vars)
{
    const std::wstring path = folder + L"PrjRef.rtf";
    if (!rtf.OpenTemplate(path, true))
        return false;
    // The rows continue the head's table when the head ends with the paragraph its last row
    // closes; cutting six bytes off any other end would cut into its last control word.
    std::string bytes;
    static const std::string kClosingParagraph = "\\par }}";
    const bool rowsFollow = ReadFileToStringA(bytes, path) && bytes.size() >= kClosingParagraph.size() &&
                            bytes.compare(bytes.size() - kClosingParagraph.size(), std::string::npos,
                                          kClosingParagraph) == 0;
    rtf.AddVars(L"", vars);
    rtf.SetRtf(keys::kOfferPersons, OfferPersonsRtf(vars));
    rtf.WriteTemplate(rowsFollow);
    rtf.CloseTemplate();
    return true;
}

std::wstring OfferPersonsRtf(const Vars& header)
{
    auto value = [&header](const wchar_t* name) {
        const int at = header.IndexOf(name);
        return at < 0 ? std::wstring() : Trim(header.values[static_cast<size_t>(at)]);
    };
    auto labelled = [](int label, const std::wstring& text) {
        return L"\\b " + EscapeRtfText(GetLanguageString(label)) + L"\\b0 : " + EscapeRtfText(text);
    };
    std::wstring rtf;
    const std::wstring client = value(L"CLIRAGSOC");
    std::wstring address;
    for (const wchar_t* part : {L"CLIIND", L"CLILOC", L"CLIPROV"})
        if (!value(part).empty())
            address += (address.empty() ? L"" : L" ") + value(part);
    if (!client.empty())
        rtf += labelled(txt::Customer, client) + L"\\par ";
    if (!address.empty())
        rtf += (client.empty() ? labelled(txt::Customer, address) : EscapeRtfText(address)) + L"\\par ";
    std::wstring people;
    const std::pair<int, const wchar_t*> persons[] = {{txt::Designer, L"PROGET"}, {txt::Installer, L"INSTAL"}};
    for (const auto& [label, name] : persons)
        if (!value(name).empty())
            people += (people.empty() ? L"" : L"\\tab ") + labelled(label, value(name));
    if (!people.empty())
        rtf += people + L"\\par ";
    return rtf;
}

std::wstring OfferNoteRtf(const std::wstring& note)
{
    const std::wstring text = Trim(note);
    return text.empty() ? std::wstring()
                        : L"\\par " + EscapeRtfText(GetLanguageString(txt::Notes)) + L": " + EscapeRtfText(text) +
                              L"\\par ";
}

std::wstring CascadeDiscountsRtf(const quote::CascadeTotals& totals)
{
    if (!totals.Discounted())
        return std::wstring();
    // Two columns at the right of the page, the amount right-aligned under the rows' amounts.
    auto line = [](const std::wstring& label, const std::wstring& amount, bool bold) {
        return L"\\trowd\\trgaph70\\trleft0\\cellx7600\\cellx9638\\pard\\intbl\\plain\\f0\\fs20\\qr " +
               std::wstring(bold ? L"\\b " : L"") + EscapeRtfText(label) + L"\\cell \\qr " + EscapeRtfText(amount) +
               (bold ? L"\\b0" : L"") + L"\\cell \\row ";
    };
    static const int kLabels[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
    std::wstring rtf = line(GetLanguageString(txt::Total_1662), FormatReportAmount(totals.rows), false);
    for (size_t i = 0; i < 3; ++i) {
        const money::Decimal& percent = totals.percent[i];
        if (percent.IsZero())
            continue;
        // What each discount takes off (a surcharge adds), so that the lines add up to the total to
        // the cent: the amount before it less the amount after it.
        const money::Cents taken = totals.Taken(i);
        if (percent.IsNegative())
            rtf += line(GetLanguageString(kLabels[i]) + L" " +
                            FormatLanguageString(txt::Surcharge, {FormatReportPercent(percent.Negated())}),
                        L"+" + FormatReportAmount(-taken), false);
        else
            rtf += line(GetLanguageString(kLabels[i]) + L" " + FormatReportPercent(percent),
                        L"-" + FormatReportAmount(taken), false);
    }
    rtf += line(GetLanguageString(txt::TotalAfterDiscounts), FormatReportAmount(totals.total), true);
    return rtf + L"\\pard\\plain ";
}

std::wstring OfferReportName(const std::wstring& templateFolder)
{
    std::wstring folder = templateFolder;
    while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\'))
        folder.pop_back();
    size_t cut = folder.rfind(L'/');
    if (cut == std::wstring::npos)
        cut = folder.rfind(L'\\');
    return cut == std::wstring::npos ? folder : folder.substr(cut + 1);
}

bool GeneraOfferta2D(SolarDoc& sub, const RunContext& context, const std::wstring& templateFolder, const std::wstring& destPath,
                     ReportWindow* parentWnd)
{
    const std::wstring reportName = OfferReportName(templateFolder);
    if (reportName.empty() || sub.quoteRows.empty())
        return false;
    if (!destPath.empty() && isProtectedDestination(context.appFolder, destPath))
        return false;
    // The report is written where it is to be (an earlier one stays until this one is whole).
    // Without a destination, the program's own folder for its files, never an installation
    // (core/RunFolder.h).
    const std::wstring reportPath = destPath.empty() ? WritableFolder() + reportName + L".rtf" : destPath;
    CMakeRtf rtf;
    rtf.programFolder = context.appFolder;
    if (!rtf.OpenReport(reportPath, parentWnd))
        return false;
    // The layout's templates in the program's language where the layout has them ("OfferDX/eng").
    OfferWriter writer(rtf, LanguageSetFolder(context.appFolder + L"Data/" + NormalizePath(templateFolder) + L"/"));
    TovraDoc* doc = context.document;
    const Vars header = doc ? doc->info.GetReportVars() : Vars();

    if (doc) {
        Vars head(header);
        head.Merge(sub.projectVars);
        head.Set(keys::kOfferDate, IssueDate());
        WriteOfferHead(rtf, writer.path(L""), head);
    }
    const bool rowTemplate = writer.exists(L"row.rtf");
    const wchar_t* rowFile = rowTemplate ? L"row.rtf" : L"rowlevel.rtf";
    if (rowTemplate || writer.exists(L"rowlevel.rtf")) {
        for (const Vars& row : rowTemplate ? sub.quoteRows : sub.quoteRows2) {
            Vars copy(row);
            PrepareOfferRow(copy);
            if (!rtf.OpenTemplate(writer.path(rowFile), true))
                continue;
            rtf.ClearVars();
            rtf.AddVars(L"", copy);
            // A print row's group name and discounts are RTF the quote window built (its
            // highlights); every other value is text.
            if (!rowTemplate)
                for (const wchar_t* name : {L"DESC", L"VARIAZ", L"DISCOUNT"})
                    if (copy.IndexOf(name) >= 0)
                        rtf.SetRtf(name, copy.values[static_cast<size_t>(copy.IndexOf(name))]);
            rtf.WriteTemplate(true);
            rtf.CloseTemplate();
        }
    }
    if (rtf.OpenTemplate(writer.path(L"CloseOffer.rtf"), true)) {
        rtf.AddVars(L"", sub.projectVars);
        // The price agreed: the rows' amounts after their own and their groups' discounts, less the
        // quote's cascade discounts, each line of them shown as the quote window shows it.
        const quote::CascadeTotals totals = quote::QuoteTotalsOf(sub.quoteRows, sub.projectVars);
        rtf.reportVars.Set(keys::kOfferTotal, FormatReportAmount(totals.total));
        rtf.SetRtf(keys::kOfferDiscounts, CascadeDiscountsRtf(totals));
        const int note = rtf.reportVars.IndexOf(keys::kPrevNote);
        rtf.SetRtf(keys::kOfferNote,
                   OfferNoteRtf(note < 0 ? std::wstring() : rtf.reportVars.values[static_cast<size_t>(note)]));
        rtf.WriteTemplate(false);
        rtf.CloseTemplate();
    }

    if (doc) {
        std::vector<SolarDoc*> homes;
        TovraDoc::GetSubProjectsByName(doc, homes, L"Home");
        Vars* options = homes.empty() ? nullptr : &homes.front()->projectVars;
        const bool draw =
            !options || options->Get(L"PRINT_ENABLE_DRAW", GetLanguageString(txt::Yes)) != GetLanguageString(txt::No);
        if (draw) {
            std::vector<SolarDoc*> drawings;
            TovraDoc::GetSubProjectsByName(doc, drawings, L"#1524");
            for (size_t n = 0; n < drawings.size(); ++n)
                if (drawings[n] && !drawings[n]->items.empty() &&
                    !writer.drawingPages(*drawings[n], header, sub.projectVars, options))
                    return false; // the report is not put in place: an earlier one stays
        }
    }
    return rtf.FinishReport();
}
