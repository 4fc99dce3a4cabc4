// The simulation model file.

#include "calc/engines/SimModel.h"

#include "core/FilePaths.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "core/texts/Yes.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <libxml/tree.h>

namespace
{

bool isElementName(const std::wstring& name)
{
    const std::string utf8 = WideToUtf8(name);
    return !utf8.empty() && xmlValidateNameValue(reinterpret_cast<const xmlChar*>(utf8.c_str())) != 0;
}

// The text of a placed item's variable set, empty when missing (the set is the case map's entry).
std::wstring entryText(Vars& entry, const wchar_t* name)
{
    return entry.Get(name, L"");
}

// A model file path from the item's data must stay inside the program folder.
bool isInsideProgramFolder(const std::wstring& path)
{
    const std::wstring normal = NormalizePath(path);
    return !IsAbsolutePath(normal) && normal.find(L"..") == std::wstring::npos;
}

// The sub-system's domains that the output does not hold yet (by "Type"), appended to domains.
void copyDomains(const std::wstring& modelFile, XmlNode* domains, std::wstring& copiedTypes)
{
    if (!FileExists(modelFile))
        return;
    XmlTree model;
    if (!model.Load(modelFile))
        return;
    if (XmlNode* source = XmlNode::FindChild(model.root, L"Domains")) {
        for (XmlNode* c = XmlNode::FirstChild(source); c; c = XmlNode::Next(c)) {
            if (!XmlNode::IsElement(c))
                continue;
            const std::wstring type = XmlNode::GetChildText(c, L"Type");
            const std::wstring quoted = L"\"" + type + L"\"";
            if (type.empty() || copiedTypes.find(quoted) != std::wstring::npos)
                continue;
            xmlNode* copy = xmlDocCopyNode(XmlNode::Raw(c), XmlNode::Raw(domains)->doc, 1);
            if (copy && xmlAddChild(XmlNode::Raw(domains), copy))
                copiedTypes += quoted + L",";
        }
    }
    model.Free();
}

std::wstring nodeLists(const Object* object, bool global)
{
    std::wstring text = L"(";
    bool first = true;
    if (object)
        for (const Connection& c : object->connections) {
            if (!first)
                text += L",";
            first = false;
            text += FormatInt(global ? (c.joint ? c.joint->serial : 0) : c.id);
        }
    return text + L")";
}

// The item's outputs: the first cell of every row of its output table, quoted, except the header
// row and rows marked with the yes word.
std::wstring itemOutputs(const std::wstring& table)
{
    StringArray rows;
    if (!SplitList(table, L";)", true, rows) || rows.empty())
        return std::wstring();
    const bool header = table.find(L"(Name") != std::wstring::npos;
    const std::wstring marker = L"," + GetLanguageString(txt::Yes) + L",";
    std::wstring list = L"(";
    for (size_t r = header ? 1 : 0; r < rows.size(); ++r) {
        if (ToUpper(rows[r]).find(marker) != std::wstring::npos)
            continue;
        StringArray cells;
        if (SplitList(L"(" + rows[r] + L")", L",)", true, cells) && !cells.empty())
            list += L"\"" + cells[0] + L"\",";
    }
    while (!list.empty() && list.back() == L',')
        list.pop_back();
    return list + L")";
}

} // namespace

bool AddTableElements(XmlNode* parent, const std::wstring& container, const std::wstring& item,
                      const std::wstring& table, StringArray* columns)
{
    if (!parent || !columns)
        return false;
    const bool header = table.find(L"(Name") != std::wstring::npos;
    XmlNode* target = parent;
    if (!container.empty()) {
        target = XmlNode::AddChildText(parent, WideToUtf8(container).c_str(), L"");
        if (!target)
            return false;
    }
    StringArray cells;
    SplitList(table, L"(),;", true, cells);
    if (header) {
        StringArray rows;
        if (SplitList(table, L"();", true, rows) && !rows.empty()) {
            StringArray names;
            SplitList(L"(" + rows[0] + L")", L"(),", true, names);
            columns->clear();
            for (const std::wstring& name : names) {
                columns->push_back(name);
                if (!cells.empty())
                    cells.erase(cells.begin());
            }
        }
    }
    const size_t n = columns->size();
    if (cells.empty() || n == 0 || cells.size() % n != 0)
        return true;
    // A column name becomes an element name: one that cannot be would make the engine read
    // another model than the one described.
    for (const std::wstring& name : *columns)
        if (!isElementName(name)) {
            WriteLogText(L"ERROR - Sim : the table of " + (container.empty() ? item : container) +
                         L" names the column \"" + name + L"\", which is not an element name");
            return false;
        }
    for (size_t row = 0; row < cells.size() / n; ++row) {
        XmlNode* element = XmlNode::AddChildText(target, WideToUtf8(item).c_str(), L"");
        if (!element)
            return false;
        for (size_t c = 0; c < n; ++c)
            if (!XmlNode::AddChildText(element, WideToUtf8((*columns)[c]).c_str(), cells[row * n + c]))
                return false;
    }
    return true;
}

bool WriteSimModelXml(XmlTree* tree, SolarDoc* sub, CaseMap* map, const std::wstring& modelName)
{
    if (!map || !tree || !sub || modelName.empty())
        return false;
    XmlNode* root = tree->New("Document");
    if (!root)
        return false;
    XmlNode::SetAttribute(root, "Version", "1.00");
    XmlNode::SetAttribute(root, "Type", "Tovra-Sim");
    XmlNode::AddChildText(root, "Header", L""); // a failure is reported and the writing goes on
    XmlNode::AddChildText(root, "Name", modelName);
    XmlNode* domains = XmlNode::AddChildText(root, "Domains", L"");
    if (!domains)
        return false;
    Vars* project = map->Find(0);
    if (!project)
        return false;
    Vars& P = *project;
    if (!XmlNode::AddChildText(root, "Simulations", L"(\"" + entryText(P, keys::kName) + L"\")"))
        return false;
    StringArray columns = {L"Name", L"Expr", L"Probe", L"Type"};
    if (!AddTableElements(root, L"SystemVariables", L"SystemVariable", entryText(P, L"SYSTEMVARIABLE"), &columns))
        return false;
    XmlNode* solver = XmlNode::AddChildText(root, "Solver", L"");
    XmlNode* type = solver ? XmlNode::AddChildText(solver, "Type", L"") : nullptr;
    if (!type || !XmlNode::AddChildText(type, "Name", L"Solver") ||
        !XmlNode::AddChildText(type, "Value", entryText(P, L"SIM_METHOD")) ||
        !XmlNode::AddChildText(type, "Type", L"String"))
        return false;
    columns = {L"Name", L"Value", L"Type", L"Info.ita"};
    if (!AddTableElements(solver, L"", L"Parameter", entryText(P, L"PARAMETER"), &columns))
        return false;

    XmlNode* subsystems = XmlNode::AddChildText(root, "SubSystems", L"");
    if (!subsystems)
        return false;
    std::wstring copiedTypes;
    for (SolarObject* item : sub->items) {
        if (!item || item->id == 0 || item->varsDbObj.Get(keys::kObjType, L"") == L"ACCESSORY")
            continue;
        XmlNode* subsystem = XmlNode::AddChildText(subsystems, "SubSystem", L"");
        if (!subsystem || !XmlNode::AddChildInt(subsystem, "Id", item->id))
            return false;
        Vars* found = map->Find(item->id);
        if (!found)
            return false;
        Vars& E = *found;
        const std::wstring model = entryText(E, L"TOVRA_MODEL");
        const std::wstring modelPath = entryText(E, L"TOVRA_MODEL_PATH");
        if (!XmlNode::AddChildText(subsystem, "Type", model) ||
            !XmlNode::AddChildText(subsystem, "RelativePath", modelPath))
            return false;
        const std::wstring modelFile = modelPath + L"/" + model + L".xml";
        if (isInsideProgramFolder(modelFile))
            copyDomains(modelFile, domains, copiedTypes);
        else
            WriteLogText(L"WARNING - Sim : the model file " + modelFile + L" of item " + FormatInt(item->id) +
                         L" lies outside the program folder; not read");

        XmlNode* parameters = XmlNode::AddChildText(subsystem, "Parameters", L"");
        if (!parameters)
            return false;
        const std::wstring required = entryText(E, L"REQUIRED_PARAMETERS");
        const Vars snapshot(E);
        for (int i = 0; i < snapshot.Count(); ++i) {
            const std::wstring& name = snapshot.names[i];
            if (name.find(L"PARAMETER_") == std::wstring::npos || name.find(L"CHECKVALUE") != std::wstring::npos)
                continue;
            std::wstring parameter = name;
            ReplaceAll(parameter, L"PARAMETER_", L"");
            if (parameter.empty() ||
                (!required.empty() && required.find(L"\"" + parameter + L"\"") == std::wstring::npos))
                continue;
            XmlNode* p = XmlNode::AddChildText(parameters, "Parameter", L"");
            if (!p || !XmlNode::AddChildText(p, "Name", parameter) ||
                !XmlNode::AddChildText(p, "Expr", snapshot.values[i]) || !XmlNode::AddChildText(p, "Unit", L"nd") ||
                !XmlNode::AddChildText(p, "Type", L"Value"))
                return false;
        }
        if (!XmlNode::AddChildText(subsystem, "LocalNodes", nodeLists(item->object, false)) ||
            !XmlNode::AddChildText(subsystem, "GlobalNodes", nodeLists(item->object, true)))
            return false;
        const std::wstring outputs = itemOutputs(entryText(E, keys::kOutput));
        if (outputs.size() > 2 && !XmlNode::AddChildText(subsystem, "PostEvals", outputs))
            return false;
    }

    columns = {L"Name", L"Expr", L"Type", L"Global"};
    if (!AddTableElements(root, L"Constants", L"Constant", entryText(P, L"CONSTANT"), &columns))
        return false;
    columns = {L"Name", L"Expr", L"Type", L"Probe"};
    const std::wstring output = entryText(P, keys::kOutput);
    return AddTableElements(root, L"PostEvals", L"PostEval", output.empty() ? entryText(P, keys::kPosteval) : output,
                            &columns);
}
