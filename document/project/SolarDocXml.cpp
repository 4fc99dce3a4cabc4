// The sub-project's "project" element: writer, reader and the readers of its children.

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "core/texts/ItemAtLineIs.h"
#include "core/texts/ItsOutOfDate.h"
#include "core/texts/JointAtLineIs.h"
#include "core/texts/JointAtLineJoinsAccessory.h"
#include "core/texts/JointAtLineJoinsConnection.h"
#include "core/texts/JointAtLineNames.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/DocumentFiles.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <exception>
#include <fmt/xchar.h>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace
{

// Every element child of element set into vars (comments and text are not variables).
void readVarsElements(const XmlNode* element, Vars& vars)
{
    for (XmlNode* child = XmlNode::FirstChild(element); child; child = XmlNode::Next(child))
        if (XmlNode::IsElement(child))
            vars.Set(XmlNode::GetName(child), XmlNode::GetText(child));
}

} // namespace

bool SolarDoc::SaveXml(XmlNode* parent, SolarDoc* sub, CaseMap* caseMap, bool withOutdated)
{
    if (!sub || !parent)
        return false;
    // A sub-project without placed items is written too: its variables and quote rows would
    // otherwise be lost on the next save.
    XmlNode* project = XmlNode::AddChildUtf8(parent, "project", nullptr);
    if (!project)
        return false;
    bool ok = XmlNode::SetId(project, XmlNode::ChildCount(parent));
    ok = XmlNode::SetAttributeText(project, "type", sub->typeKey) && ok;
    ok = XmlNode::SetAttributeText(project, "view", sub->viewKind) && ok;
    ok = XmlNode::SetAttributeText(project, "subprjname", sub->subName) && ok;
    ok = XmlNode::SetAttributeText(project, "subprjparentname", sub->parentName) && ok;
    // What the designer changed after it was worked out stays out of date in the project's file.
    if (withOutdated)
        if (const std::wstring outdated = OutdatedAttribute(*sub); !outdated.empty())
            ok = XmlNode::SetAttributeText(project, "outdated", outdated) && ok;

    Vars vars(sub->projectVars);
    if (caseMap)
        if (const Vars* caseVars = caseMap->Find(0))
            vars.Merge(*caseVars);
    XmlNode* varsNode = XmlNode::AddChildUtf8(project, "vars", nullptr);
    ok = varsNode && vars.WriteXml(varsNode) && ok;

    XmlNode* objects = XmlNode::AddChildUtf8(project, "solarobjects", nullptr);
    ok = objects != nullptr && ok;
    if (objects)
        for (SolarObject* item : sub->items) {
            const Vars* caseVars = caseMap ? caseMap->Find(item->id) : nullptr;
            ok = item->SaveXml(caseVars, objects) && ok;
            XmlTreeWriter::WriteChildren(objects);
        }

    XmlNode* joints = XmlNode::AddChildUtf8(project, "joints", nullptr);
    ok = joints != nullptr && ok;
    if (joints)
        for (SolarObject* item : sub->items)
            if (item->object && item->object->ObjType() != L"QUOTE") {
                item->object->SaveJoints(joints);
                XmlTreeWriter::WriteChildren(joints);
            }

    XmlNode* accessories = XmlNode::AddChildUtf8(project, "accessories", nullptr);
    ok = accessories != nullptr && ok;
    if (accessories)
        for (SolarObject* item : sub->items)
            if (item->object) {
                item->object->SaveAccessoryJoints(accessories);
                XmlTreeWriter::WriteChildren(accessories);
            }

    std::vector<Object*> written;
    for (SolarObject* item : sub->items)
        if (item->object)
            written.push_back(item->object);
    ClearWrittenMarks(written);

    if (!sub->quoteRows.empty())
        ok = WriteVarsArrayXml(L"projectOffer", L"entry", &sub->quoteRows, project) && ok;
    return ok;
}

namespace
{
// The items read between two looks at the memory a project's reading takes, at first.
constexpr unsigned kFirstMemoryChecks = 64;

// The heap when the reading of the current sub-project began (the memory bound of a project load
// is counted from there).
thread_local uint64_t t_heapAtLoadStart = 0;
} // namespace

bool SolarDoc::LoadXml(const XmlNode* element)
{
    loadError.clear();
    loadErrorShown.clear();
    loadRefusedNumber = false;
    loadRefusedMark = false;
    const XmlNode* current = element;
    t_heapAtLoadStart = platform::HeapBytesInUse();
    try {
        return loadXmlElements(element, current);
    } catch (const std::exception& e) {
        // The document boundary: whatever an element of the file makes an object throw, the load
        // fails naming the element; the caller drops the half-read sub-project.
        loadError = fmt::format(L"the element \"{}\" at line {} cannot be read: {}", XmlNode::GetName(current),
                                static_cast<int>(XmlLineOf(current)), Utf8ToWide(e.what()));
        return false;
    }
}

bool SolarDoc::loadXmlElements(const XmlNode* element, const XmlNode*& current)
{
    XmlNode* first = XmlNode::FirstChild(element);
    // Counted from the first part in the tree: a file read in pieces has just read it (with the
    // parser's buffers for its texts), as a file read whole holds it from the start.
    t_heapAtLoadStart = platform::HeapBytesInUse();
    // The pipes' tubes are made once, after the poses: each pipe is reshaped as it is made, as its
    // ends are joined and as the pose pass reaches it, and only the last shape is drawn.
    struct TubesWait {
        ObjectScene& scene;
        explicit TubesWait(ObjectScene& s) : scene(s) { scene.tubesWait = true; }
        ~TubesWait() { scene.tubesWait = false; }
    } tubesWait(scene);
    for (XmlNode* child = first; child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue;
        current = child;
        const std::wstring name = XmlNode::GetName(child);
        CheckProjectLoadMemory(t_heapAtLoadStart);
        if (name == L"vars") {
            readVarsElements(child, projectVars);
            // A project that holds the results of a calculation applied to it (a flue verdict, a
            // simulation's time axis, a solar fraction, a duct's pressures, an equation plant's
            // year) opens with its results and its quote available, as they were when it was
            // saved.
            if (HoldsAppliedResults(*this))
                panelFlags[1] = panelFlags[2] = panelFlags[3] = true;
        } else if (name == L"solarobjects") {
            if (!ReadSolarObjects(this, child))
                return false;
        } else if (name == L"joints") {
            if (!ReadJoints(this, child))
                return false;
        } else if (name == L"accessories") {
            if (!ReadAccessories(this, child))
                return false;
        } else if (name == L"projectOffer") {
            quoteRows.clear();
            for (XmlNode* entry = XmlNode::FirstChild(child); entry; entry = XmlNode::Next(entry)) {
                if (!XmlNode::IsElement(entry) || XmlNode::GetName(entry) != L"entry")
                    continue;
                Vars row;
                readVarsElements(entry, row);
                quoteRows.Add(row);
            }
            if (!quoteRows.empty())
                panelFlags[3] = true;
        }
    }
    current = element;
    // Read last: the results and quote the elements above made available may be out of date.
    std::wstring outdated;
    std::wstring unknown;
    if (XmlNode::ReadAttribute(element, "outdated", outdated) && !ReadOutdatedAttribute(*this, outdated, &unknown)) {
        // Something of the project is marked out of date in a way this program cannot tell:
        // opened, its results or quote would read as current.
        loadError = fmt::format(L"its out-of-date mark (\"outdated\") names \"{}\", a word this program does not know",
                                unknown);
        const auto& strings = LanguageStrings();
        const size_t id = static_cast<size_t>(txt::ItsOutOfDate);
        loadErrorShown =
            id < strings.size() && !strings[id].empty() ? FormatLanguageText(strings[id], {unknown}) : loadError;
        loadRefusedMark = true;
        return false;
    }
    if (!BatchMode) {
        scene.UpdateAll();
        scene.MakeWaitingTubes();
        Refresh();
        if (glView)
            glView->UpdatePanelButtons(panelFlags);
    }
    if (glView)
        glView->ZoomAll(1);
    return true;
}

bool SolarDoc::ReadSolarObjects(SolarDoc* sub, const XmlNode* element)
{
    CommonDb& db = TheCommonDb();
    // The largest id among the items, kept as they are added (NextObjectId would scan them all for
    // every item).
    uint32_t largest = static_cast<uint32_t>(NextObjectId(sub)) - 1;
    unsigned read = 0;
    unsigned nextCheck = kFirstMemoryChecks;
    for (XmlNode* node = XmlNode::FirstChild(element); node; node = XmlNode::Next(node)) {
        if (!XmlNode::IsElement(node) || XmlNode::GetName(node) != L"solarobject")
            continue;
        // The items are what a large project is made of: its memory is looked at as they are read,
        // every 64 items and, past the first thousand, after a further sixteenth of the items read
        // (asking the heap walks its free blocks, which takes longer the larger it has grown: one
        // look every 64 items made a design of 64,000 items load a quarter slower). Items alike
        // take alike: between two looks the memory grows by at most a sixteenth more.
        if (++read == nextCheck) {
            nextCheck = read + std::max(kFirstMemoryChecks, read / 16);
            try {
                CheckProjectLoadMemory(t_heapAtLoadStart);
            } catch (const std::length_error& e) {
                sub->loadError =
                    fmt::format(L"placed item at line {}: {}", static_cast<int>(XmlLineOf(node)), Utf8ToWide(e.what()));
                return false;
            }
        }
        const std::wstring query = XmlNode::GetChildText(node, L"query");
        const std::wstring nameSelect = XmlNode::GetChildText(node, L"name_select");
        if (query.empty())
            continue;
        // A project file is outside input: its query may only read the catalogue.
        std::wstring why;
        if (!IsSingleReadOnlySelect(query, &why)) {
            sub->loadError = fmt::format(L"placed item at line {}: {} ({})", static_cast<int>(XmlLineOf(node)), why,
                                         QuotedStatement(query));
            return false;
        }
        int id = 0;
        if (!ParseWholeInt(XmlNode::GetAttribute(node, "id"), id)) {
            sub->loadError =
                fmt::format(L"placed item at line {} has no valid \"id\"", static_cast<int>(XmlLineOf(node)));
            return false;
        }
        if (sub->subName == L"#1524" || sub->subName == L"#1523")
            db.currentTable = L"elements";
        const long long stopsBefore = DbResult::LastStop().count;
        SolarObject* item = sub->AddSolarObject(query, nameSelect, static_cast<int>(largest + 1));
        db.currentTable = L"objects";
        if (!item && DbResult::LastStop().count != stopsBefore) {
            // A query the catalogue's bounds stopped (a hostile or broken project): the file is
            // refused with the query as the cause, before its joints would name a missing item.
            sub->loadError = fmt::format(L"placed item at line {}: {} ({})", static_cast<int>(XmlLineOf(node)),
                                         DbResult::LastStop().why, QuotedStatement(query));
            return false;
        }
        if (!item)
            continue; // reported once after the read through LoadErrorText
        item->id = id;
        largest = std::max(largest, static_cast<uint32_t>(id));
        if (item->object)
            item->object->placedItemId = id;
        bool loaded = false;
        try {
            loaded = item->LoadXml(node);
        } catch (const PlacementNumberError& e) {
            const int line = static_cast<int>(XmlLineOf(node));
            sub->loadError = fmt::format(L"placed item {} at line {}: {}", id, line, Utf8ToWide(e.what()));
            // For the designer in one language: the item, its line, the element and what it holds
            // (the log keeps the reason in its own words).
            const auto& strings = LanguageStrings();
            const size_t text = static_cast<size_t>(txt::ItemAtLineIs);
            sub->loadErrorShown = text < strings.size() && !strings[text].empty()
                                      ? FormatLanguageText(strings[text], {id, line, e.text, e.element})
                                      : sub->loadError;
            sub->loadRefusedNumber = true;
            return false;
        } catch (const std::exception& e) {
            // A value the object cannot take (a pipe with one control point ...): the file is
            // refused at this element, not the program stopped.
            sub->loadError = fmt::format(L"placed item {} at line {}: {}", id, static_cast<int>(XmlLineOf(node)),
                                         Utf8ToWide(e.what()));
            return false;
        }
        if (!loaded) {
            sub->loadError = fmt::format(L"placed item {} at line {}: its \"object\" element is missing or damaged", id,
                                         static_cast<int>(XmlLineOf(node)));
            return false;
        }
        XmlReadOnce::ReleaseRead(node);
    }
    return true;
}

namespace
{

// The design object of a placed item id, from a table made once per read (the last item of an id
// wins, as a scan of the items would give).
ObjectLookup lookupIn(SolarDoc* sub)
{
    auto byId = std::make_shared<std::unordered_map<int, Object*>>();
    byId->reserve(sub->items.size());
    for (SolarObject* item : sub->items)
        if (item)
            (*byId)[item->id] = item->object;
    return [byId](int placedItemId) -> Object* {
        const auto found = byId->find(placedItemId);
        return found == byId->end() ? nullptr : found->second;
    };
}

} // namespace

namespace
{

// The reason a joint stopped the reading, in English (the log's and the unattended run's) and in the
// program's language, naming the joint's line and the item and number it names.
void jointProblem(SolarDoc* sub, const JointReadProblem& p, const wchar_t* list)
{
    using Kind = JointReadProblem::Kind;
    int id = txt::JointAtLineIs;
    std::wstring english = fmt::format(L"the joint at line {} under \"{}\" is damaged", p.line, list);
    std::vector<LanguageArg> args = {p.line};
    switch (p.kind) {
    case Kind::MissingItem:
        id = txt::JointAtLineNames;
        english = fmt::format(L"the joint at line {} names item {}, which the project does not hold", p.line, p.item);
        args = {p.line, p.item};
        break;
    case Kind::PointOutside:
        id = txt::JointAtLineJoinsConnection;
        english = fmt::format(L"the joint at line {} joins connection point {} of item {}, which has {}", p.line,
                              p.number, p.item, p.count);
        args = {p.line, p.number, p.item, p.count};
        break;
    case Kind::Number:
        // The joint's line in the program's language; its matrix and text in the log's words.
        english = fmt::format(L"the joint at line {} under \"{}\": {}", p.line, list, p.text);
        sub->loadRefusedNumber = true;
        break;
    case Kind::GroupOutside:
        id = txt::JointAtLineJoinsAccessory;
        english = fmt::format(L"the joint at line {} joins accessory group {} of item {}, which has {}", p.line,
                              p.number, p.item, p.count);
        args = {p.line, p.number, p.item, p.count};
        break;
    default:
        break;
    }
    sub->loadError = english;
    const auto& strings = LanguageStrings();
    const bool loaded = static_cast<size_t>(id) < strings.size() && !strings[static_cast<size_t>(id)].empty();
    sub->loadErrorShown = loaded ? FormatLanguageText(strings[static_cast<size_t>(id)], args) : english;
}

} // namespace

bool SolarDoc::ReadJoints(SolarDoc* sub, const XmlNode* element)
{
    JointReadProblem problem;
    if (ReadJointsXml(element, lookupIn(sub), &problem))
        return true;
    jointProblem(sub, problem, L"joints");
    return false;
}

bool SolarDoc::ReadAccessories(SolarDoc* sub, const XmlNode* element)
{
    JointReadProblem problem;
    if (ReadAccessoriesXml(element, lookupIn(sub), &problem))
        return true;
    jointProblem(sub, problem, L"accessories");
    return false;
}

bool SolarDoc::LoadDocumentFile(SolarDoc* sub, const std::wstring& path)
{
    XmlTree tree;
    LimitProjectFile(tree);
    // The file is read in pieces as its parts are read, and each placed item's part is given back
    // once the item is made.
    XmlReadOnce readOnce(tree);
    ReadProjectListsOpen(readOnce);
    if (!tree.Load(path))
        return false;
    bool ok = XmlNode::GetAttribute(tree.root, "version") == L"1.10";
    for (XmlNode* projects = XmlNode::FirstChild(tree.root); ok && projects; projects = XmlNode::Next(projects)) {
        if (!XmlNode::IsElement(projects) || XmlNode::GetName(projects) != L"projects")
            continue;
        for (XmlNode* node = XmlNode::FirstChild(projects); ok && node; node = XmlNode::Next(node)) {
            if (!XmlNode::IsElement(node))
                continue;
            int id = 0;
            std::wstring type;
            if (!XmlNode::ReadAttributeInt(node, "id", id) || !XmlNode::ReadAttribute(node, "type", type)) {
                ok = false;
                break;
            }
            if (type != subtype::kSolar && type != subtype::kEquation)
                continue;
            sub->typeKey = type;
            ok = sub->LoadXml(node);
        }
    }
    // The rest of the file is read: one that is not XML further on is not read at all.
    ok = readOnce.Finish() && ok;
    tree.Free();
    return ok;
}
