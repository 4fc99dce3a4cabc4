#pragma once
// The functional orders in which reports, the calculation wizard and the order templates list the
// placed items of a sub-project: building first, then fuel, boilers, connection pipes and so on,
// rather than placing order.

#include "document/project/CaseMaps.h"

#include <cstdint>
#include <string>
#include <vector>

class SolarDoc;
class SolarObject;

// The group lists: a group's rank is its position counted from 1.
// Flue sub-projects (module bits 2048 "pyr-x" and 8192 "zin-do").
const std::vector<std::wstring>& FlueGroupOrder();
// Solar sub-projects (module bit 512 "solar").
const std::vector<std::wstring>& SolarGroupOrder();
// The connection-pipe types of the calculation report, ranked 1 to 3.
const std::vector<std::wstring>& PipeTypeOrder();

// The flue items of one calculation case for the calculation report: out is emptied, then holds
// one list of item ids per (group rank, pipe-type rank), lists in group-rank then pipe-type order,
// ids within a list by floor ("CALC_iPiano" of the item's case variables, basement floors before
// the ground floor), then generator ("CALC_iGenerato"), then id. Items with id 0 or without an
// entry in caseMap are left out; items of an unlisted group follow every listed group, each in
// its own list, in placing order. For modules other than flue no group is listed.
void SortPyrxObjects(const SolarDoc& sub, std::vector<std::vector<uint32_t>>& out, const CaseMap& caseMap);
// The same, with the sorting's table returned in logLines instead of written to the log (left
// empty when the log takes no lines now), for a caller that writes it more than once.
void SortPyrxObjects(const SolarDoc& sub, std::vector<std::vector<uint32_t>>& out, const CaseMap& caseMap,
                     std::vector<std::wstring>& logLines);

// Appends (out is not emptied) the items in wizard order: for each group of the flue list (flue
// sub-projects only) its items in placing order, then every item of no listed group.
void GetWizardObjectOrder(const SolarDoc& sub, std::vector<SolarObject*>& out);

// As GetWizardObjectOrder, with the solar list for solar sub-projects and the flue list for flue
// sub-projects (all items in placing order for any other module).
void GetTemplateObjectOrder(const SolarDoc& sub, std::vector<SolarObject*>& out);
