// Flue assembly generation from a configuration: reads the flue design of the source
// sub-project, lets the configurator choose the elements, places them in the target joined
// connection to connection, attaches the accessories and quotes the design.

#include "assembly/generation/FlueAssembly.h"

#include "assembly/generation/ConfDraw.h"
#include "catalogue/CatalogTables.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/texts/Configuration.h"
#include "core/texts/DesignWasNotGenerated.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/XMLLibraryErrorIn.h"
#include "document/model/Model.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteCompletion.h"
#include "reports/quote/QuoteGeneration.h"

#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>
#include <map>
#include <vector>

namespace
{

// Puts the catalogue's current table back however the generation ends.
class CurrentTableScope
{
  public:
    CurrentTableScope(CommonDb& db, const std::wstring& table) : m_db(db), m_saved(db.currentTable)
    {
        m_db.currentTable = table;
    }
    ~CurrentTableScope() { m_db.currentTable = m_saved; }
    CurrentTableScope(const CurrentTableScope&) = delete;
    CurrentTableScope& operator=(const CurrentTableScope&) = delete;

  private:
    CommonDb& m_db;
    std::wstring m_saved;
};

// Variables of a placed item read without adding the missing ones to the project.
struct ItemValues {
    // The item's values. An item placed from the catalogue that no wizard page has given its
    // product yet (no NAME of its own) reads the catalogue values its design was made from (wall,
    // diameter, height ...) under what it holds (the applied case).
    explicit ItemValues(const SolarObject* item) : vars(item->varsDbObj)
    {
        Vars own(item->varsDbObj);
        if (item->object && own.Get(keys::kName, L"").empty()) {
            vars.Assign(item->object->vars);
            vars.MergeNonEmpty(item->varsDbObj);
        }
    }
    explicit ItemValues(const Vars& v) : vars(v) {}
    std::wstring Text(const wchar_t* name) { return vars.Get(name, L""); }
    double Number(const wchar_t* name) { return std::wcstod(vars.Get(name, L"0").c_str(), nullptr); }
    int Integer(const wchar_t* name)
    {
        return static_cast<int>(std::wcstol(vars.Get(name, L"0").c_str(), nullptr, 10));
    }
    bool Flag(const wchar_t* name) { return Integer(name) != 0; }
    Vars vars;
};

std::wstring elementQuery(const std::wstring& wall, const std::wstring& typology)
{
    return L"SELECT DISTINCT(objid) FROM elements WHERE varname='WALL' AND varvalue=" + QuoteLiteral(wall) +
           L" INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='TYPOLOGY' AND varvalue=" +
           QuoteLiteral(typology) +
           L" INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='GROUP' AND varvalue='ELEMENTS' INTERSECT "
           L"SELECT DISTINCT(objid) FROM elements WHERE varname='SOLAR_TYPE' AND varvalue='ELEMENTS'";
}

// Places catalogue element id in target; null when it lacks its identity or cannot be set up.
SolarObject* placeElement(CommonDb& db, SolarDoc& target, int id)
{
    Vars element;
    if (!LoadObjectVars(db, element, id))
        return nullptr;
    ItemValues v(element);
    const std::wstring maker = v.Text(keys::kManufacturer), name = v.Text(keys::kName), wall = v.Text(keys::kWall),
                       typology = v.Text(keys::kTypology);
    if (maker.empty() || name.empty() || wall.empty() || typology.empty())
        return nullptr;
    SolarObject* item = target.AddSolarObject(elementQuery(wall, typology), name);
    return item && item->object ? item : nullptr;
}

// "Il disegno non e' stato generato dalla configurazione del camino:"
constexpr int kTextNotGenerated = txt::DesignWasNotGenerated;

Connection* connectionOf(SolarObject* item, int number)
{
    if (!item || !item->object || number < 1 || number > static_cast<int>(item->object->connections.size()))
        return nullptr;
    return &item->object->connections[number - 1];
}

} // namespace

std::wstring TypologyNamed(CommonDb& db, const std::wstring& text)
{
    if (text.empty())
        return text;
    if (!db.TableExists(L"element_typology")) {
        // The element tables are made from the catalogue when first needed, as the generation does.
        const std::wstring current = db.currentTable;
        CreateElementClassTable(db);
        db.currentTable = current;
    }
    DbResult rows(&db);
    if (!db.TableExists(L"element_typology") || !rows.QueryBound(L"SELECT typology FROM element_typology", {}))
        return text;
    std::wstring best;
    for (int r = 0; r < rows.rowCount; ++r) {
        rows.currentRow = r;
        const std::wstring typology = rows.GetValue(0);
        if (typology.empty())
            continue;
        if (typology == text)
            return text;
        if (text.size() > typology.size() && text.compare(0, typology.size(), typology) == 0 &&
            text[typology.size()] == L' ' && typology.size() > best.size())
            best = typology;
    }
    return best.empty() ? text : best;
}

int GeneraDaConfDraw(SolarDoc* source, SolarDoc* target, FlueAssemblyRun& run, const RunContext& context)
{
    run.failure.clear();
    run.countedErrors = run.elementsPlaced = run.accessoriesPlaced = 0;
    if (!source)
        source = TovraDoc::FindHomeSubProject(context.document);
    if (!source || !target) {
        run.failure = !source ? L"there is no flue design (no \"Home\" sub-project)" : L"there is no design to fill";
        return 0;
    }
    // Until the design is made it stands for nothing of the source.
    quote::ClearDrawnItems(*target);
    CommonDb& db = context.db;
    if (!run.unattended)
        CreateElementClassTable(db);
    CurrentTableScope tableScope(db, L"elements");
    CConfDraw conf(db);
    conf.unattended = run.unattended;

    // designCheck: the design lacks what the generation reads (its base, floors, terminal), which
    // the program's error text 857 heads; a configuration that cannot make the design is said
    // without it (that text names a fault of the XML library, which is not the cause).
    auto fail = [&](const std::wstring& why, bool designCheck) {
        run.failure = why;
        WriteLogText(L"ERROR - SolarDoc::GeneraDaConfDraw, the flue assembly generation failed: " + why);
        // The designer learns that no design was made and why, whatever stopped it.
        if (!run.unattended)
            Ui().MessageBox((designCheck ? FormatLanguageText(GetLanguageString(txt::XMLLibraryErrorIn),
                                                              {GetLanguageString(txt::Configuration)}) +
                                               L"\n\n"
                                         : std::wstring()) +
                                GetLanguageString(kTextNotGenerated) + L"\n" + why,
                            GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONERROR);
        SetStatusProgress(2, L"Ready", 0);
        return 0;
    };

    std::vector<SolarObject*> bases, chimneys, pipes, terminals;
    SolarDoc::FindObjectsByVar(source, keys::kGroup, L"PYRX_BASE", bases, true);
    SolarDoc::FindObjectsByVar(source, keys::kGroup, L"PYRX_CHIMNEY", chimneys, true);
    SolarDoc::FindObjectsByVar(source, keys::kSolarType, L"PYRX_CONN_PIPE", pipes, true);
    if (pipes.empty())
        SolarDoc::FindObjectsByVar(source, keys::kSolarType, L"PYRX_CONN_PIPE_COAX", pipes, true);
    SolarDoc::FindObjectsByVar(source, keys::kGroup, L"PYRX_TERMINAL", terminals, true);
    ItemValues project(source->projectVars);
    const int floors = project.Integer(L"NUM_PIANI");

    if (bases.empty())
        return fail(L"the flue design has no base (GROUP PYRX_BASE)", true);
    // The floors come from the calculation: a design never calculated is sent there first.
    if (source->projectVars.IndexOf(L"NUM_PIANI") < 0)
        return fail(L"the flue design has not been calculated yet, so the floors of its chimney (NUM_PIANI) are not "
                    L"known: calculate it and apply its case to the project first",
                    true);
    if (floors < 1 || floors != static_cast<int>(chimneys.size()))
        return fail(fmt::format(L"the flue design has {} floors (NUM_PIANI) but {} chimney objects", floors,
                                static_cast<int>(chimneys.size())),
                    true);
    if (terminals.empty())
        return fail(L"the flue design has no terminal (GROUP PYRX_TERMINAL)", true);

    conf.strMethod = project.Text(keys::kMethod);
    const std::wstring configName = project.Text(keys::kConfFile);
    if (configName.empty())
        WriteLog(L"SolarDoc::GeneraDaConfDraw, CONF_FILE vuoto");
    const int position = project.Integer(L"CONF_POSIZIONE");
    if (conf.strMethod == L"UNI 10641" || (conf.strMethod == L"UNI 10640" && (position == 3 || position == 33)))
        conf.nTipoConf = 3;
    else if (conf.strMethod == L"UNI 10640")
        conf.nTipoConf = 2;
    else
        conf.nTipoConf = 1;
    conf.fToll = static_cast<float>(project.Number(keys::kConfConfToll));
    conf.fTollTT = static_cast<float>(project.Number(keys::kConfConfTollTt));

    conf.m_hInterpiani.assign(floors + 1, 0.0f);
    SolarObject* top = nullptr;
    for (size_t i = 0; i < chimneys.size(); ++i) {
        ItemValues chimney(chimneys[i]);
        const int floor = chimney.Integer(L"CALC_iPiano");
        if (floor < 1 || floor > floors)
            return fail(
                fmt::format(L"a chimney object has the floor number {} (CALC_iPiano), outside 1 to {}", floor, floors),
                true);
        const float height = static_cast<float>(chimney.Number(keys::kAltezza));
        if (!(height > 0))
            return fail(fmt::format(L"the chimney of floor {} has no height (ALTEZZA)", floor), true);
        conf.m_hInterpiani[i + 1] = height;
        if (floor == floors)
            top = chimneys[i];
    }
    if (!top)
        return fail(fmt::format(L"no chimney object is on the top floor {}", floors), true);

    Vars projectCopy = source->projectVars; // read without adding the missing name to the project
    const std::wstring message = Trim(projectCopy.GetLocalized(L"SYSTEM_MESSAGE"));
    if (!message.empty()) {
        if (run.unattended)
            WriteLogText(L"SolarDoc::GeneraDaConfDraw, " + message);
        else
            Ui().MessageBox(message, GetLanguageString(txt::Tovra3D), MB_OK);
    }

    ItemValues base(bases.front());
    conf.m_hInterpiani[0] = static_cast<float>(base.Number(keys::kAltezzaBase));
    if (!(conf.m_hInterpiani[0] > 0))
        return fail(L"the base has no height (ALTEZZA_BASE)", true);
    ItemValues chimney(top);
    conf.strRacc = TypologyNamed(db, chimney.Text(keys::kRaccordo));
    conf.strTerm = TypologyNamed(db, ItemValues(terminals.front()).Text(keys::kName));
    if (chimney.Flag(keys::kEnableSpost) && chimney.Number(keys::kSpost) > 0) {
        conf.strCur = chimney.Text(keys::kCurvaSpost);
        conf.fCurvaSpostAngle = static_cast<float>(chimney.Number(keys::kCurvaSpostAngle));
        conf.fAltezzaHi = static_cast<float>(chimney.Number(L"ALTEZZA_HI"));
        conf.fSpost = static_cast<float>(chimney.Number(keys::kSpost));
    }
    const std::wstring wall = chimney.Text(keys::kWall), secondaryWall = chimney.Text(L"SEC_WALL");
    const int diameter = static_cast<int>(static_cast<float>(chimney.Number(keys::kDiamInt)) * 1000.0f + 0.0005f);
    const int secondaryDiameter =
        static_cast<int>(static_cast<float>(chimney.Number(L"SEC_DIAM_INT")) * 1000.0f + 0.0005f);

    AssemblyTables tables;
    int errors = 0;
    const int made =
        conf.GenerateProgetto(configName, diameter, secondaryDiameter, wall, secondaryWall, tables, errors);
    run.countedErrors = errors;
    // Nothing is placed or quoted from a configuration that stopped early.
    if (made != 1 || tables.elements.empty() || tables.joints.empty())
        return fail(conf.failure.empty() ? L"the configuration \"" + configName + L"\" gave no element" : conf.failure,
                    false);

    // Connectors (tees) in table order, and the connection-pipe chains.
    std::vector<int> connectors;
    for (size_t e = 0; e < tables.elements.size(); ++e)
        if (std::wcstol(GetObjectValue(db, keys::kTypeElem, tables.elements[e].id).c_str(), nullptr, 10) == 2)
            connectors.push_back(static_cast<int>(e));
    // The items of the source that the design's elements make: the base, every floor's chimney,
    // the terminal and each connection pipe laid out here.
    std::vector<int32_t> drawn{bases.front()->id};
    for (const SolarObject* chimneyItem : chimneys)
        drawn.push_back(chimneyItem->id);
    drawn.push_back(terminals.front()->id);
    if (!pipes.empty() && pipes.size() == connectors.size()) {
        for (size_t i = 0; i < pipes.size(); ++i) {
            Vars pipe = pipes[i]->varsDbObj;
            if (!ItemValues(pipe).Flag(keys::kEnableSpost))
                continue;
            if (!conf.GenerateCdfConfig(pipe, connectors[i], tables, errors))
                return fail(conf.failure, false);
            drawn.push_back(pipes[i]->id);
        }
        run.countedErrors = errors;
    } else if (!pipes.empty()) {
        WriteLog(L"SolarDoc::GeneraDaConfDraw, {} connection pipes for {} connectors: no pipe chain is built",
                 static_cast<int>(pipes.size()), static_cast<int>(connectors.size()));
    }

    // Placing: one placed object per element row, joined as the joint table says.
    const std::wstring progress = GetLanguageString(txt::Configuration) + L" (5/6) :";
    SetStatusProgress(3, progress, 50);
    std::map<int, SolarObject*> placed;
    const bool flat = target->viewKind == L"2d";
    auto objectOfRow = [&](int r, double& rotation) -> SolarObject* {
        rotation = 0;
        if (r < 1 || r > static_cast<int>(tables.elements.size()) || r > 200)
            return nullptr;
        const ElementRow& row = tables.elements[r - 1];
        rotation = row.rotation;
        if (flat)
            rotation = std::ceil(rotation / 180.0) * 180.0;
        auto found = placed.find(r);
        if (found != placed.end())
            return found->second;
        SolarObject* item = placeElement(db, *target, row.id);
        if (!item)
            return nullptr;
        if (row.elongation > 0)
            item->object->SetElongation(static_cast<float>(row.elongation));
        placed[r] = item;
        ++run.elementsPlaced;
        return item;
    };
    for (size_t j = 0; j < tables.joints.size(); ++j) {
        const JointRow& joint = tables.joints[j];
        double rotationA = 0, rotationB = 0;
        SolarObject* a = objectOfRow(joint.rowA, rotationA);
        if (joint.rowA >= 1 && joint.rowA <= 200 && !a)
            continue;
        SolarObject* b = objectOfRow(joint.rowB, rotationB);
        if (joint.rowB >= 1 && joint.rowB <= 200 && !b)
            continue;
        Connection* connA = connectionOf(a, joint.connA);
        Connection* connB = connectionOf(b, joint.connB);
        if (connA && connB)
            connB->CreateJoint(connA);
        if (a && rotationA > 0)
            a->object->FindRootConnection(static_cast<float>(rotationA), 0);
        if (b && rotationB > 0)
            b->object->FindRootConnection(static_cast<float>(rotationB), 0);
        target->scene.UpdateAll();
        target->Refresh();
        if (!run.unattended)
            target->ZoomExtents();
        SetStatusProgress(3, progress, 50.0f + 40.0f * static_cast<float>(j + 1) / tables.joints.size());
    }
    if (placed.empty())
        return fail(L"no element of the assembly could be placed", false);

    for (const AccessoryRow& row : tables.accessories) {
        auto element = placed.find(row.elementRow + 1);
        if (row.elementRow < 0 || row.elementRow >= 200 || element == placed.end() || row.id == 0 ||
            row.connElement == 0 || row.connAccessory == 0 ||
            row.connElement > static_cast<int>(element->second->object->connections.size()))
            continue;
        SolarObject* accessory = placeElement(db, *target, row.id);
        if (!accessory || row.connAccessory > static_cast<int>(accessory->object->connections.size()))
            continue;
        Connection* own = accessory->object->AddAccessoryConnection(row.connAccessory - 1);
        Connection* on = element->second->object->AddAccessoryConnection(row.connElement - 1);
        if (!own || !on)
            continue;
        Connection::Connect(own, on);
        const float height = static_cast<float>(row.hAcc / 1000.0);
        accessory->object->height = height;
        Connection::Move(own, 0, height, 0);
        ++run.accessoriesPlaced;
    }
    target->scene.UpdateAll();

    SetStatusProgress(2, L"Ready", 0);
    // The design names the items it replaces, so that a quote of it bills them no more.
    quote::SetDrawnItems(*target, *source, drawn);
    if (run.placeOnly)
        return 1;
    if (source->panelFlags.size() > 3)
        source->panelFlags[3] = true;
    quote::QuoteRunReport report;
    {
        CurrentTableScope quoteTable(db, L"objects");
        quote::GeneraPreventivo(*source, context, target, L"OFFER_DESIGN", &report);
    }
    if (!report.completed)
        return fail(L"the quote of the assembly could not be generated: " + report.error, false);
    if (run.countedErrors > 0)
        WriteLog(L"WARNING - SolarDoc::GeneraDaConfDraw: {} errors while the configurations were read (see above)",
                 run.countedErrors);
    // The quote of the design was just made: it is not out of date.
    source->drawingOutdated = 0;
    source->quoteOutdated = 0;
    return 1;
}

namespace
{

// The catalogue's dimension line: the item whose design object is a dimension line.
const wchar_t* const kDimensionQuery =
    L"SELECT DISTINCT(objid) FROM objects WHERE varname='OBJ_TYPE' AND varvalue='QUOTE'";

// A dimension line from point a to point b (world, metres), seen from the front (x to the right,
// y up), its line through the point `through`, its ends fixed where they are.
bool addDimension(SolarDoc& target, const Vec3& a, const Vec3& b, const Vec3& through)
{
    SolarObject* item = target.AddSolarObject(kDimensionQuery, L"");
    Quota* quota = item ? dynamic_cast<Quota*>(item->object) : nullptr;
    if (!quota || quota->connections.size() < 2) {
        if (item)
            SolarDoc::DeleteObject(&target, item, false);
        return false;
    }
    quota->viewport = QuotaViewport{};
    // The line sits at the first end; its second end keeps its place relative to it, so that the
    // scene's updates move nothing.
    quota->world = Matrice::TranslationV(a);
    quota->inverseWorld = quota->world.InverseRigid();
    Connection& first = quota->connections[0];
    Connection& second = quota->connections[1];
    first.local = Matrice();
    first.localInverse = Matrice();
    first.world = quota->world;
    second.local = Matrice::TranslationV(Vec3(b.x - a.x, b.y - a.y, b.z - a.z));
    second.localInverse = second.local.InverseRigid();
    second.world = Matrice::TranslationV(b);
    quota->SnapPoint(static_cast<float>(through.x), static_cast<float>(through.y), static_cast<float>(through.z));
    return true;
}

} // namespace

int AddDesignDimensions(SolarDoc& target, CommonDb& db)
{
    target.scene.UpdateAll();
    // The extent of the elements' drawn lines (their models moved and stretched as drawn).
    bool any = false;
    Vec3 low, high, left, right;
    for (SolarObject* item : target.items) {
        Object* object = item ? item->object : nullptr;
        if (!object || !object->model || object->vars.GetText(keys::kObjType) != L"STANDARD")
            continue;
        object->model->LoadGeometry();
        for (const Vec3& vertex : object->model->vertices) {
            Vec4 v(vertex.x, vertex.y, vertex.z, 1);
            if (object->elongation != 1.0f)
                v.ScaleY(object->elongation);
            const Vec4 w = object->world.Transform(v);
            const Vec3 p(w.x, w.y, w.z);
            if (!any) {
                low = high = left = right = p;
                any = true;
            }
            if (p.y < low.y)
                low = p;
            if (p.y > high.y)
                high = p;
            if (p.x < left.x)
                left = p;
            if (p.x > right.x)
                right = p;
        }
    }
    if (!any)
        return 0;
    const double height = high.y - low.y;
    const double width = right.x - left.x;
    // Beside the drawing: the height right of it, the width under it, a fifth of the larger extent
    // away (at least 0.3 m) so that the lines and their texts stay clear of the elements.
    const double gap = std::max(0.3, 0.2 * std::max(height, width));
    CurrentTableScope objects(db, L"objects");
    int added = 0;
    if (height > 0.01 && addDimension(target, Vec3(left.x, low.y, 0), Vec3(left.x, high.y, 0),
                                      Vec3(right.x + gap, (low.y + high.y) * 0.5, 0.0)))
        ++added;
    if (width > 0.05 && addDimension(target, Vec3(left.x, low.y, 0), Vec3(right.x, low.y, 0),
                                     Vec3((left.x + right.x) * 0.5, low.y - gap, 0.0)))
        ++added;
    target.scene.UpdateAll();
    return added;
}

int GenerateFlueAssembly(SolarDoc* source, SolarDoc* target, bool unattended, std::wstring& failure,
                         const RunContext& context)
{
    FlueAssemblyRun run;
    run.unattended = unattended;
    const int done = GeneraDaConfDraw(source, target, run, context);
    failure = run.failure;
    return done;
}

bool PlaceFlueDesignElements(SolarDoc* source, SolarDoc* target, std::wstring& failure, const RunContext& context)
{
    FlueAssemblyRun run;
    run.unattended = true;
    run.placeOnly = true;
    const bool placed = source && GeneraDaConfDraw(source, target, run, context) == 1;
    failure = source ? run.failure : std::wstring(L"there is no flue design");
    return placed;
}

bool GenerateAssemblyUnattended(SolarDoc* sub, SolarDoc* temp, std::wstring& reason, const RunContext& context)
{
    FlueAssemblyRun run;
    run.unattended = true;
    const bool ok = GeneraDaConfDraw(sub, temp, run, context) == 1;
    reason = run.failure;
    // The unattended run prints the design: its height and width as dimension lines.
    if (ok)
        AddDesignDimensions(*temp, context.db);
    return ok;
}
