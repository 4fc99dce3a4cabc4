#include "core/FilePaths.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "core/texts/FileIsNotValid.h"
#include "core/texts/XMLLibraryErrorIn.h"

#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "platform/Files.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <deque>
#include <fmt/xchar.h>
#include <string_view>
#include <unordered_set>

namespace
{

// Entity substitution (XML_PARSE_NOENT) is deliberately left out: files come from outside
// (projects, workbooks) and must not expand entities or pull in other files. XML_PARSE_NONET
// keeps the parser off the network; no DTD is loaded.
constexpr int kParseOptions = XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NSCLEAN | XML_PARSE_NOCDATA |
                              XML_PARSE_NOXINCNODE | XML_PARSE_COMPACT;
constexpr int kBatchParseOptions = kParseOptions | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const xmlChar* toXml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

const char* fromXml(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

// The stored texts use the two characters backslash-n for a line break (grid and settings files
// are written by hand that way); readers turn them into real newlines.
std::wstring expandNewlines(std::wstring text)
{
    ReplaceAll(text, L"\\n", L"\n");
    return text;
}

bool isTextNode(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// libxml2 keeps an element's line in 16 bits and stores 65535 for every line past it. The start of
// each element is handed on to libxml2's own handler; an element past that line also gets its
// real line in its psvi (left unused without schema validation), which XmlLineNo reads.
void startElementKeepingLine(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                             const xmlChar** attributes)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    xmlNode* const parent = ctxt->node;
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
    xmlNode* const made = ctxt->node;
    if (made && made != parent && made->type == XML_ELEMENT_NODE && made->line == 65535 && ctxt->input &&
        ctxt->input->line >= 65535)
        made->psvi = reinterpret_cast<void*>(static_cast<intptr_t>(ctxt->input->line));
}

// What libxml2 found wrong in the parse under way on this thread. libxml2 writes some faults on
// standard error whatever the parse's options say (a text of more than 10,000,000 bytes: "parser
// error : xmlSAX2Characters: huge text node" with lines of the file); they come here instead, and
// the program says them in its own words.
struct XmlParseFaults {
    const xmlParserCtxt* ctxt = nullptr; // the parse they belong to
    bool hugeText = false;               // a text beyond libxml2's length of a text
    int hugeTextLine = 0;
    std::wstring hugeTextElement;
    std::wstring first; // the first fault, as libxml2 words it, with its line
};
thread_local XmlParseFaults parseFaults;

// libxml2's length of a text (XML_MAX_TEXT_LENGTH), beyond which it stops a parse.
constexpr size_t kLibxmlTextLimit = 10000000;

void keepParseFault(void*, xmlErrorPtr error)
{
    XmlParseFaults& faults = parseFaults;
    if (!error || !error->message)
        return;
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    if (faults.first.empty())
        faults.first = fmt::format(L"line {}: {}", error->line, Utf8ToWide(message));
    if (!faults.hugeText && message.find("huge text node") != std::string::npos) {
        faults.hugeText = true;
        faults.hugeTextLine = error->line;
        const xmlNode* element = faults.ctxt ? faults.ctxt->node : nullptr;
        faults.hugeTextElement = element && element->name ? Utf8ToWide(fromXml(element->name)) : std::wstring();
    }
}

// The parse of ctxt reports its faults to keepParseFault (from a clean record), never on
// standard error.
void keepFaultsOf(xmlParserCtxtPtr ctxt)
{
    parseFaults = XmlParseFaults();
    parseFaults.ctxt = ctxt;
    if (ctxt->sax)
        ctxt->sax->serror = keepParseFault;
}

// The program's sentence for a text libxml2 stopped at; "" when it stopped at none.
std::wstring hugeTextRefusal()
{
    const XmlParseFaults& faults = parseFaults;
    if (!faults.hugeText)
        return std::wstring();
    const std::wstring element = faults.hugeTextElement.empty() ? L"" : L"of <" + faults.hugeTextElement + L"> ";
    return fmt::format(L"the text {}at line {} has more than {} bytes, beyond the {} a text may have", element,
                       faults.hugeTextLine, kLibxmlTextLimit, kXmlTextByteLimit);
}

// A parse context over length bytes with the options and the handler above; null when libxml2
// cannot make one.
xmlParserCtxtPtr newParseContext(const char* bytes, int length, int options)
{
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes, length);
    if (!ctxt)
        return nullptr;
    xmlCtxtUseOptions(ctxt, options);
    if (ctxt->sax)
        ctxt->sax->startElementNs = startElementKeepingLine;
    keepFaultsOf(ctxt);
    return ctxt;
}

// What xmlReadMemory gives (the document, or null for a malformed one or one with a text libxml2
// stopped at), with the real line of every element. The faults stay in parseFaults.
xmlDoc* readMemory(const char* bytes, int length, int options)
{
    xmlInitParser();
    xmlParserCtxtPtr ctxt = newParseContext(bytes, length, options);
    if (!ctxt)
        return nullptr;
    xmlParseDocument(ctxt);
    xmlDoc* doc = ctxt->wellFormed && !parseFaults.hugeText ? ctxt->myDoc : nullptr;
    if (!doc && ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);
    parseFaults.ctxt = nullptr;
    // Written to the log (not on standard error) when the window program reads the file.
    if (!doc && !parseFaults.first.empty() && (options & XML_PARSE_NOERROR) == 0)
        WriteLogText(L"XML: " + parseFaults.first);
    return doc;
}

// xmlNewTextChild escapes '&', '<' and '>' in the content when the document is written, so the
// text is kept literally (xmlNewChild would read "&amp;" in it as a reference and refuse a lone
// '&').
// True when EncodeXmlName leaves the UTF-8 name as it is: ASCII name characters only, a letter or
// '_' first, and no "_x" that could start an escape.
bool plainXmlName(const char* name)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0]))
        return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
        if (c == '_' && p[1] == 'x')
            return false;
    }
    return true;
}

XmlNode* addChild(XmlNode* parent, const char* name, const char* utf8Text)
{
    xmlNode* child = nullptr;
    // A name that is not an XML name ("POWER [kW]", "1_SHAPE") would make the whole file
    // unreadable: it is stored in its escaped form, which GetName turns back.
    if (parent && name && *name) {
        if (plainXmlName(name)) {
            child = xmlNewTextChild(XmlNode::Raw(parent), nullptr, toXml(name), toXml(utf8Text));
        } else {
            const std::string element = EncodeXmlName(Utf8ToWide(name));
            child = xmlNewTextChild(XmlNode::Raw(parent), nullptr, toXml(element.c_str()), toXml(utf8Text));
        }
    }
    if (!child) {
        ShowErrorById(txt::XMLLibraryErrorIn, L"xmlNewChild");
        return nullptr;
    }
    return XmlNode::Wrap(child);
}

xmlAttr* findAttribute(const xmlNode* element, const char* name)
{
    if (!element || !name || element->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttr* attr = element->properties; attr; attr = attr->next)
        if (attr->name && std::strcmp(fromXml(attr->name), name) == 0)
            return attr;
    return nullptr;
}

std::wstring attributeValue(const xmlAttr* attr)
{
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr));
    std::wstring text = Utf8ToString(value);
    xmlFree(value);
    return text;
}

bool attributeHasValue(const xmlAttr* attr)
{
    return attr && attr->children && attr->children->content && attr->children->content[0];
}

} // namespace

namespace
{

// The files being read in pieces on this thread (see XmlReadOnce); the one reading doc, or null.
thread_local std::vector<XmlReadOnce::Stream*> readingStreams;
// The owners reading a tree once on this thread (see XmlReadOnce).
thread_local std::vector<XmlReadOnce*> readOnceOwners;
XmlReadOnce::Stream* streamOf(const xmlDoc* doc);
inline XmlReadOnce::Stream* streamReading(const xmlDoc* doc)
{
    return readingStreams.empty() || !doc ? nullptr : streamOf(doc);
}
xmlNode* streamFirstChild(XmlReadOnce::Stream& stream, const xmlNode* parent);
xmlNode* streamNext(XmlReadOnce::Stream& stream, const xmlNode* node);

} // namespace

// ---------------------------------------------------------------------------------------------
// XmlNode

XmlNode* XmlNode::FirstChild(const XmlNode* node)
{
    if (!node)
        return nullptr;
    if (XmlReadOnce::Stream* stream = streamReading(Raw(node)->doc))
        return Wrap(streamFirstChild(*stream, Raw(node)));
    return Wrap(Raw(node)->children);
}

XmlNode* XmlNode::Next(const XmlNode* node)
{
    if (!node)
        return nullptr;
    if (XmlReadOnce::Stream* stream = streamReading(Raw(node)->doc))
        return Wrap(streamNext(*stream, Raw(node)));
    return Wrap(Raw(node)->next);
}

bool XmlNode::IsElement(const XmlNode* node)
{
    return node && Raw(node)->type == XML_ELEMENT_NODE;
}

long XmlLineNo(const XmlNode* node)
{
    if (!node)
        return 0;
    const xmlNode* raw = XmlNode::Raw(node);
    if (raw->type == XML_ELEMENT_NODE && raw->line == 65535 && raw->psvi)
        return static_cast<long>(reinterpret_cast<intptr_t>(raw->psvi));
    return xmlGetLineNo(raw);
}

XmlNode* XmlNode::AddChildUtf8(XmlNode* parent, const char* name, const char* utf8Text)
{
    return addChild(parent, name, utf8Text);
}

namespace
{

// The UTF-8 of text (as WideToUtf8 gives it) in out, whose storage is kept for the next text: a
// project writes a name and a value for each of its many variables.
const char* utf8Into(std::string& out, const std::wstring& text)
{
    out.resize(text.size());
    size_t i = 0;
    for (; i < text.size() && static_cast<uint32_t>(text[i]) < 0x80; ++i)
        out[i] = static_cast<char>(text[i]);
    if (i < text.size()) {
        out.resize(i);
        out += WideToUtf8(text.substr(i));
    }
    return out.c_str();
}

} // namespace

XmlNode* XmlNode::AddChildText(XmlNode* parent, const char* name, const std::wstring& text)
{
    thread_local std::string utf8;
    return addChild(parent, name, utf8Into(utf8, text));
}

XmlNode* XmlNode::AddChild(XmlNode* parent, const std::wstring& name, const std::wstring& text)
{
    thread_local std::string utf8Name, utf8Text;
    return addChild(parent, utf8Into(utf8Name, name), utf8Into(utf8Text, text));
}

XmlNode* XmlNode::AddChildInt(XmlNode* parent, const char* name, int value)
{
    thread_local std::wstring text;
    text.clear();
    AppendInt(text, value); // "%i"
    return AddChildText(parent, name, text);
}

XmlNode* XmlNode::AddChildFloat(XmlNode* parent, const char* name, float value)
{
    thread_local std::wstring text;
    text.clear();
    AppendDoubleG(text, static_cast<double>(value), 15); // "%.15g"
    return AddChildText(parent, name, text);
}

XmlNode* XmlNode::AddChildMatrix(XmlNode* parent, const char* name, const double values[16])
{
    // The numbers are ASCII: the text goes to the element without a conversion, through buffers
    // kept for the next matrix (a large project writes two for every joint).
    thread_local std::wstring text;
    thread_local std::string ascii;
    text.clear();
    for (int i = 0; i < 16; ++i) {
        if (i > 0)
            text += L' ';
        AppendDoubleG(text, values[i], 15);
    }
    ascii.assign(text.begin(), text.end());
    return addChild(parent, name, ascii.c_str());
}

bool XmlNode::SetAttribute(XmlNode* element, const char* name, const char* utf8Value)
{
    if (!utf8Value || !*utf8Value)
        return true;
    xmlNode* node = Raw(element);
    if (findAttribute(node, name)) {
        // xmlSetProp stores the value literally (it is escaped on output).
        if (!xmlSetProp(node, toXml(name), toXml(utf8Value))) {
            ShowErrorById(txt::XMLLibraryErrorIn, L"xmlSetProp");
            return false;
        }
        return true;
    }
    if (!node || !name || !*name || !xmlNewProp(node, toXml(name), toXml(utf8Value))) {
        ShowErrorById(txt::XMLLibraryErrorIn, L"xmlNewProp");
        return false;
    }
    return true;
}

bool XmlNode::SetAttributeText(XmlNode* element, const char* name, const std::wstring& value)
{
    return SetAttribute(element, name, WideToUtf8(value).c_str());
}

bool XmlNode::SetAttributeInt(XmlNode* element, const char* name, int value)
{
    return SetAttribute(element, name, std::to_string(value).c_str());
}

bool XmlNode::SetId(XmlNode* element, int id)
{
    return SetAttributeInt(element, "id", id);
}

int XmlNode::ChildCount(const XmlNode* node)
{
    int count = 0;
    for (XmlNode* child = FirstChild(node); child; child = Next(child))
        ++count;
    return count;
}

std::wstring XmlNode::GetName(const XmlNode* node)
{
    return node && Raw(node)->name ? DecodeXmlName(fromXml(Raw(node)->name)) : std::wstring();
}

XmlNode* XmlNode::FindChild(const XmlNode* node, const std::wstring& name)
{
    const std::string utf8 = EncodeXmlName(name);
    for (XmlNode* child = FirstChild(node); child; child = Next(child)) {
        const xmlChar* childName = Raw(child)->name;
        if (childName && utf8 == fromXml(childName))
            return child;
    }
    return nullptr;
}

int XmlNode::FindChildren(const XmlNode* node, const std::vector<std::wstring>& names, std::vector<XmlNode*>& out)
{
    out.clear();
    for (XmlNode* child = FirstChild(node); child; child = Next(child)) {
        const std::wstring childName = GetName(child);
        for (const std::wstring& name : names)
            if (childName.find(name) != std::wstring::npos)
                out.push_back(child);
    }
    return static_cast<int>(out.size());
}

std::wstring XmlNode::GetText(const XmlNode* node)
{
    if (!node)
        return std::wstring();
    const xmlNode* child = Raw(node)->children;
    if (!child || child->next || !isTextNode(child))
        return std::wstring();
    return expandNewlines(Utf8ToString(child->content));
}

std::wstring XmlNode::GetAttribute(const XmlNode* element, const char* name)
{
    const xmlAttr* attr = findAttribute(Raw(element), name);
    if (!attributeHasValue(attr))
        return std::wstring();
    return expandNewlines(attributeValue(attr));
}

xmlAttr* XmlNode::HasAttribute(const XmlNode* element, const char* name)
{
    xmlAttr* attr = findAttribute(Raw(element), name);
    return attributeHasValue(attr) ? attr : nullptr;
}

bool XmlNode::ReadAttribute(const XmlNode* element, const char* name, std::wstring& out)
{
    const xmlAttr* attr = HasAttribute(element, name);
    if (!attr)
        return false;
    out = expandNewlines(attributeValue(attr));
    return true;
}

bool XmlNode::ReadAttributeInt(const XmlNode* element, const char* name, int& out)
{
    std::wstring text;
    if (!ReadAttribute(element, name, text))
        return false;
    out = ReadLeadingInt(text);
    return true;
}

std::wstring XmlNode::GetChildText(const XmlNode* element, const std::wstring& name)
{
    XmlNode* child = FindChild(element, name);
    return child ? GetText(child) : std::wstring();
}

bool XmlNode::ReadChildText(const XmlNode* element, const std::wstring& name, std::wstring& out)
{
    XmlNode* child = FindChild(element, name);
    if (!child)
        return false;
    out = GetText(child);
    return true;
}

bool XmlNode::ReadChildInt(const XmlNode* element, const std::wstring& name, int& out)
{
    std::wstring text;
    if (!ReadChildText(element, name, text))
        return false;
    out = ReadLeadingInt(text);
    return true;
}

bool XmlNode::ReadChildBool(const XmlNode* element, const std::wstring& name, bool& out)
{
    std::wstring text;
    if (!ReadChildText(element, name, text))
        return false;
    out = ReadLeadingInt(text) != 0;
    return true;
}

bool XmlNode::ReadChildFloat(const XmlNode* element, const std::wstring& name, float& out)
{
    std::wstring text;
    if (!ReadChildText(element, name, text))
        return false;
    out = static_cast<float>(ReadLeadingDouble(text));
    return true;
}

bool XmlNode::SetChildText(XmlNode* element, const std::wstring& name, const std::wstring& value)
{
    XmlNode* child = FindChild(element, name);
    if (!child) {
        AddChild(element, name, value);
        return true;
    }
    // Replace the content by one literal text node: xmlNodeSetContent would read entity
    // references in the value (and refuse a lone '&'), so the children are dropped first and the
    // text added as plain content, which is escaped on output.
    xmlNode* raw = Raw(child);
    xmlNodeSetContent(raw, nullptr);
    const std::string utf8 = WideToUtf8(value);
    if (!utf8.empty())
        xmlNodeAddContentLen(raw, toXml(utf8.c_str()), static_cast<int>(utf8.size()));
    return true;
}

int XmlNode::SetNodeContent(XmlNode* parent, const std::wstring& rowName, const std::wstring& keyName,
                            const std::wstring& keyValue, const std::wstring& fieldName, const std::wstring& value,
                            bool log)
{
    for (XmlNode* row = FirstChild(parent); row; row = Next(row)) {
        XmlNode* key = FindChild(row, keyName);
        if (key && GetText(key) == keyValue) {
            SetChildText(row, fieldName, value);
            return 1;
        }
    }
    if (log)
        WriteLogText(L"\tXmlNode::SetNodeContent NOT FOUND (" + rowName + L"," + keyName + L"," + keyValue + L"," +
                     fieldName + L")");
    return 0;
}

int XmlNode::SetNodeContent(XmlNode* parent, const std::wstring& rowName, const std::wstring& keyName,
                            const std::wstring& keyValue, const std::wstring& fieldName, float value, bool log)
{
    return SetNodeContent(parent, rowName, keyName, keyValue, fieldName,
                          fmt::format(L"{:f}", static_cast<double>(value)), log);
}

void KeepParseQuiet(xmlParserCtxtPtr ctxt)
{
    if (ctxt && ctxt->sax)
        ctxt->sax->serror = [](void*, xmlErrorPtr) {};
}

// ---------------------------------------------------------------------------------------------
// XmlTree

XmlNode* XmlTree::New(const char* rootName)
{
    doc = xmlNewDoc(toXml("1.0"));
    if (!doc) {
        ShowErrorById(txt::XMLLibraryErrorIn, L"xmlNewDoc");
        root = nullptr;
        return nullptr;
    }
    // The element and attribute names of a built tree are kept once each in a dictionary, as
    // in a parsed one, instead of one copy per node (a large project repeats a few dozen names).
    doc->dict = xmlDictCreate();
    xmlNode* node = xmlNewDocNode(doc, nullptr, toXml(rootName), nullptr);
    if (!node) {
        ShowErrorById(txt::XMLLibraryErrorIn, L"xmlNewDoc");
        xmlFreeDoc(doc);
        doc = nullptr;
        root = nullptr;
        return nullptr;
    }
    xmlDocSetRootElement(doc, node);
    root = XmlNode::Wrap(node);
    return root;
}

namespace
{

// The first text of the document longer than kXmlTextByteLimit, described; "" when none.
std::wstring oversizedText(xmlDoc* doc)
{
    auto tooLong = [](const xmlNode* text) {
        return (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE) && text->content &&
               static_cast<size_t>(xmlStrlen(text->content)) > kXmlTextByteLimit;
    };
    auto wide = [](const xmlChar* name) { return Utf8ToWide(reinterpret_cast<const char*>(name ? name : BAD_CAST "")); };
    auto describe = [&wide](const xmlNode* element, const std::wstring& what, size_t length) {
        return fmt::format(L"the {}<{}> at line {} has {} bytes, beyond the {} a text may have", what,
                           wide(element->name), XmlLineNo(XmlNode::Wrap(element)), length, kXmlTextByteLimit);
    };
    std::vector<xmlNode*> pending{xmlDocGetRootElement(doc)};
    while (!pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttr* a = node->properties; a; a = a->next)
                for (xmlNode* t = a->children; t; t = t->next)
                    if (tooLong(t))
                        return describe(node, L"attribute " + wide(a->name) + L" of ",
                                        static_cast<size_t>(xmlStrlen(t->content)));
            for (xmlNode* c = node->children; c; c = c->next) {
                if (tooLong(c))
                    return describe(node, L"text of ", static_cast<size_t>(xmlStrlen(c->content)));
                if (c->type == XML_ELEMENT_NODE)
                    pending.push_back(c);
            }
        }
    }
    return std::wstring();
}

// Whether the bytes of a parsed document show that none of its texts or attribute values can be
// longer than kXmlTextByteLimit, without the walk over its tree: in a UTF-8 document without a DTD
// every text and attribute value lies in a run of bytes without '<', and its references only
// shorten it. CDATA sections (joined to the text around them), other encodings (which can lengthen
// a text) and DTDs leave the answer to the walk.
bool textsWithinLimitByBytes(const char* bytes, size_t length, const xmlDoc* doc)
{
    if (doc->intSubset || doc->extSubset || (doc->encoding && xmlStrcasecmp(doc->encoding, toXml("UTF-8")) != 0) ||
        std::memchr(bytes, 0, length))
        return false;
    const std::string_view text(bytes, length);
    if (text.find("<![CDATA[") != std::string_view::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t next = text.find('<', start);
        const size_t stop = next == std::string_view::npos ? length : next;
        if (stop - start > kXmlTextByteLimit)
            return false;
        if (next == std::string_view::npos)
            return true;
        start = next + 1;
    }
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What a document's bytes hold before it is parsed: its tags ('<'), its long texts together
// (kXmlLongTextBytes and more) and its longest text, texts as written (the text between tags
// without the white space around it, which the parse drops, and the quoted values inside tags; a
// reference counts as written).
void scanWritten(const char* bytes, size_t length, size_t& tags, size_t& textBytes, size_t& largestText)
{
    tags = 0;
    textBytes = 0;
    largestText = 0;
    auto text = [&](size_t n) {
        if (n >= kXmlLongTextBytes)
            textBytes += n;
        largestText = std::max(largestText, n);
    };
    const char* const end = bytes + length;
    const char* p = bytes;
    while (p < end) {
        const char* open = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        const char* stop = open ? open : end;
        const char* first = p;
        const char* last = stop;
        while (first < last) {
            // An indent is mostly blanks: eight at a time.
            if (last - first >= 8) {
                uint64_t word;
                std::memcpy(&word, first, sizeof word);
                if (word == 0x2020202020202020ull) {
                    first += 8;
                    continue;
                }
            }
            if (!blank(*first))
                break;
            ++first;
        }
        while (last > first && blank(last[-1]))
            --last;
        text(static_cast<size_t>(last - first));
        if (!open)
            return;
        ++tags;
        const char* close = static_cast<const char*>(std::memchr(open, '>', static_cast<size_t>(end - open)));
        const char* tagEnd = close ? close : end;
        // The quoted values inside the tag, each from its quote to the same quote again. A tag is
        // a few bytes: walked byte by byte, as two searches per value (one per kind of quote, each
        // to the tag's end) cost more than its bytes.
        for (const char* q = open + 1; q < tagEnd; ++q) {
            if (*q != '"' && *q != '\'')
                continue;
            const char* valueEnd = q + 1;
            while (valueEnd < tagEnd && *valueEnd != *q)
                ++valueEnd;
            if (valueEnd == tagEnd)
                break;
            text(static_cast<size_t>(valueEnd - (q + 1)));
            q = valueEnd;
        }
        p = close ? close + 1 : end;
    }
}

} // namespace

// The memory the parsed tree of a document takes, estimated before the parse: its bytes (texts
// and names are copied) and a node of the tree per '<' (an element, or the text in it).
constexpr size_t kXmlNodeBytes = 128;

bool XmlTree::Parse(const char* bytes, int length, bool showFailure)
{
    root = nullptr;
    refusal.clear();
    if ((memoryByteLimit > 0 || textByteLimit > 0) && bytes && length > 0) {
        // The bounds of the whole file, from its bytes: nothing of a file beyond them is parsed.
        size_t tags = 0, textBytes = 0, largestText = 0;
        scanWritten(bytes, static_cast<size_t>(length), tags, textBytes, largestText);
        const size_t estimate = static_cast<size_t>(length) + tags * kXmlNodeBytes;
        if (memoryByteLimit > 0 && estimate > memoryByteLimit)
            refusal = fmt::format(L"reading it would take about {} MB of memory, beyond the {} MB a file of its kind "
                                  L"may take",
                                  estimate >> 20, memoryByteLimit >> 20);
        // One text beyond the limit of a text is named by the parse (its element and line) instead.
        else if (textByteLimit > 0 && textBytes > textByteLimit && largestText <= kXmlTextByteLimit)
            refusal = fmt::format(L"its texts hold {} bytes together, beyond the {} a file of its kind may hold",
                                  textBytes, textByteLimit);
        if (!refusal.empty()) {
            doc = nullptr;
            if (showFailure)
                ShowError(L"XML: " + refusal);
            return false;
        }
    }
    doc = (bytes && length > 0)
              ? readMemory(bytes, length, BatchMode || !showFailure ? kBatchParseOptions : kParseOptions)
              : nullptr;
    if (!doc) {
        refusal = hugeTextRefusal();
        if (showFailure && refusal.empty())
            ShowErrorById(txt::XMLLibraryErrorIn, L"xmlReadMemory");
        else if (showFailure)
            ShowError(L"XML: " + refusal);
        return false;
    }
    doc->_private = this;
    xmlNode* node = xmlDocGetRootElement(doc);
    if (!node) {
        if (showFailure)
            ShowErrorById(txt::XMLLibraryErrorIn, L"xmlDocGetRootElement");
        return false;
    }
    if (!textsWithinLimitByBytes(bytes, static_cast<size_t>(length), doc))
        refusal = oversizedText(doc);
    if (!refusal.empty()) {
        xmlFreeDoc(doc);
        doc = nullptr;
        if (showFailure)
            ShowError(L"XML: " + refusal);
        return false;
    }
    root = XmlNode::Wrap(node);
    return true;
}

// A file being read in pieces for its XmlReadOnce (see XmlParts.h).
struct XmlReadOnce::Stream {
    XmlTree* tree = nullptr;
    platform::File file;
    xmlParserCtxtPtr ctxt = nullptr;
    std::string pending;  // bytes read after the last piece handed to the parser
    std::unique_ptr<char[]> piece; // where a read lands (not zeroed first: it is read over)
    std::string whole;    // a small file's bytes, kept from its scan: parsed from here, not read again
    size_t wholeAt = 0;   // the bytes of whole handed to the parser
    bool atEnd = false;   // the whole file was handed to the parser
    bool failed = false;  // the file cannot be read further, or is not well-formed
    std::wstring path;
    std::vector<std::string> openNames; // see XmlReadOnce::HandOutOpen

    ~Stream() { Stop(); }
    // 1 when the root's start tag is read; 0 when the file is refused (a bound, a file that is not
    // XML: the messages of Load given); -1 when the file is to be read whole. The file is the one
    // opened, when it is open (it is taken), or opened here.
    int Start(XmlTree& owner, const std::wstring& filePath, bool showFailure, platform::File& opened);
    // Hands the parser the next piece of the file, up to and with its last '>' (so a piece never
    // ends inside the blanks between two tags, which the parser could not tell from text); false
    // when there was nothing more to parse.
    bool More();
    // Whether node's end tag is still to come.
    bool IsOpen(const xmlNode* node) const
    {
        if (!ctxt || node->type != XML_ELEMENT_NODE)
            return false;
        for (int i = ctxt->nodeNr - 1; i >= 0; --i)
            if (ctxt->nodeTab[i] == node)
                return true;
        return false;
    }
    // Whether child, under a parent still open, may be handed out: read whole, or an element to
    // be handed out open.
    bool Whole(const xmlNode* child) const
    {
        if (child->next)
            return true;
        if (child->type != XML_ELEMENT_NODE)
            return child->type != XML_TEXT_NODE;
        return !IsOpen(child) || HandedOpen(child);
    }
    // Whether element and each element above it up to the root bear a name of openNames.
    bool HandedOpen(const xmlNode* element) const
    {
        if (openNames.empty())
            return false;
        for (const xmlNode* up = element; up && up->type == XML_ELEMENT_NODE; up = up->parent) {
            if (!up->parent || up->parent->type != XML_ELEMENT_NODE)
                return up != element; // the root: handed out open anyway
            const char* name = reinterpret_cast<const char*>(up->name);
            if (!name || std::find(openNames.begin(), openNames.end(), name) == openNames.end())
                return false;
        }
        return false;
    }
    // The parser freed and the file closed: what was read stays in the tree.
    void Stop();
};

namespace
{

XmlReadOnce::Stream* streamOf(const xmlDoc* doc)
{
    for (XmlReadOnce::Stream* stream : readingStreams)
        if (stream->ctxt && stream->ctxt->myDoc == doc)
            return stream;
    return nullptr;
}

xmlNode* streamFirstChild(XmlReadOnce::Stream& stream, const xmlNode* parent)
{
    for (;;) {
        if (!stream.IsOpen(parent))
            return parent->children;
        if (stream.failed)
            return nullptr;
        xmlNode* child = parent->children;
        if (child && stream.Whole(child))
            return child;
        if (!stream.More() && stream.failed)
            return nullptr;
    }
}

xmlNode* streamNext(XmlReadOnce::Stream& stream, const xmlNode* node)
{
    const xmlNode* parent = node->parent;
    for (;;) {
        if (!parent || !stream.IsOpen(parent))
            return node->next;
        if (stream.failed)
            return nullptr;
        xmlNode* sibling = node->next;
        if (sibling && stream.Whole(sibling))
            return sibling;
        if (!stream.More() && stream.failed)
            return nullptr;
    }
}

// What the bytes of a file say before it is parsed (see scanWritten), gathered piece by piece.
struct ScannedFile {
    size_t tags = 0, textBytes = 0, largestText = 0;
    size_t longestRun = 0; // the longest run of bytes without '<' (a text cannot be longer)
    // Nothing the pieces' bytes cannot tell about: UTF-8, no DTD, no CDATA, no null byte.
    bool plain = true;
};

// Whether the XML declaration at the start of bytes names an encoding other than UTF-8, or the
// bytes start with the mark of another encoding.
bool otherEncoding(std::string_view bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == '\xFE' && bytes[1] == '\xFF') || (bytes[0] == '\xFF' && bytes[1] == '\xFE')))
        return true;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml")
        return false;
    const size_t close = bytes.find("?>");
    const std::string_view declaration = bytes.substr(0, close);
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return false;
    const size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos)
        return true;
    const size_t end = declaration.find(declaration[quote], quote + 1);
    if (end == std::string_view::npos)
        return true;
    const std::string_view name = declaration.substr(quote + 1, end - quote - 1);
    return !(name.size() == 5 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 't' && (name[2] | 0x20) == 'f' &&
             name[3] == '-' && name[4] == '8');
}

// The largest file whose bytes its scan keeps for the parse (one piece of the parse): a larger one
// is read again from its start, a piece at a time, so that it is never held whole beside its tree.
constexpr size_t kKeptFileBytes = size_t{1} << 16;

// Reads the whole file of size bytes (as its size was asked, -1 when unknown) in pieces that each
// end before a '<' (so that no tag and no text is cut), each piece walked in one pass over its '<'
// and one over its texts. Stops at the first sign of a file that is not plain (out.plain false).
// A file of at most kKeptFileBytes is left in kept, whole; kept is empty otherwise.
bool scanFile(platform::File& file, long long size, ScannedFile& out, std::string& kept)
{
    constexpr size_t kPiece = size_t{1} << 20;
    // No piece larger than the file (and a byte to find its end): a project of some kilobytes is
    // not read into a megabyte zeroed for it, twice per open.
    const size_t pieceBytes = size >= 0 ? std::min(kPiece, static_cast<size_t>(size) + 1) : kPiece;
    const std::unique_ptr<char[]> read = std::make_unique_for_overwrite<char[]>(pieceBytes);
    std::string buffer;
    kept.clear();
    bool keeping = size >= 0 && static_cast<uint64_t>(size) <= kKeptFileBytes;
    bool first = true;
    bool more = true;
    while (more) {
        const long long n = file.Read(read.get(), pieceBytes);
        if (n < 0)
            return false;
        buffer.append(read.get(), static_cast<size_t>(n));
        if (keeping && kept.size() + static_cast<size_t>(n) <= kKeptFileBytes)
            kept.append(read.get(), static_cast<size_t>(n));
        else if (keeping) {
            keeping = false; // grown since its size was asked
            kept.clear();
        }
        more = n > 0;
        size_t cut = buffer.size();
        if (more) {
            const void* lt = memrchr(buffer.data(), '<', buffer.size());
            if (!lt || lt == buffer.data())
                continue; // a text or tag longer than the piece: read on
            cut = static_cast<size_t>(static_cast<const char*>(lt) - buffer.data());
        }
        const std::string_view piece(buffer.data(), cut);
        if ((first && otherEncoding(piece)) || std::memchr(piece.data(), 0, piece.size()))
            out.plain = false;
        first = false;
        // The runs between two '<', and at each '<' a CDATA section or a DTD.
        for (size_t start = 0; out.plain;) {
            const size_t next = piece.find('<', start);
            const size_t stop = next == std::string_view::npos ? piece.size() : next;
            out.longestRun = std::max(out.longestRun, stop - start);
            if (next == std::string_view::npos)
                break;
            // Both begin "<!": the rest is compared only there (most '<' open an element).
            if (next + 1 < piece.size() && piece[next + 1] == '!' &&
                (piece.compare(next, 9, "<![CDATA[") == 0 || piece.compare(next, 9, "<!DOCTYPE") == 0))
                out.plain = false;
            start = next + 1;
        }
        if (!out.plain) {
            // Read whole by the caller: nothing more of it is to be known.
            kept.clear();
            return true;
        }
        size_t tags = 0, textBytes = 0, largestText = 0;
        scanWritten(piece.data(), piece.size(), tags, textBytes, largestText);
        out.tags += tags;
        out.textBytes += textBytes;
        out.largestText = std::max(out.largestText, largestText);
        buffer.erase(0, cut);
    }
    return true;
}

} // namespace

int XmlReadOnce::Stream::Start(XmlTree& owner, const std::wstring& filePath, bool showFailure,
                                platform::File& opened)
{
    tree = &owner;
    path = filePath;
    // One opening of the file for its scan and its parse: read once when it is kept whole,
    // read again from its start otherwise.
    if (opened.IsOpen())
        file = std::move(opened);
    else if (!OpenFileForRead(path, file))
        return -1;
    const long long size = file.Size();
    if (size <= 0)
        return -1;
    ScannedFile scanned;
    if (!scanFile(file, size, scanned, whole) || !scanned.plain || scanned.longestRun > kXmlTextByteLimit)
        return -1;
    const uint64_t length = static_cast<uint64_t>(size);
    if (!whole.empty())
        file.Close();
    else if (!file.Rewind())
        return -1;
    // The bounds of the whole file, as Parse applies them (Parse names a text beyond its limit).
    if (owner.memoryByteLimit > 0 || owner.textByteLimit > 0) {
        const uint64_t estimate = length + scanned.tags * kXmlNodeBytes;
        if (owner.memoryByteLimit > 0 && estimate > owner.memoryByteLimit)
            owner.refusal = fmt::format(L"reading it would take about {} MB of memory, beyond the {} MB a file of its "
                                        L"kind may take",
                                        estimate >> 20, owner.memoryByteLimit >> 20);
        else if (owner.textByteLimit > 0 && scanned.textBytes > owner.textByteLimit &&
                 scanned.largestText <= kXmlTextByteLimit)
            owner.refusal = fmt::format(L"its texts hold {} bytes together, beyond the {} a file of its kind may hold",
                                        scanned.textBytes, owner.textByteLimit);
        if (!owner.refusal.empty()) {
            owner.doc = nullptr;
            owner.root = nullptr;
            if (showFailure) {
                ShowError(L"XML: " + owner.refusal);
                ShowErrorById(txt::FileIsNotValid, path.c_str());
            }
            return 0;
        }
    }
    xmlInitParser();
    ctxt = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr);
    if (!ctxt)
        return -1;
    xmlCtxtUseOptions(ctxt, BatchMode ? kBatchParseOptions : kParseOptions);
    if (ctxt->sax)
        ctxt->sax->startElementNs = startElementKeepingLine;
    keepFaultsOf(ctxt);
    readingStreams.push_back(this);
    while (!failed && !(ctxt->myDoc && xmlDocGetRootElement(ctxt->myDoc)) && More()) {
    }
    xmlNode* root = ctxt->myDoc && !failed ? xmlDocGetRootElement(ctxt->myDoc) : nullptr;
    if (!root) {
        xmlDoc* made = ctxt->myDoc;
        Stop();
        if (made)
            xmlFreeDoc(made);
        owner.doc = nullptr;
        owner.root = nullptr;
        if (showFailure) {
            ShowErrorById(txt::XMLLibraryErrorIn, L"xmlReadMemory");
            ShowErrorById(txt::FileIsNotValid, path.c_str());
        }
        return 0;
    }
    owner.doc = ctxt->myDoc;
    owner.doc->_private = &owner;
    owner.root = XmlNode::Wrap(root);
    return 1;
}

bool XmlReadOnce::Stream::More()
{
    if (!ctxt || atEnd || failed)
        return false;
    // A piece's nodes are made before they are walked (64 KB of a project's text make about a
    // quarter of a megabyte of them); each piece costs the parser a call.
    constexpr size_t kPiece = size_t{1} << 16;
    // A file kept whole by its scan is parsed from there.
    const bool fromWhole = !whole.empty();
    if (!piece && !fromWhole)
        piece = std::make_unique_for_overwrite<char[]>(kPiece);
    size_t cut = std::string::npos;
    for (;;) {
        const size_t from = pending.size();
        long long n = 0;
        if (fromWhole) {
            const size_t take = std::min(kPiece, whole.size() - wholeAt);
            pending.append(whole, wholeAt, take);
            wholeAt += take;
            n = static_cast<long long>(take);
        } else {
            n = file.Read(piece.get(), kPiece);
            if (n > 0)
                pending.append(piece.get(), static_cast<size_t>(n));
        }
        if (n < 0) {
            failed = true;
            return false;
        }
        if (n == 0)
            break;
        if (const void* gt = memrchr(pending.data() + from, '>', static_cast<size_t>(n))) {
            cut = static_cast<size_t>(static_cast<const char*>(gt) - pending.data()) + 1;
            break;
        }
    }
    const bool last = cut == std::string::npos;
    const size_t count = last ? pending.size() : cut;
    const int status = xmlParseChunk(ctxt, pending.data(), static_cast<int>(count), last ? 1 : 0);
    pending.erase(0, count);
    // A long text made the buffer grow: it is not kept for the pieces after it.
    if (pending.capacity() > 4 * kPiece)
        std::string(pending).swap(pending);
    atEnd = last;
    if (status != 0 || !ctxt->wellFormed || (last && ctxt->nodeNr > 0))
        failed = true;
    return !failed;
}

void XmlReadOnce::Stream::Stop()
{
    const auto found = std::find(readingStreams.begin(), readingStreams.end(), this);
    if (found != readingStreams.end())
        readingStreams.erase(found);
    if (ctxt) {
        if (parseFaults.ctxt == ctxt)
            parseFaults.ctxt = nullptr;
        ctxt->myDoc = nullptr;
        xmlFreeParserCtxt(ctxt);
        ctxt = nullptr;
    }
    file.Close();
    std::string().swap(pending);
    std::string().swap(whole);
    piece.reset();
}

XmlReadOnce::XmlReadOnce(XmlTree& tree) : m_tree(tree)
{
    readOnceOwners.push_back(this);
}

XmlReadOnce::~XmlReadOnce()
{
    m_stream.reset();
    const auto found = std::find(readOnceOwners.begin(), readOnceOwners.end(), this);
    if (found != readOnceOwners.end())
        readOnceOwners.erase(found);
}

void XmlReadOnce::HandOutOpen(std::vector<std::string> names)
{
    m_openNames = std::move(names);
    if (m_stream)
        m_stream->openNames = m_openNames;
}

bool XmlReadOnce::Finish(bool showFailure)
{
    if (!m_stream)
        return m_tree.doc != nullptr;
    Stream& stream = *m_stream;
    while (stream.More()) {
    }
    const bool whole = stream.atEnd && !stream.failed;
    const std::wstring path = stream.path;
    stream.Stop();
    m_stream.reset();
    if (whole)
        return true;
    m_tree.Free();
    if (showFailure) {
        ShowErrorById(txt::XMLLibraryErrorIn, L"xmlReadMemory");
        ShowErrorById(txt::FileIsNotValid, path.c_str());
    }
    return false;
}

bool XmlTree::Load(const std::wstring& path, bool showFailure)
{
    refusal.clear();
    // Opened once for its size, its scan and its parse.
    platform::File file;
    if (fileByteLimit > 0) {
        // A file beyond its kind's size is refused before it is read.
        const long long size = OpenFileForRead(path, file) ? file.Size() : -1;
        if (size > 0 && static_cast<unsigned long long>(size) > fileByteLimit) {
            refusal = fmt::format(L"it has {} bytes, beyond the {} a file of its kind may have",
                                  static_cast<unsigned long long>(size), fileByteLimit);
            if (showFailure)
                ShowError(L"XML: " + path + L": " + refusal);
            return false;
        }
    }
    for (XmlReadOnce* owner : readOnceOwners)
        if (&owner->m_tree == this && !owner->m_stream) {
            auto stream = std::make_unique<XmlReadOnce::Stream>();
            const int started = stream->Start(*this, path, showFailure, file);
            stream->openNames = owner->m_openNames;
            if (started > 0)
                owner->m_stream = std::move(stream);
            if (started >= 0)
                return started > 0;
            break; // read whole
        }
    file.Close();
    std::string bytes;
    if (!ReadFileToStringA(bytes, path) || bytes.empty())
        return false;
    if (!Parse(bytes.data(), static_cast<int>(bytes.size()), showFailure)) {
        if (showFailure)
            ShowErrorById(txt::FileIsNotValid, path.c_str());
        return false;
    }
    return true;
}

void XmlTree::Free()
{
    for (XmlReadOnce* owner : readOnceOwners)
        if (&owner->m_tree == this && owner->m_stream)
            owner->m_stream->Stop();
    if (doc && doc->_private) {
        xmlFreeDoc(doc);
        doc = nullptr;
        root = nullptr;
    }
}

void XmlTree::FreeBuilt()
{
    if (doc) {
        xmlFreeDoc(doc);
        doc = nullptr;
        root = nullptr;
    }
}

namespace
{

// True when the bytes from p to end are well-formed UTF-8 (what libxml2's UTF-8 output passes
// through).
bool validUtf8(const unsigned char* p, const unsigned char* const end)
{
    while (p < end) {
        // Runs of ASCII, eight bytes at a time (most texts are nothing else).
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned code = 0;
        if ((*p & 0xE0) == 0xC0)
            more = 1, code = *p & 0x1F;
        else if ((*p & 0xF0) == 0xE0)
            more = 2, code = *p & 0x0F;
        else if ((*p & 0xF8) == 0xF0)
            more = 3, code = *p & 0x07;
        else
            return false;
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3F);
        }
        if ((more == 1 && code < 0x80) || (more == 2 && code < 0x800) || (more == 3 && code < 0x10000) ||
            code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// The same of a zero-terminated text.
bool validUtf8(const unsigned char* p)
{
    return validUtf8(p, p + std::strlen(reinterpret_cast<const char*>(p)));
}

// Element text: '<', '>', '&' and carriage returns escaped, the rest as it is.
const char* textEntity(unsigned char c)
{
    switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

// Attribute values: also the quote and the white space that a reader would fold.
const char* attributeEntity(unsigned char c)
{
    switch (c) {
    case '\n': return "&#10;";
    case '\t': return "&#9;";
    case '"': return "&quot;";
    default: return textEntity(c);
    }
}

// The characters textEntity and attributeEntity replace.
constexpr const char* kTextSpecials = "<>&\r";
constexpr const char* kAttributeSpecials = "<>&\r\n\t\"";

// Appends the zero-terminated text with every character entity() names replaced by its entity;
// specials lists those characters (the runs between them are copied whole).
void appendEscaped(std::string& out, const unsigned char* p, const char* (*entity)(unsigned char),
                   const char* specials)
{
    const char* run = reinterpret_cast<const char*>(p);
    for (;;) {
        const size_t plain = std::strcspn(run, specials);
        out.append(run, plain);
        run += plain;
        if (!*run)
            return;
        out.append(entity(static_cast<unsigned char>(*run)));
        ++run;
    }
}

constexpr int kMaxIndentLevels = 30; // libxml2 indents no deeper (60 blanks)

// Where the written text goes: a string that holds all of it, or one that is handed to the file
// whenever it holds kChunkBytes (a large project's text is never held whole: growing one string to
// tens of megabytes copied it again and again).
struct TextSink {
    static constexpr size_t kChunkBytes = 1u << 18;
    std::string text;
    platform::ReplacingFile* file = nullptr;
    bool written = true; // false once a write to the file failed
    void Pass()
    {
        if (file && text.size() >= kChunkBytes) {
            written = file->Write(text.data(), text.size()) && written;
            text.clear();
        }
    }
    void Finish()
    {
        if (file && !text.empty()) {
            written = file->Write(text.data(), text.size()) && written;
            text.clear();
        }
    }
};

void appendIndent(std::string& out, int level)
{
    out.append(static_cast<size_t>(2 * std::min(level, kMaxIndentLevels)), ' ');
}

// The start of an element: its indent (unless it is the root or unformatted), '<', its name and
// its attributes, without the closing '>'.
bool writeStartTag(const xmlNode* node, int level, bool format, bool isRoot, std::string& out)
{
    if (node->type != XML_ELEMENT_NODE || node->ns || node->nsDef || !node->name)
        return false;
    if (!isRoot && format)
        appendIndent(out, level);
    out += '<';
    out.append(fromXml(node->name));
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (attr->type != XML_ATTRIBUTE_NODE || attr->ns || !attr->name)
            return false;
        out += ' ';
        out.append(fromXml(attr->name));
        out.append("=\"");
        for (const xmlNode* value = attr->children; value; value = value->next) {
            if (value->type != XML_TEXT_NODE)
                return false;
            if (value->content) {
                if (!validUtf8(value->content))
                    return false;
                appendEscaped(out, value->content, attributeEntity, kAttributeSpecials);
            }
        }
        out += '"';
    }
    return true;
}

// Whether the children of an element are written on lines of their own: not when it holds text.
bool formatsChildren(const xmlNode* node, bool format)
{
    bool childFormat = format;
    for (const xmlNode* child = node->children; child && childFormat; child = child->next)
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE || child->type == XML_ENTITY_REF_NODE)
            childFormat = false;
    return childFormat;
}

// One node and what it holds. format: indent and break lines (off inside an element holding text,
// as libxml2 does, so that no white space is added to its content).
// The parts put aside by the tree being written (see XmlPartsOnDisk), or null.
thread_local const XmlPartsOnDisk::State* writingParts = nullptr;
bool writePartAside(const XmlPartsOnDisk::State& parts, const xmlNode* node, int level, bool format, TextSink& sink,
                    bool& handled);

bool writeNode(const xmlNode* node, int level, bool format, bool isRoot, TextSink& sink)
{
    if (writingParts && node->_private && node->type == XML_ELEMENT_NODE) {
        bool handled = false;
        const bool written = writePartAside(*writingParts, node, level, format, sink, handled);
        if (handled)
            return written;
    }
    std::string& out = sink.text;
    if (node->type == XML_TEXT_NODE) {
        if (!node->content)
            return true;
        if (!validUtf8(node->content))
            return false;
        if (node->name == xmlStringTextNoenc)
            out.append(fromXml(node->content));
        else
            appendEscaped(out, node->content, textEntity, kTextSpecials);
        return true;
    }
    if (!writeStartTag(node, level, format, isRoot, out))
        return false;
    if (!node->children) {
        out.append("/>");
        return true;
    }
    const bool childFormat = formatsChildren(node, format);
    out += '>';
    if (childFormat)
        out += '\n';
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->parent != node || !writeNode(child, level + 1, childFormat, false, sink))
            return false;
        if (childFormat)
            out += '\n';
        sink.Pass();
    }
    if (childFormat)
        appendIndent(out, level);
    out.append("</");
    out.append(fromXml(node->name));
    out += '>';
    return true;
}

} // namespace

namespace
{

// Whether the writer below takes the document as a whole (its elements are checked as they are
// written).
bool writableDocument(const xmlDoc* doc)
{
    return doc && doc->type == XML_DOCUMENT_NODE && !doc->intSubset && !doc->extSubset &&
           !(doc->version && std::strchr(fromXml(doc->version), '"'));
}

bool writeDocument(const xmlDoc* doc, TextSink& sink)
{
    if (!writableDocument(doc))
        return false;
    std::string& out = sink.text;
    const char* version = doc->version ? fromXml(doc->version) : "1.0";
    out.append("<?xml version=\"").append(version).append("\" encoding=\"UTF-8\"");
    if (doc->standalone == 0)
        out.append(" standalone=\"no\"");
    else if (doc->standalone == 1)
        out.append(" standalone=\"yes\"");
    out.append("?>\n");
    for (const xmlNode* child = doc->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !writeNode(child, 0, true, true, sink))
            return false;
        out += '\n';
    }
    sink.Finish();
    return true;
}

} // namespace

bool WriteXmlText(const xmlDoc* doc, std::string& out)
{
    TextSink sink;
    const bool written = writeDocument(doc, sink);
    out = std::move(sink.text);
    if (!written)
        out.clear();
    return written;
}

// ---------------------------------------------------------------------------------------------
// Parts given back and put aside

struct XmlPartsOnDisk::State {
    XmlTree* tree = nullptr;
    mutable platform::ScratchFile file; // read back while the tree is written
    bool usable = false;
    // One part put aside: one element, or a run of siblings one after the other, as the writer
    // writes it at its level and with its format (indented or not). The element that stands for
    // it in the tree points to it (its _private).
    struct Part {
        uint64_t at = 0;
        uint64_t length = 0;
        int level = 0;
        bool format = true;
    };
    std::deque<Part> parts;
    std::unordered_set<const void*> known;
    const Part* last = nullptr; // the part written last, which the next sibling may extend
    uint64_t bytes = 0;
    const xmlNode* levelOf = nullptr; // the parent whose children's level and format are below
    int parentLevel = 0;
    bool parentFormat = true;

    const Part* PartOf(const xmlNode* node) const
    {
        return node->_private && known.count(node->_private) ? static_cast<const Part*>(node->_private) : nullptr;
    }
    // Puts element aside (see ReleaseRead); false, with nothing changed, when it stays.
    bool PutAside(xmlNode* element);
    // Puts every part back into the tree as the elements it was read as.
    void PutBack();
};

namespace
{

thread_local std::vector<XmlPartsOnDisk::State*> partsAside;

XmlPartsOnDisk::State* partsOf(const xmlDoc* doc)
{
    for (XmlPartsOnDisk::State* state : partsAside)
        if (state->tree && state->tree->doc == doc && doc)
            return state;
    return nullptr;
}

bool writePartAside(const XmlPartsOnDisk::State& parts, const xmlNode* node, int level, bool format, TextSink& sink,
                    bool& handled)
{
    const XmlPartsOnDisk::State::Part* part = parts.PartOf(node);
    handled = part != nullptr;
    if (!part)
        return false;
    // Written at another level or format than it was put aside with (text added beside it):
    // the tree is written again with its parts put back.
    if (part->level != level || part->format != format)
        return false;
    constexpr uint64_t kPiece = uint64_t{1} << 18;
    for (uint64_t done = 0; done < part->length;) {
        const size_t count = static_cast<size_t>(std::min(kPiece, part->length - done));
        const size_t from = sink.text.size();
        sink.text.resize(from + count);
        if (!parts.file.ReadAt(sink.text.data() + from, count, part->at + done))
            return false;
        done += count;
        sink.Pass();
    }
    return true;
}

} // namespace

bool XmlPartsOnDisk::State::PutAside(xmlNode* element)
{
    if (!usable || !element->children)
        return false;
    // Its level and format as the writer will meet it: by the elements above it as they stand,
    // looked at once for the siblings that follow (a text added later beside them is found when
    // the tree is written).
    if (element->parent != levelOf) {
        levelOf = element->parent;
        std::vector<const xmlNode*> above;
        for (const xmlNode* up = element->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent)
            above.push_back(up);
        parentFormat = true;
        for (auto up = above.rbegin(); up != above.rend(); ++up)
            parentFormat = formatsChildren(*up, parentFormat);
        parentLevel = static_cast<int>(above.size());
    }
    const int level = parentLevel;
    const bool format = parentFormat;
    // The text is made in a buffer kept from one part to the next.
    thread_local std::string buffer;
    TextSink sink;
    sink.text.swap(buffer);
    sink.text.clear();
    struct GiveBack {
        std::string& buffer;
        TextSink& sink;
        ~GiveBack() { buffer.swap(sink.text); }
    } giveBack{buffer, sink};
    const XmlPartsOnDisk::State* outer = writingParts;
    writingParts = this; // parts put aside inside it are copied into its text
    const bool written = writeNode(element, level, format, false, sink);
    writingParts = outer;
    if (!written)
        return false;
    // A sibling put aside just before is extended: the run keeps one element in the tree.
    xmlNode* previous = element->prev;
    const Part* before = previous && previous->type == XML_ELEMENT_NODE ? PartOf(previous) : nullptr;
    const bool extend = before && before == last && before->level == level && before->format == format;
    if (extend && format)
        sink.text.insert(sink.text.begin(), '\n');
    uint64_t at = 0;
    if (!file.Append(sink.text.data(), sink.text.size(), at)) {
        usable = false;
        return false;
    }
    bytes += sink.text.size();
    Part* part = nullptr;
    if (extend) {
        part = const_cast<Part*>(before);
        part->length += sink.text.size();
        xmlUnlinkNode(previous);
        xmlFreeNode(previous);
    } else {
        parts.push_back(Part{at, sink.text.size(), level, format});
        part = &parts.back();
        known.insert(part);
    }
    last = part;
    xmlFreeNodeList(element->children);
    element->children = nullptr;
    element->last = nullptr;
    element->_private = part;
    return true;
}

void XmlPartsOnDisk::State::PutBack()
{
    if (!tree || !tree->doc)
        return;
    std::vector<xmlNode*> standing;
    std::vector<xmlNode*> pending{xmlDocGetRootElement(tree->doc)};
    while (!pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (PartOf(node))
                standing.push_back(node);
            else if (node->children)
                pending.push_back(node->children);
        }
    }
    for (xmlNode* node : standing) {
        const Part* part = PartOf(node);
        std::string text = "<r>";
        const size_t from = text.size();
        text.resize(from + static_cast<size_t>(part->length));
        if (!file.ReadAt(text.data() + from, static_cast<size_t>(part->length), part->at))
            continue;
        text += "</r>";
        xmlDoc* read = readMemory(text.data(), static_cast<int>(text.size()), kBatchParseOptions);
        xmlNode* root = read ? xmlDocGetRootElement(read) : nullptr;
        if (!root)
            continue;
        for (xmlNode* child = root->children; child; child = child->next)
            if (xmlNode* copy = xmlDocCopyNode(child, tree->doc, 1))
                if (!xmlAddPrevSibling(node, copy))
                    xmlFreeNode(copy);
        xmlFreeDoc(read);
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
    last = nullptr;
}

XmlPartsOnDisk::XmlPartsOnDisk(XmlTree& tree, const std::wstring& folder) : m_state(std::make_unique<State>())
{
    m_state->tree = &tree;
    m_state->usable = m_state->file.Open(ResolvePath(folder));
    partsAside.push_back(m_state.get());
}

XmlPartsOnDisk::~XmlPartsOnDisk()
{
    const auto found = std::find(partsAside.begin(), partsAside.end(), m_state.get());
    if (found != partsAside.end())
        partsAside.erase(found);
}

uint64_t XmlPartsOnDisk::Bytes() const
{
    return m_state->bytes;
}

void XmlReadOnce::ReleaseRead(const XmlNode* element)
{
    xmlNode* node = const_cast<xmlNode*>(XmlNode::Raw(element));
    if (!node || node->type != XML_ELEMENT_NODE || !node->children || !node->doc || !node->doc->_private)
        return;
    bool readOnce = false;
    for (const XmlReadOnce* owner : readOnceOwners)
        readOnce = readOnce || (owner->m_tree.doc == node->doc && node->doc->_private == &owner->m_tree);
    if (!readOnce)
        return;
    // An element handed out open is still being read into.
    if (XmlReadOnce::Stream* stream = streamReading(node->doc); stream && stream->IsOpen(node))
        return;
    if (XmlPartsOnDisk::State* aside = partsOf(node->doc)) {
        if (!aside->PutAside(node))
            return; // kept whole: the tree is written with it
        return;
    }
    xmlFreeNodeList(node->children);
    node->children = nullptr;
    node->last = nullptr;
}

bool XmlTree::Save(const std::wstring& path, std::wstring* error, WriteDurability durability)
{
    // Written in one pass, straight into the file; what that writer leaves to libxml2 (found
    // before the file is kept) is dumped by it, to the same bytes. Parts put aside are written
    // from where they lie; should the writer leave the tree to libxml2, they are put back first.
    XmlPartsOnDisk::State* aside = partsOf(doc);
    for (int pass = 0; pass < 2 && writableDocument(doc); ++pass) {
        platform::ReplacingFile file;
        if (!OpenReplacingFile(path, file, error))
            return false;
        file.SetDurable(durability == WriteDurability::Durable);
        TextSink sink;
        sink.file = &file;
        writingParts = aside;
        const bool whole = writeDocument(doc, sink);
        writingParts = nullptr;
        if (whole) {
            if (sink.written && file.Commit())
                return true;
            if (error)
                *error = Utf8ToWide(file.Error());
            WriteLogText(L"ERROR - " + Utf8ToWide(file.Error()));
            return false;
        }
        file.Discard();
        if (!aside || aside->parts.empty())
            break;
        aside->PutBack();
        aside->parts.clear();
        aside->known.clear();
    }
    if (aside && !aside->parts.empty()) {
        aside->PutBack();
        aside->parts.clear();
        aside->known.clear();
    }
    xmlIndentTreeOutput = 1;
    xmlChar* memory = nullptr;
    int size = 0;
    if (doc)
        xmlDocDumpFormatMemoryEnc(doc, &memory, &size, "UTF-8", 1);
    if (!memory || size < 1) {
        if (memory)
            xmlFree(memory);
        ShowErrorById(txt::XMLLibraryErrorIn, L"xmlDocDumpFormatMemory");
        return false;
    }
    // Written whole or not at all: a failed save leaves the previous file as it was.
    const bool written = WriteFileBytes(path, memory, static_cast<size_t>(size), error, durability);
    xmlFree(memory);
    return written;
}

// ---------------------------------------------------------------------------------------------
// XmlTreeWriter

namespace
{

// What the writer leaves in a written element's _private: emptied once written (a shell), or
// closed (its end tag written; its children are shells).
char writtenShell;
char writtenClosed;

// Whether every element under node was written before anything could be added to it: nothing
// was added to a shell or to a closed element after it was written.
bool nothingAddedAfterWriting(const xmlNode* node)
{
    if (node->_private == &writtenShell)
        return !node->children;
    if (node->_private != &writtenClosed)
        return false;
    for (const xmlNode* child = node->children; child; child = child->next)
        if (!nothingAddedAfterWriting(child))
            return false;
    return true;
}

} // namespace

namespace
{

// The name in out when it is ASCII and EncodeXmlName leaves it as it is (what plainXmlName says of
// its UTF-8); false otherwise, out then unspecified.
bool asciiPlainName(std::string& out, const std::wstring& name)
{
    const auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; };
    if (name.empty() || !letter(name[0]))
        return false;
    out.resize(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (!letter(c) && !(c >= L'0' && c <= L'9') && c != L'-' && c != L'.')
            return false;
        if (c == L'_' && i + 1 < name.size() && name[i + 1] == L'x')
            return false;
        out[i] = static_cast<char>(c);
    }
    return true;
}

// Appends the text escaped as appendEscaped with textEntity does its UTF-8, when it is ASCII
// without a null character; false, with out as it was, otherwise.
bool appendEscapedAscii(std::string& out, const std::wstring& text)
{
    size_t extra = 0;
    for (const wchar_t c : text) {
        if (c == 0 || static_cast<uint32_t>(c) >= 0x80)
            return false;
        if (const char* entity = textEntity(static_cast<unsigned char>(c)))
            extra += std::strlen(entity) - 1;
    }
    size_t at = out.size();
    out.resize(at + text.size() + extra);
    for (const wchar_t c : text) {
        if (const char* entity = extra ? textEntity(static_cast<unsigned char>(c)) : nullptr) {
            for (; *entity; ++entity)
                out[at++] = *entity;
        } else {
            out[at++] = static_cast<char>(c);
        }
    }
    return true;
}

} // namespace

struct XmlTreeWriter::State {
    xmlDoc* doc = nullptr;
    platform::ReplacingFile file;
    TextSink sink;
    // The elements whose start tag is written, from the root down, each with its last child
    // written (null: none yet).
    std::vector<std::pair<xmlNode*, xmlNode*>> open;
    bool refused = false;
    XmlTreeWriter* outer = nullptr; // the writer begun before this one on the thread

    // The children of parent after the last one written; null when none is left.
    xmlNode* nextUnwritten(size_t level) const
    {
        return open[level].second ? open[level].second->next : open[level].first->children;
    }
    // Writes child of the open element at level, then frees what it holds.
    bool writeChild(size_t level, xmlNode* child)
    {
        if (child->parent != open[level].first || !writeNode(child, static_cast<int>(level) + 1, true, false, sink))
            return false;
        sink.text += '\n';
        sink.Pass();
        if (child->children) {
            xmlFreeNodeList(child->children);
            child->children = nullptr;
            child->last = nullptr;
        }
        child->_private = &writtenShell;
        open[level].second = child;
        return true;
    }
    // Writes the children of the innermost open element not written yet, and its end tag.
    bool closeInnermost()
    {
        const size_t level = open.size() - 1;
        xmlNode* element = open[level].first;
        for (xmlNode* child = nextUnwritten(level); child; child = child->next)
            if (child->type != XML_ELEMENT_NODE || !writeChild(level, child))
                return false;
        appendIndent(sink.text, static_cast<int>(level));
        sink.text.append("</").append(fromXml(element->name)).append(">\n");
        sink.Pass();
        element->_private = &writtenClosed;
        open.pop_back();
        if (!open.empty())
            open.back().second = element;
        return true;
    }
    // Opens element: the open elements that do not hold it are closed, and each element from the
    // innermost one still open down to element gets the children before it written and its start
    // tag. Its children are all elements (an element holding text is not written in parts).
    bool openTo(xmlNode* element)
    {
        std::vector<xmlNode*> chain;
        for (xmlNode* node = element; node && node->type == XML_ELEMENT_NODE; node = node->parent)
            chain.push_back(node);
        if (chain.empty() || chain.back() != xmlDocGetRootElement(doc) || chain.back()->parent != reinterpret_cast<xmlNode*>(doc))
            return false;
        std::reverse(chain.begin(), chain.end());
        size_t common = 0;
        while (common < open.size() && common < chain.size() && open[common].first == chain[common])
            ++common;
        while (open.size() > common)
            if (!closeInnermost())
                return false;
        for (size_t level = common; level < chain.size(); ++level) {
            xmlNode* node = chain[level];
            if (level > 0)
                for (xmlNode* before = nextUnwritten(level - 1); before != node; before = before->next)
                    if (!before || before->type != XML_ELEMENT_NODE || !writeChild(level - 1, before))
                        return false;
            if (!writeStartTag(node, static_cast<int>(level), true, level == 0, sink.text) ||
                !formatsChildren(node, true) || !node->children)
                return false;
            sink.text.append(">\n");
            open.emplace_back(node, nullptr);
        }
        return true;
    }
};

namespace
{

thread_local XmlTreeWriter* activeWriter = nullptr;

} // namespace

XmlTreeWriter::XmlTreeWriter() = default;

XmlTreeWriter::~XmlTreeWriter()
{
    if (m_state && activeWriter == this)
        activeWriter = m_state->outer;
}

bool XmlTreeWriter::Begin(XmlTree& tree, const std::wstring& path, WriteDurability durability)
{
    if (m_state || !tree.doc || !tree.root || !writableDocument(tree.doc) ||
        tree.doc->children != XmlNode::Raw(tree.root) || tree.doc->children->next)
        return false;
    auto state = std::make_unique<State>();
    if (!state->file.Open(WriteTargetPath(path)))
        return false;
    state->file.SetDurable(durability == WriteDurability::Durable);
    state->doc = tree.doc;
    state->sink.file = &state->file;
    const char* version = tree.doc->version ? fromXml(tree.doc->version) : "1.0";
    state->sink.text.append("<?xml version=\"").append(version).append("\" encoding=\"UTF-8\"");
    if (tree.doc->standalone == 0)
        state->sink.text.append(" standalone=\"no\"");
    else if (tree.doc->standalone == 1)
        state->sink.text.append(" standalone=\"yes\"");
    state->sink.text.append("?>\n");
    state->outer = activeWriter;
    m_state = std::move(state);
    activeWriter = this;
    return true;
}

void XmlTreeWriter::WriteChildren(XmlNode* element)
{
    XmlTreeWriter* writer = activeWriter;
    xmlNode* node = XmlNode::Raw(element);
    while (writer && node && writer->m_state->doc != node->doc)
        writer = writer->m_state->outer;
    if (!writer || !node || !node->children)
        return;
    State& state = *writer->m_state;
    if (state.refused)
        return;
    if (!state.openTo(node)) {
        state.refused = true;
        return;
    }
    const size_t level = state.open.size() - 1;
    for (xmlNode* child = state.nextUnwritten(level); child; child = child->next)
        if (child->type != XML_ELEMENT_NODE || !state.writeChild(level, child)) {
            state.refused = true;
            return;
        }
}

bool XmlTreeWriter::AddTextChildren(XmlNode* element, const std::vector<std::wstring>& names,
                                    const std::vector<std::wstring>& texts)
{
    xmlNode* node = XmlNode::Raw(element);
    if (!node || node->type != XML_ELEMENT_NODE || node->children || names.empty() || names.size() != texts.size())
        return false;
    XmlTreeWriter* writer = activeWriter;
    while (writer && writer->m_state->doc != node->doc)
        writer = writer->m_state->outer;
    if (!writer || writer->m_state->refused)
        return false;
    // The element's level as the writer indents it: the root is at 0.
    int level = 0;
    for (const xmlNode* up = node->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent)
        ++level;
    // What writeNode writes for the element's children (each an element holding its text, so its
    // own children are not indented): each child on a line of its own, one level deeper, and the
    // end tag's indent after the last one.
    thread_local std::string text, name, value;
    text.assign(1, '\n');
    for (size_t i = 0; i < names.size(); ++i) {
        // Most names and texts are plain ASCII: they go straight from the wide text, without a
        // conversion to UTF-8 first.
        if (!asciiPlainName(name, names[i])) {
            if (names[i].empty() || names[i].find(L'\0') != std::wstring::npos)
                return false;
            utf8Into(name, names[i]);
            if (!plainXmlName(name.c_str()))
                name = EncodeXmlName(Utf8ToWide(name));
        }
        appendIndent(text, level + 1);
        text += '<';
        text += name;
        text += '>';
        if (!appendEscapedAscii(text, texts[i])) {
            if (texts[i].find(L'\0') != std::wstring::npos)
                return false;
            appendEscaped(text, reinterpret_cast<const unsigned char*>(utf8Into(value, texts[i])), textEntity,
                          kTextSpecials);
        }
        text += "</";
        text += name;
        text += ">\n";
    }
    appendIndent(text, level);
    // Text written as it stands (its markup was escaped above).
    xmlNode* children = xmlNewDocTextLen(node->doc, toXml(text.c_str()), static_cast<int>(text.size()));
    if (!children)
        return false;
    children->name = xmlStringTextNoenc;
    if (!xmlAddChild(node, children)) {
        xmlFreeNode(children);
        return false;
    }
    return true;
}

XmlTreeWriter::Outcome XmlTreeWriter::Finish(std::wstring* error)
{
    if (!m_state)
        return Outcome::Refused;
    State& state = *m_state;
    if (activeWriter == this)
        activeWriter = state.outer;
    bool whole = !state.refused;
    if (whole && state.open.empty()) {
        // Nothing handed over: the whole tree, as Save writes it.
        const xmlNode* root = xmlDocGetRootElement(state.doc);
        whole = root && writeNode(root, 0, true, true, state.sink);
        state.sink.text += '\n';
    } else {
        while (whole && !state.open.empty())
            whole = state.closeInnermost();
        const xmlNode* root = xmlDocGetRootElement(state.doc);
        whole = whole && root && nothingAddedAfterWriting(root);
    }
    Outcome outcome = Outcome::Refused;
    if (whole) {
        state.sink.Finish();
        outcome = state.sink.written && state.file.Commit() ? Outcome::Saved : Outcome::Failed;
        if (outcome == Outcome::Failed) {
            if (error)
                *error = Utf8ToWide(state.file.Error());
            WriteLogText(L"ERROR - " + Utf8ToWide(state.file.Error()));
        }
    }
    if (outcome != Outcome::Saved)
        state.file.Discard();
    m_state.reset();
    return outcome;
}

// ---------------------------------------------------------------------------------------------
// XmlStreamWriter

struct XmlStreamWriter::State {
    platform::ReplacingFile file;
    TextSink sink;
    std::vector<std::string> open; // the names of the elements open, from the root down
    bool startPending = false;     // the start tag of the innermost open element lacks its '>'
    bool rootWritten = false;
    bool wrong = false; // a value or text not valid UTF-8, or the elements not in turn
    std::string buffer;
    std::string textName; // the element whose text is being given in parts; "" when none

    // The start of an element at the level of the elements open, after what the element open
    // last still lacks; false when there is no place for one (a second root, or inside a text).
    bool startTag(const char* name, Attributes attributes)
    {
        if ((open.empty() && rootWritten) || !textName.empty()) {
            wrong = true;
            return false;
        }
        std::string& out = sink.text;
        if (startPending) {
            out.append(">\n");
            startPending = false;
        }
        appendIndent(out, static_cast<int>(open.size()));
        out += '<';
        out.append(name);
        for (const auto& [attribute, value] : attributes) {
            out += ' ';
            out.append(attribute);
            out.append("=\"");
            appendValue(value, attributeEntity, kAttributeSpecials);
            out += '"';
        }
        if (open.empty())
            rootWritten = true;
        return true;
    }
    void appendValue(std::string_view value, const char* (*entity)(unsigned char), const char* specials)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
        if (value.find('\0') != std::string_view::npos || !validUtf8(bytes, bytes + value.size())) {
            wrong = true;
            return;
        }
        std::string& out = sink.text;
        for (size_t at = 0;;) {
            const size_t special = value.find_first_of(specials, at);
            out.append(value.substr(at, special - at));
            if (special == std::string_view::npos)
                return;
            out.append(entity(static_cast<unsigned char>(value[special])));
            at = special + 1;
        }
    }
};

XmlStreamWriter::XmlStreamWriter() = default;

XmlStreamWriter::~XmlStreamWriter() = default;

bool XmlStreamWriter::Begin(const std::wstring& path, WriteDurability durability)
{
    if (m_state)
        return false;
    auto state = std::make_unique<State>();
    if (!state->file.Open(WriteTargetPath(path)))
        return false;
    state->file.SetDurable(durability == WriteDurability::Durable);
    state->sink.file = &state->file;
    state->sink.text.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    m_state = std::move(state);
    return true;
}

void XmlStreamWriter::Open(const char* name, Attributes attributes)
{
    if (!m_state || !m_state->startTag(name, attributes))
        return;
    m_state->open.emplace_back(name);
    m_state->startPending = true;
}

void XmlStreamWriter::Close()
{
    if (!m_state)
        return;
    State& state = *m_state;
    if (state.open.empty() || !state.textName.empty()) {
        state.wrong = true;
        return;
    }
    std::string& out = state.sink.text;
    if (state.startPending) {
        out.append("/>\n");
        state.startPending = false;
    } else {
        appendIndent(out, static_cast<int>(state.open.size()) - 1);
        out.append("</").append(state.open.back()).append(">\n");
    }
    state.open.pop_back();
    state.sink.Pass();
}

void XmlStreamWriter::Empty(const char* name, Attributes attributes)
{
    if (!m_state || !m_state->startTag(name, attributes))
        return;
    m_state->sink.text.append("/>\n");
    m_state->sink.Pass();
}

void XmlStreamWriter::Text(const char* name, Attributes attributes, std::string_view text)
{
    if (text.empty()) {
        Empty(name, attributes);
        return;
    }
    if (!m_state || !m_state->startTag(name, attributes))
        return;
    State& state = *m_state;
    state.sink.text += '>';
    state.appendValue(text, textEntity, kTextSpecials);
    state.sink.text.append("</").append(name).append(">\n");
    state.sink.Pass();
}

void XmlStreamWriter::BeginText(const char* name, Attributes attributes)
{
    if (!m_state || !m_state->startTag(name, attributes))
        return;
    m_state->sink.text += '>';
    m_state->textName = name;
}

void XmlStreamWriter::TextPart(std::string_view part)
{
    if (!m_state)
        return;
    State& state = *m_state;
    if (state.textName.empty()) {
        state.wrong = true;
        return;
    }
    state.appendValue(part, textEntity, kTextSpecials);
    state.sink.Pass();
}

void XmlStreamWriter::EndText()
{
    if (!m_state)
        return;
    State& state = *m_state;
    if (state.textName.empty()) {
        state.wrong = true;
        return;
    }
    state.sink.text.append("</").append(state.textName).append(">\n");
    state.textName.clear();
    state.sink.Pass();
}

std::string& XmlStreamWriter::TextBuffer()
{
    thread_local std::string spare;
    std::string& buffer = m_state ? m_state->buffer : spare;
    buffer.clear();
    return buffer;
}

bool XmlStreamWriter::Finish(std::wstring* error)
{
    if (!m_state)
        return false;
    if (!m_state->textName.empty())
        m_state->wrong = true;
    m_state->textName.clear();
    while (!m_state->open.empty())
        Close();
    State& state = *m_state;
    bool saved = false;
    if (state.wrong || !state.rootWritten) {
        if (error)
            *error = Utf8ToWide(state.file.Target()) + L": the document's elements or texts cannot be written as XML";
    } else {
        state.sink.Finish();
        saved = state.sink.written && state.file.Commit();
        if (!saved) {
            if (error)
                *error = Utf8ToWide(state.file.Error());
            WriteLogText(L"ERROR - " + Utf8ToWide(state.file.Error()));
        }
    }
    if (!saved)
        state.file.Discard();
    m_state.reset();
    return saved;
}

// ---------------------------------------------------------------------------------------------
// Conversions

Utf8Buffer ToUtf8(const std::wstring& text)
{
    const std::string utf8 = WideToUtf8(text);
    Utf8Buffer buffer(new char[utf8.size() + 1]);
    std::memcpy(buffer.get(), utf8.c_str(), utf8.size() + 1);
    return buffer;
}

std::wstring Utf8ToString(const char* bytes)
{
    return bytes ? Utf8ToWide(bytes) : std::wstring();
}

std::wstring Utf8ToString(const xmlChar* bytes)
{
    return Utf8ToString(fromXml(bytes));
}

std::wstring Utf8ToStringN(int length, const char* bytes)
{
    if (!bytes || length <= 0)
        return std::wstring();
    return Utf8ToWide(std::string(bytes, static_cast<size_t>(length)));
}

// ---------------------------------------------------------------------------------------------

bool LogOfferList(XmlTree& tree, const std::wstring& path, const std::wstring& prefix,
                  std::vector<std::wstring>* lines)
{
    if (!tree.Load(path))
        return false;
    XmlNode* node = tree.root;
    for (const wchar_t* level : {L"projects", L"project", L"offerList", L"result"}) {
        node = XmlNode::FindChild(node, level);
        if (!node)
            return false;
    }
    for (XmlNode* row = XmlNode::FirstChild(node); row; row = XmlNode::Next(row)) {
        std::wstring line = prefix + L"\t";
        for (XmlNode* col = XmlNode::FirstChild(row); col; col = XmlNode::Next(col))
            if (XmlNode::GetName(col) == L"col")
                line += XmlNode::GetText(col) + L"\t";
        // Written verbatim: a '%' in the values is no format directive.
        WriteLogText(line);
        if (lines)
            lines->push_back(std::move(line));
    }
    return true;
}

namespace
{

bool isHex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// Length of an escape "_xHHHH_" or "_xHHHHHHHH_" starting at i, 0 when there is none.
size_t escapeLength(const std::wstring& text, size_t i)
{
    for (size_t digits : {4u, 8u}) {
        if (i + digits + 3 > text.size() || text[i] != L'_' || text[i + 1] != L'x' || text[i + digits + 2] != L'_')
            continue;
        bool ok = true;
        for (size_t k = 0; k < digits; ++k)
            ok = ok && isHex(text[i + 2 + k]);
        if (ok)
            return digits + 3;
    }
    return 0;
}

bool isNameStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' ||
           (c >= 0xC0 && c <= 0x2FF && c != 0xD7 && c != 0xF7);
}

bool isNameChar(wchar_t c)
{
    return isNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
}

} // namespace

std::string EncodeXmlName(const std::wstring& name)
{
    // Most names are ASCII name characters without "_x": they stand as they are.
    bool plain = !name.empty() && name[0] < 0x80 && isNameStart(name[0]);
    for (size_t i = 1; plain && i < name.size(); ++i)
        plain = name[i] < 0x80 && isNameChar(name[i]) && !(name[i - 1] == L'_' && name[i] == L'x');
    if (plain)
        return std::string(name.begin(), name.end());
    std::wstring out;
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        // "_x" that would read as an escape is itself escaped, so decoding gives the name back.
        const bool keep = (i == 0 ? isNameStart(c) : isNameChar(c)) && escapeLength(name, i) == 0;
        if (keep)
            out += c;
        else
            out += fmt::format(L"_x{:0{}X}_", static_cast<unsigned>(c), static_cast<unsigned>(c) > 0xFFFF ? 8 : 4);
    }
    return WideToUtf8(out);
}

std::wstring DecodeXmlName(const char* utf8)
{
    std::wstring text = Utf8ToWide(utf8 ? utf8 : "");
    if (text.find(L"_x") == std::wstring::npos)
        return text; // moved out, not copied: a project's reading decodes a name per variable
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        const size_t len = escapeLength(text, i);
        if (len == 0) {
            out += text[i++];
            continue;
        }
        out += static_cast<wchar_t>(std::wcstoul(text.substr(i + 2, len - 3).c_str(), nullptr, 16));
        i += len;
    }
    return out;
}
