// The simulation driver.

#include "calc/engines/SimDriver.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/engines/EngineRun.h"
#include "calc/engines/EquationBalances.h"
#include "calc/engines/SimModel.h"
#include "calc/engines/SimResults.h"
#include "catalogue/Units.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "document/project/SolarDoc.h"
#include "platform/Platform.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

const wchar_t* const kSimModelName = L"ExportPrj_Sim-0";

namespace
{

const wchar_t kModule[] = L"Sim";

bool failCase(SolarDoc* sub, const std::wstring& reason)
{
    return FailEngineCase(sub, kModule, reason);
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
    StringArray rows;
    SplitList(table, L";", true, rows);
    if (rows.size() > 1) {
        int nameColumn = -1, exprColumn = -1;
        StringArray names, formulas;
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
                continue;
            }
            if (nameColumn >= 0)
                names.push_back(nameColumn < static_cast<int>(cells.size()) ? cells[nameColumn] : std::wstring());
            if (exprColumn >= 0)
                formulas.push_back(exprColumn < static_cast<int>(cells.size()) ? cells[exprColumn] : std::wstring());
        }
        if (!names.empty() && names.size() == formulas.size()) {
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
                    WriteLog(L"ERROR - Parser - {} DefineConst({}) (pos:{}, token:{})", where, name,
                             e.GetPos(), FormulaParser::FromParserText(e.GetToken()));
                    break;
                } catch (...) {
                    WriteLogText(L"ERROR - Parser - " + where + L" - catch (...) - DefineConst");
                    break;
                }
            }
            for (size_t r = 0; r < names.size(); ++r) {
                if (names[r].empty() || formulas[r].empty())
                    continue;
                try {
                    parser.SetFormula(ReplaceQuotedNames(formulas[r]));
                    const float value = static_cast<float>(parser.Eval());
                    P.SetFloat(names[r], value);
                    parser.DefineConst(FormulaParser::ToParserText(names[r]), value);
                } catch (const mu::ParserError& e) {
                    WriteLogText(FormatParserError(where, formulas[r], e));
                } catch (...) {
                    WriteLogText(L"ERROR - Parser - " + where + L" - catch (...) - strExpr(" + formulas[r] + L") ");
                }
            }
            SumVectorMap = nullptr;
        }
    }
    WriteLog(L"Calcolo_Sim (Parser Output_TOVRA): {} [msec]", static_cast<int>(platform::TickCount() - start));
}

} // namespace

bool CalcoloSim(SolarDoc* sub)
{
    const uint32_t start = platform::TickCount();
    if (!sub || sub->items.empty()) {
        LogPreloadFailure(kModule);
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
    // The model file is the engine's input and output: an unattended run keeps it in its own run
    // folder, so that simulations running at the same time never read each other's.
    const std::wstring path = SideFilesFolder() + fileName;
    XmlTree tree;
    const bool written = WriteSimModelXml(&tree, sub, &sub->inputMaps.at(0), kSimModelName);
    if (!written) {
        tree.FreeBuilt();
        return failCase(sub, L"the simulation model could not be written");
    }
    if (!tree.Save(path)) {
        WriteLog(L"Impossibile completare il salvataggio del documento '{}'.", L"ExportPrj_Sim-xx.xml");
        tree.FreeBuilt();
        return false;
    }
    tree.FreeBuilt();
    std::wstring error;
    const bool ran = RunSimEngine(path, error);
    timer.Stop();
    if (!ran)
        return failCase(sub, error);
    if (!ReadSimResults(sub, path, &P, L""))
        return failCase(sub, L"the results of " + path + L" cannot be read");
    if (P.Get(keys::kStatus, L"") != L"1")
        return failCase(sub, L"the engine reports a failure for " + path + L": " + P.Get(keys::kMessage, L""));

    copyItemResults(sub, P);
    checkLimits(sub, P);
    evaluateOutputTable(sub, P);
    sub->StoreCaseResults(0, P);
    WriteLog(L" - GetTickCount(CALCOLO) msec : {}", static_cast<int>(platform::TickCount() - start));
    return true;
}

void RegisterSimDriver()
{
    // Calculated in the windows only: no unattended switch runs a simulation.
    Discipline simulation;
    simulation.title = L"simulation";
    simulation.types = {{L"sim", L"Simulazione", L"sim_CalcResultGrid"},
                        {L"plant", L"Simulazione", L"plant_CalcResultGrid"}};
    simulation.driver = &CalcoloSim;
    simulation.resultsKind = ResultsKind::EnginePlant;
    simulation.resultsChart = ResultsChart::XY;
    simulation.resultSetsPerObject = true;
    RegisterDiscipline(simulation);
}
