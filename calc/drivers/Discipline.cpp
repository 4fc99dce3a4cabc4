// The registry of the calculation disciplines.

#include "calc/drivers/Discipline.h"

#include "document/project/SolarDoc.h"

#include "core/Globals.h"

#include <algorithm>
#include <utility>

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
    static std::vector<Discipline> disciplines;
    return disciplines;
}

const Discipline* DisciplineOfMode(UnattendedMode mode)
{
    for (const Discipline& d : Disciplines())
        if (d.calcMode == mode || d.quoteMode == mode)
            return &d;
    return nullptr;
}

namespace
{
// The discipline claiming the sub-project type and its record of the type; nulls when none does.
std::pair<const Discipline*, const SubProjectType*> claimOf(const std::wstring& typeKey)
{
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
    switch (type->unattended) {
    case UnattendedReading::EveryRun:
        return true;
    case UnattendedReading::ItsSwitches:
        return discipline->calcMode == mode || discipline->quoteMode == mode;
    case UnattendedReading::None:
        break;
    }
    return false;
}

std::vector<std::wstring> TypesEveryRunReads()
{
    std::vector<std::pair<int, std::wstring>> read;
    for (const Discipline& d : Disciplines())
        for (const SubProjectType& type : d.types)
            if (type.unattended == UnattendedReading::EveryRun)
                read.emplace_back(d.calcMode ? static_cast<int>(*d.calcMode) : 1000, type.key);
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::wstring> keys;
    for (auto& entry : read)
        keys.push_back(std::move(entry.second));
    return keys;
}

std::vector<std::wstring> TypesOnlyTheModeReads(UnattendedMode mode)
{
    std::vector<std::wstring> keys;
    if (const Discipline* d = DisciplineOfMode(mode))
        for (const SubProjectType& type : d->types)
            if (type.unattended == UnattendedReading::ItsSwitches)
                keys.push_back(type.key);
    return keys;
}
