// A wizard page's recalculation while the user types: the generic cases (filter cascade, product
// choice, copies of maximum values, curve cells, the item load of a cell) and the families of the
// page kinds (chimney geometry, assembly configuration, generators and fuels, hot water,
// buildings and climate, solar surfaces, pools, heat-transfer fluids).

#include "calcui/wizard/model/CombustionLibrary.h"
#include "calcui/wizard/model/WizardModel.h"
#include "catalogue/ClimateKeys.h"
#include "core/ItemKeys.h"

#include "catalogue/Climate.h"
#include "catalogue/CommonDb.h"
#include "catalogue/FluidMixture.h"
#include "catalogue/ItemValues.h"
#include "catalogue/Items.h"
#include "catalogue/Towns.h"
#include "catalogue/Units.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/maths/Hydraulics.h"
#include "core/maths/SunPosition.h"
#include "core/maths/TableInterp.h"
#include "core/texts/FlueGasFiguresCannot.h"
#include "core/texts/FlueSideCurvesWere.h"
#include "core/texts/Generico.h"
#include "core/texts/GlycolFractionOutsideRange.h"
#include "core/texts/IsOrEmptyValue.h"
#include "core/texts/ItemNotFoundInCatalogueValues.h"
#include "core/texts/JanJanJanJan.h"
#include "core/texts/MondayTuesdayWednesdayThursday.h"
#include "core/texts/MoreThanOneFuel.h"
#include "core/texts/NoFuelInProject.h"
#include "core/texts/Percent.h"
#include "core/texts/ShareOfDailyVolume.h"
#include "core/texts/Text0112.h"
#include "core/texts/UnknownOrientationAzimuth0.h"
#include "core/texts/UseOfEachHour.h"
#include "core/texts/WeeklyUsePattern.h"
#include "core/texts/YearlyUsePattern.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <algorithm>
#include <cmath>

namespace
{

// Nested events deeper than this are a loop in the form's dependencies, not a cascade.
constexpr int kMaxCascadeDepth = 24;

const int kDaysOfMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const wchar_t* const kMonths[12] = {L"gennaio", L"febbraio", L"marzo",     L"aprile",  L"maggio",   L"giugno",
                                    L"luglio",  L"agosto",   L"settembre", L"ottobre", L"novembre", L"dicembre"};
const wchar_t* const kWeekdays[7] = {L"lunedi",  L"martedi", L"mercoledi", L"giovedi",
                                     L"venerdi", L"sabato",  L"domenica"};
const wchar_t* const kStandardMethod = L"Calcolo secondo stime di consumo standard";

bool isOneOf(const std::wstring& text, std::initializer_list<const wchar_t*> list)
{
    for (const wchar_t* item : list)
        if (text == item)
            return true;
    return false;
}

} // namespace

void WizardPage::setText(const std::wstring& id, const std::wstring& text)
{
    GridCell* cell = grid ? grid->FindCell(id) : nullptr;
    if (!cell)
        return;
    if (text.empty())
        grid->CellSetValue(*cell, text);
    else
        grid->SetValue(id, text);
}

void WizardPage::setFloatText(const std::wstring& id, float value)
{
    if (grid)
        grid->SetFloat(id, value);
}

void WizardPage::fillFrom(Vars& vars, const std::wstring& prefix)
{
    // Only the cells the variables name change; the rest of the page keeps what it shows. Names
    // compare as the variable set compares them: the town's "sea_level" fills the cell SEA_LEVEL.
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring name = prefix + vars.names[i];
        for (const auto& cell : grid->cells) {
            const std::wstring& id = cell->attributes.texts[GA_ID];
            if (!id.empty() && EqualsNoCase(id, name)) {
                setText(id, vars.values[i]);
                break;
            }
        }
    }
}

void WizardPage::redispatch(const std::wstring& id)
{
    if (GridCell* cell = grid ? grid->FindCell(id) : nullptr)
        Recalculate(cell);
}

void WizardPage::OnGridEvent(CGridWnd& form, int code, GridCell* cell)
{
    if (&form != grid || !cell || code < 1 || code > 5 || busy)
        return;
    const std::wstring id = cell->attributes.texts[GA_ID];
    // Only edits recalculate; a double click opens a curve cell's editor. Selecting or
    // right-clicking a cell changes nothing.
    if (code == 5) {
        if (id.size() >= 5 && id.compare(0, 4, L"map_") == 0)
            curveCell(*cell, id);
        return;
    }
    if (code > 2)
        return;
    Recalculate(cell);
}

void WizardPage::Recalculate(GridCell* cell)
{
    if (!cell || !grid || busy)
        return;
    if (m_depth >= kMaxCascadeDepth) {
        WriteLog(L"ERROR - wizard page {}: the recalculation of {} goes on without end; stopped", pagePath,
                 cell->attributes.texts[GA_ID]);
        return;
    }
    ++m_depth;
    const std::wstring id = cell->attributes.texts[GA_ID];
    cellStage(*cell, id);
    kindStage(*cell, id, Kind());
    tailStage(*cell, id);
    --m_depth;
}

// --- stage 1: the event cell ---------------------------------------------------------------------

void WizardPage::developedLength(bool evenStraight)
{
    if (!grid->FindCell(keys::kSviluppo))
        return;
    const float h = GetCellFloat(keys::kAltezza);
    const bool on = static_cast<int>(ReadLeadingDouble(grid->GetValue(keys::kEnableSpost))) == 1;
    if (on) {
        bendLookup();
        const float s = GetCellFloat(keys::kSpost);
        float a = edited ? edited->GetFloat(keys::kCurvaSpostAngle, 0.0f) : 0.0f;
        if (a == 0.0f)
            a = 0.0001f;
        const float r = a / 180.0f * 3.14159265359f;
        const float l = s / std::sin(r);
        setFloatText(keys::kSviluppo, (1.0f - std::cos(r)) * l + h);
    } else if (evenStraight) {
        setFloatText(keys::kSviluppo, h);
    }
}

void WizardPage::cellStage(GridCell& cell, const std::wstring& id)
{
    if (!filterNames.empty() && ContainsText(id, filterNames)) {
        filterCascade();
        return;
    }
    if (id == keys::kName) {
        productChoice();
        return;
    }
    if (id == keys::kEnableSpost) {
        const std::wstring on = grid->GetValue(keys::kEnableSpost);
        if (on == L"1") {
            for (const wchar_t* q : {L"QTYELEM_C0", L"QTYELEM_C1", L"QTYELEM_C2", L"QTYELEM_C3"})
                setText(q, L"0");
        } else if (on == L"0") {
            for (const wchar_t* q : {L"ALTEZZA_HI", L"SPOST", L"SVILUPPO1", L"SVILUPPO2", L"SVILUPPO3"})
                setText(q, L"0");
            for (const wchar_t* q : {L"CURVA_SPOST", L"CURVA_SPOST1", L"CURVA_SPOST2"})
                setText(q, L"");
        }
        // The developed length follows the switch: a straight section is as long as it is high,
        // an offset one gets its bends' length back.
        if (on == L"1" || on == L"0")
            developedLength(true);
        return;
    }
    if (id == keys::kAltezza || id == keys::kCurvaSpost || id == keys::kSpost) {
        developedLength(id == keys::kAltezza);
        return;
    }
    if (id == L"SEC_ALTEZZA") {
        if (grid->FindCell(L"SEC_SVILUPPO"))
            setText(L"SEC_SVILUPPO", grid->GetValue(L"SEC_ALTEZZA"));
        return;
    }
    if (id == L"copyMAXtoMIN") {
        for (const auto& c : grid->cells) {
            const std::wstring cid = c->attributes.texts[GA_ID];
            if (cid.find(L"_MAX") == std::wstring::npos)
                continue;
            std::wstring target = cid;
            for (size_t p = target.find(L"_MAX"); p != std::wstring::npos; p = target.find(L"_MAX", p + 4))
                target.replace(p, 4, L"_MIN");
            if (grid->FindCell(target))
                setText(target, grid->GetValue(cid));
        }
        return;
    }
    if (loaded && (id == L"PREVAL_MIN" || id == keys::kPrevalMax)) {
        curvePreset(id, L"PREVAL", L"B");
        return;
    }
    if (loaded && (id == L"PRESS_MIN" || id == keys::kPressMax)) {
        curvePreset(id, L"PRESS", L"B");
        return;
    }
    if (loaded && (id == L"TEMP_FUMI_MIN" || id == keys::kTempFumiMax)) {
        curvePreset(id, L"TEMP_FUMI", L"Y");
        return;
    }
    if (id.size() >= 5 && id.compare(0, 4, L"map_") == 0)
        curveCell(cell, id);
}

void WizardPage::filterCascade()
{
    const std::wstring base = FirstNotEmpty({pageVars ? pageVars->Get(keys::kQueryName, L"") : L"", query});
    if (base.empty())
        return;
    Vars none;
    for (size_t i = 0; i < filterNames.size(); ++i) {
        GridCell* cell = grid->FindCell(filterNames[i]);
        if (!cell)
            continue;
        const std::wstring current = grid->GetValue(filterNames[i]);
        const std::wstring sel =
            i == 0 ? base : InlineQuery(grid->BuildChoicesQuery(static_cast<int>(i) - 1, base, &filterNames, &none));
        GetDistinctLocalizedValues(context.db, cell->choices, sel, filterNames[i], {});
        const std::wstring list = cell->choices.GetLabel();
        if (!current.empty())
            grid->CellSetChoices(*cell, list, current, true);
        else
            grid->CellSelectChoice(*cell, 0, list);
    }
    const std::wstring all = InlineQuery(grid->BuildChoicesQuery(-2, base, &filterNames, &none));
    m_pageRecords.Set(keys::kQueryName, all);
    GridCell* name = grid->FindCell(keys::kName);
    if (!name)
        return;
    std::wstring list;
    const std::wstring optimize = name->attributes.texts[GA_STROPTIMIZE];
    if ((!sheet || sheet->mode != kModeToQuote) && !optimize.empty() && IsReservedName(optimize))
        list = optimize + L"\n";
    GetDistinctLocalizedValues(context.db, name->choices, all, keys::kName, {});
    list += name->choices.GetLabel();
    const std::wstring chosen = edited ? edited->Get(keys::kName, L"") : std::wstring();
    if (!chosen.empty() && list.find(chosen + L"\n") != std::wstring::npos)
        grid->CellSetChoices(*name, list, chosen, false);
    else
        grid->CellSelectChoice(*name, 0, list);
}

void WizardPage::productChoice()
{
    Vars item;
    if (!LoadObjectByName(context.db, item, grid->GetValue(keys::kManufacturer), grid->GetValue(keys::kName))) {
        const std::wstring name = grid->GetValue(keys::kName);
        if (!name.empty() && !IsReservedName(name))
            setStatus(WizardText(txt::ItemNotFoundInCatalogueValues, name));
        return;
    }
    // The model's values under the keys the page reads; what the model does not define stays as
    // the page shows it where it is a design value (a collector's tilt, azimuth and count, a pipe's
    // lengths: no property of the model shown before), and so does the place of a building the
    // page shows in a town. A property of the model shown before that this one lacks goes with it.
    Vars model = DesignValues(item);
    const bool keepPlace = grid->FindCell(keys::kTown) && !Trim(grid->GetValue(keys::kTown)).empty();
    // A design choice the page shows (a building's place, a duct's lengths, a field's tilt) stays.
    const auto kept = [this, keepPlace](const std::wstring& id) {
        if (!IsDesignChoice(id))
            return false;
        if (IsPlaceKey(id))
            return keepPlace;
        return grid->FindCell(id) && !Trim(grid->GetValue(id)).empty();
    };
    Vars shown;
    for (size_t i = 0; i < model.names.size(); ++i)
        if (!kept(model.names[i]))
            shown.Set(model.names[i], model.values[i]);
    const Vars before = m_shownModel;
    grid->ReadVars(&shown, L"",
                   [&before, &kept](const std::wstring& id) { return kept(id) || !before.FindNoCase(id); });
    m_shownModel = DesignValues(item);
    // A heated building's power follows the design temperature of the town it keeps.
    if (GridCell* outside = grid->FindCell(keys::kProjTemp); outside && grid->FindCell(keys::kPowHeat))
        Recalculate(outside);
    for (const auto& c : grid->cells) {
        const std::wstring cid = c->attributes.texts[GA_ID];
        if (!cid.empty() && !c->attributes.texts[GA_QUERYNAME].empty())
            FillChoicesFromQuery(cid, c->attributes.texts[GA_QUERYNAME]);
    }
}

void WizardPage::curveCell(GridCell& cell, const std::wstring& id)
{
    const std::wstring target = id.substr(4);
    const CurveEditorFn& editor = WizardCurveEditor();
    if (!editor)
        return;
    const auto& t = cell.attributes.texts;
    CurveRequest request;
    request.rowList = t[GA_MAP_ROW];
    request.colList = t[GA_MAP_COL];
    request.title = t[GA_TEXT];
    request.legend = t[GA_MAP_LEGEND];
    if (!t[GA_READONLY].empty())
        request.readOnly = WizardFalseWord(t[GA_READONLY]) ? 0 : 1;
    request.columnData = WizardTrueWord(t[GA_MAP_COL_DATA]);
    request.hideGraph = WizardTrueWord(t[GA_MAP_HIDE_GRAPH]);
    request.ticks = WizardTrueWord(t[GA_BTICKS]);
    request.curve = grid->GetValue(target);
    std::wstring result;
    if (editor(request, result))
        setText(target, result);
}

void WizardPage::curvePreset(const std::wstring& id, const wchar_t* family, const wchar_t* curve)
{
    const std::wstring suffix = id.size() > 4 ? id.substr(id.size() - 4) : std::wstring();
    if (suffix != L"_MIN" && suffix != L"_MAX")
        return;
    const std::wstring curveId = std::wstring(curve) + suffix;
    GridCell* map = grid->FindCell(L"map_" + curveId);
    if (!map)
        return;
    GridRow* row = grid->FindRow(map->top);
    if (!row || grid->IsTrue(row->attributes.texts[GA_VISIBLE]) != 1)
        return;
    const std::wstring kind = Kind();
    const std::wstring fam = family;
    if (fam == L"PREVAL") {
        const float p = GetCellFloat(id);
        if (p <= 0)
            return;
        setText(curveId, L"(" + FloatToTextG(p * -10.75f) + L",0," + FloatToTextG(p * 9.75f) + L",0,0)");
        if (kind != L"Cappa")
            notice = GetLanguageString(txt::FlueSideCurvesWere);
    } else if (fam == L"PRESS") {
        const float p = GetCellFloat(id);
        if (p <= 0)
            return;
        setText(curveId, L"(0,0," + FloatToTextG(p) + L",0,0)");
        if (kind != L"Cappa")
            notice = GetLanguageString(txt::FlueSideCurvesWere);
    } else {
        const float t = GetCellFloat(id) - 273.15f;
        if (t <= 0)
            return;
        setText(curveId, L"(" + FloatToTextG(t) + L",0,0)");
        notice = GetLanguageString(txt::FlueSideCurvesWere);
    }
}

// --- stage 2: the page kind ----------------------------------------------------------------------

void WizardPage::kindStage(GridCell& cell, const std::wstring& id, const std::wstring& kind)
{
    if (isOneOf(kind, {L"Building", L"Building_heating", L"Pyrx_Building"}))
        buildingFamily(id);
    else if (kind == L"SwimmingPool")
        poolFamily(id);
    else if (kind == L"Rat" || kind == L"Rbt")
        loadPatternFamily(id);
    else if (kind == L"SolarColl" || kind == L"SolarCollTank")
        solarSurfaceFamily(id);
    else if (isOneOf(kind, {L"Acs", L"Radiant_Floor", L"Radiator", L"Swimming_Pool"}))
        hotWaterFamily(cell, id);
    // The shipped catalogue names its fluid page "Liquid".
    else if (kind == L"Glycol" || kind == L"Liquid")
        glycolFamily(id);
    // The shipped catalogue names its fuel page "Fuel" and its boiler page "Boiler".
    else if (kind == L"Pyrx_Fuel" || kind == L"Fuel")
        fuelFamily(id);
    else if (isOneOf(kind, {L"TypeC", L"Cappa", L"TypeB", L"BoilerStd", L"ClosedFireplace", L"Generator", L"Boiler"}))
        generatorFamily(id, kind);
    else if (kind == L"OpenFireplace")
        openFireplaceFamily(id);
    else if (kind.find(L"_infoProject") != std::wstring::npos)
        configurationFamily(id);
    else if (isOneOf(kind, {L"ChimneyTerm", L"Chimney", L"ChimneyCoax", L"ChimneyTermCoax", L"ChimneyCcr",
                            L"ChimneyCcrTerm", L"ChimneyShunt", L"ChimneyShuntTerm", L"ChimneyBal", L"ChimneyBalTerm"}))
        chimneyFamily(id);
}

// --- chimney geometry and assembly configuration -------------------------------------------------

void WizardPage::bendLookup()
{
    const std::wstring bend = grid->GetValue(keys::kCurvaSpost);
    if (bend.empty() || !edited)
        return;
    Vars item;
    if (!LoadObjectByPairs(context.db, item,
                           {keys::kGroup, L"ELEMENT", keys::kSolarType, L"ELEM_ELBOW", keys::kName, bend}))
        return;
    edited->Set(keys::kCurvaSpostCoeff, item.Get(keys::kCoeff, L""));
    edited->Set(keys::kCurvaSpostAngle, item.Get(keys::kAngle, L""));
}

void WizardPage::chimneyFamily(const std::wstring& id)
{
    if (id == keys::kRaccordo) {
        const std::wstring tee = grid->GetValue(keys::kRaccordo);
        Vars item;
        if (!tee.empty() && edited &&
            LoadObjectByPairs(context.db, item,
                              {keys::kGroup, L"ELEMENT", keys::kSolarType, L"ELEM_TEE", keys::kName, tee})) {
            edited->Set(L"RACCORDO_COEFF", item.Get(keys::kCoeff, L""));
            edited->Set(keys::kRaccordoAngle, item.Get(keys::kAngle, L""));
        }
    } else if (id == keys::kCurvaSpost) {
        bendLookup();
    }
}

void WizardPage::configurationFamily(const std::wstring& id)
{
    if (id == keys::kName) {
        FillConfDrawChoices(L"CONF_DRAW");
        return;
    }
    if (id != keys::kConfDraw)
        return;
    const std::wstring conf = grid->GetValue(keys::kConfDraw);
    if (conf.empty() || conf == L" " || !edited)
        return;
    Vars item;
    if (!LoadObjectByPairs(context.db, item,
                           {keys::kGroup, L"CONF_DRAW", keys::kSolarType, L"CONF_DRAW", keys::kName, conf}))
        return;
    if (item.Get(keys::kConfFile, L"").empty())
        return;
    edited->Set(keys::kConfFile, item.Get(keys::kConfFile, L""));
    edited->Set(keys::kConfPosizione, item.Get(keys::kConfPosizione, L""));
    edited->Set(keys::kConfConfToll, item.Get(L"CONF_TOLL", L""));
    edited->Set(keys::kConfConfTollTt, item.Get(L"CONF_TOLL_TT", L""));
}

// --- generators, fuels and combustion ------------------------------------------------------------

void WizardPage::generatorFamily(const std::wstring& id, const std::wstring& kind)
{
    if (isOneOf(id, {L"REND_MIN", L"POT_UTIL_MIN", L"PERD_MIN", L"CO2_MIN"}))
        CalcolaFumiGeneratore(L"MIN");
    else if (isOneOf(id, {L"REND_MAX", L"POT_UTIL_MAX", L"PERD_MAX", L"CO2_MAX"}))
        CalcolaFumiGeneratore(L"MAX");
    if (kind == L"Generator") {
        if (id == L"TEMP_FUMI_MIN" || id == L"PORT_FUMI_MIN")
            CalcolaFumiGeneratore(L"MIN");
        else if (id == keys::kTempFumiMax || id == keys::kPortFumiMax)
            CalcolaFumiGeneratore(L"MAX");
    } else if (kind == L"ClosedFireplace") {
        if (id == L"O2_MIN")
            CalcolaCO2Generatore(L"MIN");
        else if (id == L"O2_MAX")
            CalcolaCO2Generatore(L"MAX");
    }
}

int WizardPage::fuelItems(std::vector<SolarObject*>& out)
{
    out.clear();
    if (!sub)
        return 0;
    for (SolarObject* item : sub->items)
        if (item && item->object && item->object->vars.Get(keys::kGroup, L"") == L"PYRX_FUEL")
            out.push_back(item);
    if (out.empty())
        setStatus(GetLanguageString(txt::NoFuelInProject));
    else if (out.size() > 1)
        setStatus(GetLanguageString(txt::MoreThanOneFuel));
    return static_cast<int>(out.size());
}

void WizardPage::rememberLimits()
{
    m_savedLimits.clear();
    if (!grid)
        return;
    for (const auto& d : grid->definitions) {
        if (!d->cell)
            continue;
        const std::wstring id = d->cell->attributes.texts[GA_ID];
        if (id.compare(0, 5, L"REND_") == 0 || id.compare(0, 4, L"CO2_") == 0)
            m_savedLimits.push_back({id, d->max, d->maxInternal, d->maxText});
    }
}

void WizardPage::restoreLimit(const std::wstring& id)
{
    GridCell* cell = grid ? grid->FindCell(id) : nullptr;
    if (!cell || !cell->definition)
        return;
    for (const auto& s : m_savedLimits)
        if (s.id == id) {
            cell->definition->max = s.max;
            cell->definition->maxInternal = s.maxInternal;
            cell->definition->maxText = s.maxText;
        }
}

void WizardPage::applyLimit(const std::wstring& id, Vars& result, const std::wstring& limitName)
{
    GridCell* cell = grid ? grid->FindCell(id) : nullptr;
    if (!cell || !cell->definition)
        return;
    const float limit = result.GetFloat(limitName, 0.0f);
    if (!(limit > 0.0f)) {
        // A limit of an earlier fuel or load no longer holds.
        restoreLimit(id);
        return;
    }
    GridId& def = *cell->definition;
    float shown = limit;
    if (def.unit)
        shown = static_cast<float>(limit * def.unit->scale + def.unit->bias);
    def.maxInternal = limit;
    def.max = shown;
    def.maxText = FloatToTextPrec(shown, def.ndecimali);
}

void WizardPage::CalcolaFumiGeneratore(const std::wstring& s)
{
    const float r = GetCellFloat(keys::kRendPrefix + s);
    float p = GetCellFloat(keys::kPotUtilPrefix + s);
    if (r > 0)
        setFloatText(L"POT_FOCO_" + s, p / r);
    else
        setStatus(WizardText(txt::IsOrEmptyValue, (L"REND_" + s)));
    const std::wstring tipology = grid->GetValue(keys::kTipology);
    const bool el = tipology == L"BOILERS_EL";
    const bool ca = tipology == L"BOILERS_CA";
    std::vector<SolarObject*> fuels;
    if (fuelItems(fuels) != 1) {
        restoreLimit(L"REND_" + s);
        restoreLimit(L"CO2_" + s);
        return;
    }
    const float l = GetCellFloat(keys::kPerdPrefix + s);
    float c = GetCellFloat(keys::kCo2Prefix + s);
    if (c == 0.0f)
        c = 1e-8f;
    if (ca && p == 0.0f)
        p = 1.0f;
    Vars result;
    const int ok = CurrentCombustionLibrary().CalcolaPortataTemperatura(r * 100.0f, p / 1000.0f, l * 100.0f, c * 100.0f,
                                                                        &fuels.front()->varsDbObj, &result);
    if (ok) {
        if (r > 0)
            status.clear();
        if (ca) {
            float se = sub ? sub->projectVars.GetFloat(keys::kMethodSe, 1.5f) : 1.5f;
            if (!(se > 0.0f))
                se = 1.5f;
            const float m = result.GetFloat(keys::kMMolMedia, 0.0f);
            const float t = GetCellFloat(keys::kTempFumiPrefix + s);
            const float w = GetCellFloat(keys::kPortFumiPrefix + s);
            const float d = GetCellFloat(keys::kSmokeDiam);
            if (m > 0 && t > 0 && w > 0 && d > 0) {
                const float rho = 101325.0f * m / (8314.0f * t);
                const float a = 0.7853982f * d * d;
                setFloatText(keys::kPressPrefix + s, se * w * w / (2.0f * rho * a * a));
                setFloatText(L"PORT_FUMI_VOL_" + s, w / rho);
            }
            return;
        }
        if (!el) {
            setFloatText(keys::kTempFumiPrefix + s, result.GetFloat(keys::kTempFumi, 0.0f));
            setFloatText(keys::kPortFumiPrefix + s, result.GetFloat(keys::kPortFumi, 0.0f));
        }
        const float m = result.GetFloat(keys::kMMolMedia, 0.0f);
        const float t = GetCellFloat(keys::kTempFumiPrefix + s);
        if (m > 0 && t > 0) {
            const float rho = 101325.0f * m / (8314.0f * t);
            setFloatText(L"PORT_FUMI_VOL_" + s, GetCellFloat(keys::kPortFumiPrefix + s) / rho);
        }
        if (el)
            return;
    } else {
        setStatus(WizardText(txt::FlueGasFiguresCannot, s));
    }
    applyLimit(L"REND_" + s, result, L"LIMITE_SUP_REND");
    applyLimit(L"CO2_" + s, result, L"LIMITE_SUP_CO2");
}

void WizardPage::showDerivedFigures()
{
    if (isOneOf(Kind(), {L"Liquid", L"Glycol"})) {
        // A mixture shows the figures of its fraction as the calculation takes them, whatever its
        // item stored.
        fluidFigures();
        return;
    }
    if (!isOneOf(Kind(), {L"TypeC", L"Cappa", L"TypeB", L"BoilerStd", L"ClosedFireplace", L"Generator", L"Boiler"}))
        return;
    for (const wchar_t* s : {L"MIN", L"MAX"}) {
        const std::wstring state = s;
        const float r = GetCellFloat(keys::kRendPrefix + state);
        if (grid->FindCell(L"POT_FOCO_" + state) && r > 0)
            setFloatText(L"POT_FOCO_" + state, GetCellFloat(keys::kPotUtilPrefix + state) / r);
        // The volume flow at the flue gas's density: its molar mass comes from the fuel's
        // combustion at the page's figures, which themselves stay as read.
        const float w = GetCellFloat(keys::kPortFumiPrefix + state), t = GetCellFloat(keys::kTempFumiPrefix + state);
        std::vector<SolarObject*> fuels;
        const std::wstring said = status; // opening the page says nothing about a missing fuel
        const int fuelCount = fuelItems(fuels);
        status = said;
        if (!grid->FindCell(L"PORT_FUMI_VOL_" + state) || !(w > 0) || !(t > 0) || fuelCount != 1)
            continue;
        float c = GetCellFloat(keys::kCo2Prefix + state);
        if (c == 0.0f)
            c = 1e-8f;
        Vars result;
        if (!CurrentCombustionLibrary().CalcolaPortataTemperatura(
                r * 100.0f, GetCellFloat(keys::kPotUtilPrefix + state) / 1000.0f,
                GetCellFloat(keys::kPerdPrefix + state) * 100.0f, c * 100.0f, &fuels.front()->varsDbObj, &result))
            continue;
        const float m = result.GetFloat(keys::kMMolMedia, 0.0f);
        if (m > 0)
            setFloatText(L"PORT_FUMI_VOL_" + state, w / (101325.0f * m / (8314.0f * t)));
    }
}

void WizardPage::CalcolaCO2Generatore(const std::wstring& s)
{
    std::vector<SolarObject*> fuels;
    if (fuelItems(fuels) != 1) {
        restoreLimit(L"CO2_" + s);
        return;
    }
    const float o = GetCellFloat(keys::kO2Prefix + s);
    Vars result;
    if (CurrentCombustionLibrary().CalcolaCO2(o * 100.0f, &fuels.front()->varsDbObj, &result)) {
        setFloatText(keys::kCo2Prefix + s, result.GetFloat(keys::kCo2, 0.0f));
        status.clear();
    } else
        setStatus(WizardText(txt::FlueGasFiguresCannot, s));
    applyLimit(L"CO2_" + s, result, L"LIMITE_SUP_CO2");
}

void WizardPage::openFireplaceFamily(const std::wstring& id)
{
    if (id == keys::kWidth || id == keys::kHeight) {
        const float w = GetCellFloat(keys::kWidth), h = GetCellFloat(keys::kHeight);
        if (w > 0 && h > 0) {
            setFloatText(L"SUP_CAM", w * h);
            setText(L"FLOWRATE_SPECIFIC", h <= w ? L"0.139" : L"0.167");
        }
    } else if (id == L"FLOWRATE_SPECIFIC" || id == L"SUP_CAM" || id == keys::kSmokeDiam) {
        const float f = GetCellFloat(L"FLOWRATE_SPECIFIC"), a = GetCellFloat(L"SUP_CAM");
        if (f > 0)
            setFloatText(keys::kPortFumiMax, a * f);
        CalcolaFumiGeneratore(L"MAX");
    }
}

void WizardPage::fuelFamily(const std::wstring& id)
{
    if (id != keys::kFraction || !edited)
        return;
    const std::wstring text = grid->GetValue(keys::kFraction);
    StringArray items;
    if (text.empty() || !SplitList(text, L",;)", false, items) || items.size() < 2 || items.size() % 2 != 0)
        return;
    StringArray names;
    if (!GetDistinctValues(context.db, names, keys::kName, {keys::kGroup, L"COSTITUE"}))
        return;
    for (const auto& n : names) {
        Vars item;
        if (!LoadObjectByPairs(context.db, item, {keys::kGroup, L"COSTITUE", keys::kName, n}))
            continue;
        for (size_t i = 0; i < item.names.size(); ++i)
            edited->Set(n + L"_" + item.names[i], item.values[i]);
    }
}

// --- domestic hot water --------------------------------------------------------------------------

void WizardPage::hotWaterYear()
{
    const float g = GetCellFloat(keys::kGgLoadtot);
    float qhw = GetCellFloat(L"QHW_GG");
    const float qpw = GetCellFloat(L"QPW_GG");
    std::wstring ref = grid->GetValue(keys::kAcsRif);
    if (ref.empty())
        ref = kStandardMethod;
    if (ref != kStandardMethod)
        qhw = qpw;
    float annual = 0;
    std::vector<float> profile;
    ParseFloatList(grid->GetValue(L"LOAD_YEAR"), profile);
    if (profile.size() >= 365) {
        size_t day = 0;
        for (int k = 0; k < 12; ++k) {
            float sum = 0;
            for (int d = 0; d < kDaysOfMonth[k]; ++d)
                sum += profile[day++];
            const float m = g * (sum / 100.0f);
            annual += m;
            setFloatText(kMonths[k], m);
            setFloatText(std::wstring(kMonths[k]) + L"_VOL", m / 1000.0f);
            setFloatText(std::wstring(kMonths[k]) + L"_QACS", g > 0 ? m / g * qhw : 0.0f);
        }
        for (const wchar_t* w : kWeekdays) {
            setFloatText(w, g);
            setFloatText(std::wstring(w) + L"_VOL", g / 1000.0f);
        }
    }
    setFloatText(keys::kAnnuale, annual);
    setFloatText(L"annuale_VOL", annual / 1000.0f);
    setFloatText(L"annuale_QACS", g > 0 ? annual / g * qhw : 0.0f);
}

void WizardPage::hotWaterFamily(GridCell& /*cell*/, const std::wstring& id)
{
    if (id == keys::kAcsRif) {
        std::wstring ref = grid->GetValue(keys::kAcsRif);
        if (ref.empty())
            ref = kStandardMethod;
        std::wstring name = grid->GetValue(keys::kName);
        if (name.empty())
            return;
        const std::wstring base = FirstNotEmpty({pageVars ? pageVars->Get(keys::kQueryName, L"") : L"", query});
        if (base.empty() || !IsSingleReadOnlySelect(base))
            return;
        const std::wstring list =
            GetDistinctValuesTextInQuery(context.db, base, keys::kName, {keys::kMethodAcs, ref});
        StringArray lines;
        SplitList(list, L"\r\n", false, lines);
        if (lines.empty())
            return;
        if (!ContainsText(name, lines))
            name = lines.front();
        if (GridCell* n = grid->FindCell(keys::kName))
            grid->CellSetChoices(*n, list, name, false);
        return;
    }
    if (isOneOf(id, {L"NAME", L"numPersone", L"GG_LOAD", L"bLoad_week_h", L"bLoad_year"})) {
        if (id == L"bLoad_week_h" || id == L"bLoad_year") {
            const bool week = id == L"bLoad_week_h";
            const std::wstring target = week ? L"LOAD_WEEK_H" : L"LOAD_YEAR";
            if (const CurveEditorFn& editor = WizardCurveEditor()) {
                CurveRequest request;
                request.rowList = GetLanguageString(week ? txt::MondayTuesdayWednesdayThursday : txt::Percent);
                request.colList = GetLanguageString(week ? txt::Text0112 : txt::JanJanJanJan);
                request.minValue = 0;
                request.maxValue = week ? 10.0f : 100.0f;
                request.title = GetLanguageString(week ? txt::WeeklyUsePattern : txt::YearlyUsePattern);
                request.legend = GetLanguageString(week ? txt::UseOfEachHour : txt::ShareOfDailyVolume);
                request.curve = grid->GetValue(target);
                std::wstring result;
                if (editor(request, result))
                    setText(target, result);
            }
        }
        const float n = GetCellFloat(keys::kNumPersone);
        if (grid->GetValue(keys::kLoadWeekH).empty() || n == 0.0f)
            return;
        if (grid->GetValue(keys::kName) == L"Abitazione." && n > 0)
            setText(keys::kGgLoad, FloatToTextPrec(CalcDhwDailyVolume(n) / n, 4));
        if (id == keys::kName || id == keys::kNumPersone || id == keys::kGgLoad)
            setText(keys::kGgLoadtot, FloatToTextPrec(GetCellFloat(keys::kGgLoad) * n, 1));
        return;
    }
    if (id == L"LOAD_YEAR") {
        hotWaterYear();
        return;
    }
    if (isOneOf(id, {L"GG_LOADTOT", L"tempACS", L"tempAfredda"})) {
        float q = (GetCellFloat(keys::kTempACS) - GetCellFloat(keys::kTempAfredda)) * GetCellFloat(keys::kGgLoadtot) *
                  4186.0f;
        setFloatText(L"QHW_GG", q < 0 ? 0.0f : q);
        return;
    }
    // The efficiency of a catalogue choice (VALUE_N of the item of that group named by the cell),
    // 1.00 when the item is missing.
    auto typeEfficiency = [&](const wchar_t* group, const wchar_t* choiceId, const wchar_t* targetId) {
        Vars item;
        std::wstring v = L"1.00";
        if (LoadObjectByPairs(context.db, item, {keys::kGroup, group, keys::kName, grid->GetValue(choiceId)}))
            v = item.Get(L"VALUE_N", L"1.00");
        setText(targetId, FloatToTextPrec(static_cast<float>(ReadLeadingDouble(v)), 2));
    };
    if (loaded && id == L"DISTR_TIPO_SIST") {
        typeEfficiency(L"ACS11300_TIPO_SIST", L"DISTR_TIPO_SIST", L"NDW");
        return;
    }
    // The chain of efficiencies: an efficiency of 0 (or none) leaves the energy after it unknown.
    auto chain = [&](const wchar_t* effId, const wchar_t* inId, const wchar_t* lossId, const wchar_t* outId,
                     bool clampToOne) {
        float e = GetCellFloat(effId);
        if (!(e > 0))
            e = 0;
        if (clampToOne && e >= 1)
            e = 1;
        const float in = GetCellFloat(inId);
        setFloatText(lossId, in * (1 - e));
        if (e > 0)
            setFloatText(outId, in / e);
        else
            setStatus(WizardText(txt::IsOrEmptyValue, effId));
    };
    if (id == keys::kNerw || id == L"QHW_GG") {
        chain(L"NERW", L"QHW_GG", L"QLER_GG", L"QER_GG", false);
        redispatch(L"LOAD_YEAR");
        return;
    }
    if (id == keys::kNdw || id == L"QER_GG") {
        chain(L"NDW", L"QER_GG", L"QLDW_GG", L"QDW_GG", false);
        return;
    }
    if (loaded && id == L"GEN_TIPO_IMP") {
        GridCell* c31 = grid->FindCell(L"GEN_TIPO_GEN31");
        GridCell* c23 = grid->FindCell(L"GEN_TIPO_GEN23");
        if (c31 && c23 && grid->FindRow(c31->top) && grid->FindRow(c23->top)) {
            if (grid->IsTrue(grid->FindRow(c31->top)->attributes.texts[GA_VISIBLE]) == 1)
                Recalculate(c31);
            if (grid->IsTrue(grid->FindRow(c23->top)->attributes.texts[GA_VISIBLE]) == 1)
                Recalculate(c23);
        }
        return;
    }
    if (loaded && id == L"GEN_TIPO_GEN31") {
        typeEfficiency(L"ACS11300_TIPO_GEN31", L"GEN_TIPO_GEN31", L"NGNW");
        return;
    }
    if (id == keys::kNgnw || id == L"QDW_GG") {
        chain(L"NGNW", L"QDW_GG", L"QLGNW_GG", L"QGN_GG", true);
        return;
    }
    if (loaded && (id == L"GEN_TIPO_GEN23" || (id.compare(0, 14, L"GEN_ACS11300_F") == 0 && id.size() == 15))) {
        const std::wstring type = grid->GetValue(L"GEN_TIPO_GEN23");
        float eta = 100;
        // The lookups share one variable set: an item without VALUE_N takes the previous one's.
        Vars item;
        if (LoadObjectByPairs(context.db, item, {keys::kGroup, L"ACS11300_TIPO_GEN23", keys::kName, type}))
            eta = item.GetFloat(L"VALUE_N", 0.0f);
        for (int k = 1; k <= 8; ++k) {
            const std::wstring f = grid->GetValue(L"GEN_ACS11300_F" + IntToText(k));
            if (LoadObjectByPairs(context.db, item,
                                  {keys::kGroup, L"ACS11300_CALC23", L"TIPO_GEN23", type, L"NAME_FX", f}))
                eta += item.GetFloat(L"VALUE_N", 0.0f);
        }
        setText(keys::kNgnw, FloatToTextPrec(eta / 100.0f, 2));
        return;
    }
    if (id == L"QGN_GG") {
        setText(L"QPW_GG", grid->GetValue(L"QGN_GG"));
        return;
    }
    if (id == L"QPW_GG") {
        const float qpw = GetCellFloat(L"QPW_GG"), qhw = GetCellFloat(L"QHW_GG");
        const float ngw = (qpw > 0 && qpw >= qhw) ? qhw / qpw : 1.0f;
        setText(keys::kNgw, FloatToTextPrec(ngw, 2));
        redispatch(L"LOAD_YEAR");
    }
}

// --- buildings, climate, solar surfaces, pools, fluids -------------------------------------------

void WizardPage::buildingFamily(const std::wstring& id)
{
    if (id == keys::kHeatReqBuild) {
        const float q = GetCellFloat(keys::kHeatReqBuild), s = GetCellFloat(L"SUP_DISP_EDIFICIO");
        if (q > 0) {
            const float sum = SumFloatList(grid->GetValue(keys::kHeatReqBuildMonth));
            if (sum > 0)
                setFloatText(L"SUP_DISP_EDIFICIO", s * q / sum);
            else
                setStatus(WizardText(txt::IsOrEmptyValue, L"HEAT_REQ_BUILD_MONTH"));
        }
    } else if (id == keys::kSupEdificio) {
        const float a = GetCellFloat(keys::kSupEdificio);
        setFloatText(L"SUP_DISP_EDIFICIO", a + 2.0f * 3.3f * 4.0f * std::sqrt(0.5f * a));
    } else if (id == keys::kHeatReqBuildMq) {
        setFloatText(keys::kHeatReqBuild, GetCellFloat(keys::kSupEdificio) * GetCellFloat(keys::kHeatReqBuildMq));
    } else if (id == keys::kPowHeat) {
        const float p = GetCellFloat(keys::kPowHeat);
        const float u = GetCellFloat(keys::kUg);
        const float dt = GetCellFloat(keys::kTempEdificio) - GetCellFloat(keys::kProjTemp);
        if (p > 0) {
            if (u != 0 && dt != 0)
                setFloatText(L"SUP_DISP_EDIFICIO", p / u / dt);
            else
                setStatus(WizardText(txt::IsOrEmptyValue, u == 0 ? L"UG" : L"TEMP_EDIFICIO"));
        }
    } else if (isOneOf(id, {L"UG", L"SUP_DISP_EDIFICIO", L"TEMP_EDIFICIO", L"proj_temp"})) {
        const float s = GetCellFloat(L"SUP_DISP_EDIFICIO"), a = GetCellFloat(keys::kSupEdificio);
        const float tp = GetCellFloat(keys::kProjTemp), tb = GetCellFloat(keys::kTempEdificio),
                    u = GetCellFloat(keys::kUg);
        std::vector<float> tmed;
        ParseFloatList(grid->GetValue(keys::kTmed), tmed);
        float sum = 0;
        std::wstring text;
        const size_t n = tmed.size() < 12 ? tmed.size() : 12;
        for (size_t i = 0; i < n; ++i) {
            const float d = tb - tmed[i] - 273.15f;
            const float q = d > 3 ? d * u * s * kDaysOfMonth[i] * 24 : 0;
            sum += q;
            text += FloatToTextF(q * 3600);
            if (i + 1 < n)
                text += L",";
        }
        setFloatText(keys::kPowHeat, (tb - tp) * u * s);
        setText(keys::kHeatReqBuildMonth, L"(" + text + L")");
        setFloatText(keys::kHeatReqBuild, sum * 3600);
        if (a > 0)
            setFloatText(keys::kHeatReqBuildMq, sum * 3600 / a);
    } else if (id == keys::kState) {
        std::wstring list;
        GetCountries(context.db, grid->GetValue(keys::kState), list);
        grid->SelectChoice(L"country", 0, list);
    } else if (id == keys::kCountry) {
        std::wstring list;
        GetTowns(context.db, grid->GetValue(keys::kState), list, grid->GetValue(keys::kCountry));
        grid->SelectChoice(L"town", 0, list);
    } else if (id == keys::kTown) {
        Vars row;
        const std::wstring st = grid->GetValue(keys::kState);
        if (!LoadTown(context.db, row, st, grid->GetValue(keys::kTown)))
            return;
        const float lat = row.GetFloat(keys::kLatitude, 0), lon = row.GetFloat(keys::kLongitude, 0);
        const float h = row.GetFloat(keys::kSeaLevel, 0);
        std::wstring tmedText, radText;
        for (const wchar_t* q :
             {L"Tn_med", L"Tn_estr", L"Tx_med", L"Tx_estr", L"Tmed", L"Radiaz", L"UR_min", L"UR_max", L"V_med"}) {
            std::wstring values, ids;
            if (InterpolateClimaticValue(context.db, lat, lon, h, st, q, values, ids) != 0)
                continue;
            const std::wstring name = q;
            if (name == L"V_med") {
                if (edited) {
                    edited->Set(L"V_med", values);
                    edited->Set(L"V_med_NeighIDs", ids);
                }
                continue;
            }
            setText(name, values);
            setText(name + L"_NeighIDs", ids);
            if (name == L"Tmed")
                tmedText = values;
            if (name == L"Radiaz")
                radText = values;
        }
        std::wstring bins, hours;
        BuildMonthlyTables(bins, tmedText, radText, row.GetFloat(keys::kProjTemp, 273.15f) - 273.15f, hours);
        if (edited) {
            edited->Set(keys::kBinTempUni, bins);
            edited->Set(keys::kBinUni, hours);
        }
        fillFrom(row, L"");
    }
}

void WizardPage::loadPatternFamily(const std::wstring& id)
{
    if (id != keys::kName || !sub)
        return;
    std::vector<SolarObject*> buildings;
    for (SolarObject* item : sub->items)
        if (item && item->object && item->object->vars.Get(keys::kGroup, L"") == L"BUILDING")
            buildings.push_back(item);
    if (buildings.empty())
        return;
    Vars& b = buildings.front()->varsDbObj;
    const std::wstring lm = b.Get(L"load_month", L"");
    const float lh = b.GetFloat(L"load_hours", 0.0f);
    std::vector<float> months;
    if (ParseFloatList(lm, months) && months.size() == 12 && lh > 0) {
        setText(keys::kLoadMonth, lm);
    } else {
        const float tb = static_cast<float>(ReadLeadingDouble(b.Get(keys::kTempEdificio, L"293.15")));
        const float dt = b.GetFloat(L"dt_risc_calc", 3.0f);
        std::vector<float> t;
        ParseFloatList(b.Get(keys::kTmed, L""), t);
        std::wstring text = L"(";
        const size_t n = t.size() < 12 ? t.size() : 12;
        for (size_t i = 0; i < n; ++i) {
            text += tb - t[i] - 273.15f > dt ? IntToText(kDaysOfMonth[i]) : std::wstring(L"0");
            if (i + 1 < n)
                text += L",";
        }
        setText(keys::kLoadMonth, text + L")");
    }
    setFloatText(L"LOAD_HOURS", lh);
}

void WizardPage::solarSurfaceFamily(const std::wstring& id)
{
    if (!loaded)
        return;
    static const std::pair<const wchar_t*, int> table[] = {{L"SUD", 0},           {L"SUD-EST", 45}, {L"SUD-OVEST", -45},
                                                           {L"EST", 90},          {L"OVEST", -90},  {L"NORD-EST", 135},
                                                           {L"NORD-OVEST", -135}, {L"NORD", 180}};
    for (int k = 1; k <= 3; ++k) {
        if (id != L"supOrientamento" + IntToText(k))
            continue;
        const std::wstring word = grid->GetValue(id);
        int azimuth = 0;
        bool known = false;
        for (const auto& [w, a] : table)
            if (word == w) {
                azimuth = a, known = true;
            }
        if (!known && !word.empty())
            setStatus(WizardText(txt::UnknownOrientationAzimuth0, word));
        setText(L"supAngAzim" + IntToText(k), FloatToTextG(static_cast<float>(azimuth)));
        return;
    }
}

void WizardPage::poolFamily(const std::wstring& id)
{
    if (id == L"Nbagnanti" || id == keys::kArea) {
        const float v = GetCellFloat(keys::kArea) * 0.2777778f * GetCellFloat(L"Nbagnanti") / 1000.0f;
        std::wstring text = L"(";
        for (int i = 0; i < 12; ++i)
            text += (i ? L"," : L"") + FloatToTextG(v);
        setText(keys::kRicambio, text + L")");
    }
    if (id == keys::kArea || id == keys::kHmed)
        grid->SetDouble(L"volume", static_cast<double>(GetCellFloat(keys::kArea)) * GetCellFloat(keys::kHmed));
}

void WizardPage::glycolFamily(const std::wstring& id)
{
    if (id != keys::kName && id != keys::kPercGlico)
        return;
    const float x = GetCellFloat(keys::kPercGlico);
    if (!(x >= 0 && x <= 1))
        return;
    auto hideRow = [&](const wchar_t* cellId, bool hide) {
        if (GridCell* c = grid->FindCell(cellId))
            grid->Table().HideRow(c->top, hide);
    };
    static const wchar_t* const kOwn[] = {L"DENSITY", L"VISCOSITY", L"HEATCAP", L"THERCOND", L"T_FREEZ", L"T_BOIL"};
    const bool mixture = !Trim(grid->GetValue(keys::kLiquidMix)).empty();
    float lowest = 0, highest = 1;
    if (mixture && fluidFractionRange(lowest, highest) && (x < lowest || x > highest)) {
        // Beyond the fluid's curves nothing is computed: the cell shows its range (and the page
        // is refused) until the fraction is within it.
        setStatus(WizardText(txt::GlycolFractionOutsideRange,
                             FloatToTextG(lowest * 100) + L" .. " + FloatToTextG(highest * 100) + L" %"));
        return;
    }
    if (!mixture) {
        for (const wchar_t* p : kOwn) {
            const std::wstring own = grid->GetValue(p);
            grid->SetValue(std::wstring(p) + L"_CALC", own);
        }
        hideRow(L"LIQUID_MIX", true);
        hideRow(L"PERC_GLICO", true);
        fluidFigures();
        return;
    }
    hideRow(L"LIQUID_MIX", false);
    hideRow(L"PERC_GLICO", false);
    // The maker as the page shows it (a choice cell may hold it with its line end), else the item's.
    std::wstring maker = Trim(grid->GetValue(keys::kManufacturer));
    if (maker.empty() && edited)
        maker = edited->Get(keys::kManufacturer, L"");
    Vars item;
    if (!LoadObjectByName(context.db, item, maker, Trim(grid->GetValue(keys::kLiquidMix)))) {
        WriteLog(L"Mix-Liquid not found.");
        return;
    }
    fluidFigures();
}

void WizardPage::fluidFigures()
{
    // The fluid as the page holds it now: its name, mixture, fraction and curves.
    Vars fluidVars;
    for (const wchar_t* cellId : {keys::kName, keys::kLiquidMix, keys::kTFreezCur, keys::kTBoilCur})
        fluidVars.Set(cellId, grid->GetValue(cellId));
    fluidVars.SetFloat(keys::kPercGlico, GetCellFloat(keys::kPercGlico));
    // One fluid and fraction, one set of figures: the mixture's law at the fraction, for a fluid
    // picked from the catalogue at its set fraction as for a fraction typed. A fraction outside the
    // fluid's table computes nothing.
    if (fluid::IsMixture(fluidVars) && fluid::ApplyProperties(fluidVars))
        for (const wchar_t* computed : {keys::kDensityCalc, keys::kViscosityCalc, keys::kThercondCalc,
                                        keys::kHeatcapCalc, keys::kTFreezCalc, keys::kTBoilCalc})
            if (fluidVars.IndexOf(computed) >= 0)
                setFloatText(computed, fluidVars.GetFloat(computed, 0));
    // The page names the fluid as it is filled, with the fraction its figures are of, and says where
    // the figures come from; its title follows.
    const std::wstring filled = fluid::FilledName(fluidVars);
    setText(fluid::kFilledNameKey, filled);
    setText(L"PROPERTY_SOURCE", fluid::PropertySource(fluidVars));
    const std::wstring text = grid->attributes.texts[GA_TEXT];
    title = text.empty() ? filled : text + L" : " + filled;
}

bool WizardPage::fluidFractionRange(float& lowest, float& highest)
{
    GridCell* cell = grid ? grid->FindCell(keys::kPercGlico) : nullptr;
    if (!cell || !cell->definition)
        return false;
    // The fractions the freezing and boiling curves both cover.
    bool any = false;
    lowest = 0, highest = 1;
    for (const wchar_t* curveId : {L"T_FREEZ_CUR", L"T_BOIL_CUR"}) {
        std::vector<float> pairs;
        ParseFloatList(grid->GetValue(curveId), pairs);
        if (pairs.size() < 4)
            continue;
        lowest = std::max(lowest, pairs.front());
        highest = std::min(highest, pairs[pairs.size() - 2 - pairs.size() % 2]);
        any = true;
    }
    if (!any || !(lowest < highest))
        return false;
    GridId& def = *cell->definition;
    def.minInternal = lowest;
    def.maxInternal = highest;
    def.minText = FloatToTextG(lowest);
    def.maxText = FloatToTextG(highest);
    return true;
}

// --- stage 3 -------------------------------------------------------------------------------------

void WizardPage::tailStage(GridCell& cell, const std::wstring& id)
{
    if (id.empty())
        return;
    if (WizardTrueWord(cell.attributes.texts[GA_UPDATE])) {
        grid->ApplyRowStyles();
        grid->ApplyColStyles();
        grid->EvalParserCells();
        busy = 1;
        if (loaded)
            for (const auto& c : grid->cells) {
                const std::wstring cid = c->attributes.texts[GA_ID];
                if (!cid.empty() && !c->attributes.texts[GA_QUERYNAME].empty())
                    FillChoicesFromQuery(cid, c->attributes.texts[GA_QUERYNAME]);
            }
        busy = 0;
    }
    if (WizardTrueWord(cell.attributes.texts[GA_BSETVARSDB])) {
        const std::wstring name = grid->CellGetValue(cell);
        std::wstring maker = grid->GetValue(keys::kManufacturer);
        if (maker.empty() && edited)
            maker = edited->Get(keys::kManufacturer, L"");
        if (name.empty())
            return;
        if (WizardTrueWord(cell.attributes.texts[GA_BGENERICDB]))
            maker = GetLanguageString(txt::Generico);
        Vars item;
        if (LoadObjectByName(context.db, item, maker, name))
            fillFrom(item, id + L"_");
    }
}
