#include "gridforms/model/RangeMessages.h"

#include "catalogue/Language.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/ItsValue.h"
#include "core/texts/PageRow.h"
#include "core/texts/ProjectsDataValue.h"
#include "gridforms/model/GridForm.h"

namespace
{

// The elements named name under node, at any depth.
template <typename Each> void forEachElement(XmlNode* node, const wchar_t* name, Each each)
{
    for (XmlNode* c = XmlNode::FirstChild(node); c; c = XmlNode::Next(c)) {
        if (!XmlNode::IsElement(c))
            continue;
        if (XmlNode::GetName(c) == name)
            each(c);
        forEachElement(c, name, each);
    }
}

} // namespace

bool ReadPageRowLabel(const std::wstring& pagePath, const std::wstring& key, std::wstring& pageTitle,
                      std::wstring& rowLabel)
{
    pageTitle.clear();
    rowLabel.clear();
    XmlTree tree;
    // Read without a word to the user: the refusal the label is for is the message.
    if (!FileExists(pagePath) || !tree.Load(pagePath, false) || !tree.root)
        return false;
    forEachElement(tree.root, L"grid", [&](XmlNode* grid) {
        if (pageTitle.empty())
            pageTitle = Trim(TranslateText(XmlNode::GetAttribute(grid, "text")));
    });
    // The key's cell, then the label on its row.
    int keyRow = -1, keyLast = -1, keyCol = -1, ignored = 0;
    forEachElement(tree.root, L"cell", [&](XmlNode* cell) {
        if (keyCol < 0 && EqualsNoCase(XmlNode::GetAttribute(cell, "id"), key) &&
            ParseCellPosition(XmlNode::GetAttribute(cell, "row"), keyRow, keyLast) &&
            !ParseCellPosition(XmlNode::GetAttribute(cell, "col"), keyCol, ignored))
            keyCol = -1;
    });
    if (keyCol < 0)
        return true;
    int labelCol = -1;
    forEachElement(tree.root, L"cell", [&](XmlNode* cell) {
        if (!XmlNode::GetAttribute(cell, "id").empty() || XmlNode::GetAttribute(cell, "type") != L"static")
            return;
        int top = 0, bottom = 0, left = 0, right = 0;
        if (!ParseCellPosition(XmlNode::GetAttribute(cell, "row"), top, bottom) ||
            !ParseCellPosition(XmlNode::GetAttribute(cell, "col"), left, right))
            return;
        if (top > keyRow || bottom < keyRow || left >= keyCol || left <= labelCol)
            return;
        labelCol = left;
        rowLabel = Trim(TranslateText(XmlNode::GetAttribute(cell, "text")));
    });
    return true;
}

std::wstring InputRangeMessage(const InputRangeFault& fault)
{
    if (!fault.Found())
        return std::wstring();
    const PhysicalFault& f = fault.fault;
    const bool order = f.kind == PhysicalFault::Kind::Order;
    const std::wstring key = order ? f.lowKey : fault.key;
    std::wstring pageTitle, row, lowLabel, highLabel;
    // A name from a project file never names a path beyond the pages' folder.
    const bool plainName = !fault.page.empty() && fault.page.find_first_of(L"/\\") == std::wstring::npos &&
                           fault.page.find(L"..") == std::wstring::npos;
    if (!fault.ofProject && plainName) {
        const std::wstring path = AppFolder() + L"Data/Gui/DlgObjType/" + fault.page + L".xml";
        std::wstring title;
        if (ReadPageRowLabel(path, key, title, row)) {
            // The page's title as the wizard shows it: the page's own text, then the item's name.
            pageTitle = title.empty() ? fault.itemName
                                      : (fault.itemName.empty() ? title : title + L" : " + fault.itemName);
            if (order) {
                lowLabel = row;
                ReadPageRowLabel(path, f.highKey, title, highLabel);
            }
        }
    }
    const std::wstring clause = PhysicalFaultInLanguage(f, fault.value, lowLabel, highLabel);
    if (!row.empty())
        return FormatLanguageString(txt::PageRow, {pageTitle, row, clause});
    if (fault.ofProject)
        return FormatLanguageString(txt::ProjectsDataValue, {key, clause});
    return FormatLanguageString(txt::ItsValue, {fault.itemName, key, clause});
}
