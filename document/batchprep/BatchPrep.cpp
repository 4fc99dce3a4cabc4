// The preparation pass over a sub-project's placed items and the catalogue refresh rules that need
// no calculation (flexible pipe, tanks and collectors, satellite units, Veltar building, perforated
// duct, heaters).

#include "document/batchprep/BatchPrep.h"

#include "catalogue/CommonDb.h"
#include "catalogue/ItemValues.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/TextConv.h"
#include "document/objects/ItemCatalogue.h"
#include "core/texts/Automatic.h"
#include "core/texts/ChimneyByCalculation.h"
#include "core/texts/FluePipeByCalculation.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"

#include <vector>

namespace
{

// IsBatchFromWizard compares this text exactly, so a value in another letter case does not count,
// although the variable names are matched ignoring case.
const wchar_t* const kWizardTemplate = L"vantor_sol_wiz";

// Gives the catalogue's current table back however the pass ends.
class CurrentTableGuard
{
  public:
    // The initialiser copies the current table name before the body overwrites it; the destructor
    // depends on that order. The guard keeps a reference to db, so db must outlive it.
    CurrentTableGuard(CommonDb& db, const std::wstring& table) : m_db(db), m_saved(db.currentTable)
    {
        db.currentTable = table;
    }
    ~CurrentTableGuard() { m_db.currentTable = m_saved; }
    // A copy would write the saved name back a second time, possibly after another table had been
    // selected, so copying is ruled out.
    CurrentTableGuard(const CurrentTableGuard&) = delete;
    CurrentTableGuard& operator=(const CurrentTableGuard&) = delete;

  private:
    CommonDb& m_db;
    std::wstring m_saved;
};

// The item's catalogue query as a selection to insert into a larger statement: only a single
// read-only SELECT from the project file is used, without its final ';'. "" otherwise.
std::wstring selectionOf(const SolarObject& item)
{
    std::wstring query = Trim(item.query);
    // The text is placed inside a larger statement, where a ';' would end it early. The loop takes
    // off any mix of ';' and blanks, so a query ending in "' ; ;" ends at its apostrophe.
    while (!query.empty() && (query.back() == L';' || query.back() == L' '))
        query.pop_back();
    // The test runs on the stripped text. An empty result makes firstIdInQuery return 0, and the
    // calling rule then leaves the item's variables as they are.
    if (query.empty() || !IsSingleReadOnlySelect(query))
        return std::wstring();
    return query;
}

// The first ID listed among the items of the selection that have every pair; 0 when none.
int firstIdInQuery(CommonDb& db, const std::wstring& selection, const StringArray& pairs)
{
    if (selection.empty())
        return 0;
    StringArray ids;
    // pairs alternates names and values (name, value, name, value). An empty list adds no
    // condition, so the first ID of the whole selection is taken.
    if (!GetDistinctValuesInQuery(db, ids, selection, keys::kId, pairs) || ids.empty())
        return 0;
    // The ID arrives as text. Callers go on only when the number is above 0, which is why 0 can
    // stand for "none".
    return ReadLeadingInt(ids.front());
}

// The result tells applyRule whether the item stops: true when the item has no name or the
// catalogue does not know it, false once the values have been taken.
bool tanksAndCollectors(Vars& vars, BatchPrepData& data)
{
    // This must come before the name is read: in a wizard run the look-up below searches for the
    // automatic name, not the one the item held.
    if (data.fromWizard)
        vars.Set(keys::kName, data.nameAuto);
    const std::wstring name = PeekText(vars, keys::kName, L"");
    if (name.empty())
        return true;
    Vars catalogue;
    if (!LoadObjectByName(*data.db, catalogue, PeekText(vars, keys::kManufacturer, L""), name))
        return true;
    TakeModelValues(vars, DesignValues(catalogue), false);
    // These two are copied from the catalogue item itself, outside the DesignValues step, and only
    // when filled, so an empty catalogue text never erases what the item holds.
    for (const wchar_t* copied : {L"MARCA", L"SERIE_PRN"}) {
        const int at = catalogue.IndexOf(copied);
        if (at >= 0 && !catalogue.values[at].empty())
            vars.Set(copied, catalogue.values[at]);
    }
    return false;
}

void satelliteUnits(CommonDb& db, SolarObject& item, Vars& vars)
{
    const std::wstring model = PeekText(vars, L"FILTER_MODEL", L"");
    const std::wstring hot = PeekText(vars, L"FILTER_CONTA_AC", L"");
    const std::wstring cold = PeekText(vars, L"FILTER_CONTA_AF", L"");
    if (model.empty())
        return;
    StringArray pairs{L"FILTER_MODEL", model};
    // The two meter filters count only together. With hot filled and cold empty, the search goes
    // by the model alone (2 entries in pairs); with both filled it uses 6 entries.
    if (!hot.empty() && !cold.empty())
        pairs.insert(pairs.end(), {L"FILTER_CONTA_AC", hot, L"FILTER_CONTA_AF", cold});
    const int id = firstIdInQuery(db, selectionOf(item), pairs);
    Vars catalogue;
    if (id > 0 && LoadObjectVars(db, catalogue, id))
        TakeModelValues(vars, DesignValues(catalogue), false);
}

void veltarBuilding(CommonDb& db, SolarObject& item, Vars& vars)
{
    // No pairs are given, so the item's own query alone picks the catalogue item. The object's
    // values then win over the catalogue's, unlike in satelliteUnits, which goes through
    // TakeModelValues.
    const int id = firstIdInQuery(db, selectionOf(item), {});
    Vars catalogue;
    if (id > 0 && LoadObjectVars(db, catalogue, id))
        ObjectOverCatalogue(vars, DesignValues(catalogue));
}

void perforatedDuct(CommonDb& db, SolarObject& item, Vars& vars)
{
    const std::wstring model = PeekText(vars, L"MODEL", L"");
    const std::wstring maker = PeekText(vars, L"manufacturer", L"");
    if (model.empty() || maker.empty())
        return;
    // The item's MODEL is matched against the catalogue's NAME. Both model and maker are required,
    // since either one missing would leave the match too wide.
    const int id = firstIdInQuery(db, selectionOf(item), {L"MANUFACTURER", maker, L"NAME", model});
    Vars catalogue;
    if (id > 0 && LoadObjectVars(db, catalogue, id))
        ObjectOverCatalogue(vars, DesignValues(catalogue));
}

void heaters(CommonDb& db, Vars& vars)
{
    const std::wstring name = PeekText(vars, keys::kName, L"");
    const std::wstring maker = PeekText(vars, L"manufacturer", L"");
    if (name.empty() || maker.empty())
        return;
    Vars catalogue;
    // The look-up goes by maker and name, without the item's query. When it fails, the item keeps
    // its values and the flue refresh may still follow.
    if (LoadObjectByName(db, catalogue, maker, name))
        TakeModelValues(vars, DesignValues(catalogue), false);
}

// The groups whose rules work out figures from the item's own values (a building's heating need, a
// load's hot-water, heating or pool figures).
bool readsCatalogueFigures(const std::wstring& group)
{
    // The comparison is exact, so "BUILDING_VELTAR" is not covered by "BUILDING". A new rule that
    // computes from the item's own values needs its group here, or lacking values are not filled
    // in before it runs.
    for (const wchar_t* g :
         {L"BUILDING", L"BUILDING_HEATING", L"BUILDING_COOLING", L"LOAD_ACS", L"LOAD_RAT", L"LOAD_RBT", L"PISCINA"})
        if (group == g)
            return true;
    return false;
}

// Applies the first rule whose group test matches; true when the item stops.
bool applyRule(SolarObject& item, const std::wstring& group, BatchPrepData& data)
{
    Vars& vars = item.varsDbObj;
    if (group == L"BUILDING" || group == L"BUILDING_HEATING" || group == L"BUILDING_COOLING")
        return BatchBuildingRule(vars, group, data);
    // Only the item with id 10 sets the series for the pass. Any other "FLEXIBLE" item matches no
    // later test and ends at the final return false.
    if (group == L"FLEXIBLE" && item.id == 10) {
        if (data.fromWizard)
            vars.Set(keys::kName, data.nameAuto);
        const std::wstring serie = PeekText(vars, keys::kSerie, L"");
        // An empty series leaves the one already held. PreparaDatiBatch writes the final value
        // into the pipes after the walk.
        if (!serie.empty())
            data.serieFlex = serie;
        return false;
    }
    if (group == L"LOAD_ACS")
        return BatchHotWaterRule(vars, data);
    if (group == L"CIRCUNIT") {
        BatchCircuitRule(vars, data);
        return false;
    }
    // This is a substring test, so it catches every group containing either word. A new group with
    // "TANK" in its name needs its own test above this line to get a different rule.
    if (group.find(L"TANK") != std::wstring::npos || group.find(L"SOLARCOLL") != std::wstring::npos)
        return tanksAndCollectors(vars, data);
    if (group == L"GLYCOL")
        BatchGlycolRule(vars, data);
    else if (group == L"LOAD_RAT" || group == L"LOAD_RBT")
        BatchHeatingLoadRule(vars, group, data);
    else if (group == L"PISCINA")
        BatchPoolRule(vars, data);
    else if (group == L"SATELLITI_TARQ")
        satelliteUnits(*data.db, item, vars);
    else if (group == L"BUILDING_VELTAR")
        veltarBuilding(*data.db, item, vars);
    else if (group == L"MICROFORATO_DXSX")
        perforatedDuct(*data.db, item, vars);
    else if (group == L"HEATER" || group == L"HEATPUMP")
        heaters(*data.db, vars);
    return false;
}

} // namespace

bool IsBatchFromWizard(const Vars& projectVars)
{
    // Returns the first entry whose name matches, and an empty text when there is none, so a
    // missing template_reference is treated like an empty one.
    auto valueOf = [&projectVars](const wchar_t* name) {
        for (size_t i = 0; i < projectVars.names.size(); ++i)
            if (EqualsNoCase(projectVars.names[i], name))
                return projectVars.values[i];
        return std::wstring();
    };
    const std::wstring reference = valueOf(L"template_reference");
    return valueOf(L"templateid") == kWizardTemplate && (reference.empty() || reference == kWizardTemplate);
}

std::wstring BatchGroupFromQuery(const std::wstring& query)
{
    // A query that ends with blanks or ';' still ends with its last quoted value; one that ends
    // with anything else (ORDER BY, a sub-query) has no group rather than a wrong one.
    size_t end = query.size();
    while (end > 0 && (query[end - 1] == L' ' || query[end - 1] == L'\t' || query[end - 1] == L';' ||
                       query[end - 1] == L'\r' || query[end - 1] == L'\n'))
        --end;
    // At least two characters must remain, otherwise end - 2 below would wrap around. A lone
    // apostrophe therefore gives no group.
    if (end < 2 || query[end - 1] != L'\'')
        return std::wstring();
    // The search starts just before the closing apostrophe. For "x='TANK';" end is 8 and open is
    // 2, so the result is the 4 characters from index 3: "TANK".
    const size_t open = query.rfind(L'\'', end - 2);
    if (open == std::wstring::npos)
        return std::wstring();
    return query.substr(open + 1, end - 2 - open);
}

std::wstring PeekText(const Vars& vars, const std::wstring& name, const std::wstring& fallback)
{
    const std::wstring* value = vars.FindNoCase(name);
    return value ? *value : fallback;
}

float PeekFloat(const Vars& vars, const std::wstring& name, float fallback)
{
    const std::wstring* value = vars.FindNoCase(name);
    // The fallback serves only a missing entry. One that is present but empty still goes through
    // ReadLeadingDecimal.
    return value ? static_cast<float>(ReadLeadingDecimal(*value)) : fallback;
}

void SetKeepingSpelling(Vars& vars, const std::wstring& name, const std::wstring& value)
{
    if (const int at = vars.IndexOfNoCase(name); at >= 0)
        vars.values[static_cast<size_t>(at)] = value;
    else
        vars.Set(name, value);
}

void SetOverridingCase(Vars& vars, const std::wstring& name, const std::wstring& value)
{
    // Walking backwards keeps the indexes still to be visited valid after an erase. The entry with
    // the exact spelling is kept for Set to overwrite.
    for (size_t i = vars.names.size(); i-- > 0;)
        if (vars.names[i] != name && EqualsNoCase(vars.names[i], name)) {
            // names and values are parallel lists, so both must lose the same index or every later
            // value would belong to the wrong name.
            vars.names.erase(vars.names.begin() + static_cast<std::ptrdiff_t>(i));
            vars.values.erase(vars.values.begin() + static_cast<std::ptrdiff_t>(i));
        }
    vars.Set(name, value);
}

void ObjectOverCatalogue(Vars& vars, const Vars& catalogue)
{
    // Work goes on in a copy, because the loop still reads vars and catalogue must stay unchanged.
    // With "POWER" = "5" in the catalogue and "Power" = "" in the object, the result holds only
    // "Power", empty.
    Vars merged(catalogue);
    for (int i = 0; i < vars.Count(); ++i)
        if (!vars.names[i].empty())
            SetOverridingCase(merged, vars.names[i], vars.values[i]);
    vars = merged;
}

int SolarDoc::PreparaDatiBatch(bool fromWizard, const RunContext& context)
{
    // Must stand before the first catalogue access; it lives until the return, so the steps after
    // the walk also read "objects".
    CurrentTableGuard table(context.db, L"objects");
    BatchPrepData data;
    data.db = &context.db;
    data.fromWizard = fromWizard;
    data.isPyrx = typeKey == subtype::kPyrx;
    data.nameAuto = GetLanguageString(txt::Automatic);
    if (data.isPyrx) {
        ReservedNames()[GetLanguageString(txt::FluePipeByCalculation)] = 1;
        ReservedNames()[GetLanguageString(txt::ChimneyByCalculation)] = 1;
    }

    // One pass in list order, with data carrying results from item to item. A glycol item standing
    // before its circuit is therefore handled with the values data holds at that point.
    for (SolarObject* item : items) {
        if (!item || item->id == 0)
            continue;
        const std::wstring group = BatchGroupFromQuery(item->query);
        // The rules that work out a building's or a load's figures read the item's own values: what
        // it lacks (an item dropped from the catalogue and saved before its page was passed) is its
        // catalogue item's, never a default.
        if (readsCatalogueFigures(group))
            TakeLackingValues(item->varsDbObj, ItemCatalogueValues(context.db, *item));
        // A stop skips only this item's flue refresh; the walk goes on with the next item.
        const bool stops = applyRule(*item, group, data);
        if (!stops && data.isPyrx)
            BatchFlueRefreshObject(*item, data);
    }
    if (data.isPyrx)
        BatchFlueAfterWalk(*this, data);

    // The summary values are written on every run, so figures from an earlier run are replaced,
    // with 0 where no rule supplied one. The pool fraction is always 0.
    projectVars.Set(keys::kWebPowerACS, FormatFloatPrec(data.webPowerACS, 1));
    projectVars.Set(keys::kWebPowerRIS, FormatFloatPrec(data.webPowerRIS, 1));
    projectVars.Set(keys::kWebPowerPSC, FormatFloatPrec(data.webPowerPSC, 1));
    projectVars.Set(keys::kWebFrazACS, FormatFloatPrec(data.webFrazACS, 1));
    projectVars.Set(keys::kWebFrazRIS, FormatFloatPrec(data.webFrazRIS, 1));
    projectVars.Set(keys::kWebFrazPSC, FormatFloatPrec(0.0f, 1));

    // Done after the walk, when serieFlex has its final value. The pipes found all receive the
    // same series, which is empty when no item supplied one.
    std::vector<SolarObject*> pipes;
    FindObjectsByVar(this, keys::kGroup, L"FLEX", pipes, true);
    for (SolarObject* pipe : pipes)
        pipe->varsDbObj.Set(keys::kSerieWeb, data.serieFlex);
    return 1;
}
