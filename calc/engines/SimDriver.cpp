// The simulation driver.

#include "calc/engines/SimDriver.h"

#include "calc/drivers/CaseChecks.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/engines/EngineRun.h"
#include "calc/engines/EquationBalances.h"
#include "calc/engines/SimModel.h"
#include "calc/engines/SimResults.h"
#include "catalogue/Units.h"
#include "core/Formula.h"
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
#include "core/Xml.h"
#include "core/texts/CalculationCannotStartComponent.h"
#include "core/texts/CalculationCannotStartFormula.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/CalculationFailedEngineCannot.h"
#include "core/texts/CalculationFailedEnginesResults.h"
#include "core/texts/CalculationFailedSimulationModel.h"
#include "core/texts/EngineReportsCaseAs.h"
#include "core/texts/PlantComponentHeatEmitter.h"
#include "core/texts/SimulationComponentRoom.h"
#include "document/objects/SolarObject.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

const wchar_t* const kSimModelName = L"ExportPrj_Sim-0";

namespace
{

const wchar_t kModule[] = L"Sim";

bool failCase(SolarDoc* sub, const std::wstring& reason, const std::wstring& message)
{
    return FailEngineCase(sub, kModule, reason, message);
}

// A variable of an item's set, read without adding its name.
std::wstring itemValue(const Vars& vars, const std::wstring& name)
{
    const int at = vars.IndexOf(name);
    return at < 0 ? std::wstring() : vars.values[static_cast<size_t>(at)];
}

// The rows of a project table "(Name,Expr,...;name,formula,...;...)" as (name, formula) pairs, by
// the columns its header names "Name" and "Expr".
std::vector<std::pair<std::wstring, std::wstring>> formulaRows(const std::wstring& table)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    StringArray rows;
    if (!SplitList(table, L";", true, rows) || rows.size() < 2)
        return out;
    int nameColumn = -1, exprColumn = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        StringArray cells;
        SplitList(L"(" + rows[r] + L")", L",", true, cells);
        for (std::wstring& cell : cells)
            cell = Trim(cell);
        if (r == 0) {
            for (size_t c = 0; c < cells.size(); ++c) {
                if (cells[c] == L"Name")
                    nameColumn = static_cast<int>(c);
                if (cells[c] == L"Expr")
                    exprColumn = static_cast<int>(c);
            }
            if (nameColumn < 0 || exprColumn < 0)
                return out;
            continue;
        }
        if (static_cast<size_t>(std::max(nameColumn, exprColumn)) < cells.size())
            out.emplace_back(cells[static_cast<size_t>(nameColumn)], cells[static_cast<size_t>(exprColumn)]);
    }
    return out;
}

// The names a formula uses: letters, digits and '_', not led by a digit.
std::vector<std::wstring> namesIn(const std::wstring& formula)
{
    std::vector<std::wstring> names;
    size_t i = 0;
    auto letter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_'; };
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    while (i < formula.size()) {
        if (digit(formula[i]) || formula[i] == L'.') {
            while (i < formula.size() && (digit(formula[i]) || letter(formula[i]) || formula[i] == L'.'))
                ++i; // a number, with its exponent
            continue;
        }
        if (!letter(formula[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < formula.size() && (letter(formula[i]) || digit(formula[i])))
            ++i;
        names.push_back(formula.substr(start, i - start));
    }
    return names;
}

// What keeps a simulation from starting, for the log (reason) and for the designer (message, in
// the program's language): no component; a component without a parameter it requires (a room
// without the conductance of its walls); a formula of the project that uses the result or the
// parameter of a component the project does not have ("T_2" of a second room not placed yet).
// False when nothing does.
bool simInputProblem(SolarDoc& sub, std::wstring& reason, std::wstring& message)
{
    std::vector<const SolarObject*> components;
    for (const SolarObject* item : sub.items)
        if (item && item->id != 0 && itemValue(item->varsDbObj, keys::kObjType) != L"ACCESSORY")
            components.push_back(item);
    if (components.empty()) {
        // A plant lacks its emitter, a simulation its room.
        const bool plant = sub.typeKey == subtype::kPlant;
        reason = L"oggetti mancanti: componente di simulazione (SIM_COMPONENT)";
        message = FormatLanguageText(
            GetLanguageString(txt::CalculationCannotStartProject),
            {GetLanguageString(plant ? txt::PlantComponentHeatEmitter : txt::SimulationComponentRoom)});
        return true;
    }
    // What each component gives the formulas: its outputs and its parameters, by name.
    std::map<std::wstring, std::wstring> givenBy; // name -> the first component giving it
    std::set<int> ids;
    for (const SolarObject* item : components) {
        ids.insert(item->id);
        const Vars entry = BuildItemEntry(*item);
        const std::wstring name = itemValue(entry, keys::kName);
        StringArray required;
        SplitList(itemValue(entry, L"REQUIRED_PARAMETERS"), L",;)\"", false, required);
        for (std::wstring parameter : required) {
            parameter = Trim(parameter);
            if (parameter.empty())
                continue;
            if (Trim(itemValue(entry, L"PARAMETER_" + parameter)).empty()) {
                reason = L"parametro mancante: PARAMETER_" + parameter + L" dell'oggetto " + FormatInt(item->id);
                message = FormatLanguageText(GetLanguageString(txt::CalculationCannotStartComponent),
                                             {name, item->id, parameter});
                return true;
            }
        }
        for (size_t i = 0; i < entry.names.size(); ++i)
            if (entry.names[i].rfind(L"PARAMETER_", 0) == 0 && entry.names[i].size() > 10)
                givenBy.emplace(entry.names[i].substr(10), name);
        for (const auto& [output, unused] : formulaRows(itemValue(entry, keys::kOutput)))
            givenBy.emplace(output, name);
    }
    const Vars& project = sub.projectVars;
    for (const wchar_t* table : {L"CONSTANT", keys::kPosteval, keys::kOutput, L"OUTPUT_TOVRA"})
        for (const auto& [defined, formula] : formulaRows(itemValue(project, table)))
            for (const std::wstring& used : namesIn(formula)) {
                const size_t bar = used.rfind(L'_');
                if (bar == std::wstring::npos || bar == 0 || bar + 1 >= used.size() || used.size() - bar > 9 ||
                    !IsDigits(used.substr(bar + 1)))
                    continue;
                const int id = std::stoi(used.substr(bar + 1));
                const auto known = givenBy.find(used.substr(0, bar));
                if (ids.count(id) || known == givenBy.end())
                    continue;
                reason =
                    L"componente mancante: " + used + L" (oggetto " + FormatInt(id) + L") nella formula di " + defined;
                message = FormatLanguageText(GetLanguageString(txt::CalculationCannotStartFormula),
                                             {defined, used, id, known->second});
                return true;
            }
    return false;
}

float textToFloat(const std::wstring& text)
{
    return static_cast<float>(ReadLeadingDouble(text));
}

// Engine results named "<name>_<id>" are copied as OUTPUT_<name>_<id> onto item id.
void copyItemResults(SolarDoc* sub, const Vars& P)
{
    for (int i = 0; i < P.Count(); ++i) {
        const std::wstring& name = P.names[i];
        const size_t last = name.rfind(L'_');
        if (name.empty() || last == std::wstring::npos)
            continue;
        const std::wstring tail = name.substr(last + 1);
        if (tail.empty() || !IsDigits(tail))
            continue;
        const int id = ReadLeadingInt(tail);
        if (id < 1)
            continue;
        if (CaseEntry* entry = sub->FindInputEntry(0, id))
            entry->vars->Set(L"OUTPUT_" + name, P.values[i]);
    }
}

// The error and warning limits of every item output, against its last value.
void checkLimits(SolarDoc* sub, Vars& P)
{
    const wchar_t* suffixes[4] = {L"_errMIN", L"_errMAX", L"_warMIN", L"_warMAX"};
    sub->inputMaps.at(0).ForEach([&P, &suffixes](int, Vars& entry) {
        // Each entry's formulas see only that entry's variables.
        std::unique_ptr<FormulaParser> parser;
        for (int v = 0; v < entry.Count(); ++v) {
            if (entry.names[v].find(L"OUTPUT_") == std::wstring::npos)
                continue;
            std::wstring base = entry.names[v];
            ReplaceAll(base, L"OUTPUT_", L"");
            std::wstring limits[4];
            bool any = false, allNumbers = true;
            bool isNumber[4];
            for (int k = 0; k < 4; ++k) {
                limits[k] = P.Get(base + suffixes[k], L"");
                any = any || !limits[k].empty();
                isNumber[k] = IsNumberText(limits[k]);
                allNumbers = allNumbers && isNumber[k];
            }
            if (!any)
                continue;
            float values[4];
            for (int k = 0; k < 4; ++k)
                values[k] = textToFloat(limits[k]);
            if (!allNumbers) {
                if (!parser) {
                    parser = std::make_unique<FormulaParser>();
                    for (int c = 0; c < entry.Count(); ++c) {
                        if (!IsNumberText(entry.values[c]))
                            continue;
                        const float value = textToFloat(entry.values[c]);
                        try {
                            parser->DefineConst(FormulaParser::ToParserText(entry.names[c]), value);
                        } catch (const mu::ParserError&) {
                            WriteLog(L"ERROR - Calcolo_Sim::DefineConst - DefineConst({}, {:f})", entry.names[c],
                                     static_cast<double>(value));
                        } catch (...) {
                            WriteLog(L"ERROR - Calcolo_Sim::DefineConst(...) - DefineConst({}, {:f})",
                                     entry.names[c], static_cast<double>(value));
                        }
                    }
                }
                const std::wstring unitName = P.Get(base + L"_um", L"");
                const Unit* unit = unitName.empty() ? nullptr : FindUnit(unitName);
                for (int k = 0; k < 4; ++k) {
                    if (isNumber[k])
                        continue;
                    values[k] = SetExpr(parser.get(), limits[k]);
                    if (unit)
                        limits[k] = FormatConvertedNumber(static_cast<float>(unit->FromInternal(values[k])));
                }
            }
            const float shown = P.GetFloat(base + L"_graph_lastVal_um", 0);
            const float internal = P.GetFloat(base + L"_graph_lastVal", 0);
            std::wstring condition = FormatConvertedNumber(shown);
            std::wstring state = L"OK";
            for (int k = 0; k < 4; ++k) {
                if (limits[k].empty())
                    continue;
                const float value = isNumber[k] ? shown : internal;
                const bool minimum = k % 2 == 0;
                if (minimum ? value < values[k] : value > values[k]) {
                    condition += (minimum ? L" > (" : L" < (") + limits[k] + L")";
                    state = k < 2 ? L"ERR" : L"WAR";
                    break;
                }
            }
            P.Set(base + L"_graph_lastVal_cond", condition);
            P.Set(base + L"_graph_lastVal_st", state);
        }
    });
}

// The project's output formula table OUTPUT_TOVRA: (Name,Expr,...;name,formula,...;...).
void evaluateOutputTable(SolarDoc* sub, Vars& P)
{
    const std::wstring table = P.Get(L"OUTPUT_TOVRA", L"");
    if (table.empty())
        return;
    const uint32_t start = platform::TickCount();
    const auto formulas = formulaRows(table);
    if (!formulas.empty()) {
        FormulaParser parser;
        CaseMap& map = sub->inputMaps.at(0);
        SumVectorMap = [&map](const CaseMapVisitor& visit) {
            map.ForEach([&visit](int key, Vars& vars) { visit(key, vars); });
        };
        const std::wstring where = L"SolarDoc::SIM[OUTPUT_TOVRA]";
        for (int i = 0; i < P.Count(); ++i) {
            if (P.values[i].empty() || P.names[i].find(L"_graph_lastVal") == std::wstring::npos)
                continue;
            std::wstring name = P.names[i];
            ReplaceAll(name, L"_graph_lastVal", L"");
            try {
                parser.DefineConst(FormulaParser::ToParserText(name), textToFloat(P.values[i]));
            } catch (const mu::ParserError& e) {
                WriteLog(L"ERROR - Parser - {} DefineConst({}) (pos:{}, token:{})", where, name, e.GetPos(),
                         FormulaParser::FromParserText(e.GetToken()));
                break;
            } catch (...) {
                WriteLogText(L"ERROR - Parser - " + where + L" - catch (...) - DefineConst");
                break;
            }
        }
        for (const auto& [name, formula] : formulas) {
            if (name.empty() || formula.empty())
                continue;
            try {
                parser.SetFormula(ReplaceQuotedNames(formula));
                const float value = static_cast<float>(parser.Eval());
                P.SetFloat(name, value);
                parser.DefineConst(FormulaParser::ToParserText(name), value);
            } catch (const mu::ParserError& e) {
                WriteLogText(FormatParserError(where, formula, e));
            } catch (...) {
                WriteLogText(L"ERROR - Parser - " + where + L" - catch (...) - strExpr(" + formula + L") ");
            }
        }
        SumVectorMap = nullptr;
    }
    WriteLog(L"Calcolo_Sim (Parser Output_TOVRA): {} [msec]", static_cast<int>(platform::TickCount() - start));
}

} // namespace

bool CalculateSimulation(SolarDoc* sub, const RunContext& context)
{
    const uint32_t start = platform::TickCount();
    if (!sub)
        return false;
    // What the engine would stop on is said before it runs, naming what the project lacks.
    std::wstring reason, message;
    if (simInputProblem(*sub, reason, message)) {
        RefuseCalculation(kModule, reason, message);
        return false;
    }
    SizeCaseArrays(*sub, 1);
    PrepareCase(*sub, 0);
    Vars P;
    if (Vars* project = sub->inputMaps.at(0).Find(0))
        P = *project;
    ExportTimer timer;
    timer.Start();

    const std::wstring fileName = std::wstring(kSimModelName) + L".xml";
    // The model file is the engine's input and output: in the user's state folder for the window
    // program, in a run's own folder when one is taken (core/RunFolder.h), never in the program
    // folder; runs at the same time never read each other's.
    const std::wstring path = ExchangeFolder() + fileName;
    XmlTree tree;
    const bool written = WriteSimModelXml(&tree, sub, &sub->inputMaps.at(0), kSimModelName);
    if (!written) {
        tree.FreeBuilt();
        return failCase(sub, L"the simulation model could not be written",
                        GetLanguageString(txt::CalculationFailedSimulationModel));
    }
    // A folder that cannot be made or written, a full disk: the cause, said as such.
    std::wstring fault;
    if (!MakeExchangeFolder(path, fault) || !tree.Save(path, &fault)) {
        WriteLog(L"Impossibile completare il salvataggio del documento '{}'.", path);
        tree.FreeBuilt();
        return failCase(sub, L"the simulation model " + path + L" could not be written: " + fault,
                        ExchangeFileFault(L"the simulation engine's model", path, fault));
    }
    tree.FreeBuilt();
    std::wstring error;
    EngineRunFailure failure;
    const bool ran = RunSimEngine(context.appFolder, path, error, &failure);
    timer.Stop();
    if (!ran) {
        std::wstring said = EngineFailureMessage(failure);
        // An engine that stopped on a model says why in the file: the log keeps its words, the
        // designer reads which formula of the project stopped it.
        Vars info;
        if (failure.kind == EngineRunFailure::ExitStatus && ReadSimResultsQuietly(sub, path, &info, L"")) {
            const std::wstring formula = itemValue(info, L"Formula");
            if (!formula.empty())
                said = FormatLanguageText(GetLanguageString(txt::CalculationFailedEngineCannot),
                                          {formula, itemValue(info, L"Expression")});
            if (!itemValue(info, keys::kMessage).empty())
                error += L": " + itemValue(info, keys::kMessage);
        }
        return failCase(sub, error, said);
    }
    if (!ReadSimResults(sub, path, &P, L""))
        return failCase(sub, L"the results of " + path + L" cannot be read",
                        GetLanguageString(txt::CalculationFailedEnginesResults));
    if (P.Get(keys::kStatus, L"") != L"1")
        return failCase(sub, L"the engine reports a failure for " + path + L": " + P.Get(keys::kMessage, L""),
                        FormatLanguageText(GetLanguageString(txt::EngineReportsCaseAs), {P.Get(keys::kStatus, L"")}));

    copyItemResults(sub, P);
    checkLimits(sub, P);
    evaluateOutputTable(sub, P);
    sub->StoreCaseResults(0, P);
    WriteLog(L" - GetTickCount(CALCOLO) msec : {}", static_cast<int>(platform::TickCount() - start));
    return true;
}

PhysicalFault SimStoredResultFault(const StoredValue& stored)
{
    // A case is stored only when the engine ran it (Status 1).
    if (stored.key == 0 && stored.name == keys::kStatus)
        return StoredWordFault(stored.value, {L"1"}, L"the state of an engine's run that gave results (1)");
    return EngineCurveStoredFault(stored);
}

void RegisterSimDriver()
{
    // Calculated in the windows only: no unattended switch runs a simulation.
    Discipline simulation;
    simulation.title = L"simulation";
    simulation.subProjectName = L"simulation";
    simulation.types = {{.key = subtype::kSim,
                         .reportSet = L"Simulazione",
                         .resultLayout = ResultLayoutOfType(subtype::kSim),
                         .titleWord = L"Sim"},
                        {.key = subtype::kPlant,
                         .reportSet = L"Simulazione",
                         .resultLayout = ResultLayoutOfType(subtype::kPlant),
                         .titleWord = L"Sim"}};
    simulation.driver = &CalculateSimulation;
    simulation.resultsKind = ResultsKind::EnginePlant;
    simulation.resultsChart = ResultsChart::XY;
    simulation.resultSetsPerObject = true;
    simulation.reportTexts = EngineReportTexts();
    simulation.judge = &JudgeEngineCase;
    simulation.storedResults = &SimStoredResultFault;
    RegisterDiscipline(simulation);
}
