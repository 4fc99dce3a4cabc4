/*
 * Picks where a quote's files go and what they are called, then produces them: a spreadsheet
 * through WriteQuoteSheet or an RTF offer through GeneraOfferta2D, each handed to ShellOpen once
 * written. Both paths refill the model first, stop if it reports a stored refusal, and build their
 * target from QuoteOutputFolder and QuoteOutputBase, so the two kinds of file land side by side
 * under one base name. The template listing feeds the menu, whose command numbers are positions in
 * that list. An installed print options hook can cancel an offer before anything is written.
 */
#include "ui/quote/model/QuoteOutputs.h"
#include "ui/frame/model/WindowContext.h"

#include "calc/drivers/Discipline.h"
#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/report/OfferReport2D.h"
#include "ui/quote/model/QuoteSheet.h"
#include "ui/quote/model/ShellOpen.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>

namespace quoteui
{

namespace
{

// One slot for the whole program, built at the first call, so a hook can be installed during
// start-up whatever the order of static initialisation. It starts empty, and callers must test it
// before calling, since calling an empty std::function throws.
PrintOptionsHook& PrintHook()
{
    static PrintOptionsHook hook;
    return hook;
}

// A file name's part made of text: the characters a file name cannot hold (separators, control
// characters, the ones desktop systems refuse) become '_'; blanks and dots at the ends go.
std::wstring fileNamePart(const std::wstring& text)
{
    // Replacement comes before trimming, so "A/B: 1." gives "A_B_ 1", while a text of dots and
    // blanks alone comes out empty and the caller has to supply a name.
    std::wstring out;
    for (wchar_t c : text)
        out += (c < 32 || std::wcschr(L"/\\:*?\"<>|", c)) ? L'_' : c;
    return Trim(out, L" .");
}

// The user's documents folder: XDG_DOCUMENTS_DIR as user-dirs.dirs or the environment names it,
// else ~/Documents when it exists, else the home folder; "" without a home.
std::wstring documentsFolder()
{
    // A missing or relative HOME gives "", which QuoteOutputFolder answers with the temporary
    // folder.
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return L"";
    const std::string homeFolder = home;
    std::string chosen;
    // The environment wins over user-dirs.dirs; the file is read only while chosen is still empty.
    // A relative path is ignored from either source.
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && env[0] == '/')
        chosen = env;
    if (chosen.empty()) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const std::string dirs =
            (config && config[0] == '/' ? std::string(config) : homeFolder + "/.config") + "/user-dirs.dirs";
        std::string text;
        if (ReadFileToStringA(text, Utf8ToWide(dirs))) {
            const size_t at = text.find("XDG_DOCUMENTS_DIR=\"");
            if (at != std::string::npos) {
                // 19 is the length of the searched text, opening quote included, so from is the
                // first character of the value. Without a closing quote the value counts as empty.
                const size_t from = at + 19, to = text.find('"', from);
                std::string value = to == std::string::npos ? std::string() : text.substr(from, to - from);
                // The file is read as plain text, so $HOME has to be expanded here: with home
                // /home/u, "$HOME/Docs" loses its first 5 characters and becomes "/home/u/Docs".
                if (value.rfind("$HOME", 0) == 0)
                    value = homeFolder + value.substr(5);
                if (!value.empty() && value[0] == '/')
                    chosen = value;
            }
        }
    }
    std::error_code ec;
    // A configured folder that does not exist is dropped here too, not just an unset one. The
    // error_code overload makes a failed lookup count as "not a directory" instead of throwing.
    if (chosen.empty() || !std::filesystem::is_directory(chosen, ec))
        chosen = std::filesystem::is_directory(homeFolder + "/Documents", ec) ? homeFolder + "/Documents" : homeFolder;
    return Utf8ToWide(chosen) + L"/";
}

} // namespace

std::wstring QuoteOutputFolder(const SolarDoc& sub)
{
    if (sub.owner && !sub.owner->filePath.empty()) {
        // A bare file name has no parent path; it falls through to the documents folder, as an
        // unsaved project does.
        const std::filesystem::path folder = std::filesystem::path(WideToUtf8(sub.owner->filePath)).parent_path();
        if (!folder.empty())
            return Utf8ToWide(folder.string()) + L"/";
    }
    const std::wstring documents = documentsFolder();
    return documents.empty() ? Utf8ToWide(std::filesystem::temp_directory_path().string()) + L"/" : documents;
}

std::wstring QuoteOutputBase(const SolarDoc& sub)
{
    std::wstring base;
    if (sub.owner && !sub.owner->filePath.empty())
        base = Utf8ToWide(std::filesystem::path(WideToUtf8(sub.owner->filePath)).stem().string());
    else if (sub.owner)
        base = sub.owner->GetTitle();
    base = fileNamePart(base);
    return base.empty() ? std::wstring(L"Offerta") : base;
}

std::wstring QuoteSheetName(const std::wstring& base, bool groupsOnly)
{
    return base + (groupsOnly ? L"_Offer_groups.xlsx" : L"_Offer.xlsx");
}

int ExportQuoteSheet(QuoteModel& model, bool groupsOnly, std::wstring* path, std::wstring* error)
{
    if (path)
        path->clear();
    if (error)
        error->clear();
    // Taken from the stored rows before the refill. The same count is returned when the sheet is
    // refused or fails, so callers tell success by path being set, not by the result.
    const int count = static_cast<int>(model.Sub().quoteRows.size());
    if (count == 0)
        return 0;
    // WriteQuoteSheet writes the grid rows as last filled, so the refill has to come first.
    model.Fill(true);
    // A discount outside -100 to 100 % (a project file edited by hand) never reaches a sheet.
    if (const std::wstring refusal = model.StoredRefusal(); !refusal.empty()) {
        if (error)
            *error = refusal;
        return count;
    }
    const std::wstring folder = QuoteOutputFolder(model.Sub());
    const std::wstring file = folder + QuoteSheetName(QuoteOutputBase(model.Sub()), groupsOnly);
    std::wstring why;
    if (!WriteQuoteSheet(model, groupsOnly, file, &why)) {
        WriteLogText(L"Error writing the quote sheet " + file + L": " + why);
        if (error)
            *error = file + L": " + why;
        return count;
    }
    if (path)
        *path = file;
    // The result is ignored: a sheet that was written but could not be opened still counts as
    // exported.
    ShellOpen({file, folder, true});
    return count;
}

std::vector<std::wstring> ListTemplateFolders()
{
    std::vector<std::wstring> names;
    std::error_code ec;
    const std::filesystem::path root = ResolvePath(AppFolder() + L"Data/Relaz_Offer");
    // With ec a missing template folder yields an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        if (!entry.is_directory(ec))
            continue;
        const std::wstring name = Utf8ToWide(entry.path().filename().string());
        if (name == L"." || name == L".." || EqualsNoCase(name, L"Disabled"))
            continue;
        names.push_back(name);
    }
    // Directory order is unspecified; sorting gives the menu indexes a stable order for the same
    // set of folders. The comparison is by character code, so capitals come before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<TemplateMenuItem> TemplateMenu(const std::vector<std::wstring>& folders)
{
    std::vector<TemplateMenuItem> items;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (folders[i] == L"OfferSX")
            continue;
        // The number comes from the position in folders, skipped entries included: for "A",
        // "OfferSX", "B" the commands are 28928 and 28930. Subtracting kTemplateMenuFirstCommand
        // therefore indexes the same folders list, not the returned items.
        items.push_back({kTemplateMenuFirstCommand + static_cast<int>(i), folders[i]});
        if (i >= 255)
            break;
    }
    return items;
}

void SetPrintOptionsHook(PrintOptionsHook hook)
{
    PrintHook() = std::move(hook);
}

bool NeedsPrintOptions(SolarDoc& sub)
{
    if (!FileExists(AppFolder() + L"Data/Gui/" + sub.typeKey + L"_PrintOption.xml"))
        return false;
    TovraDoc* doc = CurrentDoc();
    // This test looks at the current document's selected sub-document, not at sub. A discipline
    // with a 2-D design drawing skips the options when FindSubProject finds nothing for "#1524";
    // with no current document the options page's existence alone decides.
    if (doc && doc->currentSubDoc) {
        const Discipline* discipline = DisciplineOfType(doc->currentSubDoc->typeKey);
        if (discipline && discipline->designDrawing2D && !TovraDoc::FindSubProject(doc, doc->currentSubDoc, L"#1524"))
            return false;
    }
    return true;
}

bool GenerateOffer(QuoteModel& model, const std::wstring& name, ReportWindow* parent, std::wstring* path,
                   std::wstring* error)
{
    if (path)
        path->clear();
    if (error)
        error->clear();
    // A template name is one folder name: it never leads out of the template folder.
    if (name.empty() || name.find(L'/') != std::wstring::npos || name.find(L'\\') != std::wstring::npos ||
        name == L"." || name == L"..")
        return false;
    model.Fill(true);
    // A discount outside -100 to 100 % (a project file edited by hand) never reaches an offer.
    if (const std::wstring refusal = model.StoredRefusal(); !refusal.empty()) {
        if (error)
            *error = refusal;
        return false;
    }
    SolarDoc& sub = model.Sub();
    // The order matters: the hook is called only when options are needed and a hook is installed.
    // A false answer leaves error empty, which is how callers tell a cancel from a failure.
    if (NeedsPrintOptions(sub) && PrintHook() && !PrintHook()(sub, sub.typeKey + L"_PrintOption"))
        return false;
    model.BuildPrintRows();
    const RunContext context = WindowContext();
    // Decides the template and the file name together: if the folder "OfferDX" exists, the base
    // "roof" gives "roof_OfferDX.rtf"; otherwise the common "Offer" template gives
    // "roof_Offer.rtf".
    const bool own = PathExists(context.appFolder + L"Data/Relaz_Offer/" + name);
    const std::wstring folder = QuoteOutputFolder(sub);
    const std::wstring report = folder + QuoteOutputBase(sub) + L"_" + (own ? name : L"Offer") + L".rtf";
    if (!GeneraOfferta2D(sub, context, own ? L"Relaz_Offer/" + name : L"Offer", report, parent)) {
        // Here error receives the path of the report that could not be written, not a cause.
        if (error)
            *error = report;
        return false;
    }
    if (path)
        *path = report;
    ShellOpen({report, folder, false});
    return true;
}

} // namespace quoteui
