#pragma once
// The library's own readers of the XML elements the program hands it (XmlNode is the libxml2
// element node). Names and texts are converted from UTF-8.

#include <string>

class XmlNode;

namespace dravix::xml
{

// The first child node of any kind, and the next sibling of any kind.
const XmlNode* FirstChild(const XmlNode* node);
const XmlNode* Next(const XmlNode* node);
// The first child element / the next sibling element, skipping text, comments and the like.
const XmlNode* FirstChildElement(const XmlNode* node);
const XmlNode* NextElement(const XmlNode* node);
bool IsElement(const XmlNode* node);
// The node's name; empty for null.
std::wstring GetName(const XmlNode* node);
// text += GetName(node), without the name made apart first.
void AppendName(std::wstring& text, const XmlNode* node);
// The text of a node whose only child is a text node, else the empty text; the two characters
// backslash and n become a newline.
std::wstring GetText(const XmlNode* node);
// The first child element whose name equals name exactly; null when there is none.
const XmlNode* FindChild(const XmlNode* node, const std::wstring& name);
// The value of the first attribute whose name equals name without regard to case, backslash-n
// becoming a newline; false when the element has no such attribute.
bool ReadAttribute(const XmlNode* node, const std::wstring& name, std::wstring& value);

} // namespace dravix::xml
