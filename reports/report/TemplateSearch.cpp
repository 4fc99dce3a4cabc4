/*
 * Looks through a folder for template documents that suit a project and fills them with the
 * project's catalogue data. GetTemplateDocs sorts both the project's and each template's items
 * into the same groups, compares a few values of them, and for a match copies the values group by
 * group with CopyGroupCatalogVars. Templates that fail to load or do not match are deleted at
 * once; the others are appended to the caller's list.
 */
#include "reports/report/TemplateSearch.h"

#include "core/FilePaths.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "document/objects/Object.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"
#include "document/project/SubProjectKeys.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

const std::array<const wchar_t*, 10> kGroups = {L"BUILDING", L"BOILER_SOLAR", L"PISCINA", L"SOLARCOLL", L"LOAD_ACS",
                                                L"LOAD_RAT", L"LOAD_RBT",     L"TANK",    L"CIRCUNIT",  L"LIQUID"};
// Positions in kGroups of the groups read by name below; a change of order there must be made here
// too.
enum GroupIndex { kBuilding = 0, kBoiler = 1, kPool = 2, kCollector = 3, kLoadAcs = 4 };

using Groups = std::array<std::vector<SolarObject*>, kGroups.size()>;

// Gives one list per entry of kGroups, in that order, empty when the document has no such item.
// The lists point to the document's own items, so a copy into them changes the document.
Groups collectGroups(const SolarDoc* sub)
{
    Groups groups;
    for (size_t g = 0; g < kGroups.size(); ++g) {
        SolarDoc::FindObjectsByVar(sub, keys::kGroup, kGroups[g], groups[g], true);
        // Items without a design object have no GROUP to match; they never count.
        groups[g].erase(std::remove(groups[g].begin(), groups[g].end(), nullptr), groups[g].end());
    }
    return groups;
}

// Copies the source's catalogue values over the target's, except a series the target already has.
// That one is saved before the copy and put back after it, since the copy may overwrite it.
void copyItem(const SolarObject& source, SolarObject& target)
{
    // The template's own series survives the copy, under whatever letter case it was stored.
    std::wstring serieName = L"serie";
    std::wstring serie;
    for (size_t i = 0; i < target.varsDbObj.names.size(); ++i)
        if (EqualsNoCase(target.varsDbObj.names[i], L"serie")) {
            serieName = target.varsDbObj.names[i];
            serie = target.varsDbObj.values[i];
            break;
        }
    Vars::CopyNonEmptyNames(source.varsDbObj, target.varsDbObj);
    // Without a series of its own the target keeps whatever the copy brought.
    if (serie.empty())
        return;
    // Searched afresh, because the copy may have changed the list of names.
    for (size_t i = 0; i < target.varsDbObj.names.size(); ++i)
        if (EqualsNoCase(target.varsDbObj.names[i], L"serie")) {
            target.varsDbObj.values[i] = serie;
            return;
        }
    target.varsDbObj.Set(serieName, serie);
}

// Reads the group's first item only; an empty group gives an empty text.
std::wstring firstCatalogValue(std::vector<SolarObject*>& group, const wchar_t* name)
{
    return group.empty() ? std::wstring() : group.front()->varsDbObj.Get(name, L"");
}

// Like firstCatalogValue, but from the design object's variables, and also empty when the first
// item has no design object.
std::wstring designValue(std::vector<SolarObject*>& group, const wchar_t* name)
{
    if (group.empty() || !group.front()->object)
        return std::wstring();
    return group.front()->object->vars.Get(name, L"");
}

} // namespace

// Groups of equal size are copied item by item in order. Otherwise the first usable source item
// goes to every target: with two sources and three targets, all three get the first one's values.
// False only when there is no target or either list is empty; null items are passed over and do
// not change the result.
bool CopyGroupCatalogVars(const std::vector<SolarObject*>& source, std::vector<SolarObject*>* target)
{
    if (!target || source.empty() || target->empty())
        return false;
    if (source.size() == target->size()) {
        for (size_t i = 0; i < source.size(); ++i)
            if (source[i] && (*target)[i])
                copyItem(*source[i], *(*target)[i]);
        return true;
    }
    const SolarObject* first = nullptr;
    for (const SolarObject* item : source)
        if (item) {
            first = item;
            break;
        }
    if (first)
        for (SolarObject* item : *target)
            if (item)
                copyItem(*first, *item);
    return true;
}

// False when an argument is missing or the project lacks one of the five required groups. True
// says only that the search ran: docs may have gained nothing. Entries already in docs stay.
bool GetTemplateDocs(std::vector<SolarDoc*>* docs, SolarDoc* project, const std::wstring& folder)
{
    if (!docs || !project || folder.empty())
        return false;
    Groups own = collectGroups(project);
    // The pool group is required even of a project without a pool, since the flag that says so is
    // read from its item.
    for (int required : {kBuilding, kBoiler, kPool, kCollector, kLoadAcs})
        if (own[static_cast<size_t>(required)].empty())
            return false;
    // Only the exact text "true" counts as set; an empty or missing flag means no.
    const bool heating = firstCatalogValue(own[kBuilding], L"CHECKRISC") == L"true";
    const bool pool = firstCatalogValue(own[kPool], L"CHECKPSC") == L"true";
    const std::wstring filter = firstCatalogValue(own[kBoiler], L"FILTER_SERIE");

    std::vector<fs::path> files;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a folder that cannot be read ends the loop, and the
    // search goes on with the files found so far.
    for (fs::directory_iterator it(ResolvePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = Utf8ToWide(it->path().filename().string());
        if (name.empty() || it->is_directory(ec))
            continue;
        // The ending matches in either letter case; a file named just ".tovra" is passed over.
        if (name.size() > 6 && EqualsNoCase(name.substr(name.size() - 6), L".tovra"))
            files.push_back(it->path());
    }
    // Name order, so that every machine lists (and rates) the templates alike.
    std::sort(files.begin(), files.end());

    for (const fs::path& file : files) {
        const std::wstring fileName = Utf8ToWide(file.filename().string());
        std::wstring reference = fileName;
        ReplaceAll(reference, L".tovra", L"");
        auto* candidate = new SolarDoc(nullptr, subtype::kSolar, L"", L"", L"");
        candidate->services = project->services; // read as the project was
        if (!SolarDoc::LoadDocumentFile(candidate, Utf8ToWide(file.string()))) {
            DeleteSolarDoc(candidate);
            continue;
        }
        Groups theirs = collectGroups(candidate);
        // The template must have exactly one collector item, and a pool group exactly when the
        // project wants a pool. Heating must agree both ways too, and the boiler's series filter
        // must be equal, two empty ones included; the test for a boiler item keeps a template
        // without one from matching an empty filter.
        const bool accepted = theirs[kCollector].size() == 1 && !theirs[kBuilding].empty() &&
                              !theirs[kBoiler].empty() && theirs[kPool].empty() != pool &&
                              (designValue(theirs[kBuilding], keys::kSolarType) == L"BUILDING_HEATING") == heating &&
                              firstCatalogValue(theirs[kBoiler], L"FILTER_SERIE") == filter;
        if (!accepted) {
            DeleteSolarDoc(candidate);
            continue;
        }
        WriteLog(L"GetTemplateDocs, find valid template : {}", fileName);
        // A group the project does not have copies nothing, so the template keeps its own values
        // there.
        for (size_t g = 0; g < kGroups.size(); ++g)
            CopyGroupCatalogVars(own[g], &theirs[g]);
        candidate->projectVars.Set(keys::kTemplateid, project->projectVars.Get(keys::kTemplateid, L""));
        candidate->projectVars.Set(keys::kTemplateReference, reference);
        // From here on the caller holds the document and has to delete it.
        docs->push_back(candidate);
    }
    return true;
}
