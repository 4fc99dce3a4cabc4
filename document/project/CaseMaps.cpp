// Result access over the case maps of a sub-project.

#include "document/project/CaseMaps.h"

#include "core/ItemKeys.h"
#include "core/Strings.h"
#include "document/objects/Object.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"

#include <stdexcept>
#include <utility>

namespace
{

void checkIndex(int n)
{
    if (n < 0)
        throw std::out_of_range("negative object index");
}

// The variables case c's map holds for the n-th of objects (n checked by the caller); null when
// there is no such object or entry.
Vars* nthObjectVars(const std::vector<SolarObject*>& objects, int n, CaseMapArray& maps, int c)
{
    if (static_cast<int>(objects.size()) <= n || !objects[n])
        return nullptr;
    return maps.at(c).Find(objects[n]->id);
}

} // namespace

std::vector<SolarObject*> SolarDoc::objectsOfGroup(const std::wstring& group) const
{
    std::vector<SolarObject*> out;
    for (SolarObject* item : items)
        if (item && item->object && item->object->vars.GetText(keys::kGroup) == group)
            out.push_back(item);
    return out;
}

int SolarDoc::CountObjectsOfGroup(const std::wstring& group) const
{
    return group.empty() ? 0 : static_cast<int>(objectsOfGroup(group).size());
}

Vars SolarDoc::GetResultObjectVars(int c, const std::wstring& group, int n)
{
    if (group.empty())
        return Vars();
    checkIndex(n);
    const Vars* vars = nthObjectVars(objectsOfGroup(group), n, resultMaps, c);
    return vars ? Vars(*vars) : Vars();
}

Vars* SolarDoc::GetResultObjectVarsPtr(int c, const std::wstring& name, const std::wstring& value, int n)
{
    if (name.empty() || value.empty())
        return nullptr;
    checkIndex(n);
    std::vector<SolarObject*> objects;
    FindObjectsByVar(this, name, value, objects, true);
    return nthObjectVars(objects, n, resultMaps, c);
}

Vars SolarDoc::GetResultObjectVarsSolar(int c, const std::wstring& group, int n)
{
    if (!hasCollectorItems && group == L"SOLARCOLL")
        return Vars(collectorVars);
    if (group.empty())
        return Vars();
    checkIndex(n);
    const Vars* vars = nthObjectVars(objectsOfGroup(group), n, inputMaps, c);
    return vars ? Vars(*vars) : Vars();
}

CaseEntry* SolarDoc::GetResultGroupVars(int c, const std::wstring& group)
{
    int key = 0;
    if (!group.empty()) {
        const std::vector<SolarObject*> objects = objectsOfGroup(group);
        if (objects.empty() || !objects.front())
            return nullptr;
        key = objects.front()->id;
    }
    return FindResultEntry(c, key);
}

CaseEntry* SolarDoc::FindResultEntry(int c, int key)
{
    Vars* vars = resultMaps.at(c).Find(key);
    if (!vars)
        return nullptr;
    m_entry = CaseEntry{key, vars};
    return &m_entry;
}

CaseEntry* SolarDoc::GetInputObjectVars(int c, const std::wstring& group, int n)
{
    int key = 0;
    if (!group.empty()) {
        checkIndex(n);
        const std::vector<SolarObject*> objects = objectsOfGroup(group);
        if (static_cast<int>(objects.size()) <= n || !objects[n])
            return nullptr;
        key = objects[n]->id;
    }
    return FindInputEntry(c, key);
}

Vars* SolarDoc::GetInputObjectVarsSolar(int c, const std::wstring& group, int n)
{
    if (!hasCollectorItems && group == L"SOLARCOLL")
        return &collectorVars;
    CaseEntry* entry = GetInputObjectVars(c, group, n);
    return entry ? entry->vars : nullptr;
}

CaseEntry* SolarDoc::FindInputEntry(int c, int key)
{
    Vars* vars = inputMaps.at(c).Find(key);
    if (!vars)
        return nullptr;
    m_entry = CaseEntry{key, vars};
    return &m_entry;
}

void SolarDoc::StoreCaseResults(int c, Vars runProjectVars)
{
    CaseMap& input = inputMaps.at(c);
    CaseMap& result = resultMaps.at(c);
    input.ForEach([&result](int key, const Vars& vars) { result[key] = vars; });
    result[0] = std::move(runProjectVars);
}

void SolarDoc::FindNewElemQueryIds(int c, std::vector<int>& ids)
{
    ids.clear();
    resultMaps.at(c).ForEach([&ids](int key, const Vars& vars) {
        // Looked up without adding the name: the stored results are not changed.
        for (size_t i = 0; i < vars.names.size(); ++i)
            if (EqualsNoCase(vars.names[i], L"newElemQuery")) {
                if (!vars.values[i].empty())
                    ids.push_back(key);
                break;
            }
    });
}
