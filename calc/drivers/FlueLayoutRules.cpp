// The layout rules of the flue calculation, counted the way the calculation library counts them.

#include "calc/drivers/FlueLayoutRules.h"

#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/AirPipeAirPipes.h"
#include "core/texts/ApplianceAppliances.h"
#include "core/texts/BalancedFlueModuleBalanced.h"
#include "core/texts/BaseBases.h"
#include "core/texts/BuildingBuildings.h"
#include "core/texts/CCRModuleCCRModules.h"
#include "core/texts/CalculationCannotStartConnecting.h"
#include "core/texts/CalculationTakesAtMost.h"
#include "core/texts/CalculationTakesChimneyMade.h"
#include "core/texts/CalculationTakesOneChimneyBase.h"
#include "core/texts/CalculationTakesOneChimneySegment.h"
#include "core/texts/CalculationTakesOneCoaxial.h"
#include "core/texts/CalculationTakesOneCollector.h"
#include "core/texts/CalculationTakesOneConnecting.h"
#include "core/texts/CalculationTakesOneFuel.h"
#include "core/texts/ChimneyModuleChimneyModules.h"
#include "core/texts/CoaxialModuleCoaxialModules.h"
#include "core/texts/CoaxialPipeCoaxialPipes.h"
#include "core/texts/CollectorCollectors.h"
#include "core/texts/ConnectingPipeConnectingPipes.h"
#include "core/texts/FuelFuels.h"
#include "core/texts/ShuntModuleShuntModules.h"
#include "core/texts/TerminalTerminals.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{

// The objects of one kind: how many, and their names with their ids.
struct Counted {
    // Goes up once per Add, so objects that share a name still count separately.
    int count = 0;
    std::wstring names;

    // Builds the list shown in the messages: Add(3, L"A") followed by Add(7, L"") gives "A [3], ?
    // [7]". The id is written even for a nameless object, so the user can still find it.
    void Add(int id, const std::wstring& name)
    {
        ++count;
        names +=
            (names.empty() ? L"" : L", ") + (name.empty() ? std::wstring(L"?") : name) + L" [" + FormatInt(id) + L"]";
    }
};

// Read without adding the name to the case's input.
std::wstring valueOf(const Vars& vars, const std::wstring& name)
{
    // The exact name is tried first. A missing name and an empty value both come back as "", so
    // callers cannot tell them apart.
    const int i = vars.IndexOf(name);
    if (i >= 0)
        return vars.values[static_cast<size_t>(i)];
    // Fallback for names that differ only in case; the first match in storage order wins. It
    // relies on names and values being parallel, with the same index for a name and its value.
    for (size_t k = 0; k < vars.names.size(); ++k)
        if (EqualsNoCase(vars.names[k], name))
            return vars.values[k];
    return std::wstring();
}

} // namespace

// Works in two stages: one pass over the items fills the counters, then the rules compare counts
// and the first broken one is returned. The result is also "" when a required object is missing,
// so an empty answer alone does not prove the layout complete.
std::wstring FlueLayoutRefusal(const CaseMap& input)
{
    // The ten kinds of object the rules count, each by the one field that tells it.
    enum Kind {
        // These values index the array of counters, so a new kind goes before KindCount, which
        // sizes that array, and needs a row in the table below to be counted at all.
        Boilers,
        Pipes,
        CoaxPipes,
        AirPipes,
        Chimneys,
        Collectors,
        Fuels,
        Buildings,
        Bases,
        Terminals,
        KindCount
    };
    // Each row carries its own Kind, so the order of the rows is free. The values are compared
    // exactly, including case, unlike the field names in valueOf.
    static const struct {
        Kind kind;
        bool byType; // told by SOLAR_TYPE, else by GROUP
        const wchar_t* value;
    } kCounted[] = {{Boilers, false, L"PYRX_BOILER"},
                    {Pipes, true, L"PYRX_CONN_PIPE"},
                    {CoaxPipes, true, L"PYRX_CONN_PIPE_COAX"},
                    {AirPipes, true, L"PYRX_CONN_PIPE_A"},
                    {Chimneys, false, L"PYRX_CHIMNEY"},
                    {Collectors, false, L"PYRX_COLLECTOR"},
                    {Fuels, false, L"PYRX_FUEL"},
                    {Buildings, false, L"PYRX_BUILDING"},
                    {Bases, false, L"PYRX_BASE"},
                    {Terminals, false, L"PYRX_TERMINAL"}};
    Counted counted[KindCount];
    // The chimney kinds that must make up the whole chimney when present, by the caption they show.
    std::map<int, Counted> kinds;
    // A module and its "_TER" variant are counted together under one caption. The caption is both
    // the key in kinds and the text id of the noun in the message.
    static const struct {
        const wchar_t* first;
        const wchar_t* second;
        int caption;
    } kKinds[] = {{L"PYRX_CHIM_SHUNT", L"PYRX_CHIM_SHUNT_TER", txt::ShuntModuleShuntModules},
                  {L"PYRX_CHIM_CCR", L"PYRX_CHIM_CCR_TER", txt::CCRModuleCCRModules},
                  {L"PYRX_CHIM_SEGM_COAX", L"PYRX_CHIM_SEGM_TER_COAX", txt::CoaxialModuleCoaxialModules},
                  {L"PYRX_CHIM_SEGM_BAL", L"PYRX_CHIM_SEGM_BAL_TER", txt::BalancedFlueModuleBalanced}};
    // Key 0 is not counted as an object. Sorting the ids makes the names in a message appear in
    // ascending id order, whatever order ForEach visits them in.
    std::vector<int> ids;
    input.ForEach([&ids](int key, const Vars&) {
        if (key != 0)
            ids.push_back(key);
    });
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        // Find is dereferenced unchecked because every id was just collected from this same map.
        const Vars& v = *input.Find(id);
        const std::wstring group = valueOf(v, keys::kGroup), type = valueOf(v, keys::kSolarType);
        std::wstring name = valueOf(v, keys::kName);
        if (name.empty())
            name = valueOf(v, keys::kNameSelect);
        // Both tables are searched for every item, with no early exit: a segment with group
        // PYRX_CHIMNEY and type PYRX_CHIM_CCR counts as a chimney and as a CCR module. The last
        // rule depends on this double count.
        for (const auto& c : kCounted)
            if ((c.byType ? type : group) == c.value)
                counted[c.kind].Add(id, name);
        for (const auto& k : kKinds)
            if (type == k.first || type == k.second)
                kinds[k.caption].Add(id, name);
    }
    const Counted &boilers = counted[Boilers], &pipes = counted[Pipes], &coaxPipes = counted[CoaxPipes],
                  &airPipes = counted[AirPipes], &chimneys = counted[Chimneys], &collectors = counted[Collectors],
                  &fuels = counted[Fuels], &buildings = counted[Buildings], &bases = counted[Bases],
                  &terminals = counted[Terminals];
    // "1 apparecchio", "2 apparecchi": the count with its noun in the number it takes (the
    // language text holds the singular and the plural apart by "|").
    auto howMany = [](const Counted& c, int noun) {
        // With a text "a|b", a count of 1 takes "a" and any other count, 0 included, takes "b". A
        // text without a bar is used whole for every count.
        const std::wstring forms = GetLanguageString(noun);
        const size_t bar = forms.find(L'|');
        const std::wstring word = bar == std::wstring::npos ? forms
                                  : c.count == 1            ? forms.substr(0, bar)
                                                            : forms.substr(bar + 1);
        return FormatInt(c.count) + L" " + word;
    };
    // A kind with no objects shows "-" rather than leaving a gap in the sentence.
    auto listed = [](const Counted& c) { return c.names.empty() ? std::wstring(L"-") : c.names; };
    // The objects a calculation cannot do without: the library's first refusal.
    if (fuels.count > 1 || buildings.count > 1)
        return FormatLanguageString(txt::CalculationTakesOneFuel,
                                    {howMany(fuels, txt::FuelFuels), listed(fuels),
                                     howMany(buildings, txt::BuildingBuildings), listed(buildings)});
    // Fuels and buildings above one have already been reported, so "!= 1" here can only mean none.
    // If this test came first, two fuels would end in the silent return instead of a message.
    if (boilers.count == 0 || (pipes.count == 0 && coaxPipes.count == 0) || chimneys.count == 0 || fuels.count != 1 ||
        buildings.count != 1 || bases.count == 0 || terminals.count == 0)
        return std::wstring(); // said by the driver as the objects the project lacks
    // The layout rules, in the order the library checks them.
    if (pipes.count > 0 && pipes.count != boilers.count)
        return FormatLanguageString(txt::CalculationTakesOneConnecting,
                                    {howMany(pipes, txt::ConnectingPipeConnectingPipes), listed(pipes),
                                     howMany(boilers, txt::ApplianceAppliances), listed(boilers)});
    // Plain and coaxial pipes are each compared with the boilers and never added together: two
    // boilers with one plain and one coaxial pipe are already refused by the rule above.
    if (coaxPipes.count > 0 && coaxPipes.count != boilers.count)
        return FormatLanguageString(txt::CalculationTakesOneCoaxial,
                                    {howMany(coaxPipes, txt::CoaxialPipeCoaxialPipes), listed(coaxPipes),
                                     howMany(boilers, txt::ApplianceAppliances), listed(boilers)});
    // Chimney segments are matched to boilers only when there are no collectors: three boilers
    // with two segments are refused here, but with collectors present the rule does not apply.
    if (collectors.count == 0 && boilers.count != chimneys.count)
        return FormatLanguageString(txt::CalculationTakesOneChimneySegment,
                                    {howMany(chimneys, txt::ChimneyModuleChimneyModules), listed(chimneys),
                                     howMany(boilers, txt::ApplianceAppliances), listed(boilers)});
    if (collectors.count > 0 && collectors.count != boilers.count)
        return FormatLanguageString(txt::CalculationTakesOneCollector,
                                    {howMany(collectors, txt::CollectorCollectors), listed(collectors),
                                     howMany(boilers, txt::ApplianceAppliances), listed(boilers)});
    // Compared with the plain pipes only. In a design with just coaxial pipes that count is 0, so
    // a single air pipe is enough for a refusal.
    if (airPipes.count > 0 && airPipes.count != pipes.count)
        return FormatLanguageString(txt::CalculationTakesAtMost,
                                    {howMany(airPipes, txt::AirPipeAirPipes), listed(airPipes),
                                     howMany(pipes, txt::ConnectingPipeConnectingPipes), listed(pipes)});
    // Zero bases or terminals returned earlier, so this catches two or more of either.
    if (bases.count != 1 || terminals.count != 1)
        return FormatLanguageString(txt::CalculationTakesOneChimneyBase,
                                    {howMany(bases, txt::BaseBases), listed(bases),
                                     howMany(terminals, txt::TerminalTerminals), listed(terminals)});
    // A special kind must account for every segment: three chimney segments of which two are CCR
    // modules are refused. If several kinds break the rule, the one with the lowest caption id is
    // reported, as the map is ordered by it.
    for (const auto& [caption, kind] : kinds)
        if (kind.count > 0 && kind.count != chimneys.count)
            return FormatLanguageString(
                txt::CalculationTakesChimneyMade,
                {howMany(chimneys, txt::ChimneyModuleChimneyModules), listed(chimneys), howMany(kind, caption)});
    return std::wstring();
}

// Looks at the drawn items and their joints rather than at a case's input, and stops at the first
// open pipe in the order of sub.items.
std::wstring FlueUnconnectedPipe(const SolarDoc& sub)
{
    for (const SolarObject* item : sub.items) {
        // The null tests must precede the look at connections. An item without connection points
        // has no end to check and is passed over.
        if (!item || !item->object || item->object->connections.empty())
            continue;
        // The catalogue object's record tells the kind (the item's own set may not be read yet,
        // an item just dropped); the name is the item's, else its catalogue object's.
        const std::wstring type = valueOf(item->object->vars, keys::kSolarType);
        // Air pipes (PYRX_CONN_PIPE_A) are left out, so an open end on one is not reported here.
        if (type != L"PYRX_CONN_PIPE" && type != L"PYRX_CONN_PIPE_COAX")
            continue;
        const auto& points = item->object->connections;
        // One end without a partner is enough to report the pipe, even if the other end is joined.
        if (std::all_of(points.begin(), points.end(), [](const Connection& c) { return c.GetPartner() != nullptr; }))
            continue;
        std::wstring name = valueOf(item->varsDbObj, keys::kName);
        if (name.empty())
            name = valueOf(item->object->vars, keys::kName);
        // If neither record holds a name, the name in the sentence is empty and the id alone
        // identifies the pipe.
        return FormatLanguageString(txt::CalculationCannotStartConnecting, {name, FormatInt(item->id)});
    }
    // Also reached when the design has no connecting pipe at all.
    return std::wstring();
}
