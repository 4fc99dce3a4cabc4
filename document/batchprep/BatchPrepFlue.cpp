// Flue-system refresh of the preparation pass: each placed item from its catalogue entry, then the
// chimney segments, connection pipes and fuel constituents.

#include "core/ItemKeys.h"
#include "core/texts/FrontView_1741.h"
#include "core/texts/SideView.h"
#include "core/texts/TopView.h"
#include "document/batchprep/BatchPrep.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/FilterSql.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/objects/ItemCatalogue.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// Loss coefficient and angle of the fitting element named name (GROUP "ELEMENT", SOLAR_TYPE kind)
// written as coeffName and angleName; nothing when the element is missing.
void copyElementCoefficients(CommonDb& db, Vars& vars, const wchar_t* kind, const std::wstring& name, const std::wstring& coeffName,
                             const std::wstring& angleName)
{
    Vars element;
    if (!LoadObjectByPairs(db, element,
                           {keys::kGroup, L"ELEMENT", keys::kSolarType, kind, keys::kName, name}) ||
        element.IsEmpty())
        return;
    // An element found without one of these values still writes the variable, as empty text.
    vars.Set(coeffName, element.Get(keys::kCoeff, L""));
    vars.Set(angleName, element.Get(keys::kAngle, L""));
}

// The elbow data of the bend variable named bend, when it holds a name.
void copyElbow(CommonDb& db, Vars& vars, const std::wstring& bend)
{
    const int at = vars.IndexOf(bend);
    if (at < 0 || vars.values[at].empty())
        return;
    // Taken as a copy because the call below adds variables to the same set, which can move the
    // stored values. For CURVA_SPOST it writes CURVA_SPOST_COEFF and CURVA_SPOST_ANGLE.
    const std::wstring name = vars.values[at];
    copyElementCoefficients(db, vars, L"ELEM_ELBOW", name, bend + L"_COEFF", bend + L"_ANGLE");
}

// The first terminal found is the model: every segment takes over its whole variable set except
// its own rise and length. Without a terminal the segments stay as they are.
void chimneySegments(CommonDb& db, SolarDoc& sub)
{
    std::vector<SolarObject*> terminals;
    SolarDoc::FindObjectsByVar(&sub, keys::kSolarType, L"PYRX_CHIM_SEGM_TER", terminals, true);
    if (terminals.empty())
        return;
    SolarObject* terminal = terminals.front();
    std::vector<SolarObject*> segments;
    SolarDoc::FindObjectsByVar(&sub, keys::kSolarType, L"PYRX_CHIM_SEGM", segments, true);
    for (SolarObject* segment : segments) {
        // Each floor keeps its own rise and length; one it lacks (a module saved before its page
        // was passed) is its catalogue item's, never an empty one.
        Vars own;
        // Looked up before the segment's variables are replaced below, since the lookup starts
        // from the segment itself.
        const Vars catalogue = ItemCatalogueValues(db, *segment);
        for (const wchar_t* key : {keys::kAltezza, keys::kSviluppo}) {
            const std::wstring* value = segment->varsDbObj.FindNoCase(key);
            if (!value)
                value = catalogue.FindNoCase(key);
            // A key that neither the segment nor its catalogue item has is left out of own, so the
            // terminal's value stays after the merge.
            if (value)
                own.Set(key, *value);
        }
        segment->varsDbObj = terminal->varsDbObj;
        segment->varsDbObj.Merge(own);
    }
    // Done after the loop, so the elbow data read here goes to the terminal alone and not into the
    // segments copied from it.
    copyElbow(db, terminal->varsDbObj, L"CURVA_SPOST");
}

// Every pipe gets the data of its drawing configuration; only the first one found also gets the
// view titles and elbow data, and serves as the model for the PYRX_CONN_PIPE_A items.
void connectionPipes(CommonDb& db, SolarDoc& sub)
{
    std::vector<SolarObject*> pipes;
    SolarDoc::FindObjectsByVar(&sub, keys::kSolarType, L"PYRX_CONN_PIPE", pipes, true);
    bool first = true;
    for (SolarObject* pipe : pipes) {
        Vars& vars = pipe->varsDbObj;
        const std::wstring configuration = PeekText(vars, keys::kConfDraw, L"");
        const std::wstring maker = PeekText(vars, keys::kManufacturer, L"");
        if (!configuration.empty() && !maker.empty()) {
            // The configuration is looked up as the name of an item of the pipe's maker. The
            // prefix keeps that item's variables apart from the pipe's own: its NAME, for example,
            // arrives as CONF_DRAW_NAME.
            const int id = FindObjid(db, maker, configuration);
            Vars item;
            if (id > 0 && LoadObjectVars(db, item, id))
                for (int i = 0; i < item.Count(); ++i)
                    vars.Set(L"CONF_DRAW_" + item.names[i], item.values[i]);
        }
        if (!first)
            continue;
        first = false;
        std::vector<SolarObject*> added;
        SolarDoc::FindObjectsByVar(&sub, keys::kSolarType, L"PYRX_CONN_PIPE_A", added, true);
        // The copy is taken after the configuration data was added but before the view titles and
        // elbow data, so these items do not receive the latter.
        for (SolarObject* other : added)
            other->varsDbObj = vars;
        vars.Set(L"VIEW1", GetLanguageString(txt::FrontView_1741));
        vars.Set(L"VIEW2", GetLanguageString(txt::SideView));
        vars.Set(L"VIEW3", GetLanguageString(txt::TopView));
        copyElbow(db, vars, L"CURVA_SPOST1");
        copyElbow(db, vars, L"CURVA_SPOST2");
    }
}

void fuelConstituents(CommonDb& db, SolarDoc& sub)
{
    std::vector<SolarObject*> fuels;
    SolarDoc::FindObjectsByVar(&sub, keys::kSolarType, L"PYRX_FUEL", fuels, true);
    if (fuels.empty())
        return;
    Vars& fuel = fuels.front()->varsDbObj;
    const std::wstring fraction = PeekText(fuel, keys::kFraction, L"");
    if (fraction.empty())
        return;
    StringArray items;
    // The list must split into whole pairs: four items pass, three leave the fuel unchanged. The
    // items are only counted here; the names used below come from the catalogue group.
    if (!SplitList(fraction, L",;)", false, items) || items.size() < 2 || items.size() % 2 != 0)
        return;
    StringArray names;
    if (!GetDistinctValues(db, names, keys::kName, {keys::kGroup, L"COSTITUE"}))
        return;
    // Every constituent's variables read at once.
    std::unordered_map<std::wstring, Vars> byName;
    // When the bulk read fails, and for an empty name, the loop falls back to loading that
    // constituent by itself.
    const bool all = LoadObjectsByKey(db, keys::kGroup, L"COSTITUE", keys::kName, byName);
    for (const std::wstring& name : names) {
        Vars constituent;
        if (all && !name.empty()) {
            const auto found = byName.find(name);
            if (found == byName.end())
                continue;
            // Moving is possible because the names are distinct, so each entry is used once.
            constituent = std::move(found->second);
        } else if (!LoadObjectByPairs(db, constituent, {keys::kGroup, L"COSTITUE", keys::kName, name})) {
            continue;
        }
        for (int i = 0; i < constituent.Count(); ++i)
            fuel.Set(name + L"_" + constituent.names[i], constituent.values[i]);
    }
}

} // namespace

// The query and the tee data are written first, even for an item without a name. The catalogue
// entry then becomes the base and the item's non-empty values go over it, so those two results
// survive the refresh.
void BatchFlueRefreshObject(SolarObject& item, BatchPrepData& data)
{
    CommonDb& db = *data.db;
    Vars& vars = item.varsDbObj;
    const std::wstring name = PeekText(vars, keys::kName, L"");
    const std::wstring maker = PeekText(vars, keys::kManufacturer, L"");

    if (item.object && item.object->vars.Contains(keys::kQueryName)) {
        // Starts from the object's query and not from the item's copy, so a repeated pass does not
        // append the wall condition twice.
        std::wstring query = item.object->vars.Read().values[item.object->vars.IndexOf(keys::kQueryName)];
        if (!query.empty()) {
            const std::wstring wall = PeekText(vars, keys::kWall, L"");
            // INTERSECT keeps only the objids that the query returns and that also have this WALL
            // value.
            if (!wall.empty())
                query += L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='WALL' AND varvalue=" +
                         QuoteSqlText(wall);
            vars.Set(keys::kQueryName, query);
        }
    }

    const int joint = vars.IndexOf(keys::kRaccordo);
    if (joint >= 0 && !vars.values[joint].empty()) {
        const std::wstring tee = vars.values[joint];
        copyElementCoefficients(db, vars, L"ELEM_TEE", tee, L"RACCORDO_COEFF", L"RACCORDO_ANGLE");
    }

    if (name.empty())
        return;
    // An item that names its maker is refreshed only from that maker's item of the same name:
    // another maker's item of that name must not replace its data.
    const int id = maker.empty() ? FindObjidByName(db, name) : FindObjid(db, maker, name);
    Vars catalogue;
    if (id <= 0 || !LoadObjectVars(db, catalogue, id))
        return;
    // An empty value of the item does not hide the catalogue's; when no entry was found above, the
    // item keeps its variables untouched.
    catalogue.MergeNonEmpty(vars);
    vars = std::move(catalogue);
}

// The steps copy from the first terminal and the first pipe to other items, so those two must
// already be refreshed: a later change to them would not reach the copies.
void BatchFlueAfterWalk(SolarDoc& sub, BatchPrepData& data)
{
    CommonDb& db = *data.db;
    chimneySegments(db, sub);
    connectionPipes(db, sub);
    fuelConstituents(db, sub);
}
