// The flue calculation driver.
//
// All cases are prepared before any runs, so a sizing failure stops the driver before the library
// is called at all. Library results are checked call by call: a case whose tree is refused, whose
// input cannot be allocated or whose run fails stops at that call (the later calls would work on
// the previous case's state) and carries the library's reason into its results.

#include "calc/drivers/FlueDriver.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/FlueChecks.h"
#include "calc/drivers/FlueLayoutRules.h"
#include "calc/drivers/FlueLibrary.h"
#include "calc/drivers/UnattendedMode.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/RunFolder.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "core/texts/Appliance.h"
#include "core/texts/Building_24693.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/ChimneyBase.h"
#include "core/texts/Chimney_24692.h"
#include "core/texts/Fuel.h"
#include "core/texts/Terminal.h"
#include "core/texts/Yes_1868.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"

#include <libxml/tree.h>

#include <fmt/xchar.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

// π/4 as the single-precision constant of the sizing rules.
constexpr float kQuarterPi = 0.7853982f;

const wchar_t* const kModule = L"Pyrx";

std::wstring groupOf(SolarObject* item)
{
    return item && item->object ? item->object->vars.GetText(keys::kGroup) : std::wstring();
}

// The objects a flue calculation needs: their group, the log's word and the language text that
// names them for the designer.
struct NeededObject {
    const wchar_t* group;
    const wchar_t* logged;
    int text;
};
const NeededObject kNeededObjects[] = {
    {L"PYRX_BOILER", L"generatore", txt::Appliance},      {L"PYRX_CHIMNEY", L"camino", txt::Chimney_24692},
    {L"PYRX_BUILDING", L"edificio", txt::Building_24693}, {L"PYRX_FUEL", L"combustibile", txt::Fuel},
    {L"PYRX_BASE", L"base del camino", txt::ChimneyBase}, {L"PYRX_TERMINAL", L"terminale", txt::Terminal}};

// The objects a flue calculation needs that the sub-project lacks, named for the log with their
// groups ("" when none is missing).
std::wstring missingObjects(SolarDoc& sub)
{
    std::wstring names;
    for (const NeededObject& o : kNeededObjects)
        if (SolarDoc::CountObjectsByVar(&sub, keys::kGroup, o.group) == 0)
            names += (names.empty() ? L"" : L", ") + std::wstring(o.logged) + L" (" + o.group + L")";
    return names.empty() ? names : L"oggetti mancanti: " + names;
}

// The same for the designer: the language's names only ("" when none is missing).
std::wstring missingObjectsMessage(SolarDoc& sub)
{
    std::wstring names;
    for (const NeededObject& o : kNeededObjects)
        if (SolarDoc::CountObjectsByVar(&sub, keys::kGroup, o.group) == 0)
            names += (names.empty() ? L"" : L", ") + GetLanguageString(o.text);
    return names.empty() ? names : FormatLanguageText(GetLanguageString(txt::CalculationCannotStartProject), {names});
}

bool joined(const SolarObject* a, const SolarObject* b)
{
    return a && b && a->object && b->object && a->object->IsJoinedTo(b->object);
}

// The first other item of the sub-project in group that is joined to item, or null.
SolarObject* joinedOfGroup(SolarDoc& sub, const SolarObject& item, const wchar_t* group)
{
    for (SolarObject* other : sub.items)
        if (other && other != &item && joined(&item, other) && groupOf(other) == group)
            return other;
    return nullptr;
}

// The catalogue query of an item's model range: QUERY_NAME of its catalogue set, else its query.
// A text that is not one read-only SELECT is refused: it may come from a project file and is put
// into the catalogue statement as it is.
std::wstring modelQuery(SolarObject& item)
{
    const std::wstring query = FirstNotEmpty({item.varsDbObj.GetText(keys::kQueryName), item.query});
    if (query.empty() || !IsSingleReadOnlySelect(query)) {
        WriteLog(L"WARNING - {} : query dei modelli non valida per l'oggetto {}", kModule, item.id);
        return std::wstring();
    }
    return query;
}

// Distinct NAME values of the query's catalogue objects of that manufacturer, in object-id order.
StringArray modelNames(CommonDb& db, const std::wstring& query, const std::wstring& manufacturer)
{
    StringArray names;
    if (!query.empty())
        GetDistinctValuesInQuery(db, names, query, keys::kName, {keys::kManufacturer, manufacturer});
    return names;
}

// Loads the model of manufacturer and name into an emptied set; false when not found or not loaded.
bool loadModel(CommonDb& db, const std::wstring& manufacturer, const std::wstring& name, Vars& model)
{
    model.RemoveAll();
    const int objid = FindObjid(db, manufacturer, name);
    return objid != 0 && LoadObjectVars(db, model, objid);
}

struct CaseRun {
    std::vector<std::wstring> warnings;
};

// Walks the models until one has a section of at least required (fits(a) decides); the first
// fitting model, else the last one tried. Sets it over the entry of item in map.
void sizeFromModels(CommonDb& db, SolarObject& item, CaseMap& map, const StringArray& models, const std::function<bool(float)>& fits,
                    const std::wstring& requirement, CaseRun& run)
{
    Vars candidate;
    bool found = false;
    const std::wstring manufacturer = item.varsDbObj.GetText(keys::kManufacturer);
    for (const std::wstring& name : models) {
        if (!loadModel(db, manufacturer, name, candidate))
            continue;
        const float area = SectionArea(candidate);
        if (area <= 0.0f)
            WriteLog(L"WARNING - areaIndexSeg : Area calcolata <=0.0");
        if (fits(area)) {
            found = true;
            break;
        }
    }
    if (!found) {
        // The largest model of the range may still be too small: the calculation goes on with
        // the last model, but the designer must learn that the item is undersized.
        const std::wstring text =
            fmt::format(L"WARNING - {} : nessun modello abbastanza grande per l'oggetto {} ({}), usato '{}'", kModule,
                        item.id, requirement, models.back());
        WriteLogText(text);
        run.warnings.push_back(text);
    }
    Vars* entry = map.Find(item.id);
    Vars sized = entry ? Vars(*entry) : Vars();
    sized.Merge(candidate);
    map.Set(item.id, sized);
}

// Sizes a generic connection pipe from the outlet of the generator it is joined to. False (logged)
// when it is joined to no generator.
bool sizePipe(CommonDb& db, SolarDoc& sub, SolarObject& pipe, CaseMap& map, double reduction, CaseRun& run)
{
    SolarObject* generator = joinedOfGroup(sub, pipe, L"PYRX_BOILER");
    if (!generator) {
        LogPreloadFailure(kModule, L"cdf collegato a nessun generatore");
        return false;
    }
    // Read from a copy: the generator's own catalogue set stays as the designer left it.
    Vars outlet(generator->varsDbObj);
    const float smoke = outlet.GetFloat(keys::kSmokeDiam, 0.0f);
    const float air = outlet.GetFloat(keys::kAirDiam, 0.0f);
    const float flueArea = static_cast<float>(smoke * smoke * kQuarterPi * reduction);
    const float airArea = static_cast<float>(air * air * kQuarterPi * reduction);
    if (flueArea <= 0.0f)
        WriteLog(L"WARNING - areaOutFumi : Area calcolata <=0.0");
    if (airArea <= 0.0f)
        WriteLog(L"WARNING - areaInAria : Area calcolata <=0.0");

    const std::wstring kind = pipe.object ? pipe.object->vars.GetText(keys::kSolarType) : std::wstring();
    const StringArray models = modelNames(db, modelQuery(pipe), pipe.varsDbObj.GetText(keys::kManufacturer));
    if (models.empty())
        return true;
    auto fits = [&](float area) {
        if (kind == L"PYRX_CONN_PIPE" || kind == L"PYRX_CONN_PIPE_COAX")
            return area >= flueArea;
        if (kind == L"PYRX_CONN_PIPE_A")
            return area >= airArea;
        return false;
    };
    const float required = kind == L"PYRX_CONN_PIPE_A" ? airArea : flueArea;
    sizeFromModels(db, pipe, map, models, fits, fmt::format(L"{}, area richiesta {:g} m2", kind, required), run);
    return true;
}

// Sizes a generic collector from the (already sized) entry of the pipe joined to it.
bool sizeCollector(CommonDb& db, SolarDoc& sub, SolarObject& collector, CaseMap& map, int generatorsPerChimney, double reduction,
                   CaseRun& run)
{
    SolarObject* pipe = joinedOfGroup(sub, collector, L"PYRX_CONN_PIPE");
    if (!pipe) {
        LogPreloadFailure(kModule, L"cdf collegato a nessun Collettore");
        return false;
    }
    Vars* pipeEntry = map.Find(pipe->id);
    if (!pipeEntry || pipe->id == 0) {
        LogPreloadFailure(kModule, L"dati cdf collegato non trovati");
        return false;
    }
    const float required = static_cast<float>(SectionArea(*pipeEntry) * generatorsPerChimney * reduction);
    if (required <= 0.0f)
        WriteLog(L"WARNING - areaFumiCdf : Area calcolata <=0.0");
    const StringArray models = modelNames(db, modelQuery(collector), collector.varsDbObj.GetText(keys::kManufacturer));
    if (models.empty())
        return true;
    sizeFromModels(
        db, collector, map, models, [required](float area) { return area >= required; },
        fmt::format(L"area richiesta {:g} m2", required), run);
    return true;
}

// The variables of a set whose names are no XML names ("1_SHAPE" of the shaft walls): the XML
// writer leaves them out. They are added to the in-memory tree here, directly through libxml2,
// for the library, which reads the tree by element name; the saved file stays well-formed
// without them. Returns the names added, for the log.
std::vector<std::wstring> addUnwritable(xmlNode* element, const Vars& vars, xmlNode* parent, const char* elementName)
{
    std::vector<std::wstring> added;
    for (size_t i = 0; i < vars.names.size(); ++i) {
        if (vars.names[i].empty() || IsXmlElementName(vars.names[i]))
            continue;
        if (!element) {
            if (!parent)
                break;
            element = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(elementName), nullptr);
            if (!element)
                break;
        }
        const std::string name = WideToUtf8(vars.names[i]);
        xmlNode* child = xmlNewChild(element, nullptr, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
        if (!child)
            continue;
        const std::string value = WideToUtf8(vars.values[i]);
        xmlNodeAddContent(child, reinterpret_cast<const xmlChar*>(value.c_str()));
        added.push_back(vars.names[i]);
    }
    return added;
}

// Entries of a set whose names the XML writer would refuse (each refusal is an error message).
bool hasUnwritable(const Vars& vars)
{
    for (const std::wstring& name : vars.names)
        if (!name.empty() && !IsXmlElementName(name))
            return true;
    return false;
}

void dropUnwritable(Vars& vars)
{
    if (!hasUnwritable(vars))
        return;
    Vars kept;
    for (size_t i = 0; i < vars.names.size(); ++i)
        if (vars.names[i].empty() || IsXmlElementName(vars.names[i])) {
            kept.names.push_back(vars.names[i]);
            kept.values.push_back(vars.values[i]);
        }
    vars.Assign(kept);
}

// While it lives, the placed items' catalogue and design variables hold no unwritable names, so
// the export is written without an error message per such name; the sets are restored exactly
// (order included) when it ends.
class UnwritableStash
{
  public:
    explicit UnwritableStash(SolarDoc& sub)
    {
        for (SolarObject* item : sub.items) {
            if (!item)
                continue;
            if (hasUnwritable(item->varsDbObj)) {
                m_saved.push_back({&item->varsDbObj, item->varsDbObj});
                dropUnwritable(item->varsDbObj);
            }
            if (item->object && hasUnwritable(item->object->vars)) {
                Vars& own = item->object->vars.Edit();
                m_saved.push_back({&own, own});
                dropUnwritable(own);
            }
        }
    }
    ~UnwritableStash()
    {
        for (auto& [target, copy] : m_saved)
            target->Assign(copy);
    }
    UnwritableStash(const UnwritableStash&) = delete;
    UnwritableStash& operator=(const UnwritableStash&) = delete;

  private:
    std::vector<std::pair<Vars*, Vars>> m_saved;
};

// A tree built with XmlTree::New, freed with its owner.
struct BuiltTree {
    XmlTree tree;
    BuiltTree() = default;
    ~BuiltTree() { tree.FreeBuilt(); }
    BuiltTree(const BuiltTree&) = delete;
    BuiltTree& operator=(const BuiltTree&) = delete;
};

// The export tree of one case: written from the case map and the items without unwritable
// names (the writer would refuse each with a message), then those names added to the in-memory
// tree for the library. The file is saved in between, so it stays well-formed. False when the tree
// cannot be built or the file cannot be saved; writeError then says why it could not be written
// (empty when it could not be made).
bool buildAndSaveExport(XmlTree& tree, SolarDoc& sub, CaseMap& input, const std::wstring& path,
                        std::wstring& writeError);

xmlNode* firstChildElement(xmlNode* node, const char* name)
{
    for (xmlNode* c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            return c;
    return nullptr;
}

void addUnwritableVariables(XmlTree& tree, CaseMap& map, const std::wstring& exportPath)
{
    xmlNode* project = firstChildElement(XmlNode::Raw(tree.root), "project");
    if (!project)
        return;
    auto logAdded = [&exportPath](const std::vector<std::wstring>& names, int id) {
        if (names.empty())
            return;
        std::wstring list;
        for (const std::wstring& n : names)
            list += (list.empty() ? L"" : L", ") + n;
        WriteLog(L"INFO - {} : variabili dell'oggetto {} passate al calcolo ma non salvate in '{}' (nomi non XML): {}",
                 kModule, id, exportPath, list);
    };
    if (const Vars* projectVars = map.Find(0))
        logAdded(addUnwritable(firstChildElement(project, "vars"), *projectVars, project, "vars"), 0);
    xmlNode* objects = firstChildElement(project, "solarobjects");
    for (xmlNode* o = objects ? objects->children : nullptr; o; o = o->next) {
        if (o->type != XML_ELEMENT_NODE)
            continue;
        int id = 0;
        if (!XmlNode::ReadAttributeInt(XmlNode::Wrap(o), "id", id))
            continue;
        const Vars* entry = map.Find(id);
        if (!entry)
            continue;
        logAdded(addUnwritable(firstChildElement(o, "varsDbObj"), *entry, o, "varsDbObj"), id);
    }
}

bool buildAndSaveExport(XmlTree& tree, SolarDoc& sub, CaseMap& input, const std::wstring& path,
                        std::wstring& writeError)
{
    bool saved = false;
    {
        // The case map is written as it is when none of its sets holds an unwritable name (the
        // writer only reads it); otherwise from a copy without those names.
        bool anyUnwritable = false;
        input.ForEach(
            [&anyUnwritable](int, const Vars& vars) { anyUnwritable = anyUnwritable || hasUnwritable(vars); });
        CaseMap writable;
        if (anyUnwritable)
            input.ForEach([&writable](int key, const Vars& vars) {
                if (!hasUnwritable(vars)) {
                    writable.Set(key, vars);
                    return;
                }
                Vars copy(vars);
                dropUnwritable(copy);
                writable.Set(key, copy);
            });
        UnwritableStash stash(sub);
        // The export is the run's own side file, for whoever looks into a case: nothing needs it
        // after a power cut, so it is not synced.
        saved = SolarDoc::BuildExportTree(tree, &sub, anyUnwritable ? &writable : &input) &&
                tree.Save(path, &writeError, WriteDurability::Scratch);
    }
    if (saved)
        addUnwritableVariables(tree, input, path);
    return saved;
}

// Runs one library call; on failure the reason (the library's, else the call's name) is returned.
template <typename Call>
bool libraryCall(FlueCalcLibrary& library, const wchar_t* name, Call&& call, std::wstring& reason)
{
    library.BeginCall();
    if (call() != 0)
        return true;
    const std::wstring said = library.FailureReason();
    reason = std::wstring(name) + L" : " + (said.empty() ? std::wstring(L"la libreria ha risposto 0") : said);
    return false;
}

} // namespace

bool IsXmlElementName(const std::wstring& name)
{
    if (name.empty())
        return false;
    // The common names (ASCII letters, digits, '_', '-', '.', ':', not led by a digit, '-' or '.')
    // are XML names as libxml2 itself first checks them; any other is asked of libxml2.
    auto letter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':'; };
    bool plain = letter(name[0]);
    for (size_t i = 1; plain && i < name.size(); ++i)
        plain = letter(name[i]) || (name[i] >= L'0' && name[i] <= L'9') || name[i] == L'-' || name[i] == L'.';
    return plain || xmlValidateName(reinterpret_cast<const xmlChar*>(WideToUtf8(name).c_str()), 0) == 0;
}

float SectionArea(Vars& vars)
{
    const float diam = vars.GetFloat(keys::kDiamInt, 0.0f);
    const float a = vars.GetFloat(L"A_INT", 0.0f);
    const float b = vars.GetFloat(L"B_INT", 0.0f);
    vars.GetFloat(L"RADIUS_INT", 0.0f);
    const float diamH = vars.GetFloat(L"DIAM_H", 0.0f);
    const float area = vars.GetFloat(L"AREA_INT", 0.0f);
    if (diam > 0.0f)
        return static_cast<float>(static_cast<double>(diam) * diam * static_cast<double>(kQuarterPi));
    if (a > 0.0f && b > 0.0f)
        return a * b;
    if (diamH > 0.0f && area == 0.0f)
        return static_cast<float>(static_cast<double>(diamH) * diamH * static_cast<double>(kQuarterPi));
    if (area > 0.0f)
        return area;
    return 0.0f;
}

bool CalcoloPyrx(SolarDoc* sub, const RunContext& context)
{
    FlueCalcLibrary* library = CurrentFlueLibrary();
    return CalcoloPyrx(sub, context, library ? *library : DravixFlueLibrary(context.appFolder));
}

bool CalcoloPyrx(SolarDoc* sub, const RunContext& context, FlueCalcLibrary& library)
{
    if (!sub)
        return false;
    CommonDb& db = context.db;
    // 1. Reduction of the required areas.
    const float tolerance = context.settings.GetFloat(L"Pyrx-tollCdfColl", 10.0f);
    const double reduction = 1.0 - static_cast<double>(tolerance) / 100.0;

    // 2. Required items.
    const int buildings = SolarDoc::CountObjectsByVar(sub, keys::kGroup, L"PYRX_BUILDING");
    const int boilers = SolarDoc::CountObjectsByVar(sub, keys::kGroup, L"PYRX_BOILER");
    std::vector<SolarObject*> chimneys;
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"PYRX_CHIMNEY", chimneys, true);
    if (boilers == 0 || chimneys.empty() || buildings == 0) {
        RefuseCalculation(kModule, missingObjects(*sub), missingObjectsMessage(*sub));
        return false;
    }
    // A connecting pipe joined to nothing at one end (dropped beside the appliance's outlet) breaks
    // the flue gas's path: the designer reads which pipe, not the library's refusal of the case.
    if (const std::wstring loose = FlueUnconnectedPipe(*sub); !loose.empty()) {
        RefuseCalculation(kModule, loose, loose);
        return false;
    }
    // 3. Generators per chimney (integer division).
    const int generatorsPerChimney = boilers / static_cast<int>(chimneys.size());

    // 4. Case list.
    SolarObject& firstChimney = *chimneys.front();
    bool genericChimney = false;
    for (SolarObject* chimney : chimneys)
        if (IsReservedName(chimney->varsDbObj.GetText(keys::kName)))
            genericChimney = true;
    StringArray cases;
    if (genericChimney) {
        cases = modelNames(db, modelQuery(firstChimney), firstChimney.varsDbObj.GetText(keys::kManufacturer));
        if (cases.empty())
            WriteLog(L"WARNING - {} : nessun modello di camino del produttore nella query, nessun caso calcolato",
                     kModule);
    } else {
        cases.push_back(firstChimney.varsDbObj.GetText(keys::kName));
    }

    // 5. Case arrays.
    SizeCaseArrays(*sub, static_cast<int>(cases.size()));

    // 6. Every case is prepared before any runs.
    std::vector<CaseRun> runs(cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        CaseMap& input = sub->inputMaps[k];
        CaseRun& run = runs[k];
        input.Clear();
        sub->resultMaps[k].Clear();
        input.Set(0, BuildProjectEntry(*sub));
        std::vector<SolarObject*> collectors;
        for (SolarObject* item : sub->items) {
            if (!item || item->id == 0)
                continue;
            Vars& entry = input.Set(item->id, BuildItemEntry(*item));
            const std::wstring group = groupOf(item);
            const bool generic = IsReservedName(entry.GetText(keys::kName));
            if (generic && group == L"PYRX_COLLECTOR")
                collectors.push_back(item);
            if (generic && group == L"PYRX_CONN_PIPE" && !sizePipe(db, *sub, *item, input, reduction, run))
                return false;
            if (genericChimney && group == L"PYRX_CHIMNEY") {
                // Each model goes into an emptied set, so no value of one model stays in the next.
                Vars model;
                if (loadModel(db, item->varsDbObj.GetText(keys::kManufacturer), cases[k], model)) {
                    Vars withModel(*input.Find(item->id));
                    withModel.Merge(model);
                    input.Set(item->id, withModel);
                }
            }
        }
        for (SolarObject* collector : collectors)
            if (!sizeCollector(db, *sub, *collector, input, generatorsPerChimney, reduction, run))
                return false;
    }

    // 7. Export, run and store, case by case.
    bool allRan = true;
    for (size_t k = 0; k < cases.size(); ++k) {
        CaseMap& input = sub->inputMaps[k];
        const Vars* key0 = input.Find(0);
        Vars runVars = key0 ? Vars(*key0) : Vars();

        ExportTimer timer;
        timer.Start();
        // The case's export tree belongs to this step of the loop and is freed when it ends, however
        // it ends (one tree of the flue sample is some 340 KB: left behind, a day of calculations
        // in the windows grew by as much a case).
        BuiltTree built;
        XmlTree& tree = built.tree;
        // Where the other calculations keep their exchange files (core/RunFolder.h): the run's own
        // folder of an unattended run, the user's state folder for the window program; never the
        // program folder. A folder that cannot be made is said with the file, as a full disk is.
        const std::wstring path = ExchangeFolder() + GetLogFileName() + L"ExportPrj_Pyrx-" +
                                  fmt::format(L"{}", static_cast<int>(k)) + L".xml";
        std::wstring writeError;
        if (!MakeExchangeFolder(path, writeError) || !buildAndSaveExport(tree, *sub, input, path, writeError)) {
            WriteLog(L"Impossibile completare il salvataggio del documento '{}'.", path);
            // A file the machine could not write is no fault of the design: an unattended run
            // fails on it and leaves the project as it was.
            if (!writeError.empty())
                ReportSideFileFault(L"the calculation's export file could not be written: " + writeError);
            // The case is not calculated, and its results say why: a case with no stored result
            // must never read as a calculated one.
            allRan = false;
            runVars.Set(keys::kCalcDriverError, L"the calculation's export file " + path + L" could not be written");
            sub->StoreCaseResults(static_cast<int>(k), runVars);
            continue;
        }
        std::wstring reason;
        const bool ran =
            libraryCall(
                library, L"SetXmlTree", [&] { return library.SetXmlTree(&tree); }, reason) &&
            libraryCall(
                library, L"SetSolutore", [&] { return library.SetSolutore(); }, reason) &&
            libraryCall(
                library, L"AllocSolver", [&] { return library.AllocSolver(GetLanguageString(txt::Yes_1868)); },
                reason) &&
            libraryCall(
                library, L"ExecuteSolver", [&] { return library.ExecuteSolver(&runVars, &input); }, reason);
        timer.Stop();
        // The library keeps no pointer to the tree after ExecuteSolver: it is freed now.
        tree.FreeBuilt();

        if (!ran) {
            allRan = false;
            // The library's own refusal does not say which object it lacked, nor which layout rule
            // the objects broke: the designer reads the rule and the objects counted.
            const std::wstring missing = missingObjects(*sub);
            if (!missing.empty())
                reason += L" (" + missing + L")";
            WriteLog(L"ERROR - {} : caso {} non calcolato, {}", kModule, static_cast<int>(k), reason);
            const std::wstring rule = reason.rfind(L"SetSolutore", 0) == 0 ? FlueLayoutRefusal(input) : L"";
            if (!rule.empty())
                WriteLogText(L"ERROR - " + std::wstring(kModule) + L" : " + rule);
            runVars.Set(keys::kCalcDriverError, rule.empty() ? reason : rule);
        }
        // The library's own warnings (an idle appliance that flue gas comes out of) join the
        // driver's.
        std::vector<std::wstring> warnings = runs[k].warnings;
        const std::wstring library = runVars.Get(keys::kCalcLibraryWarnings, L"");
        for (size_t at = 0; at < library.size();) {
            size_t end = library.find(L'\n', at);
            if (end == std::wstring::npos)
                end = library.size();
            if (end > at)
                warnings.push_back(library.substr(at, end - at));
            at = end + 1;
        }
        runVars.Remove(keys::kCalcLibraryWarnings);
        if (!warnings.empty()) {
            std::wstring text;
            for (const std::wstring& w : warnings)
                text += (text.empty() ? L"" : L"\n") + w;
            runVars.Set(keys::kCalcDriverWarnings, text);
        }
        sub->StoreCaseResults(static_cast<int>(k), std::move(runVars));
    }
    return allRan;
}

namespace
{

bool flueDriver(SolarDoc* sub, const RunContext& context)
{
    return CalcoloPyrx(sub, context);
}

} // namespace

void RegisterFlueDriver()
{
    Discipline flue;
    flue.title = L"flue calculation";
    flue.subProjectName = L"flue system";
    // The unattended runs read the flue systems ("pyr-x"), not the chimneys.
    flue.types = {{.key = subtype::kPyrx,
                   .reportSet = L"Fumi",
                   .resultLayout = ResultLayoutOfType(subtype::kPyrx),
                   .titleWord = L"Pyrx",
                   .unattended = UnattendedReading::EveryRun},
                  {.key = subtype::kZindo,
                   .reportSet = L"Zindo",
                   .resultLayout = ResultLayoutOfType(subtype::kZindo),
                   .titleWord = L"Zindo"}};
    flue.calcSwitch = UnattendedSwitch{UnattendedMode::FlueCalc, L"/cc", L"flue calculation"};
    flue.quoteSwitch = UnattendedSwitch{UnattendedMode::FlueAssemblyQuote, L"/pc", L"flue assembly and its quote"};
    flue.solutionTable = SolutionTableKind::FloorChecks;
    flue.calcWritesResultsFile = true;
    flue.quoteAssemblesDesign = true;
    flue.quoteOnlyItsOwn = true;
    flue.tableSuffix = L"_pyrx";
    flue.quoteExportsDxf = true;
    flue.designDrawing2D = true;
    flue.driver = &flueDriver;
    flue.resultsKind = ResultsKind::FlueSystem;
    flue.reportTexts = {L"flue systems", {L"FLUE_", L"CHECK_", L"CHECKDESC_", L"BAL_"}};
    flue.judge = &JudgeFlueCase;
    flue.storedResults = &FlueStoredResultFault;
    RegisterDiscipline(flue);
}
