// The boiler-cascade selection.

#include "calc/drivers/CascadeDriver.h"

#include "calc/drivers/CaseVerdict.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/UnattendedMode.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Money.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Vars.h"
#include "core/maths/LengthCombination.h"
#include "core/texts/CascadesPowerWebPowerTOTIs.h"
#include "core/texts/WindowsDoNotCalculate.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "platform/Platform.h"

#include <fmt/xchar.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

const wchar_t* const kModule = L"Tarq";

struct Solution {
    std::wstring names;
    std::wstring counts;
};

// Splits a solution; false unless both lists have the same, non-zero length.
bool splitSolution(const std::wstring& names, const std::wstring& counts, StringArray& nameList,
                   std::vector<int>& countList)
{
    nameList.clear();
    countList.clear();
    SplitList(names, L"\",()", false, nameList);
    ParseIntList(counts, countList);
    return !nameList.empty() && nameList.size() == countList.size();
}

// A text put between single quotes of an SQL literal: each quote doubled.
std::wstring sqlLiteral(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t ch : text) {
        out += ch;
        if (ch == L'\'')
            out += ch;
    }
    return out;
}

std::wstring newElemQuery(const std::wstring& manufacturer, const std::wstring& name)
{
    return fmt::format(L"SELECT DISTINCT(objid) FROM objects WHERE varname='MANUFACTURER' AND varvalue='{}' INTERSECT "
                       L"SELECT DISTINCT(objid) FROM objects WHERE varname='NAME' AND varvalue='{}'",
                       sqlLiteral(manufacturer), sqlLiteral(name));
}

// The family search of step 4.2.
void searchFamilies(CommonDb& db, SolarObject& boiler, Vars& boilerSet, float power, float tolerance, int maxUnits,
                    std::vector<Solution>& solutions)
{
    const std::wstring query = FirstNotEmpty({boilerSet.GetText(keys::kQueryName), boiler.query});
    // The query may come from a project file and is put into the statement as it is.
    if (query.empty() || !IsSingleReadOnlySelect(db, query)) {
        WriteLog(L"WARNING - {} : query dei modelli non valida", kModule);
        return;
    }
    const std::wstring family = boilerSet.GetText(L"filterFamy");
    const std::wstring type = ToUpper(boilerSet.GetText(L"filterType"));
    boilerSet.GetText(L"filterComb");
    StringArray families;
    GetDistinctValuesInQuery(db, families, query, keys::kFamily, {keys::kFamily, family});
    if (families.empty()) {
        if (!type.empty())
            GetDistinctValuesOp(db, families, query, keys::kFamily, {L"TIPO", L" LIKE ", L"%" + type + L"%"});
        else
            GetDistinctValuesInQuery(db, families, query, keys::kFamily, {});
    }
    for (const std::wstring& f : families) {
        StringArray ids;
        GetDistinctValuesInQuery(db, ids, query, keys::kId, {keys::kFamily, f});
        std::vector<float> powers;
        std::vector<std::wstring> names;
        for (const std::wstring& idText : ids) {
            const int id = std::wcstol(idText.c_str(), nullptr, 10);
            if (id == 0)
                continue;
            Vars model;
            float nominal = 0.0f;
            std::wstring name;
            if (LoadObjectVars(db, model, id)) {
                nominal = model.GetFloat(L"POWER_NOM", 0.0f);
                name = model.GetText(keys::kName);
            }
            powers.push_back(nominal);
            names.push_back(name);
        }
        std::vector<LengthCounts> found;
        if (!FindLengthCombination(power, tolerance, 0.3f, maxUnits, powers, found))
            continue;
        for (const LengthCounts& counts : found) {
            std::vector<std::wstring> usedNames;
            std::vector<int> usedCounts;
            for (size_t i = 0; i < counts.size(); ++i)
                if (counts[i] > 0) {
                    usedNames.push_back(names[i]);
                    usedCounts.push_back(static_cast<int>(counts[i]));
                }
            solutions.push_back({FormatNameList(usedNames), FormatCountList(usedCounts)});
        }
    }
}

// Step 6.3: the boiler entry of one case. False when the solution does not split (no entry).
bool completeBoilerEntry(CommonDb& db, Vars& entry, const Solution& solution, CaseMap& input, int& nextId)
{
    entry.Set(L"LIST_NAME", solution.names);
    entry.Set(L"LIST_QTY", solution.counts);
    StringArray names;
    std::vector<int> counts;
    if (!splitSolution(solution.names, solution.counts, names, counts))
        return false;
    const std::wstring manufacturer = entry.GetText(keys::kManufacturer);
    int units = 0;
    float powerNom = 0.0f, powerMin = 0.0f, qPrimary = 0.0f, width = 0.0f;
    money::Cents price = 0; // the modules' prices, each to the cent, as a quote bills them
    std::wstring combination;
    for (size_t k = 0; k < names.size(); ++k) {
        const bool last = k + 1 == names.size();
        Vars model;
        const int objid = FindObjid(db, manufacturer, names[k]);
        if (objid == 0 || !LoadObjectVars(db, model, objid)) {
            // A missing model adds nothing; it still counts as an index of the list, so a
            // missing last model leaves the separator of the one before it.
            continue;
        }
        const int n = counts[k];
        const int id = nextId++;
        Vars generated(model);
        generated.Set(keys::kQuery, newElemQuery(model.GetText(keys::kManufacturer), names[k]));
        generated.Set(keys::kNewElemQuery, newElemQuery(model.GetText(keys::kManufacturer), names[k]));
        generated.Set(keys::kBDefined, L"1");
        generated.SetInt(keys::kObjectID, id);
        generated.SetInt(L"NUMGEN", n);
        input.Set(id, generated);

        Vars prefixed;
        prefixed.AssignWithPrefix(fmt::format(L"CASC{}_", static_cast<int>(k + 1)), model);
        entry.Merge(prefixed);
        if (k == 0) {
            entry.Merge(model);
            powerMin = model.GetFloat(L"POWER_MIN", 0.0f);
        }
        const float nominal = model.GetFloat(L"POWER_NOM", 0.0f);
        units += n;
        powerNom += nominal * n;
        qPrimary += model.GetFloat(L"QPRIMARIO", 0.0f) * n;
        width += model.GetFloat(L"WIDTH_CASC", 0.0f) * n;
        price = money::Add(price, money::AmountOf(money::Whole(n),
                                                  money::ToCents(money::LeadingDecimal(model.Get(L"PRICE_CASC", L"0.000000")))));
        combination += fmt::format(L"{}x{:.0f}kW", n, static_cast<double>(nominal / 1000.0f));
        if (!last)
            combination += L" + ";
    }
    // The cascade's item stands for the whole cascade: it holds no unit of its own, whatever the
    // first model's variables set over it say. A quote bills the units of each model by the NUMGEN
    // of the model's generated entry, and this item's NUMGEN of 0 keeps it from billing a unit of
    // the first model a second time.
    entry.SetInt(L"NUMGEN", 0);
    entry.SetInt(keys::kTotNumgen, units);
    entry.SetInt(keys::kTotNummodel, static_cast<int>(names.size()));
    entry.Set(keys::kTotCombinaz, combination);
    entry.SetFloat(keys::kTotPowerNom, powerNom);
    entry.SetFloat(keys::kTotPowerMin, powerMin);
    entry.SetFloat(keys::kTotWidthCasc, width);
    entry.Set(keys::kTotPriceCasc, money::CentsText(price));
    entry.SetFloat(keys::kTotQprimario, qPrimary);
    return true;
}

} // namespace

std::wstring FormatNameList(const std::vector<std::wstring>& names)
{
    std::wstring text = L"(";
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? L",\"" : L"\"") + names[i] + L"\"";
    return text + L")";
}

std::wstring FormatCountList(const std::vector<int>& counts)
{
    std::wstring text = L"(";
    for (size_t i = 0; i < counts.size(); ++i)
        text += (i ? L"," : L"") + std::to_wstring(counts[i]);
    return text + L")";
}

bool CalcoloTarq(SolarDoc* sub, const RunContext& context)
{
    if (!sub)
        return false;
    // 1. Items.
    const uint32_t start = platform::TickCount();
    std::vector<SolarObject*> boilers, satellites;
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"BOILER_TARQ", boilers, true);
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"SATELLITI_TARQ", satellites, true);
    if (boilers.empty() && satellites.empty()) {
        LogPreloadFailure(kModule, L"oggetti mancanti: cascata di generatori (BOILER_TARQ) o satelliti (SATELLITI_TARQ)");
        return false;
    }
    // Read from a copy: reading with a default must not add names to the designer's item.
    SolarObject* boiler = boilers.empty() ? nullptr : boilers.front();
    Vars boilerSet = boiler ? Vars(boiler->varsDbObj) : Vars();

    // 2. Required power in W. The power as the item holds it is read first: reading it as a number
    // writes the default "0" into a set that lacks it (an item placed from the catalogue, whose
    // cascade holds no power of its own), and that is still a power left empty.
    const std::wstring* held = boilerSet.FindNoCase(L"webPowerTOT");
    const bool leftEmpty = boiler && (!held || Trim(*held).empty());
    float power = 0.0f;
    if (boiler)
        power = boilerSet.GetFloat(L"webPowerTOT", 0.0f) * 1000.0f;
    // What the selection took for a value left empty, said beside its cases: the two requirements
    // of the project (its hot water and its heating) and their sum.
    std::wstring notes;
    if (!(power > 0.0f)) {
        Vars project(sub->projectVars);
        const float hotWater = project.GetFloat(keys::kWebPowerACS, 0.0f);
        const float heating = project.GetFloat(keys::kWebPowerRIS, 0.0f);
        power = (hotWater + heating) * 1000.0f;
        if (leftEmpty && power > 0.0f)
            notes = FormatLanguageString(txt::CascadesPowerWebPowerTOTIs,
                                         {fmt::format(L"{:g}", static_cast<double>(hotWater)),
                                          fmt::format(L"{:g}", static_cast<double>(heating)),
                                          fmt::format(L"{:g}", static_cast<double>(power / 1000.0f))});
    }
    if (power == 0.0f) {
        LogPreloadFailure(kModule, L"potenza richiesta nulla: webPowerTOT della cascata, o webPowerACS e webPowerRIS del "
                                   L"progetto, in kW");
        return false;
    }

    // 3. Tolerance and maximum units.
    float tolerance = 0.0f;
    int maxUnits = 0;
    if (boiler) {
        tolerance = boilerSet.GetFloat(L"tollGen", 0.0f) / 100.0f;
        if (tolerance < 0.0f || tolerance > 0.5f)
            tolerance = 0.1f;
        maxUnits = static_cast<int>(boilerSet.GetFloat(L"nmaxGen", 0.0f));
        if (maxUnits < 1 || maxUnits > 10)
            maxUnits = 4;
    }

    // 4. Solutions.
    std::vector<Solution> solutions;
    if (boiler) {
        const std::wstring names = boilerSet.GetText(L"LIST_NAME");
        const std::wstring counts = boilerSet.GetText(L"LIST_QTY");
        StringArray nameList;
        std::vector<int> countList;
        if (!names.empty() && !counts.empty() && splitSolution(names, counts, nameList, countList))
            solutions.push_back({names, counts});
        else
            searchFamilies(context.db, *boiler, boilerSet, power, tolerance, maxUnits, solutions);
    } else {
        Vars satellite(satellites.front()->varsDbObj);
        solutions.push_back({satellite.GetText(keys::kName), satellite.GetText(L"NUMSAT")});
    }
    if (solutions.empty())
        WriteLog(L"WARNING - {} : nessuna cascata entro la tolleranza del {:g} % per {:g} kW con al massimo {} generatori, "
                 L"nessun caso",
                 kModule, static_cast<double>(tolerance * 100.0f), static_cast<double>(power / 1000.0f), maxUnits);

    // 5. Cases.
    SizeCaseArrays(*sub, static_cast<int>(solutions.size()));
    int nextId = SolarDoc::NextObjectId(sub);

    // 6. Entries per case.
    for (size_t h = 0; h < solutions.size(); ++h) {
        PrepareCase(*sub, static_cast<int>(h), false);
        CaseMap& input = sub->inputMaps[h];
        for (size_t i = 0; i < sub->items.size();) {
            SolarObject* item = sub->items[i];
            if (!item || item->id == 0) {
                ++i;
                continue;
            }
            if (!Vars(item->varsDbObj).GetText(keys::kNewElemQuery).empty()) {
                // An item generated by an earlier selection: it leaves the sub-project, and the
                // walk goes on with the item that takes its place.
                const size_t before = sub->items.size();
                SolarDoc::DeleteObject(sub, item, false);
                if (sub->items.size() >= before)
                    ++i; // not removed: never loop on it
                continue;
            }
            Vars entry = BuildItemEntry(*item);
            const bool isBoiler = item->object && item->object->vars.GetText(keys::kGroup) == L"BOILER_TARQ";
            if (!isBoiler || completeBoilerEntry(context.db, entry, solutions[h], input, nextId))
                input.Set(item->id, entry);
            ++i;
        }
    }
    // 7. Results.
    for (size_t h = 0; h < solutions.size(); ++h) {
        if (!notes.empty())
            if (Vars* project = sub->inputMaps[h].Find(0))
                project->Set(keys::kCascadeNotes, notes);
        const Vars* key0 = sub->inputMaps[h].Find(0);
        sub->StoreCaseResults(static_cast<int>(h), key0 ? Vars(*key0) : Vars());
    }
    // 8.
    WriteLog(L" - GetTickCount(CALCOLO) msec : {}", static_cast<int>(platform::TickCount() - start));
    return true;
}

void RegisterCascadeDriver()
{
    Discipline cascade;
    cascade.title = L"boiler cascade selection";
    cascade.subProjectName = L"boiler cascade";
    cascade.types = {{.key = subtype::kTarq, .titleWord = L"Tarq"}};
    cascade.calcSwitch = UnattendedSwitch{UnattendedMode::CascadeCalc, L"/cg", L"boiler cascade selection"};
    cascade.quoteSwitch = UnattendedSwitch{UnattendedMode::CascadeQuote, L"/pg", L"boiler cascade quote"};
    cascade.solutionTable = SolutionTableKind::CascadeSelection;
    cascade.quoteGroup = L"OFFER_DESIGN_TARQ";
    cascade.quoteOnlyItsOwn = true;
    cascade.tableSuffix = L"_tarq";
    cascade.driver = &CalcoloTarq;
    // Only its unattended run selects a cascade: the windows say so, and how.
    cascade.calculatesInWindows = false;
    cascade.notCalculatedInWindowsText = txt::WindowsDoNotCalculate;
    // A cascade is saved as a flue sub-project holding its boilers or satellite units.
    cascade.holdsItsItems = [](const SolarDoc& sub) {
        return sub.CountObjectsOfGroup(L"BOILER_TARQ") > 0 || sub.CountObjectsOfGroup(L"SATELLITI_TARQ") > 0;
    };
    // What the selection could not do, and its warnings, are the verdict of a cascade.
    cascade.judge = &JudgeByDriverLines;
    RegisterDiscipline(cascade);
}
