/*
 * Runs the drawing export, the folder runs and the model check with no dialog of its own:
 * questions go out through hooks, outcomes come back as plain structs. A folder run sorts its file
 * names, reports a percentage as it takes up each file, counts into a FolderRun, reports -1 and
 * lets Finish pick the closing text. The DXF export settles the duct's numbers first, then the
 * options page, then the path, and writes last; DxfExportNotice turns its result into a message
 * box. DxfFolderConversion puts the DXF run on a worker thread, which shares one State with its
 * owner until it is joined.
 */
#include "ui/drawtools/model/DrawingTools.h"

#include "assembly/DxfConversion.h"
#include "assembly/DxfExport.h"
#include "calc/drivers/Discipline.h"
#include "calc/veltar/VeltarDxf.h"
#include "catalogue/CommonDb.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/PhysicalRanges.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/texts/ConversionOfDXFDrawings.h"
#include "core/texts/DXFExportCompleted.h"
#include "core/texts/DXFExportCompletedBut.h"
#include "core/texts/DXFExportIsNot.h"
#include "core/texts/Error.h"
#include "core/texts/ErrorDuringDXFExport.h"
#include "core/texts/FilesProcessed.h"
#include "core/texts/FilesProcessedErrorsSee.h"
#include "core/texts/ObjectsInTemplateOrder.h"
#include "core/texts/Tovra3D.h"
#include "document/model/ColladaReader.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Object.h"
#include "document/objects/ObjectOrders.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/InputRanges.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/RangeMessages.h"
#include "ui/frame/model/RecentFiles.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>
#include <malloc.h>
#include <thread>

namespace
{
// The files of folder whose extension is ext (any case), by name.
std::vector<std::wstring> FilesWithExtension(const std::wstring& folder, const std::wstring& ext)
{
    // A folder that cannot be opened sets ec and gives an empty list, so the callers then run over
    // no files instead of failing.
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder), ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        std::wstring e = entry.path().extension().wstring();
        std::transform(e.begin(), e.end(), e.begin(), [](wchar_t c) { return std::towlower(c); });
        if (e == ext && !entry.path().stem().empty())
            names.push_back(entry.path().filename().wstring());
    }
    // The directory gives its entries in no set order; sorting makes runs and their logs
    // repeatable. The comparison is by character code, so "B.dxf" comes before "a.dxf".
    std::sort(names.begin(), names.end());
    return names;
}

// An empty folder stays empty, since a lone "/" would turn the file names into paths from the
// root.
std::wstring WithSeparator(const std::wstring& folder)
{
    return !folder.empty() && folder.back() != L'/' ? folder + L"/" : folder;
}

int Percent(size_t handled, size_t total)
{
    // An empty list counts as complete, which also keeps the division below from dividing by zero.
    if (total == 0)
        return 100;
    // Whole-number division rounds down: file 1 of 3 gives 33, file 2 gives 66 and file 3 gives
    // 100.
    return std::clamp(static_cast<int>(handled * 100 / total), 0, 100);
}

void Report(const ToolProgress& progress, const std::wstring& text, int percent)
{
    if (progress)
        progress(text, percent);
}

// Looks at failed alone, so a cancelled run gets its text by the same rule. Must come after the
// last count has been made.
void Finish(FolderRun& run)
{
    run.textId = run.failed > 0 ? txt::FilesProcessedErrorsSee : txt::FilesProcessed;
}

// The first of the numbers the developed sheet takes from its duct that the duct holds (one it
// does not hold keeps its default) and that is no number read whole, empty or blank, or outside its
// range. The duct's group and name are read as the calculation reads them: from its own values, else
// from its catalogue set.
InputRangeFault ductSheetFault(SolarObject& duct)
{
    Vars& v = duct.varsDbObj;
    // A name the duct holds itself wins even when its value is empty; the catalogue set is asked
    // only when the name is missing from the duct. Both searches ignore case, and a name found in
    // neither gives "".
    const ItemValueLookup item = [&duct](const wchar_t* name) {
        int at = duct.varsDbObj.IndexOfNoCase(name);
        if (at >= 0)
            return duct.varsDbObj.values[static_cast<size_t>(at)];
        if (duct.object && (at = duct.object->vars.Read().IndexOfNoCase(name)) >= 0)
            return duct.object->vars.Read().values[static_cast<size_t>(at)];
        return std::wstring();
    };
    const std::wstring group = item(keys::kGroup);
    InputRangeFault out;
    for (const wchar_t* key : {keys::kLMicroforato, keys::kLBicchieratura, keys::kAlphaTaglio}) {
        // Only the duct's own values are checked here, not the catalogue's, because ExportDrawing
        // copies from the same varsDbObj.
        const int at = v.IndexOfNoCase(key);
        if (at < 0)
            continue;
        const std::wstring& value = v.values[static_cast<size_t>(at)];
        // A blank value is made a fault of its own before the range check is asked. The group goes
        // along with the value, as does the lookup for other values of the duct.
        out.fault = Trim(value).empty() ? EmptyNumberFault() : FindPhysicalFault(key, value, group, item);
        if (!out.fault.Found())
            continue;
        out.key = key;
        out.value = value;
        out.itemId = duct.id;
        out.page = item(keys::kSolarWizCalc);
        // The name in the program's language is preferred; a blank one falls back to the plain
        // NAME, so that the message can still point at the duct.
        const std::wstring localName = L"NAME." + LanguageCode();
        out.itemName = Trim(item(localName.c_str()));
        if (out.itemName.empty())
            out.itemName = Trim(item(L"NAME"));
        return out;
    }
    return out;
}
} // namespace

std::wstring FolderRun::Message() const
{
    // The text without errors has one count: the second argument is left over and not shown.
    return FormatLanguageString(textId, {done, failed});
}

std::wstring ChooseToolFolder(const std::wstring& settingKey, const std::function<bool(const std::wstring&)>& askReuse,
                              const std::function<std::wstring()>& chooseFolder, Vars& settings)
{
    const std::wstring last = settings.Get(settingKey, L"");
    // Without an askReuse hook the old folder is not reused silently: the chooser is asked
    // instead.
    if (!last.empty() && PathExists(last) && askReuse && askReuse(last))
        return last;
    const std::wstring chosen = chooseFolder ? chooseFolder() : L"";
    if (chosen.empty())
        return L"";
    // Stored only after a real choice, so cancelling the chooser keeps the earlier folder for the
    // next time.
    settings.Set(settingKey, chosen);
    return chosen;
}

DxfExportResult ExportDrawing(TovraDoc& doc, const DxfExportHooks& hooks, const std::wstring& appFolder)
{
    DxfExportResult result;
    SolarDoc* sub = doc.currentSubDoc;
    if (!sub)
        return result;
    // The 2-D sibling is looked for in doc itself (not in whichever document is active).
    SolarDoc* drawing = nullptr;
    // Siblings share the same parentName. When the current sub-project is itself "#1524", the
    // search can find it as its own drawing.
    for (const auto& other : doc.subProjects)
        if (other && other->parentName == sub->parentName && other->subName == L"#1524") {
            drawing = other.get();
            break;
        }
    const Discipline* discipline = DisciplineOfType(sub->typeKey);
    const bool flue = discipline && discipline->designDrawing2D;
    const bool ducts = discipline && discipline->dxfOfDuctDevelopment;
    // Refused before any page or dialog opens. The flue branch further down relies on this check
    // when it dereferences drawing.
    if (flue && !drawing) {
        result.outcome = DxfExportResult::Refused;
        result.textId = txt::DXFExportIsNot;
        return result;
    }
    if (ducts) {
        std::vector<SolarObject*> pipes, perforated;
        SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"TUBAZIONE", pipes, true);
        SolarDoc::FindObjectsByVar(sub, keys::kSolarType, L"MICROFORATO_DXSX", perforated, true);
        // A perforated duct is preferred to a plain pipe, and the first of its list is taken. With
        // neither, the sub-project keeps its present numbers and the export goes on.
        SolarObject* source = !perforated.empty() ? perforated.front() : !pipes.empty() ? pipes.front() : nullptr;
        if (source) {
            Vars& v = source->varsDbObj;
            // The duct's numbers become the sub-project's: one the duct holds that is no number read
            // whole or none its range allows ("1,5" was copied as 1, and drawn and saved so) refuses
            // the sheet, naming the duct, its page's row and the value; the sub-project keeps what it
            // held.
            if (const InputRangeFault fault = ductSheetFault(*source); fault.Found()) {
                WriteLogText(L"ERROR - the developed duct: " + InputRangeText(fault));
                result.outcome = DxfExportResult::Refused;
                result.refusal = InputRangeMessage(fault);
                return result;
            }
            // Copied only after every number has passed the check, so a refusal never leaves half
            // of them changed. A length the duct does not hold becomes 0 and a missing cut angle
            // 180. The copy comes before the options page and is not undone when the user cancels
            // later.
            sub->projectVars.SetFloat(keys::kLMicroforato, v.GetFloat(keys::kLMicroforato, 0));
            sub->projectVars.SetFloat(keys::kLBicchieratura, v.GetFloat(keys::kLBicchieratura, 0));
            sub->projectVars.Set(keys::kShapeInt, v.Get(keys::kShapeInt, L""));
            sub->projectVars.SetFloat(keys::kAlphaTaglio, v.GetFloat(keys::kAlphaTaglio, 180));
        }
    }
    const std::wstring page = sub->typeKey + L"_DxfOption";
    // A module without a page file goes straight on. Where the file exists, a missing hook or a
    // page not finished ends the export with the default outcome, Cancelled.
    if (FileExists(appFolder + L"Data/Gui/" + page + L".xml") && !(hooks.runOptions && hooks.runOptions(*sub, page)))
        return result;
    // Set once the options are settled and before the path is asked, so it stays set even if the
    // save dialog is cancelled.
    sub->projectVars.SetInt(keys::kEnableDxfOption, 1);
    const std::wstring path = hooks.chooseFile ? hooks.chooseFile(DialogStartFolder(TheRecentFiles()), doc.GetTitle()) : L"";
    if (path.empty())
        return result;
    // Filled in before writing, so a failed export carries the path as well.
    result.path = path;
    bool written = false;
    int warning = 0;
    // The duct sheet is tried first and draws from the current sub-project, while the flue export
    // draws from the sibling found above. Only the duct export can report a warning.
    if (ducts)
        written = ExportDxfSviluppoTubo(sub, path, &warning);
    else if (flue)
        written = ExportDxf2D(*drawing, path);
    if (!written) {
        result.outcome = DxfExportResult::Failed;
        result.textId = txt::ErrorDuringDXFExport;
    } else if (ducts && warning) {
        result.outcome = DxfExportResult::WrittenWithWarning;
        result.textId = txt::DXFExportCompletedBut;
    } else {
        result.outcome = DxfExportResult::Written;
        result.textId = txt::DXFExportCompleted;
    }
    return result;
}

ToolNotice DxfExportNotice(const DxfExportResult& result)
{
    // Comes before the switch because a refusal with its own sentence has textId 0, which would
    // otherwise fall to the default and show nothing.
    if (!result.refusal.empty())
        return {0, txt::Tovra3D, MB_OK | MB_ICONWARNING, result.refusal};
    switch (result.textId) {
    case txt::DXFExportIsNot:
    case txt::DXFExportCompletedBut:
        return {result.textId, txt::Tovra3D, MB_OK | MB_ICONWARNING, {}};
    case txt::DXFExportCompleted:
        return {result.textId, txt::Tovra3D, MB_OK | MB_ICONINFORMATION, {}};
    case txt::ErrorDuringDXFExport:
        return {result.textId, txt::Error, MB_OK | MB_ICONERROR, {}};
    default:
        return {}; // cancelled
    }
}

FolderRun ConvertDxfFolder(const std::wstring& folder, const ToolProgress& progress,
                           const std::function<bool()>& cancelled)
{
    FolderRun run;
    const std::wstring base = WithSeparator(folder);
    const std::vector<std::wstring> names = FilesWithExtension(folder, L".dxf");
    const std::wstring title =
        GetLanguageString(txt::ConversionOfDXFDrawings) + L" (" + std::to_wstring(names.size()) + L"):";
    Report(progress, title, 0);
    for (size_t i = 0; i < names.size(); ++i) {
        // Asked before each file; the same function is also handed to the converter below, so a
        // cancel can take effect in the middle of a drawing.
        if (cancelled && cancelled()) {
            run.cancelled = true;
            break;
        }
        const std::wstring source = base + names[i];
        // The extension has three letters in any case, so cutting three characters and adding
        // "dae" turns "roof.DXF" into "roof.dae".
        const std::wstring target = source.substr(0, source.size() - 3) + L"dae";
        Report(progress, title, Percent(i + 1, names.size()));
        uint64_t sourceTime = 0, targetTime = 0;
        // The model must be strictly newer: with equal times the drawing is converted again. A
        // skipped drawing counts neither as done nor as failed, so the two counts can add up to
        // less than the number of files.
        if (FileExists(target, &targetTime) && FileExists(source, &sourceTime) && targetTime > sourceTime)
            continue;
        const DxfConversion conversion = ConvertDxfToCheckedModel(source, target, cancelled);
        switch (conversion.outcome) {
        case DxfConversion::Outcome::Converted:
            ++run.done;
            break;
        case DxfConversion::Outcome::Cancelled:
            run.cancelled = true;
            break;
        case DxfConversion::Outcome::DrawingRefused:
            WriteLogText(conversion.error);
            ++run.failed;
            break;
        case DxfConversion::Outcome::NotWritten:
            WriteLog(L"Error DXF->DAE : {}, create DAE", target);
            ++run.failed;
            break;
        case DxfConversion::Outcome::NotReadBack:
        case DxfConversion::Outcome::NotPutInPlace:
            WriteLog(L"Error DXF->DAE : {}, Load DAE: {}", target, conversion.error);
            ++run.failed;
            break;
        }
        // The break inside the switch leaves only the switch; this one ends the loop.
        if (run.cancelled)
            break;
    }
    if (run.cancelled)
        WriteLog(L"DXF->DAE : {}, the conversion was cancelled after {} models", folder, run.done);
    Report(progress, L"Ready", -1);
    Finish(run);
    return run;
}

// Shared by the owner and the worker. cancel is atomic because both threads touch it during the
// run; run has no lock, so the owner may read it only after joining the worker.
struct DxfFolderConversion::State {
    std::atomic<bool> cancel{false};
    FolderRun run;
    std::thread worker;
};

// The thread starts here, so progress may be called before the constructor has returned. The
// worker holds the bare State pointer, which stays valid because the destructor joins before
// m_state is freed.
DxfFolderConversion::DxfFolderConversion(const std::wstring& folder, ToolProgress progress,
                                         std::function<void()> ended)
    : m_state(std::make_unique<State>())
{
    State* state = m_state.get();
    state->worker = std::thread([state, folder, progress = std::move(progress), ended = std::move(ended)] {
        state->run = ConvertDxfFolder(folder, progress, [state] { return state->cancel.load(); });
        // The free pages of every heap of the process (this thread's own among them) go back to the
        // system: what the conversion took stayed with the program until it closed.
        malloc_trim(0);
        // Called last, when run is already stored, but still on the worker. It must not call Wait
        // or destroy the conversion from there, as a thread cannot join itself; it should pass the
        // news to the owner's thread.
        if (ended)
            ended();
    });
}

// The join is required: destroying a std::thread that is still joinable terminates the program.
// After Wait there is nothing left to join.
DxfFolderConversion::~DxfFolderConversion()
{
    Cancel();
    if (m_state->worker.joinable())
        m_state->worker.join();
}

// Only raises the flag and returns at once; calling it again, or after the end, changes nothing.
void DxfFolderConversion::Cancel()
{
    m_state->cancel = true;
}

// Blocks until the worker has left its function, ended included. A second call finds nothing to
// join and returns the same stored outcome.
FolderRun DxfFolderConversion::Wait()
{
    if (m_state->worker.joinable())
        m_state->worker.join();
    return m_state->run;
}

bool ApplyTemplateOrder(SolarDoc& sub)
{
    std::vector<SolarObject*> order;
    GetTemplateObjectOrder(sub, order);
    // Only a full re-ordering of the same items is taken.
    std::vector<SolarObject*> a = order, b = sub.items;
    // Sorting both copies compares the contents regardless of order. With items A, B, C the order
    // C, A, B is taken; C, A would lose an item and is refused, and A, B, C changes nothing and
    // gives false.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b || order == sub.items)
        return false;
    sub.items = order;
    return true;
}

FolderRun OrderTemplates(const std::wstring& folder, const TemplateHooks& hooks, const ToolProgress& progress)
{
    FolderRun run;
    const std::wstring base = WithSeparator(folder);
    const std::vector<std::wstring> names = FilesWithExtension(folder, L".tovra");
    const std::wstring title =
        GetLanguageString(txt::ObjectsInTemplateOrder) + L" (" + std::to_wstring(names.size()) + L"):";
    Report(progress, title, 0);
    for (size_t i = 0; i < names.size(); ++i) {
        Report(progress, title, Percent(i + 1, names.size()));
        TovraDoc* doc = hooks.open ? hooks.open(base + names[i]) : nullptr;
        bool changed = false;
        if (doc) {
            for (auto& sub : doc->subProjects)
                if (sub && ApplyTemplateOrder(*sub)) {
                    changed = true;
                    // Saved after each sub-project that changed, so a document with two changed
                    // ones is written twice, the last time with both new orders.
                    doc->OnSaveDocument(doc->filePath);
                }
            // Runs for every document that opened, changed or not, and after the saving, since doc
            // may no longer be used once closed.
            if (hooks.close)
                hooks.close(doc);
        }
        if (changed)
            ++run.done;
        else
            ++run.failed;
    }
    Report(progress, L"Ready", -1);
    Finish(run);
    return run;
}

FolderRun CheckModels(SolarDoc& sub, const ModelCheckHooks& hooks, const ToolProgress& progress, CommonDb& db)
{
    FolderRun run;
    const std::wstring variable = sub.subName == L"#1523" ? L"SOLAR_M3D" : L"SOLAR_M2D";
    db.currentTable = L"elements";
    // Raised for the whole run and lowered again after the loop, together with the change of
    // table.
    QuietModelLoad() = 1;
    if (db.TableExists(L"elements")) {
        Report(progress, GetLanguageString(txt::ConversionOfDXFDrawings), 0);
        DbResult rows(&db);
        const std::wstring query = L"SELECT objid FROM elements WHERE varname=? AND varvalue!='' ORDER BY objid";
        if (!rows.QueryBound(query, {variable}))
            rows.Clear();
        const std::wstring title =
            GetLanguageString(txt::ConversionOfDXFDrawings) + L" (" + std::to_wstring(rows.rowCount) + L"):";
        for (int r = 0; r < rows.rowCount; ++r) {
            rows.currentRow = r;
            // The leading zero makes an empty value read as 0 instead of making stoi throw, which
            // would happen outside the try below; "57" becomes "057" and still reads as 57.
            const int id = std::stoi(L"0" + rows.GetValue(0));
            Report(progress, title, Percent(static_cast<size_t>(r + 1), static_cast<size_t>(rows.rowCount)));
            const std::wstring itemQuery = L"SELECT DISTINCT(objid) FROM elements WHERE objid=" + std::to_wstring(id);
            bool loaded = false;
            try {
                // Set again for every element, so that each lookup starts from this table whatever
                // the previous round left current.
                db.currentTable = L"elements";
                if (SolarObject* item = sub.AddSolarObject(itemQuery, L"")) {
                    // An item whose model did not load is placed with a stand-in box: that model
                    // counts as failed.
                    const bool standIn = item->object && IsBoundingBoxModel(item->object->model);
                    if (hooks.show && !standIn)
                        hooks.show(sub, item);
                    // The view has to let go of the item before it is deleted, or it could keep a
                    // pointer to a destroyed object.
                    if (sub.glView)
                        sub.glView->ForgetItem(item);
                    SolarDoc::DeleteObject(&sub, item, false);
                    loaded = !standIn;
                }
            } catch (...) {
                // An exception counts against this one element only; the loop goes on with the
                // next.
                loaded = false;
            }
            if (loaded) {
                ++run.done;
            } else {
                WriteLog(L"ERROR - Load Model, query : {}", itemQuery);
                ++run.failed;
            }
        }
        Finish(run);
    }
    QuietModelLoad() = 0;
    // The table is set to "objects" whatever was current before the call, so a caller that needs
    // another one must set it again.
    db.currentTable = L"objects";
    Report(progress, L"Ready", -1);
    return run;
}
