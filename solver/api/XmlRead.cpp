/*
 * Reads elements, names, texts and attributes out of a libxml2 tree. An XmlNode pointer is
 * libxml2's own node pointer under another type, so raw and wrap convert without copying, and
 * nothing here owns a node. The walking functions answer null for null, which lets callers chain
 * them and loop without checks. Names and texts take a quick path when they are ASCII without
 * escapes, and the full conversion otherwise.
 */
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
    // Turns the two characters backslash and n into one line feed, so a text of four characters
    // such as a\nb becomes three.
    ReplaceAll(text, L"\\n", L"\n");
    return text;
}

// The text's length when it is all ASCII and holds no byte pair first, second (second 0: no byte
// first): a text that the conversion from UTF-8 and the replacements leave as it is; else -1.
long plainLength(const char* text, char first, char second)
{
    // Read as unsigned, since a plain char can be negative and would then never reach 0x80.
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    for (; s[i] != 0; ++i) {
        if (s[i] >= 0x80)
            return -1;
        // s[i + 1] is at worst the closing zero, so the look ahead stays inside the text. With '_'
        // and 'x', "a_b" gives 3 and "a_x" gives -1.
        if (s[i] == static_cast<unsigned char>(first) && (second == 0 || s[i + 1] == static_cast<unsigned char>(second)))
            return -1;
    }
    return static_cast<long>(i);
}

void appendPlain(std::wstring& out, const char* text, size_t length)
{
    const size_t at = out.size();
    out.resize(at + length);
    for (size_t k = 0; k < length; ++k)
        out[at + k] = static_cast<wchar_t>(static_cast<unsigned char>(text[k]));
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
    std::wstring name;
    AppendName(name, node);
    return name;
}

void AppendName(std::wstring& text, const XmlNode* node)
{
    if (!node || !raw(node)->name)
        return;
    const char* name = reinterpret_cast<const char*>(raw(node)->name);
    // A name without an escape "_x" and all ASCII is its own decoding.
    const long length = plainLength(name, '_', 'x');
    if (length >= 0)
        appendPlain(text, name, static_cast<size_t>(length));
    else
        text += DecodeXmlName(name);
}

std::wstring GetText(const XmlNode* node)
{
    if (!node)
        return std::wstring();
    const xmlNode* child = raw(node)->children;
    // Only a lone text node counts: child elements, comments or a CDATA section, beside the text
    // or instead of it, make the answer the empty text.
    if (!child || child->next || child->type != XML_TEXT_NODE)
        return std::wstring();
    // An ASCII text without a backslash is its own conversion.
    const char* content = reinterpret_cast<const char*>(child->content);
    const long length = content ? plainLength(content, '\\', 0) : -1;
    if (length >= 0) {
        std::wstring text;
        appendPlain(text, content, static_cast<size_t>(length));
        return text;
    }
    return withNewlines(fromUtf8(child->content));
}

const XmlNode* FindChild(const XmlNode* node, const std::wstring& name)
{
    // The name is encoded once and compared with the stored bytes, so case matters here, unlike in
    // ReadAttribute.
    const std::string utf8 = EncodeXmlName(name);
    for (const XmlNode* child = FirstChildElement(node); child; child = NextElement(child))
        if (raw(child)->name && utf8 == reinterpret_cast<const char*>(raw(child)->name))
            return child;
    return nullptr;
}

bool ReadAttribute(const XmlNode* node, const std::wstring& name, std::wstring& value)
{
    // This check must come before properties is read: other libxml2 node kinds need not have that
    // field.
    if (!IsElement(node))
        return false;
    for (const xmlAttr* attr = raw(node)->properties; attr; attr = attr->next) {
        if (!EqualsNoCase(fromUtf8(attr->name), name))
            continue;
        // The value may be split over several text nodes: take them all.
        xmlChar* text = xmlNodeListGetString(attr->doc, attr->children, 1);
        // value is written only on a match. The string from xmlNodeListGetString is the caller's
        // to free, which must wait until this conversion has copied it; a null result becomes the
        // empty text and still counts as found.
        value = withNewlines(fromUtf8(text));
        if (text)
            xmlFree(text);
        return true;
    }
    return false;
}

} // namespace dravix::xml
