#include "document/objects/SolarObject.h"

#include "catalogue/CommonDb.h"
#include "catalogue/ItemValues.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/ItemNotFoundInCatalogue.h"
#include "core/texts/ModelNotLoaded.h"
#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Flessibile.h"
#include "document/objects/ItemCatalogue.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"


#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// A blank-separated colour setting ("0 0 0.8"); components the text lacks keep the default.
Vec3 colourSetting(const wchar_t* key, const wchar_t* defaultText, Vec3 colour)
{
    const std::string text = WideToUtf8(ConfigVars().Get(key, defaultText));
    std::sscanf(text.c_str(), "%lf %lf %lf", &colour.x, &colour.y, &colour.z);
    return colour;
}

bool startsWithSelect(const std::wstring& text)
{
    const std::wstring trimmed = Trim(text);
    if (trimmed.size() < 6 || !EqualsNoCase(trimmed.substr(0, 6), L"SELECT"))
        return false;
    return trimmed.size() == 6 || !(std::iswalnum(trimmed[6]) || trimmed[6] == L'_');
}

// Takes a design object that failed to be set up out of the scene again, so no orphan object is
// drawn or tested for collisions.
void discardObject(SolarDoc* owner, Object*& object)
{
    if (!object)
        return;
    if (owner)
        owner->scene.RemoveObject(object, false);
    delete object;
    object = nullptr;
}

// The size of an item's box in metres, read as the build reads it for the drawn models: WIDTH,
// HEIGHT and DEPTH, a duct's outer (or inner) diameter across and its height (a base's
// ALTEZZA_BASE, a module's rise ALTEZZA, an element's length H_MIN) up; 0 where the item has none
// (the box model takes its default).
Vec3 itemBox(const Vars& vars)
{
    // Names the item lacks are not added to its variables; a name it holds reads as Get reads it.
    auto first = [&vars](std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) {
            if (!vars.Contains(name))
                continue;
            const std::wstring& text = vars.values[static_cast<size_t>(vars.IndexOfNoCase(name))];
            const double value = std::wcstod(text.c_str(), nullptr);
            if (value > 0)
                return value;
        }
        return 0.0;
    };
    const double across = first({L"DIAM_EXT", L"DIAM_INT", L"INT_DIAMETER"});
    const double width = first({L"WIDTH"});
    const double depth = first({L"DEPTH"});
    return Vec3(width > 0 ? width : across, first({L"HEIGHT", L"ALTEZZA_BASE", L"ALTEZZA", L"H_MIN"}),
                depth > 0 ? depth : (width > 0 ? width : across));
}

// What placed items of one catalogue item share while the catalogue's answers are kept (a project
// being read), kept under the answers' generation: the candidates a query and NAME choose (the
// first to try) and the rows of a catalogue item's connection points.
struct KeptChoice {
    std::vector<int> candidates;
    size_t start = 0;
};
struct KeptItemReads {
    long long generation = 0;
    std::map<std::tuple<std::wstring, std::wstring, std::wstring>, KeptChoice> choices; // table, query, NAME
    std::unordered_map<int, std::vector<Vars>> points; // objid: the vars of each connection point
};

// The kept reads, emptied when the answers they came from are no longer kept; null when none are.
KeptItemReads* keptItemReads()
{
    static KeptItemReads kept;
    const long long generation = CatalogueReadScope::KeptGeneration(TheCommonDb());
    if (generation != kept.generation) {
        kept.choices.clear();
        kept.points.clear();
        kept.generation = generation;
    }
    return generation != 0 ? &kept : nullptr;
}

// The catalogue items the query gives, in its order, and the one to try first: the last of the
// name nameSelect (the first when none has it). False when the query fails or finds nothing.
bool chooseCandidates(const std::wstring& query, const std::wstring& nameSelect, std::vector<int>& candidates,
                      size_t& start)
{
    DbResult result;
    const bool ran = !query.empty() && IsSingleReadOnlySelect(query) && result.QueryText(query);
    if (!ran || result.rowCount < 1)
        return false;
    candidates.assign(result.rowCount, 0);
    for (int row = 0; row < result.rowCount; ++row) {
        result.currentRow = row;
        candidates[row] = std::wcstol(result.GetValue(0).c_str(), nullptr, 10);
    }
    start = 0;
    if (!nameSelect.empty() && candidates.size() > 1) {
        // The last candidate of that NAME (none: the first candidate).
        const std::unordered_set<int> named = FindObjidsWithValue(TheCommonDb(), keys::kName, nameSelect);
        for (size_t i = 0; i < candidates.size(); ++i)
            if (named.count(candidates[i]))
                start = i;
    }
    return true;
}

// The variables of each connection point of catalogue item objid, in point order (a column per
// variable). False when the catalogue cannot be read.
bool readPointVars(int objid, std::vector<Vars>& points)
{
    DbResult rows;
    if (!rows.QueryBound(L"SELECT * FROM solar_connections WHERE objid=? ORDER BY n", {std::to_wstring(objid)}))
        return false;
    points.assign(static_cast<size_t>(rows.rowCount), Vars());
    for (int i = 0; i < rows.rowCount; ++i) {
        rows.currentRow = i;
        for (int c = 0; c < rows.columnCount; ++c)
            points[static_cast<size_t>(i)].Set(rows.columnNames[c], rows.GetValue(c));
    }
    return true;
}

} // namespace

bool IsSingleReadOnlySelect(const std::wstring& text, std::wstring* error)
{
    return IsSingleReadOnlySelect(TheCommonDb(), text, error);
}

bool IsSingleReadOnlySelect(CommonDb& catalogue, const std::wstring& text, std::wstring* error)
{
    auto fail = [error](const std::wstring& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!startsWithSelect(text))
        return fail(L"the catalogue query is not a SELECT");
    sqlite3* db = catalogue.db;
    if (!db)
        return fail(L"the catalogue is not open");
    // The texts accepted on this connection: a project repeats the same few queries for all its
    // items. A refused text is looked at again each time, with its reason.
    static sqlite3* acceptedOn = nullptr;
    static std::unordered_set<std::wstring> accepted;
    if (acceptedOn != db) {
        accepted.clear();
        acceptedOn = db;
    }
    if (accepted.count(text))
        return true;
    if (!IsOneReadOnlyStatement(catalogue, text, error))
        return false;
    if (accepted.size() >= 256)
        accepted.clear();
    accepted.insert(text);
    return true;
}

SolarObject::SolarObject() = default;
SolarObject::~SolarObject() = default;

bool SolarObject::SetQuery(const std::wstring& newQuery, const std::wstring& newNameSelect)
{
    size_t start = 0;
    KeptItemReads* kept = keptItemReads();
    const auto key = std::make_tuple(kept ? TheCommonDb().currentTable : std::wstring(), newQuery, newNameSelect);
    const KeptChoice* known = nullptr;
    if (kept)
        if (const auto found = kept->choices.find(key); found != kept->choices.end())
            known = &found->second;
    if (known) {
        candidates = known->candidates;
        start = known->start;
    } else if (chooseCandidates(newQuery, newNameSelect, candidates, start)) {
        if (kept)
            kept->choices.emplace(key, KeptChoice{candidates, start});
    } else {
        // A query that fails or finds nothing is asked again for each item, each reported.
        LoadErrorText() += GetLanguageString(txt::ItemNotFoundInCatalogue) + QuotedStatement(newQuery) + L"\n";
        return false;
    }

    const int savedQuiet = QuietModelLoad();
    QuietModelLoad() = 1;
    bool done = false;
    for (size_t i = start; i < candidates.size() && !done; ++i) {
        done = object ? takeModel(candidates[i]) : BuildObject(candidates[i]);
        if (!done && !newNameSelect.empty())
            break;
    }
    QuietModelLoad() = savedQuiet;
    if (!done)
        return false;
    query = newQuery;
    name_select = newNameSelect;
    if (owner && owner->owner)
        owner->owner->SetModifiedFlag(true);
    return true;
}

bool SolarObject::BuildObject(int objid)
{
    if (!owner)
        return false;
    object = owner->scene.CreateObject(objid);
    if (!object)
        return false;
    object->placedItemId = id;

    const std::wstring type = object->ObjType();
    const bool plain = object->geometryKind == kGeometryModel;
    bool boxed = false; // a stand-in box: it has no connection nodes to compare
    if (plain && owner->services.modelLoader) {
        // The model names are read as GetText reads them: a name the catalogue item lacks (most
        // have no 2-D model) is added with an empty value, which the saved object keeps. The items
        // of one catalogue item that share its variables share them with these names too.
        object->vars.ReadAdding({keys::kSolarM3d, keys::kSolarM2d});
        std::wstring file = object->vars.GetText(keys::kSolarM3d);
        const std::wstring file2d = object->vars.GetText(keys::kSolarM2d);
        if (file.empty() || (owner->viewKind == L"2d" && !file2d.empty()))
            file = file2d;
        const Vec3 colour = type == L"ACCESSORY" ? colourSetting(L"colorLineAcc", L"0.5 1 1", Vec3(0.5, 1, 1))
                                                 : colourSetting(L"colorLineStd", L"0 0 0.8", Vec3(0, 0, 0.8));
        object->model = owner->services.modelLoader(file, colour);
        // An unattended run calculates and quotes without a model (the loader has logged why);
        // only its drawings lack the item. Dropping the item would change the results.
        // Interactively the item stays too, drawn as its bounding box, and the user is told which
        // model is missing.
        if (!object->model && !BatchMode) {
            LoadErrorText() += GetLanguageString(txt::ModelNotLoaded) + file + L"\n";
            object->model = BoundingBoxModel(file, itemBox(object->vars), colour);
            boxed = true;
            WriteLog(L"WARNING - SolarObject::BuildObject, item {}: no model '{}', drawn as its bounding box.", objid,
                     file);
        }
    }

    std::vector<Vars> ownPoints;
    const std::vector<Vars>* pointVars = &ownPoints;
    KeptItemReads* kept = keptItemReads();
    const auto found = kept ? kept->points.find(objid) : std::unordered_map<int, std::vector<Vars>>::iterator();
    if (kept && found != kept->points.end()) {
        pointVars = &found->second;
    } else if (!readPointVars(objid, ownPoints)) {
        discardObject(owner, object);
        return false;
    } else if (kept) {
        pointVars = &kept->points.emplace(objid, std::move(ownPoints)).first->second;
    }
    const int count = static_cast<int>(pointVars->size());
    // A model with fewer nodes than the item has connection points would leave points without a
    // frame; extra nodes stay unused (a line model has at least one, also for an item without points).
    if (plain && object->model && !boxed && !BatchMode && static_cast<int>(object->model->nodes.size()) < count) {
        WriteLog(L"N. Nodi del modello: {} (n.{}) differente dal Db(n.{})", object->model->path,
                 static_cast<int>(object->model->nodes.size()), count);
        discardObject(owner, object);
        return false;
    }
    object->connections.reserve(static_cast<size_t>(std::min(count, kMaxConnections)));
    for (int i = 0; i < count; ++i) {
        Connection point;
        point.id = i + 1;
        point.owner = object;
        point.scene = &owner->scene;
        if (plain && object->model && i < static_cast<int>(object->model->nodes.size())) {
            point.local = object->model->nodes[i];
            point.localInverse = object->model->nodesInverse[i];
        }
        // More points than a design object can track would overflow its pose tables.
        if (!object->AddConnection(point)) {
            WriteLog(L"ERROR - SolarObject::BuildObject, item {} has more connection points than supported.", objid);
            discardObject(owner, object);
            return false;
        }
        // The point's catalogue values, copied once into the point the object keeps (not into a
        // point that is then copied).
        object->connections.back().vars.Assign((*pointVars)[static_cast<size_t>(i)]);
    }

    try {
        if (auto* pipe = dynamic_cast<Flessibile*>(object)) {
            for (double y : {0.0, 0.25, 0.5, 0.75, 1.0})
                pipe->points.emplace_back(0.0, y, 0.0);
            pipe->Reshape(-1); // which builds its mesh
        } else if (auto* quota = dynamic_cast<Quota*>(object)) {
            quota->ComputeFromEnds();
        }
    } catch (const std::exception& e) {
        // A pipe or dimension line needs two connection points; catalogue data without them
        // cannot make one.
        WriteLog(L"ERROR - SolarObject::BuildObject, item {}: {}", objid, Utf8ToWide(e.what()));
        discardObject(owner, object);
        return false;
    }
    return true;
}

bool SolarObject::SetCandidate(int objid)
{
    bool known = false;
    for (int candidate : candidates)
        known = known || candidate == objid;
    if (!known)
        return false;
    if (object)
        return takeModel(objid);
    if (!BuildObject(objid))
        return false;
    // The item's own values follow its new model, keeping what the model does not define.
    if (!varsDbObj.IsEmpty())
        TakeModelValues(varsDbObj, PlacedCatalogueValues(*this), true);
    return true;
}

bool SolarObject::takeModel(int objid)
{
    Vars model;
    if (!LoadObjectVars(TheCommonDb(), model, objid))
        return false;
    TakeModelValues(varsDbObj, DesignValues(model), true);
    return true;
}

void SolarObject::ShowCalcWizard()
{
    if (owner && owner->services.calcWizard)
        owner->services.calcWizard(*owner, this);
}

std::wstring SolarObject::GetDisplayName()
{
    const std::wstring name = varsDbObj.GetText(keys::kQueryName);
    return name.size() >= 3 ? name : query;
}

bool SolarObject::SaveXml(const Vars* caseVars, XmlNode* parent)
{
    XmlNode* element = XmlNode::AddChildUtf8(parent, "solarobject", nullptr);
    if (!element)
        return false;
    bool ok = XmlNode::SetId(element, id);
    ok = XmlNode::AddChildText(element, "query", query) != nullptr && ok;
    ok = XmlNode::AddChildText(element, "name_select", name_select) != nullptr && ok;
    // With a case, the item's case values reach the calculation even while the item has no
    // variables of its own yet.
    if (!varsDbObj.IsEmpty() || (caseVars && !caseVars->IsEmpty())) {
        XmlNode* vars = XmlNode::AddChildUtf8(element, "varsDbObj", nullptr);
        if (caseVars && !caseVars->IsEmpty()) {
            Vars written(varsDbObj);
            written.Merge(*caseVars);
            ok = vars && written.WriteXml(vars) && ok;
        } else {
            // Without case values the item's own variables are written as they stand.
            ok = vars && varsDbObj.WriteXml(vars) && ok;
        }
    }
    if (object)
        ok = object->SaveXml(element) && ok;
    return ok;
}

bool SolarObject::LoadXml(const XmlNode* node)
{
    if (!node)
        return false;
    if (XmlNode* vars = XmlNode::FindChild(node, L"varsDbObj")) {
        // Room for exactly the saved entries: thousands of items each keep their set.
        size_t saved = varsDbObj.names.size();
        for (XmlNode* child = XmlNode::FirstChild(vars); child; child = XmlNode::Next(child))
            saved += XmlNode::IsElement(child) ? 1 : 0;
        varsDbObj.names.reserve(saved);
        varsDbObj.values.reserve(saved);
        for (XmlNode* child = XmlNode::FirstChild(vars); child; child = XmlNode::Next(child))
            if (XmlNode::IsElement(child))
                varsDbObj.Set(XmlNode::GetName(child), XmlNode::GetText(child));
    }
    if (!XmlNode::FindChild(node, L"object"))
        return false;
    if (object)
        return object->LoadXml(node);
    return true;
}
