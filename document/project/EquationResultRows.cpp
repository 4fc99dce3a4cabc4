#include "document/project/EquationResultRows.h"

#include "core/Strings.h"
#include "core/TextConv.h"

#include <cstdlib>

const std::vector<EquationResultRow>& EquationResultRows()
{
    static const float kilo = 0.001f; // Wh -> kWh
    static const std::vector<EquationResultRow> rows = {
        {L"En. Richiesta ACS [kWh]", L"EnRichAcsAA", L"EnRichAcsMM", kilo, 0, L"EnRichAcs"},
        {L"En. For. Solare ACS [kWh]", L"EnSolarAcsAA", L"EnSolarAcsMM", kilo, 0, L"EnSolarAcs"},
        {L"En. For. Caldaia ACS [kWh]", L"EnCaldAcsAA", L"EnCaldAcsMM", kilo, 0, L"EnCaldAcs"},
        {L"% Fonti Rinn. ACS [%]", L"PercAcsTotAA", L"PercAcsTot", 100, 1, L"PercAcsTot"},
        {L"En. Richiesta RISC [kWh]", L"EnRichRiscAA", L"EnRichRiscMM", kilo, 0, L"EnRichRisc"},
        {L"En. For. Caldaia RISC [kWh]", L"EnCaldRiscAA", L"EnCaldRiscMM", kilo, 0, L"EnCaldRisc"},
        {L"En. For. HP RISC [kWh]", L"EnHPRiscAA", L"EnHPRiscMM", kilo, 0, L"EnHPRisc"},
        {L"COP/EER HP [-]", L"copHPRiscAA", L"copHPRiscMM", 1, 2, L"copHPRisc"},
        {L"% Fonti Rinn. RISC [%]", L"PercRiscTotAA", L"PercRiscTot", 100, 1, L"PercRiscTot"},
        {L"En. Richiesta RAFF [kWh]", L"EnRichRaffAA", L"EnRichRaffMM", kilo, 0, L"EnRichRaff"},
        {L"En. For. HP RAFF [kWh]", L"EnHPRaffAA", L"EnHPRaffMM", kilo, 0, L"EnHPRaff"},
        {L"COP/EER HP [-]", L"copHPRiscAA", L"copHPRiscMM", 1, 2, L"copHPRisc"},
        {L"En. Richiesta TOT [kWh]", L"EnRichTotAA", L"EnRichTotMM", kilo, 0, L"EnRichTot"},
        {L"En. For. Solare TOT [kWh]", L"EnSolarTotAA", L"EnSolarTotMM", kilo, 0, L"EnSolarTot"},
        {L"En. For. Caldaia TOT [kWh]", L"EnCaldTotAA", L"EnCaldTotMM", kilo, 0, L"EnCaldTot"},
        {L"En. For. HP TOT [kWh]", L"EnHPotAA", L"EnHPTotMM", kilo, 0, L"EnHPTot"},
        {L"En. Fonti Rinn. TOT [kWh]", L"EnRinnTotAA", L"EnRinnTotMM", kilo, 0, L"EnRinnTot"},
        {L"% Fonti Rinn. TOT [%]", L"PercRinnTotAA", L"PercRinnTot", 100, 1, L"PercRinnTot"},
    };
    return rows;
}

namespace
{

// The figure of entry at of results (-1: none, read as 0): as Vars::GetFloat reads a number (C
// conventions), times factor, with decimals.
std::wstring figureAt(const Vars& results, int at, float factor, int decimals)
{
    float value = 0;
    if (at >= 0)
        value = static_cast<float>(std::wcstod(results.values[static_cast<size_t>(at)].c_str(), nullptr));
    return FormatFloatPrec(value * factor, decimals);
}

} // namespace

std::wstring EquationFigure(const Vars& results, const std::wstring& name, float factor, int decimals)
{
    // Without adding the name when missing.
    return figureAt(results, results.IndexOf(name), factor, decimals);
}

void WriteEquationFigures(Vars& results)
{
    // Some 230 look-ups and 240 settings in a set of some thousand names: through an index.
    VarsIndex index(results);
    WriteEquationFigures(results, index);
}

void WriteEquationFigures(Vars& results, VarsIndex& index)
{
    auto figure = [&](const std::wstring& name, float factor, int decimals) {
        return figureAt(results, index.IndexOf(name), factor, decimals);
    };
    std::vector<std::wstring> done;
    for (const EquationResultRow& row : EquationResultRows()) {
        const std::wstring key = row.key;
        bool seen = false;
        for (const std::wstring& d : done)
            seen = seen || d == key;
        if (seen)
            continue;
        done.push_back(key);
        std::wstring curve = L"(";
        std::vector<std::wstring> months;
        for (int m = 0; m < 12; ++m)
            months.push_back(figure(row.monthlyBase + (L"_" + std::to_wstring(m)), row.factor, row.decimals));
        const std::wstring yearly = figure(row.yearly, row.factor, row.decimals);
        index.Set(key + L"Y", yearly);
        for (int m = 0; m < 12; ++m) {
            index.Set(key + wchar_t(L'A' + m), months[size_t(m)]);
            curve += std::to_wstring(m + 1) + L"," + months[size_t(m)] + (m < 11 ? L"," : L")");
        }
        index.Set(key + L"_graph", curve);
    }
}
