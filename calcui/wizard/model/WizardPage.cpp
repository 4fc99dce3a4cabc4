// A wizard page: construction, set-up, loading, activation, the check and commit of its values,
// and the catalogue lists it offers.

#include "calcui/wizard/model/WizardModel.h"
#include "calc/drivers/Discipline.h"
#include "catalogue/ClimateKeys.h"
#include "core/ItemKeys.h"

#include "catalogue/CommonDb.h"
#include "catalogue/FluidMixture.h"
#include "catalogue/ItemValues.h"
#include "catalogue/Items.h"
#include "catalogue/Towns.h"
#include "core/FilePaths.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "document/objects/ItemCatalogue.h"
#include "core/texts/Automatic.h"
#include "core/texts/HeatedSurfaceDoesNot.h"
#include "core/texts/InvalidDataCorrectHighlighted.h"
#include "core/texts/PageRow.h"
#include "core/texts/SomeValuesAreOutside.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/ValueIsRequired.h"
#include "core/texts/ValuesOutsideRecommendedRange.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/ItemChecks.h"
#include "document/project/ProjectPlace.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/PlaceChoices.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <fmt/xchar.h>

namespace
{

const wchar_t* const kChimneyKinds[] = {L"ChimneyTerm", L"Chimney",        L"ChimneyCoax",  L"ChimneyTermCoax",
                                        L"ChimneyCcr",  L"ChimneyCcrTerm", L"ChimneyShunt", L"ChimneyShuntTerm",
                                        L"ChimneyBal",  L"ChimneyBalTerm"};

bool isChimneyKind(const std::wstring& kind)
{
    for (const wchar_t* k : kChimneyKinds)
        if (kind == k)
            return true;
    return false;
}

// A place shown with its state and town but no province shows the province of that town in the
// towns table.
void showProvinceOfTown(CommonDb& db, CGridWnd& grid)
{
    if (grid.FindCell(keys::kCountry) && grid.GetValue(keys::kCountry).empty() &&
        !grid.GetValue(keys::kState).empty() && !grid.GetValue(keys::kTown).empty()) {
        Vars town;
        if (LoadTown(db, town, grid.GetValue(keys::kState), grid.GetValue(keys::kTown)))
            grid.SetValue(L"country", town.Get(keys::kCountry, L""));
    }
}

// The building's place as the item stores it (STATE, COUNTRY, TOWN) in the page's place cells
// (state, country, town), which an exact reading of the names leaves empty; an item that names its
// town but not its province shows the province of that town. Nothing is appended to the item's
// values.
void showPlaceOfItem(CommonDb& db, CGridWnd& grid, const Vars& values)
{
    for (const wchar_t* id : {L"state", L"country", L"town"}) {
        if (!grid.FindCell(id) || !grid.GetValue(id).empty())
            continue;
        for (size_t i = 0; i < values.names.size(); ++i)
            if (EqualsNoCase(values.names[i], id) && !values.values[i].empty()) {
                grid.SetValue(id, values.values[i]);
                break;
            }
    }
    showProvinceOfTown(db, grid);
}

bool isBuildingKind(const std::wstring& kind)
{
    return kind == L"Building" || kind == L"Building_heating" || kind == L"Pyrx_Building";
}

// A page path of the definitions ("Data\Gui\...") as a path under the program folder.
std::wstring underApp(const std::wstring& appFolder, const std::wstring& relative)
{
    std::wstring p = relative;
    for (wchar_t& ch : p)
        if (ch == L'\\')
            ch = L'/';
    return appFolder + p;
}

const wchar_t* const kDhwTables[][2] = {
    {L"GEN_TIPO_GEN31", L"ACS11300_TIPO_GEN31"}, {L"GEN_TIPO_GEN23", L"ACS11300_TIPO_GEN23"},
    {L"GEN_ACS11300_F1", L"ACS11300_F1"},        {L"GEN_ACS11300_F2", L"ACS11300_F2"},
    {L"GEN_ACS11300_F3", L"ACS11300_F3"},        {L"GEN_ACS11300_F4", L"ACS11300_F4"},
    {L"GEN_ACS11300_F5", L"ACS11300_F5"},        {L"GEN_ACS11300_F6", L"ACS11300_F6"},
    {L"GEN_ACS11300_F7", L"ACS11300_F7"},        {L"GEN_ACS11300_F8", L"ACS11300_F8"},
};

std::wstring readValue(const Vars& vars, const std::wstring& name)
{
    const int i = vars.IndexOfNoCase(name);
    return i < 0 ? std::wstring() : vars.values[static_cast<size_t>(i)];
}

// Stores a value where name reads from: the entry found ignoring case keeps its own name; a name
// not yet present is appended. So a value never lands beside another spelling of its name.
void storeValue(Vars& vars, const std::wstring& name, const std::wstring& value)
{
    if (name.empty())
        return;
    const int i = vars.IndexOfNoCase(name);
    if (i < 0)
        vars.Set(name, value);
    else
        vars.values[static_cast<size_t>(i)] = value;
}

// Whether a cell's text says what the variable holds: the same text, or two numbers that agree to
// the precision a cell keeps (a cell holds single-precision values).
bool sameValue(const std::wstring& cell, const std::wstring& stored)
{
    if (cell == stored)
        return true;
    if (cell.empty() || stored.empty() || !IsNumber(cell) || !IsNumber(stored))
        return false;
    const double a = ReadLeadingDouble(cell), b = ReadLeadingDouble(stored);
    const double scale = std::max({1e-30, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= 2e-6 * scale;
}

} // namespace

// --- shared helpers ------------------------------------------------------------------------------

CurveEditorFn& WizardCurveEditor()
{
    static CurveEditorFn editor;
    return editor;
}

bool WizardTrueWord(const std::wstring& t)
{
    return t == L"vero" || t == L"true" || t == L"on" || t == L"1" || t == L"VERO" || t == L"TRUE" || t == L"ON";
}

bool WizardFalseWord(const std::wstring& t)
{
    return t == L"falso" || t == L"false" || t == L"off" || t == L"0" || t == L"FALSO" || t == L"FALSE" || t == L"OFF";
}

std::wstring FloatToTextPrec(float value, int decimals)
{
    return fmt::format(L"{:.{}f}", static_cast<double>(value), PrintfPrecision(decimals));
}

std::wstring FloatToTextG(float value)
{
    return fmt::format(L"{:g}", static_cast<double>(value));
}

std::wstring FloatToTextF(float value)
{
    return fmt::format(L"{:f}", static_cast<double>(value));
}

std::wstring IntToText(int value)
{
    return fmt::format(L"{}", value);
}

bool ContainsText(const std::wstring& text, const std::vector<std::wstring>& array)
{
    for (const auto& a : array)
        if (a == text)
            return true;
    return false;
}

std::wstring WizardText(int id, const std::wstring& arg)
{
    std::wstring text = GetLanguageString(id);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, arg);
    return text;
}

std::wstring InlineQuery(const ChoicesQuery& query)
{
    std::wstring out;
    size_t next = 0;
    bool quoted = false;
    for (wchar_t ch : query.sql) {
        if (ch == L'\'')
            quoted = !quoted;
        if (ch == L'?' && !quoted && next < query.params.size()) {
            out += QuoteLiteral(query.params[next++].text);
            continue;
        }
        out += ch;
    }
    return out;
}

// --- construction --------------------------------------------------------------------------------

WizardPage::WizardPage(SolarObject* obj, WizardSheet* owner, const std::wstring& path, int single)
    : pagePath(path), object(obj), singleObject(single), sheet(owner)
{
    edited = &obj->varsDbObj;
    pageVars = obj->object ? &obj->object->vars.Edit() : nullptr;
    if (!pageVars) {
        ownedVars = std::make_unique<Vars>();
        pageVars = ownedVars.get();
    }
    query = obj->query;
    objectId = obj->id;
    // Read without adding a name: making the page changes nothing in the item.
    skip = WizardTrueWord(readValue(*edited, L"bNotWizard")) ? 1 : 0;
}

WizardPage::WizardPage(WizardSheet* owner, const std::wstring& path, Vars* handed, const std::wstring& queryText,
                       int single)
    : pagePath(path), singleObject(single), query(queryText), sheet(owner)
{
    ownedVars = std::make_unique<Vars>();
    ownedVars->Set(keys::kQueryName, queryText);
    if (handed)
        ownedVars->Set(keys::kSolarWizCalc, handed->Get(keys::kSolarWizCalc, L""));
    edited = handed;
    pageVars = ownedVars.get();
}

WizardPage::~WizardPage() = default;

std::wstring WizardPage::Kind()
{
    return pageVars ? pageVars->Get(keys::kSolarWizCalc, L"") : std::wstring();
}

std::wstring WizardPage::FormPath() const
{
    return underApp(context.appFolder, pagePath + L".xml");
}

std::wstring WizardPage::PicturePath() const
{
    const std::wstring own = underApp(context.appFolder, pagePath + IntToText(objectId) + L".png");
    if (FileExists(own))
        return own;
    const std::wstring plain = underApp(context.appFolder, pagePath + L".png");
    return FileExists(plain) ? plain : std::wstring();
}

std::wstring WizardPage::LogoPath()
{
    // The logo is the window's own, asked before any page exists.
    const std::wstring p = underApp(WindowContext().appFolder, L"Data\\Images\\logoWizard.png");
    return FileExists(p) ? p : std::wstring();
}

void WizardPage::setStatus(const std::wstring& text)
{
    status = text;
}

// --- set-up and loading --------------------------------------------------------------------------

bool WizardPage::Setup(CGridWnd& form)
{
    grid = &form;
    loaded = false;
    form.owner = this;
    // Nothing the form does while it is loaded and filled reaches the recalculation.
    QuietFill quiet(form);
    if (!form.LoadXml(FormPath()))
        return false;
    const std::wstring kind = Kind();
    if (GridCell* name = form.FindCell(keys::kName)) {
        if (name->attributes.texts[GA_STROPTIMIZE].empty() &&
            (kind == L"Tank_1c" || kind == L"Circ_Unit" || kind == L"Flex" || kind == L"SolarCollTank" ||
             kind == L"SolarColl"))
            name->attributes.texts[GA_STROPTIMIZE] = GetLanguageString(txt::Automatic);
    }
    if (edited) {
        buildFilters();
        for (const auto& c : form.cells) {
            const std::wstring id = c->attributes.texts[GA_ID];
            if (id.empty())
                continue;
            if (!c->attributes.texts[GA_COPYFROM].empty())
                ApplyCopyFrom(*c, edited);
            if (!c->attributes.texts[GA_QUERYNAME].empty())
                FillChoicesFromQuery(id, c->attributes.texts[GA_QUERYNAME]);
            if (!c->attributes.texts[GA_CHECKVALUE].empty())
                m_pageRecords.Set(id + L"_CHECKVALUE", c->attributes.texts[GA_CHECKVALUE]);
        }
        buildProductList();
    }
    // A cell the sub-project's calculation does not read is not asked for.
    if (const Discipline* discipline = sub ? DisciplineOfType(sub->typeKey) : nullptr)
        for (const std::wstring& id : discipline->pageCellsNotRead)
            if (GridCell* cell = form.FindCell(id))
                form.Table().HideRow(cell->top, true);
    if (kind == L"Acs")
        for (const auto& t : kDhwTables)
            FillChoicesFromQuery(t[0], std::wstring(L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND "
                                                    L"varvalue='") +
                                           t[1] + L"'");
    if (kind.find(L"_infoProject") != std::wstring::npos)
        FillConfDrawChoices(L"CONF_DRAW");
    if (isChimneyKind(kind)) {
        FillElementChoices(L"ELEM_TEE", L"RACCORDO");
        FillElementChoices(L"ELEM_ELBOW", L"CURVA_SPOST");
    }
    if (isBuildingKind(kind)) {
        std::wstring states;
        GetStates(context.db, states);
        form.SelectChoice(L"state", 0, states);
    }
    rememberLimits();
    return true;
}

void WizardPage::LoadPageValues()
{
    if (!grid)
        return;
    QuietFill quiet(*grid);
    // A fluid saved before its catalogue item said it is a mixture shows (and keeps) its mixture,
    // fraction and curves: its page is the catalogue fluid's.
    if (edited && (Kind() == L"Liquid" || Kind() == L"Glycol"))
        fluid::CompleteFromCatalogue(context.db, *edited);
    grid->ReadVars(edited, L"");
    // An item just placed from the catalogue tree holds no product of its own yet: the page shows
    // the catalogue item its design was built from, maker and model chosen in the lists.
    if (placedWithoutProduct()) {
        Vars placed(*edited);
        TakeLackingValues(placed, DesignValues(*pageVars));
        grid->ReadVars(&placed, L"");
        buildFilters();
        buildProductList();
    }
    if (edited && isBuildingKind(Kind()))
        showPlaceOfItem(context.db, *grid, *edited);
    m_shownModel = edited && object ? ItemCatalogueValues(context.db, *edited, *object) : Vars();
    // Figures derived from what was read show at once; they are what the page holds, not a change.
    showDerivedFigures();
    m_loadedValues.clear();
    for (const auto& c : grid->cells) {
        const std::wstring& id = c->attributes.texts[GA_ID];
        if (!id.empty())
            m_loadedValues.emplace_back(id, grid->GetValue(id));
    }
    m_valuesLoaded = true;
    const std::wstring kind = Kind();
    TovraDoc* doc = context.document;
    if (isBuildingKind(kind) && doc && edited) {
        const auto& building = doc->info.edificio;
        const std::pair<const wchar_t*, const std::wstring*> pairs[] = {{L"NAME", &building.description},
                                                                        {L"state", &building.place.state},
                                                                        {L"country", &building.place.country},
                                                                        {L"town", &building.place.town}};
        // The place is one: a building item that names any part of its place shows its own (the
        // province of its town when it names none), else the header's whole place shows, so that
        // a province of one never stands beside a town of the other.
        bool ownPlace = false;
        for (const wchar_t* id : {L"state", L"country", L"town"})
            ownPlace = ownPlace || !readValue(*edited, id).empty();
        // A NAME offered as a list is the building's catalogue model, not the project's name of it.
        const GridCell* nameCell = grid->FindCell(keys::kName);
        const bool nameIsModel = nameCell && (nameCell->Type() == L"combobox" || nameCell->Type() == L"comboboxfit");
        for (const auto& [cellId, field] : pairs) {
            const bool place = std::wstring(cellId) != L"NAME";
            if ((place && ownPlace) || (!place && nameIsModel))
                continue;
            if (!field->empty() && (place || readValue(*edited, cellId).empty()))
                grid->SetValue(cellId, *field);
        }
        if (!ownPlace) {
            showProvinceOfTown(context.db, *grid);
            // The project's town gives the building its figures (its design temperature), and a
            // heated building's power follows them, as where the building is placed in it.
            Vars town;
            if (!building.place.town.empty() && grid->FindCell(keys::kProjTemp) &&
                LoadTown(context.db, town, grid->GetValue(keys::kState), grid->GetValue(keys::kTown))) {
                Vars figures;
                for (size_t i = 0; i < town.names.size(); ++i)
                    if (!EqualsNoCase(town.names[i], keys::kState) && !EqualsNoCase(town.names[i], keys::kCountry) &&
                        !EqualsNoCase(town.names[i], keys::kTown))
                        figures.Set(town.names[i], town.values[i]);
                fillFrom(figures, L"");
                if (grid->FindCell(keys::kPowHeat))
                    Recalculate(grid->FindCell(keys::kProjTemp));
            }
        }
    }
    // A mixture's fraction may go as far as its curves reach.
    if (kind == L"Liquid" || kind == L"Glycol") {
        float lowest = 0, highest = 1;
        fluidFractionRange(lowest, highest);
    }
    // The values were shown with the events off: the province and town lists follow them here.
    if (isBuildingKind(kind))
        FillPlaceLists(*grid, PlaceCellIds{L"state", L"country", L"town"}, context.db);
    for (const auto& c : grid->cells) {
        const std::wstring id = c->attributes.texts[GA_ID];
        if (!c->attributes.texts[GA_QUERYNAME].empty())
            FillChoicesFromQuery(id, c->attributes.texts[GA_QUERYNAME]);
        if (!id.empty() && !c->attributes.texts[GA_COPYFROM].empty())
            ApplyCopyFrom(*c, nullptr);
    }
    loaded = true;
}

PageActivation WizardPage::Activate(bool isFirst, bool isLast)
{
    PageActivation a;
    LoadPageValues();
    a.back = !isFirst;
    a.next = !isLast;
    a.finish = isLast;
    if (singleObject) {
        a.back = a.next = false;
        a.finish = true;
    }
    const std::wstring text = grid ? grid->attributes.texts[GA_TEXT] : std::wstring();
    // The item's name in the program's language where the catalogue gives one ("NAME.ENG").
    std::wstring name = edited ? readValue(*edited, L"NAME." + LanguageCode()) : std::wstring();
    if (name.empty() && edited)
        name = readValue(*edited, L"NAME");
    // A fluid is named as it is filled, with its fraction (its item may name another one).
    const std::wstring kind = Kind();
    if (edited && (kind == L"Liquid" || kind == L"Glycol"))
        name = fluid::FilledName(*edited);
    a.title = text.empty() ? name : (name.empty() ? text : text + L" : " + name);
    title = a.title;
    const int mode = sheet ? sheet->mode : 0;
    a.show1187 = mode == kModeProjectInfo;
    a.show1188 = mode == kModeProjectInfo && grid && !grid->GetValue(keys::kConfDraw).empty();
    if (sheet && sheet->enableCopyObjects && object && sub) {
        std::vector<SolarObject*> same;
        const int n = sub->FindObjectsByName(same, query, -1);
        if (n == 1) {
            a.checkVisible = false;
            a.checkChecked = false;
        } else {
            a.checkVisible = true;
            const int m = sub->FindObjectsByName(same, query, 0);
            if (m > 0) {
                a.checkChecked = true;
                a.checkEnabled = false;
            } else if (!sheet->startObject) {
                a.checkChecked = true;
                a.checkEnabled = true;
            } else {
                a.checkChecked = false;
                a.keepCheckEnabled = true;
            }
        }
    }
    std::wstring active = L"TRUE";
    if (pageVars && pageVars->Contains(L"ACTIVE_WIZARD"))
        active = pageVars->Get(L"ACTIVE_WIZARD", L"");
    const bool inactive = WizardFalseWord(active);
    if (skip && !(sheet && sheet->startObject))
        a.navigation = PageActivation::PassOver;
    else if (mode == kModeToQuote && inactive)
        a.navigation = PageActivation::PassOver;
    else if (mode == kModeAutoRun) {
        if (isLast) {
            a.navigation = OnWizardFinish(a.checkChecked) ? PageActivation::EndSheet : PageActivation::Stay;
            a.endCode = kWizardAutoFinish;
        } else
            a.navigation = OnWizardNext(a.checkChecked) ? PageActivation::PassOver : PageActivation::Stay;
    }
    return a;
}

// --- check and commit ----------------------------------------------------------------------------

int WizardPage::ValidatePage(bool copyChecked)
{
    if (!notice.empty())
        Ui().MessageBox(notice, GetLanguageString(txt::Tovra3D), MB_OK);
    if (!grid)
        return 1;
    // A number typed and refused as the page was left (Next clicked while its cell was being
    // edited): the page stays, its cell holding the value it had, and says why.
    const std::wstring refusedTyping = grid->TakeTypingRefusal();
    if (!refusedTyping.empty()) {
        setStatus(refusedTyping);
        return 0;
    }
    // Everything is checked on a copy: an invalid or declined page leaves the variables as they were.
    Vars candidate;
    if (edited)
        candidate.Assign(*edited);
    // A commit stores what the user changed and nothing else. The catalogue item's own values come
    // in only when the user chose another item; the values it brings, and every cell, are stored
    // where the variable set reads their names (ignoring case), never beside another spelling.
    // Changed means: the cell no longer shows what it showed when the page was loaded (a page
    // that was never loaded compares with the variables themselves).
    auto changed = [&](const std::wstring& id, const std::wstring& value) {
        const std::wstring* loadedText = loadedValue(id);
        return loadedText ? !sameValue(value, *loadedText) : !sameValue(value, readValue(candidate, id));
    };
    const std::wstring maker = grid->GetValue(keys::kManufacturer), name = grid->GetValue(keys::kName);
    // An item that holds no product yet takes the one the page shows, chosen or not.
    const bool noProductYet = !name.empty() && placedWithoutProduct();
    const bool otherItem = noProductYet || (grid->FindCell(keys::kManufacturer) && changed(L"MANUFACTURER", maker)) ||
                           (grid->FindCell(keys::kName) && changed(L"NAME", name));
    if (otherItem) {
        // The chosen model's values under the keys the item is read by; what it does not define,
        // and the place of a building that names its town, stay the item's.
        const int objid = FindObjid(context.db, maker, name);
        Vars item;
        if (objid > 0 && LoadObjectVars(context.db, item, objid)) {
            const Vars oldModel = object ? ItemCatalogueValues(context.db, candidate, *object) : Vars();
            TakeModelValues(candidate, DesignValues(item), true, &oldModel);
            if (const std::wstring* type = candidate.FindNoCase(keys::kSolarType); type && *type == L"BUILDING_HEATING")
                WorkOutHeatedBuildingPower(candidate);
        }
    }
    Vars written(candidate);
    const int r = grid->SetVars(&written);
    if (r == -1)
        return -1;
    for (const auto& cell : grid->cells) {
        const std::wstring id = cell->attributes.texts[GA_ID];
        const int at = id.empty() ? -1 : written.IndexOf(id);
        if (at < 0)
            continue;
        const std::wstring& value = written.values[static_cast<size_t>(at)];
        if (changed(id, value) && !sameValue(value, readValue(candidate, id)))
            storeValue(candidate, id, value);
    }
    if (r == 0 && Ui().MessageBox(GetLanguageString(txt::SomeValuesAreOutside), GetLanguageString(txt::Tovra3D),
                                  MB_YESNO) != IDYES) {
        setStatus(GetLanguageString(txt::ValuesOutsideRecommendedRange));
        return 0;
    }
    // Radiant-floor surface check.
    if (Kind() == L"Rbt" && sub) {
        std::vector<SolarObject*> buildings;
        SolarDoc::FindObjectsByVar(sub, keys::kSolarType, L"BUILDING_HEATING", buildings, true);
        if (!buildings.empty()) {
            const float sb = buildings.front()->varsDbObj.GetFloat(keys::kSupEdificio, 0.0f);
            std::vector<SolarObject*> loads;
            SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"LOAD_RAT", loads, true);
            const float sr = loads.empty() ? 0.0f : loads.front()->varsDbObj.GetFloat(keys::kSupRisc, 0.0f);
            const float sp = GetCellFloat(keys::kSupRisc);
            const float diff = sb - sr - sp;
            if ((diff < 0 ? -diff : diff) > sb / 100.0f &&
                Ui().MessageBox(GetLanguageString(txt::HeatedSurfaceDoesNot), GetLanguageString(txt::Tovra3D),
                                MB_YESNO) != IDYES) {
                setStatus(GetLanguageString(txt::ValuesOutsideRecommendedRange));
                return 0;
            }
        }
    }
    // A building's climate is its town's: a town the towns table lacks has none (the page would keep
    // the previous town's), so the page stays until a town of the list is chosen.
    if (isBuildingKind(Kind()) && grid->FindCell(keys::kTown)) {
        Vars place;
        place.Set(keys::kState, Trim(grid->GetValue(keys::kState)));
        place.Set(keys::kTown, Trim(grid->GetValue(keys::kTown)));
        std::wstring refusal;
        if (UnknownTownRefusal(place, refusal)) {
            Ui().MessageBox(refusal, GetLanguageString(txt::Tovra3D), MB_OK);
            setStatus(refusal);
            return 0;
        }
    }
    // What the calculation refuses in the item's values (ItemChecks.h) the page refuses too, naming
    // its row, as the unattended run would refuse the project: the values it would store, with what
    // the item lacks of its catalogue item, are checked by the run's own rules.
    if (sub && object && grid) {
        Vars values(candidate);
        TakeLackingValues(values, ItemCatalogueValues(context.db, candidate, *object));
        const ItemRefusal refused = FindItemRefusal(sub->typeKey, values);
        if (refused.Found()) {
            const std::wstring* held = values.FindNoCase(refused.key);
            const bool empty = !held || Trim(*held).empty();
            const std::wstring reason = empty ? GetLanguageString(txt::ValueIsRequired) : refused.sentence;
            // An item that holds no value there: its row shows none (not the form's starting
            // value), and whatever is typed into it is the designer's value.
            if (empty && grid->FindCell(refused.key) && !Trim(grid->GetValue(refused.key)).empty() &&
                !changed(refused.key, grid->GetValue(refused.key))) {
                Vars blank;
                blank.Set(refused.key, L" ");
                grid->ReadVars(&blank, L"", [](const std::wstring&) { return true; });
                for (auto& [id, text] : m_loadedValues)
                    if (id == refused.key)
                        text = grid->GetValue(refused.key);
            }
            if (grid->RefuseCell(refused.key, reason)) {
                WriteLogText(L"The page " + pagePath + L" is refused as the calculation refuses it: " + refused.logged);
                return -1;
            }
        }
    }
    // Commit.
    static const wchar_t* const kBends[] = {L"CURVA_SPOST", L"CURVA_SPOST1", L"CURVA_SPOST2"};
    const bool switchedNow =
        grid->FindCell(keys::kEnableSpost) && changed(L"ENABLE_SPOST", grid->GetValue(keys::kEnableSpost));
    bool heldBend[3] = {false, false, false};
    for (int b = 0; b < 3 && edited; ++b)
        heldBend[b] = edited->IndexOfNoCase(kBends[b]) >= 0;
    // Only a page that changes something changes the document: one gone through as it was leaves
    // the document unmodified (and its results, quote and drawing current).
    const Vars held = edited ? *edited : Vars();
    if (edited)
        edited->Assign(candidate);
    // The item counts as defined once its page was passed; that alone does not mark the document
    // modified (a page passed unchanged leaves the project as it was; the flag is saved with the
    // project's next change).
    if (object && object->object)
        object->object->defined = true;
    // Displacement off clears the bends. Read without adding a name: an item without the switch (a
    // building, a boiler) keeps its set as it was; a bend the item did not hold (one a list showed
    // by itself) is written only when the user switched displacement off on this page.
    if (edited && readValue(*edited, L"ENABLE_SPOST") == L"0")
        for (int b = 0; b < 3; ++b) {
            if (heldBend[b] || switchedNow) {
                storeValue(*edited, kBends[b], L"");
            } else if (const int at = edited->IndexOfNoCase(kBends[b]); at >= 0) {
                edited->names.erase(edited->names.begin() + at);
                edited->values.erase(edited->values.begin() + at);
            }
        }
    bool changedSomething = edited && (edited->names != held.names || edited->values != held.values);
    // What the page's set-up records (its narrowed catalogue query, the sources of its cells' checks
    // and copies) goes with a change of the item, never by itself.
    if (changedSomething)
        for (size_t i = 0; i < m_pageRecords.names.size(); ++i)
            storeValue(*edited, m_pageRecords.names[i], m_pageRecords.values[i]);
    if (copyChecked && sheet && sheet->enableCopyObjects && sub && edited) {
        for (SolarObject* other : sub->items) {
            if (!other || other == object || other->query != query)
                continue;
            const Vars before(other->varsDbObj);
            other->varsDbObj.Merge(*edited);
            other->varsDbObj.SetInt(keys::kObjectID, other->id);
            changedSomething = changedSomething || other->varsDbObj.names != before.names ||
                               other->varsDbObj.values != before.values;
            if (other->object) {
                changedSomething = changedSomething || !other->object->defined;
                other->object->defined = true;
            }
            sheet->dataCopied = true;
        }
    }
    // Another place chosen here is the project's: its header and every other building of the
    // project follow, so the place stays one (the project wizard shows it, the report compares
    // with it).
    TovraDoc* owner = sub && sub->owner ? sub->owner : context.document;
    if (isBuildingKind(Kind()) && owner && grid->FindCell(keys::kTown)) {
        AddressData chosen = owner->info.edificio.place;
        chosen.state = grid->GetValue(keys::kState);
        chosen.country = grid->GetValue(keys::kCountry);
        chosen.town = grid->GetValue(keys::kTown);
        const bool userChose = changed(keys::kState, chosen.state) || changed(keys::kCountry, chosen.country) ||
                               changed(keys::kTown, chosen.town);
        if (userChose && !chosen.town.empty() && !SamePlace(chosen, owner->info.edificio.place)) {
            owner->info.edificio.place = chosen;
            ApplyProjectPlace(*owner, object);
            changedSomething = true;
        }
    }
    if (changedSomething) {
        if (TovraDoc* doc = context.document)
            doc->SetModifiedFlag(true);
        if (sub) {
            // The stored data outdate the results, the quote and the drawing made from them.
            sub->dataChanged = 1;
            NoteDesignEdit(*sub, DesignEdit::ValuesChanged);
        }
    }
    status.clear();
    return 1;
}

const std::wstring* WizardPage::loadedValue(const std::wstring& id) const
{
    if (!m_valuesLoaded)
        return nullptr;
    for (const auto& [cell, text] : m_loadedValues)
        if (cell == id)
            return &text;
    static const std::wstring none;
    return &none; // a cell the loading did not see was empty then
}

std::wstring WizardPage::refusalText() const
{
    // The highlighted cell may lie out of sight: the first one is named by its page and row.
    std::wstring text = GetLanguageString(txt::InvalidDataCorrectHighlighted);
    if (grid && !grid->FirstRefusal().rowLabel.empty())
        text += L"\n" + FormatLanguageString(txt::PageRow, {title, grid->FirstRefusal().rowLabel,
                                                            grid->FirstRefusal().reason});
    return text;
}

bool WizardPage::OnWizardNext(bool copyChecked)
{
    const int r = ValidatePage(copyChecked);
    if (r == -1)
        Ui().MessageBox(refusalText(), GetLanguageString(txt::Tovra3D), MB_OK);
    return r == 1;
}

bool WizardPage::OnWizardFinish(bool copyChecked)
{
    const int r = ValidatePage(copyChecked);
    if (r == -1) {
        Ui().MessageBox(refusalText(), GetLanguageString(txt::Tovra3D), MB_OK);
        return false;
    }
    if (r != 1)
        return false;
    if (sub && !singleObject) {
        const size_t entry = object ? 2 : 1;
        if (sub->panelFlags.size() > entry)
            sub->panelFlags[entry] = true;
        if (sub->glView)
            sub->glView->UpdatePanelButtons(sub->panelFlags);
    } else if (sub && !object) {
        if (sub->panelFlags.size() > 1)
            sub->panelFlags[1] = true;
        if (sub->glView)
            sub->glView->UpdatePanelButtons(sub->panelFlags);
    }
    return true;
}

// --- catalogue lists -----------------------------------------------------------------------------

float WizardPage::GetCellFloat(const std::wstring& id)
{
    if (!grid)
        return 0.0f;
    GridCell* cell = grid->FindCell(id);
    // A stored value the page shows as it stands, no number: none yet, until a number is typed.
    if (cell && !cell->refusedStored.empty())
        return 0.0f;
    if (cell && cell->definition)
        return cell->definition->value;
    return static_cast<float>(ReadLeadingDouble(grid->GetValue(id)));
}

void WizardPage::offerList(GridCell& cell, const std::wstring& list, const std::wstring& value)
{
    if (!value.empty())
        grid->CellSetChoices(cell, list, value, false);
    else
        grid->CellSelectChoice(cell, 0, list);
}

std::wstring WizardPage::distinctNames(const std::wstring& selection)
{
    if (selection.empty() || !IsSingleReadOnlySelect(selection))
        return std::wstring();
    return GetDistinctValuesTextInQuery(context.db, selection, keys::kName, {});
}

bool WizardPage::placedWithoutProduct() const
{
    return object && edited && pageVars && pageVars != edited && readValue(*edited, L"NAME").empty() &&
           !readValue(*pageVars, L"NAME").empty();
}

std::wstring WizardPage::chosenValue(const std::wstring& name)
{
    std::wstring value = readValue(*edited, name);
    if (value.empty() && placedWithoutProduct())
        value = readValue(*pageVars, name);
    return value;
}

void WizardPage::buildFilters()
{
    filterNames.clear();
    const std::wstring base = FirstNotEmpty({pageVars ? pageVars->Get(keys::kQueryName, L"") : L"", query});
    if (!base.empty() && IsSingleReadOnlySelect(base)) {
        StringArray makers;
        if (GetDistinctValuesInQuery(context.db, makers, base, keys::kManufacturer, {}) && !makers.empty()) {
            StringArray names;
            if (GetDistinctValuesInQuery(context.db, names, base, keys::kName,
                                         {keys::kManufacturer, makers.front()}) &&
                !names.empty()) {
                Vars sample;
                if (LoadObjectByName(context.db, sample, makers.front(), names.front()))
                    grid->GetFilterNames(&sample, &filterNames);
            }
        }
    }
    if (grid->FindCell(keys::kManufacturer)) {
        filterNames.erase(std::remove(filterNames.begin(), filterNames.end(), L"MANUFACTURER"), filterNames.end());
        filterNames.insert(filterNames.begin(), L"MANUFACTURER");
    }
    for (size_t i = 0; i < filterNames.size(); ++i) {
        const std::wstring& name = filterNames[i];
        const std::wstring value = chosenValue(name);
        GridCell* cell = grid->FindCell(name);
        if (!cell || base.empty())
            continue;
        const ChoicesQuery qi = grid->BuildChoicesQuery(static_cast<int>(i) - 1, base, &filterNames, edited);
        const std::wstring sel = i == 0 ? base : InlineQuery(qi);
        GetDistinctLocalizedValues(context.db, cell->choices, sel, name, {});
        offerList(*cell, cell->choices.GetLabel(), value);
    }
    if (!base.empty())
        m_pageRecords.Set(keys::kQueryName, filterNames.empty()
                                                ? base
                                                : InlineQuery(grid->BuildChoicesQuery(-2, base, &filterNames, edited)));
}

void WizardPage::buildProductList()
{
    GridCell* cell = grid->FindCell(keys::kName);
    // The products are offered one per line in a list cell; a text cell shows one text, never the
    // catalogue's rows run together.
    if (!cell || (cell->Type() != L"combobox" && cell->Type() != L"comboboxfit"))
        return;
    const std::wstring sel = FirstNotEmpty({readValue(m_pageRecords, L"QUERY_NAME"), readValue(*edited, L"QUERY_NAME")});
    if (sel.empty() || !IsSingleReadOnlySelect(sel))
        return;
    GetDistinctLocalizedValues(context.db, cell->choices, sel, keys::kName, {});
    std::wstring list = cell->choices.GetLabel();
    const std::wstring optimize = cell->attributes.texts[GA_STROPTIMIZE];
    if ((!sheet || sheet->mode != kModeToQuote) && !optimize.empty() && IsReservedName(optimize))
        list = optimize + L"\n" + list;
    std::wstring method = readValue(*edited, L"ACS_RIF");
    if (method.empty() && Kind() == L"Acs")
        method = L"Calcolo secondo stime di consumo standard";
    if (!method.empty())
        list = GetDistinctValuesTextInQuery(context.db, sel, keys::kName, {keys::kMethodAcs, method});
    offerList(*cell, list, chosenValue(L"NAME"));
}

std::wstring WizardPage::ResolveCellRef(const std::wstring& text)
{
    if (!text.empty() && text[0] == L'@')
        return grid ? grid->GetValue(text.substr(1)) : std::wstring();
    return text;
}

void WizardPage::FillChoicesFromQuery(const std::wstring& id, const std::wstring& queryText)
{
    GridCell* cell = grid ? grid->FindCell(id) : nullptr;
    if (!cell)
        return;
    std::wstring v = edited ? readValue(*edited, id) : std::wstring();
    const std::wstring g = grid->GetValue(id);
    // References to other cells become bound values: "'@X'" or "@X" turns into a parameter.
    std::wstring q = queryText;
    std::vector<DbValue> params;
    std::wstring sql;
    size_t pos = 0;
    bool complete = true;
    while (pos < q.size()) {
        const size_t at = q.find(L'@', pos);
        if (at == std::wstring::npos) {
            sql += q.substr(pos);
            break;
        }
        size_t end = at + 1;
        while (end < q.size() && (iswalnum(q[end]) || (q[end] == L'_' && end + 1 < q.size())))
            ++end;
        const std::wstring name = q.substr(at + 1, end - at - 1);
        const std::wstring r = name.empty() ? std::wstring() : ResolveCellRef(L"@" + name);
        if (name.empty() || r.empty()) {
            // An unresolved reference selects nothing.
            complete = false;
            break;
        }
        bool quoted = at > 0 && q[at - 1] == L'\'' && end < q.size() && q[end] == L'\'';
        if (quoted) {
            sql += q.substr(pos, at - 1 - pos);
            sql += L"?";
            pos = end + 1;
        } else {
            sql += q.substr(pos, at - pos);
            sql += L"?";
            pos = end;
        }
        params.emplace_back(r);
    }
    std::wstring list;
    if (complete && IsSingleReadOnlySelect(sql)) {
        DbResult result;
        std::vector<DbValue> all;
        all.emplace_back(std::wstring(L"NAME"));
        all.insert(all.end(), params.begin(), params.end());
        if (result.QueryBound(L"SELECT DISTINCT varvalue FROM " + context.db.currentTable +
                                  L" WHERE varname=? AND objid IN (" + sql + L") ORDER BY varvalue",
                              all))
            for (const auto& value : result.values)
                list += value + L"\n";
    }
    if (!g.empty() && list.find(g) != std::wstring::npos)
        v = g;
    offerList(*cell, list, v);
}

void WizardPage::FillConfDrawChoices(const std::wstring& id)
{
    GridCell* cell = grid ? grid->FindCell(id) : nullptr;
    if (!cell)
        return;
    std::wstring n = grid->GetValue(keys::kName);
    std::wstring f = edited ? readValue(*edited, L"FILTER_CONF_DRAW") : std::wstring();
    const std::wstring c = grid->GetValue(id);
    if (!n.empty())
        n = L"\"" + n + L"\"";
    if (!f.empty())
        f = L"\"" + f + L"\"";
    DbResult result;
    std::wstring list;
    if (result.QueryFormat(
            L"SELECT DISTINCT varvalue FROM objects WHERE varname='NAME' AND objid IN (SELECT DISTINCT(objid) FROM "
            L"objects WHERE varname='GROUP' AND varvalue='CONF_DRAW' INTERSECT SELECT DISTINCT(objid) FROM objects "
            L"WHERE varname='SOLAR_TYPE' AND varvalue='CONF_DRAW' INTERSECT SELECT DISTINCT(objid) FROM objects "
            L"WHERE varname='FILTER_CONF_DRAW' AND (varvalue LIKE '%%%s%%' OR varvalue='ALL') INTERSECT SELECT "
            L"DISTINCT(objid) FROM objects WHERE varname='FILTER_SYSTEM' AND (varvalue LIKE '%%%s%%' OR "
            L"varvalue='ALL')) ORDER BY varvalue",
            f.c_str(), n.c_str()))
        for (const auto& value : result.values)
            list += value + L"\n";
    if (list.empty()) {
        grid->CellSelectChoice(*cell, 0, list);
        grid->CellSetValue(*cell, L" ");
        return;
    }
    if (!c.empty() && c != L" " && list.find(c + L"\n") != std::wstring::npos)
        offerList(*cell, list, c);
    else
        grid->CellSelectChoice(*cell, 0, list);
}

void WizardPage::FillElementChoices(const std::wstring& id, const std::wstring& elementType)
{
    GridCell* cell = grid ? grid->FindCell(id) : nullptr;
    if (!cell)
        return;
    std::wstring n = sub ? sub->projectVars.Get(keys::kName, L"") : std::wstring();
    std::wstring l = sub ? sub->projectVars.Get(L"LIKE_CONF_CALC", L"") : std::wstring();
    const std::wstring c = grid->GetValue(id);
    if (!n.empty())
        n = L"\"" + n + L"\"";
    if (!l.empty())
        l = L"\"" + l + L"\"";
    DbResult result;
    std::wstring list;
    if (result.QueryFormat(
            L"SELECT DISTINCT varvalue FROM objects WHERE varname='NAME' AND objid IN (SELECT DISTINCT(objid) FROM "
            L"objects WHERE varname='GROUP' AND varvalue='ELEMENT' INTERSECT SELECT DISTINCT(objid) FROM objects "
            L"WHERE varname='SOLAR_TYPE' AND varvalue='%s' INTERSECT SELECT DISTINCT(objid) FROM objects WHERE "
            L"varname='LIKE_CONF_CALC' AND (varvalue LIKE '%%%s%%' OR varvalue='ALL') INTERSECT SELECT "
            L"DISTINCT(objid) FROM objects WHERE varname='LIKE_FILTER_SYSTEM' AND (varvalue LIKE '%%%s%%' OR "
            L"varvalue='ALL')) ORDER BY varvalue",
            elementType.c_str(), l.c_str(), n.c_str()))
        for (const auto& value : result.values)
            list += value + L"\n";
    offerList(*cell, list, c);
}

int WizardPage::ApplyCopyFrom(GridCell& cell, Vars* target)
{
    const std::wstring id = cell.attributes.texts[GA_ID];
    const std::wstring text = cell.attributes.texts[GA_COPYFROM];
    StringArray items;
    if (!SplitList(text, L",;)", false, items) || (items.size() != 3 && items.size() != 4)) {
        WriteLog(L"ERROR - Param copyFrom ID({}) not valid : {}", id, text);
        return 0;
    }
    for (auto& item : items)
        item = ResolveCellRef(item);
    const bool four = items.size() == 4;
    const std::wstring p = four ? items[0] : std::wstring();
    const std::wstring a = items[four ? 1 : 0], b = items[four ? 2 : 1], c = items[four ? 3 : 2];
    if (a.empty() || b.empty() || c.empty() || (four && p.empty())) {
        WriteLog(L"ERROR - Param copyFrom ID({}) not valid : {}", id, text);
        return 0;
    }
    SolarDoc* source = sub;
    if (!source) {
        WriteLog(L"ERROR - Param copyFrom pSolarDoc not valid : {}", text);
        return 0;
    }
    if (four && source->owner) {
        source = TovraDoc::FindSubProject(context.document, sub, p);
        if (!source) {
            WriteLog(L"ERROR - Param copyFrom(projType) pSolarDoc not valid : {}", text);
            return 0;
        }
    }
    std::vector<SolarObject*> candidates;
    SolarDoc::FindObjectsByVar(source, a, b, candidates, true);
    if (four && edited)
        m_pageRecords.Set(id + L"_COPYFROM", L"(" + p + L"," + a + L"," + b + L"," + c + L")");
    const Vars* from = nullptr;
    const SolarObject* item = nullptr;
    if (a == L"objectID") {
        const int objId = static_cast<int>(ReadLeadingDouble(b));
        if (objId < 0) {
            WriteLog(L"ERROR - Param copyFrom ID({}) VAL-ID not valid : {}", id, text);
            return 0;
        }
        if (objId == 0)
            from = &source->projectVars;
        else {
            item = SolarDoc::FindObjectById(source, objId);
            if (!item) {
                WriteLog(L"ERROR - Param copyFrom ID({}) Obj(VAL-ID) not found : {}", id, text);
                return 0;
            }
            from = &item->varsDbObj;
        }
    } else {
        if (candidates.empty()) {
            WriteLog(L"ERROR - Param copyFrom ID({}) obj not found : {}", id, text);
            return 0;
        }
        item = candidates.front();
        from = &item->varsDbObj;
    }
    // Read as the source's calculation reads it, and without adding the name to it: an item just
    // placed from the catalogue holds no product of its own until its page is passed, and its value
    // is then the one of the catalogue item its design was built from.
    std::wstring value = readValue(*from, c);
    if (value.empty() && item && item->object && readValue(item->varsDbObj, keys::kName).empty())
        value = readValue(item->object->vars, c);
    if (target)
        target->Set(id, value);
    else if (grid)
        grid->SetValue(id, value);
    return 1;
}
