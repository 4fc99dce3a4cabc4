#pragma once
// The pictures of a solar plant's report, drawn without any window: the monthly charts of each use
// (solar fraction; demand against solar yield), the total energy balance and a schematic of the
// plant.

#include <string>
#include <utility>
#include <vector>

class Vars;

// The charts of one case from its project results (monthly values A..L of a month each, energies
// in J), as metafiles (".emf") in folder. Uses: hot water ("ACS"), heating ("RIS"), pool ("PSC") for each
// that is present: "bXXX" the monthly solar fraction in %, "aXXX" the monthly demand and solar
// yield in kWh; "aTOT" the available solar energy on the collectors (daily irradiation HbA..HbL
// x collectorArea x the month's days), the whole demand Qp and the solar yield QsMax, in kWh.
// Returns (chart name, file) for every chart written, in that order.
std::vector<std::pair<std::wstring, std::wstring>> DrawSolarCharts(Vars& results, double collectorArea, bool hotWater,
                                                                   bool heating, bool pool,
                                                                   const std::wstring& folder);

// Whether the charts read the value name: a month (A to L) of the monthly series they draw (the
// fractions, demands and solar yields of each use, the irradiation Hb, the demand Qp and the yield
// QsMax).
bool SolarChartReadsValue(const std::wstring& name);

// One block of the plant's schematic: its role and the name shown in it.
struct SchemaBlock {
    enum Role { Collectors, PumpGroup, Storage, Load, Backup } role;
    std::wstring name;
};
// A schematic of the plant (collectors, pump group, storage, loads, back-up heat) as a metafile at
// path: each block a labelled box, the solar loop from the collectors through the pump group to the
// storage, the storage to each load. False when the file cannot be written.
bool DrawSolarSchema(const std::vector<SchemaBlock>& blocks, const std::wstring& path);
