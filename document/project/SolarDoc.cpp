#include "document/project/SolarDoc.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/FilePaths.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/texts/AndMoreProblemsWhole.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"

#include <fmt/xchar.h>

#include <map>
#include <utility>

namespace
{

std::wstring solarDocName(const SolarDoc* sub)
{
    return sub ? sub->subName : std::wstring();
}

bool readItemVars(const std::wstring& table, int objid, Vars& vars)
{
    CommonDb& db = TheCommonDb();
    const std::wstring saved = db.currentTable;
    db.currentTable = table;
    const bool ok = LoadObjectVars(db, vars, objid);
    db.currentTable = saved;
    return ok;
}

// The variables of the catalogue items read while the catalogue's answers are kept (a project
// being read): the placed items of one catalogue item are made from one read of it and share it
// until one of them is given values of its own.
struct KeptItemVars {
    long long generation = 0;
    std::map<std::pair<std::wstring, int>, SharedVars> byItem;
};

bool loadItemVars(const std::wstring& table, int objid, SharedVars& vars)
{
    static KeptItemVars kept;
    const long long generation = CatalogueReadScope::KeptGeneration(TheCommonDb());
    if (generation != kept.generation) {
        kept.byItem.clear();
        kept.generation = generation;
    }
    if (generation == 0)
        return readItemVars(table, objid, vars.Edit());
    const auto key = std::make_pair(table, objid);
    auto found = kept.byItem.find(key);
    if (found == kept.byItem.end()) {
        Vars read;
        if (!readItemVars(table, objid, read))
            return false; // a failed read is asked again, with its message
        found = kept.byItem.emplace(key, SharedVars(std::move(read))).first;
    }
    // The same entries a read into vars sets: each name once, at its first place, with its value.
    if (vars.IsEmpty())
        vars.Share(found->second);
    else
        vars.Merge(found->second);
    return true;
}

// The log line of a sub-project's end, whether it is destroyed or left to the process's end.
void logSolarDocEnd()
{
    WriteLog(L"~SolarDoc()");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The lines of a load's problems, as the user reads them (the slots are in Hooks.cpp)

std::wstring LoadErrorSummary(const std::wstring& lines, size_t maxLines)
{
    std::vector<std::wstring> distinct;
    std::unordered_map<std::wstring, int> counts;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find(L'\n', start);
        if (end == std::wstring::npos)
            end = lines.size();
        std::wstring line = lines.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        if (counts[line]++ == 0)
            distinct.push_back(std::move(line));
    }
    std::wstring text;
    int left = 0;
    for (size_t i = 0; i < distinct.size(); ++i) {
        const int count = counts[distinct[i]];
        if (i >= maxLines) {
            left += count;
            continue;
        }
        text += distinct[i];
        if (count > 1)
            text += fmt::format(L" (x{})", count);
        text += L"\n";
    }
    if (left > 0)
        text += FormatLanguageString(txt::AndMoreProblemsWhole, {left}) + L"\n";
    return text;
}

int SolarDoc::GeneraDaConfDraw(SolarDoc* source, SolarDoc* target, const RunContext& context)
{
    std::wstring failure;
    const FlueAssemblyFn generate = target ? target->services.flueAssembly : nullptr;
    if (!generate) {
        WriteLog(L"ERROR - SolarDoc::GeneraDaConfDraw: the flue assembly generation is not available in this program");
        return 0;
    }
    // An unattended run shows no box; the global mode is read, never changed.
    return generate(source, target, BatchMode, failure, context);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

SolarDoc::SolarDoc(TovraDoc* ownerDoc, const std::wstring& type, const std::wstring& view, const std::wstring& name,
                   const std::wstring& parent)
    : owner(ownerDoc), typeKey(type), viewKind(view), subName(name), parentName(parent)
{
    if (owner)
        services = owner->services;
    scene.document = this;
    scene.loadItem = &loadItemVars;
    scene.documentName = &solarDocName;
    is2d = EqualsNoCase(viewKind, L"2d") ? 1 : 0;
    isWide3d = EqualsNoCase(viewKind, L"3d") && EqualsNoCase(subName, L"#1523") ? 1 : 0;

    projectVars.Set(keys::kStatoACS, L"0");
    projectVars.Set(keys::kStatoPSC, L"0");
    projectVars.Set(keys::kStatoRIS, L"0");
    projectVars.Set(L"metodoCa", L"3");
    projectVars.SetBool(keys::kCorrelaHd, true);
    projectVars.SetBool(L"sistemaCa", true);
    projectVars.SetBool(L"templateOrigin", true);

    panelFlags.assign(7, false);
    panelFlags[0] = panelFlags[4] = panelFlags[5] = panelFlags[6] = true;
    // The form is one of the window's panel buttons: an unattended run, which shows no panel, does
    // not look for its file (a missing one is looked for under every letter case of its name).
    hasInfoProjectForm =
        !BatchMode && FileExists(AppFolder() + L"Data/Gui/" + typeKey + L"_infoProject.xml") ? 1 : 0;
    panelFlags[1] = !hasInfoProjectForm;
}

SolarDoc::~SolarDoc()
{
    logSolarDocEnd();
    for (SolarObject* item : items)
        delete item;
    items.clear();
    // The sub-project owns the design objects of its scene, including any not tied to an item.
    while (!scene.objects.empty()) {
        Object* object = scene.objects.back();
        scene.RemoveObject(object, false);
        delete object;
    }
}

void DeleteSolarDoc(SolarDoc* sub)
{
    delete sub;
}

void LeaveSolarDocToProcessEnd(SolarDoc* sub)
{
    if (sub)
        logSolarDocEnd();
}

bool IsElementDesignName(const std::wstring& subName)
{
    return subName == L"#1523" || subName == L"#1524" || subName == L"#1534";
}

bool SolarDoc::CreateTabs()
{
    if (!owner)
        return false;
    const int bit = GetModuleBit(typeKey);
    const int groupIcon = bit == MODULE_SOLAR                           ? 242
                          : bit == MODULE_SIM                           ? 274
                          : bit == MODULE_VELTAR                        ? 268
                          : (bit == MODULE_PYRX || bit == MODULE_ZINDO) ? 267
                                                                        : 265;
    const int subIcon = subName == L"#1523" ? 234 : subName == L"#1524" ? 235 : subName == L"#1534" ? 273 : 270;
    if (owner->windows && !owner->windows->PlaceSubProject(*this, groupIcon, subIcon))
        return false;
    scene.UpdateBounds();
    if (glView) {
        glView->ZoomAll(1);
        glView->ClearViewHistory();
    }
    return true;
}

SolarObject* SolarDoc::AddSolarObject(const std::wstring& query, const std::wstring& name_select)
{
    return AddSolarObject(query, name_select, NextObjectId(this));
}

SolarObject* SolarDoc::AddSolarObject(const std::wstring& query, const std::wstring& name_select, int id)
{
    auto* item = new SolarObject;
    item->id = id;
    item->owner = this;
    bool ok = false;
    try {
        ok = item->SetQuery(query, name_select);
    } catch (const std::exception& e) {
        WriteLog(L"ERROR - SolarDoc::AddSolarObject: {}", Utf8ToWide(e.what()));
        ok = false;
    }
    if (!ok) {
        if (item->object) {
            scene.RemoveObject(item->object, false);
            delete item->object;
        }
        delete item;
        return nullptr;
    }
    items.push_back(item);
    if (owner)
        owner->MarkModified();
    return item;
}

void SolarDoc::MarkDesignChanged(DesignEdit edit)
{
    if (owner)
        owner->MarkModified();
    NoteDesignEdit(*this, edit);
}

void SolarDoc::ClearSelection()
{
    const bool repaint = glView && !selectedItems.empty();
    for (SolarObject* item : selectedItems)
        if (item && item->object)
            item->object->selected = false;
    for (Connection* c : selectedConnections)
        if (c)
            c->selected = false;
    ++selectionStamp;
    selectedItems.clear();
    selectedConnections.clear();
    if (repaint)
        Refresh();
}

void SolarDoc::SelectConnection(Connection* connection)
{
    if (!selectedConnections.empty() && selectedConnections.front() == connection)
        return;
    ClearSelection();
    if (connection)
        connection->selected = true;
    selectedConnections.push_back(connection);
}

void SolarDoc::UpdateScene()
{
    scene.UpdateAll();
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// View commands

void SolarDoc::Refresh()
{
    if (glView) {
        glView->UpdateProjections();
        glView->Invalidate();
    }
}

void SolarDoc::ShowAllObjects()
{
    for (SolarObject* item : items)
        if (item && item->object)
            item->object->hidden = false;
}

void SolarDoc::Update()
{
    Refresh();
}

void SolarDoc::setMode(int mode, bool stateZeroOnly, bool refresh)
{
    if (stateZeroOnly && state != 0)
        return;
    if (glView)
        glView->SetMouseMode(mode);
    if (refresh)
        Refresh();
}

void SolarDoc::SelectElementsMode()
{
    setMode(2, false, false);
}
void SolarDoc::SelectConnectionsMode()
{
    setMode(5, false, false);
}
void SolarDoc::SelectAccessoriesMode()
{
    setMode(3, false, false);
}
void SolarDoc::SelectDimensionsMode()
{
    setMode(4, false, false);
}
void SolarDoc::InfoMode()
{
    setMode(1, false, false);
}

void SolarDoc::cameraPreset(int kind, double pitch, double yaw)
{
    if (!glView)
        return;
    glView->SetCameraPreset(kind, pitch, yaw);
    glView->ZoomAll(1);
}

void SolarDoc::CameraPreset0()
{
    cameraPreset(0, 0, 180);
}
void SolarDoc::CameraPreset1()
{
    cameraPreset(1, 0, 0);
}
void SolarDoc::CameraPreset2()
{
    cameraPreset(2, 0, -90);
}
void SolarDoc::CameraPreset3()
{
    cameraPreset(3, 0, 90);
}
void SolarDoc::CameraPreset4()
{
    cameraPreset(4, 90, 0);
}
void SolarDoc::CameraPreset5()
{
    cameraPreset(5, -90, 0);
}

void SolarDoc::TrimetricView()
{
    if (!glView)
        return;
    glView->SetStandardView(6);
    glView->ZoomAll(1);
}

void SolarDoc::PreviousView()
{
    if (glView)
        glView->PrevView();
}

void SolarDoc::NextView()
{
    if (glView)
        glView->NextView();
}

void SolarDoc::ZoomWindowMode()
{
    setMode(7, true, true);
}

void SolarDoc::ZoomExtents()
{
    if (glView)
        glView->ZoomAll(0);
}

void SolarDoc::ZoomIn()
{
    if (glView)
        glView->Zoom(1.0);
}

void SolarDoc::ZoomOut()
{
    if (glView)
        glView->Zoom(-1.0);
}

void SolarDoc::ZoomMode()
{
    setMode(6, true, true);
}
void SolarDoc::OrbitMode()
{
    setMode(8, true, true);
}
void SolarDoc::PanMode()
{
    setMode(9, true, true);
}
void SolarDoc::NavigateMode()
{
    setMode(10, true, true);
}

void SolarDoc::ToggleMaximizedViewport()
{
    if (glView)
        glView->ToggleMaximizedViewport();
}

void SolarDoc::ReservedCommand1() {}
void SolarDoc::MoveMode()
{
    setMode(12, true, true);
}
void SolarDoc::RotateMode()
{
    setMode(13, true, false);
}
void SolarDoc::ReservedCommand2() {}

void SolarDoc::ApplyCollisionSetting()
{
    const bool show = ConfigVars().GetBool(keys::kBShowCollisions, L"");
    if (show) {
        scene.TestCollisions();
    } else {
        for (SolarObject* item : items)
            if (item && item->object)
                item->object->collided = false;
    }
    Refresh();
}

void SolarDoc::MoveSnapMode()
{
    setMode(14, false, false);
}

void SolarDoc::Print()
{
    if (is2d) {
        if (services.export2DMetafile)
            services.export2DMetafile(nullptr, *this, WritableFolder() + L"export2D.emf");
    } else if (glView) {
        glView->PrintView();
    }
}

void SolarDoc::AddDimensionMode()
{
    if (state != 0 && state != 3)
        return;
    state = 3;
    if (glView) {
        glView->SetMouseMode(15);
        glView->DrawOverlay();
    }
    Refresh();
}

int SolarDoc::GetMode()
{
    return glView ? glView->GetMouseMode() : 0;
}
