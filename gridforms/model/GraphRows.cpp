// Result grids: the template row 1 of a definition becomes one title row per title variable and
// one chart row per chart variable of the object shown. Works on the parsed definition only.

#include "core/ItemKeys.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "gridforms/model/GridForm.h"

#include <fmt/xchar.h>
#include <libxml/tree.h>

namespace
{

bool endsWith(const std::wstring& s, const std::wstring& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool startsWith(const std::wstring& s, const std::wstring& head)
{
    return s.compare(0, head.size(), head) == 0;
}

// The attribute's value read without regard to the case of its name.
std::wstring attributeNoCase(xmlNode* node, const char* name)
{
    for (xmlAttr* a = node->properties; a; a = a->next) {
        if (a->name && xmlStrcasecmp(a->name, reinterpret_cast<const xmlChar*>(name)) == 0) {
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
            std::wstring out = v ? Utf8ToString(v) : std::wstring();
            xmlFree(v);
            return out;
        }
    }
    return std::wstring();
}

void setAttr(xmlNode* node, const char* name, const std::wstring& value)
{
    XmlNode::SetAttributeText(XmlNode::Wrap(node), name, value);
}

} // namespace

int ExpandGraphRows(XmlNode* gridNode, Vars* vars)
{
    if (!gridNode || !vars)
        return 0;
    std::wstring objectId = vars->Get(keys::kObjectID, L"");
    if (objectId.empty())
        objectId = L"0";
    std::vector<std::wstring> titles, charts;
    for (int i = 0; i < vars->Count(); ++i) {
        const std::wstring& name = vars->names[static_cast<size_t>(i)];
        if (endsWith(name, L"_graph")) {
            std::wstring key = name;
            ReplaceAll(key, L"_graph", L"");
            charts.push_back(key);
        } else if (startsWith(name, L"GRAPHCALC_") && endsWith(name, L"_TITLE")) {
            titles.push_back(name + L"_" + objectId);
        }
    }
    const int total = static_cast<int>(titles.size() + charts.size());
    if (total == 0)
        return 0;
    XmlNode* rowsNode = XmlNode::FindChild(gridNode, L"rows");
    XmlNode* cellsNode = XmlNode::FindChild(gridNode, L"cells");
    if (!rowsNode || !cellsNode)
        return 0;
    // Only a definition whose row 1 is the template (a cell naming REPLACE) is expanded; a grid
    // with rows of its own keeps them, whatever curves the object has.
    bool isTemplate = false;
    for (xmlNode* c = XmlNode::Raw(cellsNode)->children; c && !isTemplate; c = c->next)
        if (c->type == XML_ELEMENT_NODE && attributeNoCase(c, "row") == L"1")
            isTemplate = attributeNoCase(c, "id").find(L"REPLACE") != std::wstring::npos ||
                         attributeNoCase(c, "text").find(L"REPLACE") != std::wstring::npos;
    if (!isTemplate)
        return 0;
    XmlNode::SetAttributeInt(gridNode, "rowCount", total);

    // Rows: copies of the last row numbered 1, each placed after the one before; what followed the
    // template row is replaced by them.
    xmlNode* rowsRaw = XmlNode::Raw(rowsNode);
    xmlNode* templateRow = nullptr;
    for (xmlNode* c = rowsRaw->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && attributeNoCase(c, "row") == L"1")
            templateRow = c;
    if (templateRow && total >= 2) {
        while (templateRow->next) {
            xmlNode* gone = templateRow->next;
            xmlUnlinkNode(gone);
            xmlFreeNode(gone);
        }
        xmlNode* last = templateRow;
        for (int k = 2; k <= total; ++k) {
            xmlNode* copy = xmlCopyNode(templateRow, 1);
            if (!copy)
                continue;
            setAttr(copy, "row", fmt::format(L"{}", k));
            last = xmlAddNextSibling(last, copy);
        }
    }

    // Cells: the template cells of row 1 become rows 1..total.
    xmlNode* cellsRaw = XmlNode::Raw(cellsNode);
    std::vector<xmlNode*> templates;
    for (xmlNode* c = cellsRaw->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && attributeNoCase(c, "row") == L"1")
            templates.push_back(c);
    if (templates.empty() || !templates.front()->prev)
        return 0;
    std::vector<xmlNode*> copies;
    for (int t = 1; t <= total; ++t) {
        for (size_t j = 0; j < templates.size(); ++j) {
            xmlNode* copy = xmlCopyNode(templates[j], 1);
            if (!copy)
                continue;
            setAttr(copy, "row", fmt::format(L"{}", t));
            if (t <= static_cast<int>(titles.size())) {
                const std::wstring& key = titles[static_cast<size_t>(t - 1)];
                if (j == 1) {
                    if (!attributeNoCase(copy, "id").empty())
                        setAttr(copy, "id", key);
                    std::wstring variable = key;
                    ReplaceAll(variable, L"_TITLE_" + objectId, L"");
                    variable += L"_TITLE";
                    setAttr(copy, "text", vars->Get(variable, L""));
                    if (!attributeNoCase(copy, "type").empty())
                        setAttr(copy, "type", L"button");
                } else if (!attributeNoCase(copy, "type").empty()) {
                    setAttr(copy, "type", L"static");
                }
            } else {
                const std::wstring& key = charts[static_cast<size_t>(t - static_cast<int>(titles.size()) - 1)];
                for (const char* name : {"id", "text"}) {
                    std::wstring value = attributeNoCase(copy, name);
                    if (value.empty())
                        continue;
                    ReplaceAll(value, L"REPLACE", key);
                    setAttr(copy, name, value);
                }
            }
            copies.push_back(copy);
        }
    }
    // Everything from the first template cell on is replaced by the copies.
    xmlNode* anchor = templates.front()->prev;
    while (anchor->next) {
        xmlNode* gone = anchor->next;
        xmlUnlinkNode(gone);
        xmlFreeNode(gone);
    }
    for (xmlNode* copy : copies)
        anchor = xmlAddNextSibling(anchor, copy);
    return 1;
}
