/*
 * Turns a variable's code into words in two steps: a table parsed from XML gives a text id, and
 * the language strings give the words for it. The table is kept in function statics together with
 * the path it came from, so it is parsed at the first lookup of a non-empty code and again only
 * when the program folder changes.
 */
#include "catalogue/ValueTexts.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Xml.h"

#include <map>
#include <utility>

namespace
{

// (variable, code) -> language text id, read once per program folder.
const std::map<std::pair<std::wstring, std::wstring>, int>& valueTexts()
{
    static std::wstring loadedFor;
    static std::map<std::pair<std::wstring, std::wstring>, int> texts;
    const std::wstring path = AppFolder() + L"Data/Relaz_Calc/ValueTexts.xml";
    if (loadedFor == path)
        return texts;
    // Noted before loading, so a missing or unreadable file counts as an empty table and is not
    // tried again on each lookup.
    loadedFor = path;
    texts.clear();
    XmlTree tree;
    if (!FileExists(path) || !tree.Load(path) || !tree.root)
        return texts;
    for (XmlNode* node = XmlNode::FirstChild(tree.root); node; node = XmlNode::Next(node)) {
        if (!XmlNode::IsElement(node) || XmlNode::GetName(node) != L"value")
            continue;
        std::wstring name, code;
        int id = 0;
        if (XmlNode::ReadAttribute(node, "name", name) && XmlNode::ReadAttribute(node, "code", code) &&
            XmlNode::ReadAttributeInt(node, "text", id) && id > 0)
            texts[{name, code}] = id;
    }
    tree.Free();
    return texts;
}

} // namespace

std::wstring CodeInWords(const std::wstring& name, const std::wstring& code)
{
    if (code.empty())
        return std::wstring();
    const auto& texts = valueTexts();
    const auto found = texts.find({name, code});
    return found == texts.end() ? std::wstring() : LanguageStringOr(found->second, std::wstring());
}
