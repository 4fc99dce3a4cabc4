// The equation-plant calculation driver.

#include "calc/engines/EquationDriver.h"

#include "calc/drivers/CaseChecks.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/UnattendedMode.h"
#include "calc/engines/EngineRun.h"
#include "calc/engines/EquationBalances.h"
#include "calc/engines/EquationInput.h"
#include "calc/engines/SimResults.h"
#include "catalogue/ClimateKeys.h"
#include "catalogue/CommonDb.h"
#include "catalogue/FluidMixture.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/BackUpHeater.h"
#include "core/texts/Building_24693.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/CalculationFailedEnginesResults.h"
#include "core/texts/CalculationFailedProgramsLog.h"
#include "core/texts/EngineReportsCaseAs.h"
#include "core/texts/HeatPump_31117.h"
#include "core/texts/HotWaterLoad.h"
#include "core/texts/RadiantPanelLoad.h"
#include "core/texts/RadiatorHeatingLoad.h"
#include "core/texts/SolarCircuitFluid_31112.h"
#include "core/texts/SolarCollector_31110.h"
#include "core/texts/StorageTank.h"
#include "document/objects/CollectorOrientation.h"
#include "document/objects/SolarObject.h"
#include "document/project/EquationResultRows.h"
#include "document/project/ItemChecks.h"
#include "document/project/ProjectPlace.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "platform/Platform.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

const wchar_t kModule[] = L"Equation";

std::vector<SolarObject*> group(SolarDoc* sub, const wchar_t* name)
{
    std::vector<SolarObject*> list;
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, name, list, true);
    return list;
}

// The twelve monthly day counts of the load ("ggRisc1" ...) as the list text and as numbers.
std::wstring dayList(Vars& load, const wchar_t* prefix, std::vector<float>& days)
{
    std::wstring text = L"(";
    days.clear();
    for (int month = 1; month <= 12; ++month) {
        const std::wstring value = load.Get(prefix + FormatInt(month), L"");
        days.push_back(static_cast<float>(ReadLeadingDouble(value)));
        text += value;
        if (month < 12)
            text += L",";
    }
    return text + L")";
}

// A month that could not be calculated: the case keeps the reason for the log and the sentence for
// the designer (by default: the log gives the reason).
bool failCase(SolarDoc* sub, const std::wstring& reason, const std::wstring& message = std::wstring())
{
    return FailEngineCase(sub, kModule, reason,
                          message.empty() ? GetLanguageString(txt::CalculationFailedProgramsLog) : message);
}

// The items an equation plant needs: their group, the log's word and the language text that names
// them for the designer. A room load is a radiant-panel load, or a cooling load with a cooling
// building.
struct NeededItem {
    const wchar_t* group;
    const wchar_t* logged;
    int text;
};
const NeededItem kNeededItems[] = {
    {L"BUILDING", L"edificio", txt::Building_24693},
    {L"SOLARCOLL", L"collettore solare", txt::SolarCollector_31110},
    {L"TANK", L"accumulo", txt::StorageTank},
    {L"LIQUID", L"fluido", txt::SolarCircuitFluid_31112},
    {L"LOAD_ACS", L"carico ACS", txt::HotWaterLoad},
    {L"LOAD_RAT", L"carico a radiatori", txt::RadiatorHeatingLoad},
    {L"LOAD_RBT", L"carico a pannelli radianti", txt::RadiantPanelLoad},
    {L"HEATER", L"caldaia integrativa", txt::BackUpHeater},
    {L"HEATPUMP", L"pompa di calore", txt::HeatPump_31117},
};

// The items the plant lacks, for the log ("oggetti mancanti: accumulo (TANK), ...") and for the
// designer (the language's names); both empty when none is missing.
void missingItems(SolarDoc* sub, std::wstring& logged, std::wstring& named)
{
    logged.clear();
    named.clear();
    for (const NeededItem& n : kNeededItems) {
        bool present = SolarDoc::CountObjectsByVar(sub, keys::kGroup, n.group) > 0;
        // A cooling load stands for the radiant panels' load.
        if (!present && std::wstring(n.group) == L"LOAD_RBT")
            present = SolarDoc::CountObjectsByVar(sub, keys::kGroup, L"LOAD_RBT_COOLING") > 0;
        if (present)
            continue;
        logged += (logged.empty() ? L"" : L", ") + std::wstring(n.logged) + L" (" + n.group + L")";
        named += (named.empty() ? L"" : L", ") + GetLanguageString(n.text);
    }
    if (!logged.empty())
        logged = L"oggetti mancanti: " + logged;
}

// The value of key in an item's set as the designer gave it ("" when not given).
std::wstring given(const Vars& vars, const wchar_t* key)
{
    const int at = vars.IndexOf(key);
    return at < 0 ? std::wstring() : vars.values[static_cast<size_t>(at)];
}

} // namespace

bool CalcoloEquation(SolarDoc* sub, const RunContext& context)
{
    const uint32_t start = platform::TickCount();
    if (!sub)
        return false;
    // The plant's items: a plant that lacks one names every one it lacks, for the designer in the
    // program's language and in the log with the items' groups.
    std::wstring loggedMissing, namedMissing;
    missingItems(sub, loggedMissing, namedMissing);
    if (!namedMissing.empty()) {
        RefuseCalculation(kModule, loggedMissing,
                          FormatLanguageText(GetLanguageString(txt::CalculationCannotStartProject), {namedMissing}));
        return false;
    }
    const auto building = group(sub, L"BUILDING"), solarColl = group(sub, L"SOLARCOLL"), tank = group(sub, L"TANK"),
               liquid = group(sub, L"LIQUID"), loadAcs = group(sub, L"LOAD_ACS"), loadRat = group(sub, L"LOAD_RAT"),
               loadRbtCooling = group(sub, L"LOAD_RBT_COOLING"), heater = group(sub, L"HEATER"),
               heatPump = group(sub, L"HEATPUMP");
    auto loadRbt = group(sub, L"LOAD_RBT");
    std::vector<SolarObject*> buildingCooling;
    SolarDoc::FindObjectsByVar(sub, keys::kSolarType, L"BUILDING_COOLING", buildingCooling, true);
    const bool cooling = !buildingCooling.empty() && !loadRbtCooling.empty();
    if (cooling)
        loadRbt = {loadRbtCooling.front()};
    if (loadRbt.empty()) {
        // A cooling load is only used with a cooling building; without one there is no room load.
        LogPreloadFailure(kModule, L"carico di raffrescamento (LOAD_RBT_COOLING) senza edificio di raffrescamento "
                                   L"(BUILDING_COOLING) e senza carico di riscaldamento (LOAD_RBT)");
        return false;
    }
    // The climate calculated with is the one of the town the building names: a town the towns table
    // lacks has none (its building still holds the previous town's), and the designer is told so.
    // A building without its town, a field without collectors, a collector without its tilt or
    // azimuth, a store without water: refused as their pages refuse them (ItemChecks.h).
    for (const auto& [item, what] : {std::pair<SolarObject*, const wchar_t*>{building.front(), L"dell'edificio"},
                                     {solarColl.front(), L"del collettore solare"},
                                     {tank.front(), L"dell'accumulo"}}) {
        const ItemRefusal refusal = FindItemRefusal(sub->typeKey, CalculationValues(context.db, *item));
        if (refusal.Found()) {
            RefuseCalculation(kModule,
                              refusal.key == keys::kTown && !Trim(given(item->varsDbObj, keys::kTown)).empty()
                                  ? L"comune dell'edificio non nella tabella dei comuni (town)"
                                  : refusal.logged + L" " + what,
                              refusal.sentence);
            return false;
        }
    }

    // The fluid as it is filled: a mixture with the figures of its fraction, as the solar plant takes
    // them (an item saved before its catalogue fluid was known as a mixture is taken as that
    // fluid); a fraction beyond the fluid's table has none, and the calculation does not start.
    fluid::CompleteFromCatalogue(context.db, liquid.front()->varsDbObj);
    Vars fluidVars = liquid.front()->varsDbObj;
    std::wstring why;
    if (!fluid::ApplyProperties(fluidVars, &why)) {
        RefuseCalculation(kModule, L"fluid fraction outside its table", why);
        WriteLogText(L"ERROR - " + std::wstring(kModule) + L" : " + why);
        return false;
    }

    SizeCaseArrays(*sub, 1);
    EquationInputXml files;
    if (!files.ReadFile(cooling))
        return false;
    PrepareCase(*sub, 0);
    // The case's fluid holds the figures it was calculated with, for the window and the report.
    if (Vars* entry = sub->inputMaps.at(0).Find(liquid.front()->id))
        fluid::ApplyProperties(*entry);

    EquationItems items;
    items.building = &building.front()->varsDbObj;
    items.solarColl = &solarColl.front()->varsDbObj;
    items.tank = &tank.front()->varsDbObj;
    items.liquid = &fluidVars;
    items.loadAcs = &loadAcs.front()->varsDbObj;
    items.loadRat = &loadRat.front()->varsDbObj;
    items.loadRbt = &loadRbt.front()->varsDbObj;
    items.heater = &heater.front()->varsDbObj;
    items.heatPump = &heatPump.front()->varsDbObj;
    items.cooling = cooling;
    ClimateLists climate;
    if (!FillRunEntries(files, items, climate))
        return false;

    std::vector<float> heatingDays, coolingDays;
    const std::wstring daysRisc = dayList(*items.loadRbt, L"ggRisc", heatingDays);
    const std::wstring daysRaff = cooling ? dayList(*items.loadRbt, L"ggRaff", coolingDays) : std::wstring();
    const std::wstring copKeys = items.heatPump->Get(keys::kCopCurveHr, L"");
    const std::wstring eerMax = items.heatPump->Get(keys::kEerMax, L"");
    const std::wstring copTable = items.heatPump->Get(keys::kCopCurveT, L"");
    FillPowerEntries(files, items);
    // The latitude of the building's town (its row of the towns table, as the preparation gives the
    // building its climate), else the building's own.
    const std::wstring townLatitude = Trim(given(*items.building, L"latitude"));
    const float latitude = townLatitude.empty() ? items.building->GetFloat(L"latitudine", 0)
                                                : static_cast<float>(ReadLeadingDouble(townLatitude));
    const float tilt = items.solarColl->GetFloat(keys::kInclinazColl1, 0);
    const float azimuth = items.solarColl->GetFloat(keys::kSupAngAzim1, 0);

    Vars results;
    if (Vars* project = sub->inputMaps.at(0).Find(0))
        results = *project;
    // The months' results add some thousand names: set through an index.
    VarsIndex P(results);
    ExportTimer timer;
    timer.Start();
    P.Set(keys::kDaysRisc, daysRisc);
    P.Set(keys::kDaysRaff, daysRaff);
    // The months do not depend on each other's results: each month's engine starts as soon as its
    // file is written, the engines run side by side, and the results are taken in month order, so
    // the variables, their order and the failure reported (the first month in order that fails,
    // with its own reason) are those of one month after the other. The engines are started and
    // awaited by the series' own threads (EngineRunSeries) while this thread writes the next files.
    struct Month {
        std::wstring path, humidity;
    };
    std::vector<Month> months;
    months.reserve(12);
    std::wstring prepareError, prepareLog, prepareMessage;
    EngineRunSeries runs(context.appFolder, kEquationEngineProgram, EquationEngineTimeoutMs(), EquationEngineRunsAtOnce());
    // The balances' month by month part, made while the later months' engines run.
    EquationBalanceWork balanceWork(copKeys, copTable, eerMax, daysRisc, daysRaff);
    for (int m = 0; m < 12; ++m) {
        const bool coolingPeriod = cooling && !(heatingDays[m] > 0) && coolingDays[m] > 0;
        MonthClimate month;
        if (!BuildMonthClimate(climate, m, latitude, tilt, azimuth, month, prepareError))
            break;
        FillMonthEntries(files, coolingPeriod, month);
        // Beside the project of an unattended run, in the user's state folder for the window
        // program; never in the program folder (core/RunFolder.h).
        const std::wstring path =
            ExchangeBase() + (coolingPeriod ? L"_RAFF_M" : L"_RISC_M") + FormatInt(m) + L".xml";
        std::wstring fault;
        if ((m == 0 && !MakeExchangeFolder(path, fault)) || !files.WriteFile(coolingPeriod, path, &fault)) {
            prepareLog = L"EquationInputXml::WriteFile " + path + L" : ERROR";
            prepareError = L"the input file " + path + L" cannot be written: " + fault;
            prepareMessage = ExchangeFileFault(L"the equation engine's input", path, fault);
            break;
        }
        runs.Start(m, path);
        months.push_back({path, std::move(month.humidity)});
    }
    // A failing month ends the months not started yet and waits for the running ones first.
    auto fail = [&](const std::wstring& reason, const std::wstring& message = std::wstring()) {
        runs.Stop();
        return failCase(sub, reason, message);
    };
    // A later month whose engine ended before an earlier one's has its results read (and its
    // balance part made) meanwhile; a file that does not read is left to be read in turn, which
    // reports it as before.
    struct EarlyResults {
        bool read = false;
        Vars results;
    };
    std::vector<EarlyResults> early(months.size());
    auto readEnded = [&](int from) {
        for (int k = from; k < static_cast<int>(months.size()); ++k) {
            std::wstring error;
            if (early[k].read || !runs.Ended(k) || !runs.Wait(k, error))
                continue;
            early[k].read = ReadSimResultsQuietly(sub, months[k].path, &early[k].results, L"_" + FormatInt(k));
            if (!early[k].read) {
                early[k].results = Vars();
                continue;
            }
            // A copy: the reads below add the names they miss, which the month's results taken
            // in turn must not hold (the balance part was made after they were taken).
            Vars seen = early[k].results;
            if (seen.Get(keys::kStatus, L"") == L"1")
                balanceWork.Month(k, seen, months[k].humidity);
        }
    };
    for (int m = 0; m < 12; ++m) {
        if (m == static_cast<int>(months.size())) {
            runs.Stop();
            if (!prepareLog.empty())
                WriteLogText(prepareLog);
            return failCase(sub, prepareError, prepareMessage);
        }
        P.Set(keys::kCopCurveHr, copKeys);
        P.Set(keys::kCopCurveT, copTable);
        P.Set(keys::kEerMax, eerMax);
        const std::wstring sfx = L"_" + FormatInt(m);
        P.Set(L"HR_HOUR" + sfx, months[m].humidity);

        const std::wstring& path = months[m].path;
        while (!runs.Ended(m)) {
            runs.AwaitAnyEnd();
            readEnded(m + 1);
        }
        std::wstring error;
        EngineRunFailure failure;
        if (!runs.Wait(m, error, &failure))
            return fail(error, EngineFailureMessage(failure));
        Vars monthResults;
        const bool readEarly = early[m].read;
        if (readEarly)
            monthResults = std::move(early[m].results);
        else if (!ReadSimResults(sub, path, &monthResults, sfx))
            return fail(L"the results of " + path + L" cannot be read",
                        GetLanguageString(txt::CalculationFailedEnginesResults));
        if (monthResults.Get(keys::kStatus, L"") != L"1")
            return fail(L"the engine reports a failure for " + path + L": " + monthResults.Get(keys::kMessage, L""),
                        FormatLanguageText(GetLanguageString(txt::EngineReportsCaseAs),
                                           {monthResults.Get(keys::kStatus, L"")}));
        for (int i = 0; i < monthResults.Count(); ++i)
            P.Set(monthResults.names[i], monthResults.values[i]);
        if (!readEarly)
            balanceWork.Month(m, monthResults, months[m].humidity);
    }
    EquationEnergyBalances(P, &balanceWork);
    // The figures of the result rows as printed, and their monthly curves, for the results window.
    WriteEquationFigures(results, P);
    timer.Stop();
    sub->StoreCaseResults(0, std::move(results));
    WriteLog(L" - GetTickCount(CALCOLO) msec : {}", static_cast<int>(platform::TickCount() - start));
    return true;
}

namespace
{

// A figure of the plant's balance: an energy, a share or a COP of the year (..AA), of a month
// (..MM_<m>) or of a month's day (..GG_<m>), or a month's share (Perc.._<m>).
bool isBalanceFigure(const std::wstring& name)
{
    const bool figure = name.rfind(L"En", 0) == 0 || name.rfind(L"Perc", 0) == 0 || name.rfind(L"cop", 0) == 0 ||
                        name.rfind(L"COP_EER", 0) == 0;
    if (!figure)
        return false;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, L"AA") == 0)
        return true;
    const size_t underscore = name.rfind(L'_');
    if (underscore == std::wstring::npos || underscore + 1 == name.size() ||
        name.find_first_not_of(L"0123456789", underscore + 1) != std::wstring::npos)
        return false;
    const std::wstring stem = name.substr(0, underscore);
    return name.rfind(L"Perc", 0) == 0 || (stem.size() > 2 && (stem.compare(stem.size() - 2, 2, L"MM") == 0 ||
                                                               stem.compare(stem.size() - 2, 2, L"GG") == 0));
}

} // namespace

PhysicalFault EquationStoredResultFault(const StoredValue& stored)
{
    if (stored.key == 0) {
        const std::wstring& name = stored.name;
        // The engine's account of its run: a case is stored only when it ran (Status 1).
        if (name == keys::kStatus)
            return StoredWordFault(stored.value, {L"1"}, L"the state of an engine's run that gave results (1)");
        if (name == L"Steps" || name == L"Days")
            return StoredCountFault(stored.value, 0);
        if (name == L"HeaterUndersized")
            return StoredWordFault(stored.value, {L"1", L"0"}, L"a switch as the engine writes it (1 or 0)");
        if (name == L"HeaterPeak" || name == L"CoolingUnmet" || name == L"StoreLoss" || isBalanceFigure(name) ||
            IsStoredMonthlySeries(name, stored.entry))
            return StoredNumberFault(stored.value);
    }
    return EngineCurveStoredFault(stored);
}

void RegisterEquationDriver()
{
    // The simulations' module, calculated by the equation engine, in the windows as unattended.
    Discipline equation;
    equation.title = L"equation plant calculation";
    equation.subProjectName = L"equation plant";
    equation.types = {{.key = subtype::kEquation,
                       .reportSet = L"Simulazione",
                       .resultLayout = ResultLayoutOfType(subtype::kEquation),
                       .titleWord = L"Sim",
                       .unattended = UnattendedReading::EveryRun}};
    equation.calcSwitch = UnattendedSwitch{UnattendedMode::EquationCalc, L"/ce", L"equation plant calculation"};
    equation.quoteSwitch = UnattendedSwitch{UnattendedMode::EquationQuote, L"/pe", L"equation plant quote"};
    equation.solutionTable = SolutionTableKind::PlantBalance;
    equation.quoteOnlyItsOwn = true;
    equation.quoteGroup = L"OFFER_DESIGN_EQUATION";
    equation.tableSuffix = L"_hybrid";
    equation.driver = &CalcoloEquation;
    equation.resultsKind = ResultsKind::EnginePlant;
    equation.resultsChart = ResultsChart::XY;
    equation.resultSetsPerObject = true;
    equation.reportTexts = EngineReportTexts();
    equation.judge = &JudgeEngineCase;
    equation.storedResults = &EquationStoredResultFault;
    // The hot-water load's renewable target is the solar plant's sizing aim; the equation engine
    // calculates the plant as it is designed.
    equation.pageCellsNotRead = {keys::kFrazioneF};
    RegisterDiscipline(equation);
}
