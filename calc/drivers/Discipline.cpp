// The registry of the calculation disciplines.

#include "calc/drivers/Discipline.h"

#include "document/project/SolarDoc.h"

#include "core/Globals.h"
#include "core/Strings.h"

#include <algorithm>
#include <utility>

// A replaced record keeps its position, which matters because the first match wins when several
// disciplines claim the same mode, type or module bit. Appending may move the whole vector, and a
// pointer got earlier from DisciplineOfMode or DisciplineOfType would then dangle, so register
// before looking anything up.
void RegisterDiscipline(const Discipline& discipline)
{
    std::vector<Discipline>& all = Disciplines();
    const auto same = std::find_if(all.begin(), all.end(),
                                   [&discipline](const Discipline& d) { return d.title == discipline.title; });
    if (same != all.end())
        *same = discipline;
    else
        all.push_back(discipline);
}

std::vector<Discipline>& Disciplines()
{
    // Built at the first call, so the list exists even when a registration runs during static
    // initialisation.
    static std::vector<Discipline> disciplines;
    return disciplines;
}

namespace
{
bool calculates(const Discipline& d, UnattendedMode mode)
{
    return d.calcSwitch && d.calcSwitch->mode == mode;
}
bool prices(const Discipline& d, UnattendedMode mode)
{
    return d.quoteSwitch && d.quoteSwitch->mode == mode;
}
} // namespace

const Discipline* DisciplineOfMode(UnattendedMode mode)
{
    for (const Discipline& d : Disciplines())
        if (calculates(d, mode) || prices(d, mode))
            return &d;
    return nullptr;
}

std::vector<UnattendedSwitch> UnattendedSwitches()
{
    // The report switches are added here rather than read from a record. The sort below is stable:
    // switches with the same mode keep the order of this list, report switches first, then
    // registration order with calculation before quote, and SwitchOfMode takes the first.
    std::vector<UnattendedSwitch> switches{kCalcReportSwitch, kOfferReportSwitch};
    for (const Discipline& d : Disciplines())
        for (const std::optional<UnattendedSwitch>& own : {d.calcSwitch, d.quoteSwitch})
            if (own)
                switches.push_back(*own);
    std::stable_sort(switches.begin(), switches.end(), [](const UnattendedSwitch& a, const UnattendedSwitch& b) {
        return static_cast<int>(a.mode) < static_cast<int>(b.mode);
    });
    return switches;
}

std::optional<UnattendedSwitch> SwitchOfMode(UnattendedMode mode)
{
    // The list lives only as long as this loop, so the switch is returned as a copy.
    for (const UnattendedSwitch& s : UnattendedSwitches())
        if (s.mode == mode)
            return s;
    return std::nullopt;
}

std::wstring BatchSwitchKey(UnattendedMode mode)
{
    const std::optional<UnattendedSwitch> s = SwitchOfMode(mode);
    return s ? s->key : std::wstring();
}

std::wstring SwitchWord(const UnattendedSwitch& s)
{
    return Trim(s.key, L" ");
}

std::wstring BatchSwitchWord(UnattendedMode mode)
{
    const std::optional<UnattendedSwitch> s = SwitchOfMode(mode);
    return s ? SwitchWord(*s) : std::wstring();
}

bool IsCalcMode(UnattendedMode mode)
{
    return std::any_of(Disciplines().begin(), Disciplines().end(),
                       [mode](const Discipline& d) { return calculates(d, mode); });
}

bool IsQuoteMode(UnattendedMode mode)
{
    return std::any_of(Disciplines().begin(), Disciplines().end(),
                       [mode](const Discipline& d) { return prices(d, mode); });
}

namespace
{
// The discipline claiming the sub-project type and its record of the type; nulls when none does.
std::pair<const Discipline*, const SubProjectType*> claimOf(const std::wstring& typeKey)
{
    // Both pointers are set or both are null, so callers need to test only one. They point into
    // the registry and hold only while it is unchanged.
    for (const Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types)
            if (type.key == typeKey)
                return {&d, &type};
    return {nullptr, nullptr};
}
} // namespace

const Discipline* DisciplineOfType(const std::wstring& typeKey)
{
    return claimOf(typeKey).first;
}

const Discipline* DisciplineOfSubProject(const SolarDoc& sub)
{
    // Every discipline is asked for its items before the type key counts, so a boiler cascade
    // saved as "pyr-x" goes to the cascade's record even when the flue systems are registered
    // first.
    for (const Discipline& d : Disciplines())
        if (d.holdsItsItems && d.holdsItsItems(sub))
            return &d;
    return DisciplineOfType(sub.typeKey);
}

const SubProjectType* SubProjectTypeOf(const std::wstring& typeKey)
{
    return claimOf(typeKey).second;
}

const Discipline* DisciplineOfModuleBit(int moduleBit)
{
    // Without this test a bit of 0 would match the first type whose key gives 0.
    if (moduleBit == 0)
        return nullptr;
    for (const Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types)
            if (GetModuleBit(type.key) == moduleBit)
                return &d;
    return nullptr;
}

std::wstring TableSuffixOfMode(UnattendedMode mode)
{
    const Discipline* d = DisciplineOfMode(mode);
    return d ? d->tableSuffix : std::wstring();
}

bool DisciplineClaims(const Discipline& discipline, const std::wstring& typeKey)
{
    return std::any_of(discipline.types.begin(), discipline.types.end(),
                       [&typeKey](const SubProjectType& type) { return type.key == typeKey; });
}

bool ModeReadsType(UnattendedMode mode, const std::wstring& typeKey)
{
    const auto [discipline, type] = claimOf(typeKey);
    if (!type)
        return false;
    // The mode is compared with the switches of the discipline that claims the type, so an
    // ItsSwitches type is read by that discipline's calculation and quote runs alone. The
    // discipline is not null here, since claimOf sets it together with the type.
    switch (type->unattended) {
    case UnattendedReading::EveryRun:
        return true;
    case UnattendedReading::ItsSwitches:
        return calculates(*discipline, mode) || prices(*discipline, mode);
    case UnattendedReading::ItsSwitchesAndReports:
        return calculates(*discipline, mode) || prices(*discipline, mode) || IsReportMode(mode);
    case UnattendedReading::None:
        break;
    }
    return false;
}

std::vector<std::wstring> TypesEveryRunReads()
{
    // Each key is paired with its discipline's calculation mode to sort by. A discipline without a
    // calculation switch gets 1000 and so follows the lower mode numbers: modes 3, none and 1 come
    // out as 1, 3, none. Types of one discipline keep their order.
    std::vector<std::pair<int, std::wstring>> read;
    for (const Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types)
            if (type.unattended == UnattendedReading::EveryRun)
                read.emplace_back(d.calcSwitch ? static_cast<int>(d.calcSwitch->mode) : 1000, type.key);
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::wstring> keys;
    for (auto& entry : read)
        keys.push_back(std::move(entry.second));
    return keys;
}

std::vector<std::wstring> TypesOnlyTheModeReads(UnattendedMode mode)
{
    // EveryRun types are left out by the explicit test, because ModeReadsType is true for them in
    // every mode and they would otherwise be listed both here and by TypesEveryRunReads.
    std::vector<std::wstring> keys;
    for (const Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types)
            if ((type.unattended == UnattendedReading::ItsSwitches ||
                 type.unattended == UnattendedReading::ItsSwitchesAndReports) &&
                ModeReadsType(mode, type.key))
                keys.push_back(type.key);
    return keys;
}
