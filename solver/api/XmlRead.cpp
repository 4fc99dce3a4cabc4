#include "solver/api/XmlRead.h"

#include "core/Strings.h"
#include "core/Xml.h"

#include <libxml/tree.h>

namespace dravix::xml
{

namespace
{

const xmlNode* raw(const XmlNode* node)
{
    return reinterpret_cast<const xmlNode*>(node);
}
const XmlNode* wrap(const xmlNode* node)
{
    return reinterpret_cast<const XmlNode*>(node);
}

std::wstring fromUtf8(const xmlChar* text)
{
    return text ? Utf8ToWide(reinterpret_cast<const char*>(text)) : std::wstring();
}

std::wstring withNewlines(std::wstring text)
{
    ReplaceAll(text, L"\\n", L"\n");
    return text;
}

} // namespace

const XmlNode* FirstChild(const XmlNode* node)
{
    return node ? wrap(raw(node)->children) : nullptr;
}
const XmlNode* Next(const XmlNode* node)
{
    return node ? wrap(raw(node)->next) : nullptr;
}
bool IsElement(const XmlNode* node)
{
    return node && raw(node)->type == XML_ELEMENT_NODE;
}

const XmlNode* FirstChildElement(const XmlNode* node)
{
    const XmlNode* child = FirstChild(node);
    while (child && !IsElement(child))
        child = Next(child);
    return child;
}

const XmlNode* NextElement(const XmlNode* node)
{
    const XmlNode* next = Next(node);
    while (next && !IsElement(next))
        next = Next(next);
    return next;
}

std::wstring GetName(const XmlNode* node)
{
    return node && raw(node)->name ? DecodeXmlName(reinterpret_cast<const char*>(raw(node)->name)) : std::wstring();
}

std::wstring GetText(const XmlNode* node)
{
    if (!node)
        return std::wstring();
    const xmlNode* child = raw(node)->children;
    if (!child || child->next || child->type != XML_TEXT_NODE)
        return std::wstring();
    return withNewlines(fromUtf8(child->content));
}

const XmlNode* FindChild(const XmlNode* node, const std::wstring& name)
{
    const std::string utf8 = EncodeXmlName(name);
    for (const XmlNode* child = FirstChildElement(node); child; child = NextElement(child))
        if (raw(child)->name && utf8 == reinterpret_cast<const char*>(raw(child)->name))
            return child;
    return nullptr;
}

bool ReadAttribute(const XmlNode* node, const std::wstring& name, std::wstring& value)
{
    if (!IsElement(node))
        return false;
    for (const xmlAttr* attr = raw(node)->properties; attr; attr = attr->next) {
        if (!EqualsNoCase(fromUtf8(attr->name), name))
            continue;
        // The value may be split over several text nodes: take them all.
        xmlChar* text = xmlNodeListGetString(attr->doc, attr->children, 1);
        value = withNewlines(fromUtf8(text));
        if (text)
            xmlFree(text);
        return true;
    }
    return false;
}

} // namespace dravix::xml
