#pragma once
// The XML layer every file of the system goes through: one document (XmlTree) and the readers
// and writers of one element (XmlNode), over libxml2.
//
// Text is wide on the program side and UTF-8 on the libxml2 side. Library failures are reported
// with ShowErrorById (text 857 with the failing function's name, 846 with a file path) and answered
// with false or null; no exception leaves this layer.
//
// Safety: documents are parsed without entity substitution and without network access, so a file
// cannot pull in other files or expand entities into its text. Text and attribute values are
// escaped when written, so "A & B" or "<x>" is stored as such and reads back unchanged.

#include "core/FileUtils.h"
#include "core/Strings.h"

#include <fmt/xchar.h>
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One element node of a libxml2 document. XmlNode is never instantiated: an XmlNode* is the
// address of a libxml2 xmlNode (use Wrap/Raw to convert), and the operations are static functions
// that take the node as their first argument.
class XmlNode
{
  public:
    XmlNode() = delete;

    static XmlNode* Wrap(xmlNode* node) { return reinterpret_cast<XmlNode*>(node); }
    static const XmlNode* Wrap(const xmlNode* node) { return reinterpret_cast<const XmlNode*>(node); }
    static xmlNode* Raw(XmlNode* node) { return reinterpret_cast<xmlNode*>(node); }
    static const xmlNode* Raw(const XmlNode* node) { return reinterpret_cast<const xmlNode*>(node); }
    // First child of any kind, and the next sibling; null at the end (or for a null node).
    static XmlNode* FirstChild(const XmlNode* node);
    static XmlNode* Next(const XmlNode* node);
    // True for an element node (not text, comment, ...).
    static bool IsElement(const XmlNode* node);

    // Element writers. Each appends a new element (no namespace) as the last child of parent and
    // returns it; null after ShowErrorById(857, "xmlNewChild") (also for a null parent or a name
    // that is not a valid XML name). The text is stored literally: markup characters are escaped
    // on output.
    static XmlNode* AddChildUtf8(XmlNode* parent, const char* name, const char* utf8Text);
    static XmlNode* AddChildText(XmlNode* parent, const char* name, const std::wstring& text);
    static XmlNode* AddChild(XmlNode* parent, const std::wstring& name, const std::wstring& text);
    // The text from an fmt format; the arguments print as printf printed them (see PrintfArg).
    template <typename... Args>
    static XmlNode* AddChildFormat(XmlNode* parent, const char* name, fmt::wformat_string<PrintfArg<Args>...> format,
                                   Args&&... args)
    {
        return AddChildText(parent, name, fmt::format(format, static_cast<PrintfArg<Args>>(args)...));
    }
    static XmlNode* AddChildInt(XmlNode* parent, const char* name, int value);
    // "%.15g" of the value widened to double.
    static XmlNode* AddChildFloat(XmlNode* parent, const char* name, float value);
    // Sixteen "%.15g" values separated by blanks (a Matrice, row by row).
    static XmlNode* AddChildMatrix(XmlNode* parent, const char* name, const double values[16]);

    // Attribute writers. A null or empty value does nothing and returns true (an existing
    // attribute keeps its value). Otherwise the attribute is replaced or added; false after
    // ShowErrorById(857, "xmlSetProp" / "xmlNewProp").
    static bool SetAttribute(XmlNode* element, const char* name, const char* utf8Value);
    static bool SetAttributeText(XmlNode* element, const char* name, const std::wstring& value);
    // The value from an fmt format, as AddChildFormat.
    template <typename... Args>
    static bool SetAttributeFormat(XmlNode* element, const char* name, fmt::wformat_string<PrintfArg<Args>...> format,
                                   Args&&... args)
    {
        return SetAttributeText(element, name, fmt::format(format, static_cast<PrintfArg<Args>>(args)...));
    }
    static bool SetAttributeInt(XmlNode* element, const char* name, int value);
    // SetAttributeInt with the name "id".
    static bool SetId(XmlNode* element, int id);

    // Readers. The two-character sequence backslash-n in a read text becomes a newline.
    // Number of children of every kind (0 for null).
    static int ChildCount(const XmlNode* node);
    // Node name from UTF-8 (text nodes are named "text"); "" for null.
    static std::wstring GetName(const XmlNode* node);
    // First child of any kind whose name equals name exactly; null when none.
    static XmlNode* FindChild(const XmlNode* node, const std::wstring& name);
    // out emptied, then for every child in order and every name in order, the child is appended
    // when its name contains that name (case-sensitive); returns out's size.
    static int FindChildren(const XmlNode* node, const std::vector<std::wstring>& names, std::vector<XmlNode*>& out);
    // The content of the node's only child when that is a text node; "" otherwise.
    static std::wstring GetText(const XmlNode* node);
    // Value of the first attribute of that name; "" when missing or without value.
    static std::wstring GetAttribute(const XmlNode* element, const char* name);
    // The first attribute of that name when it has a value, else null.
    static xmlAttr* HasAttribute(const XmlNode* element, const char* name);
    // As GetAttribute; false (out untouched) when missing or without value.
    static bool ReadAttribute(const XmlNode* element, const char* name, std::wstring& out);
    // ReadAttribute, then the leading integer of the text (0 when none).
    static bool ReadAttributeInt(const XmlNode* element, const char* name, int& out);
    // GetText of FindChild(name); "" when there is no such child.
    static std::wstring GetChildText(const XmlNode* element, const std::wstring& name);
    // False (out untouched) when there is no such child; else out = its text, true.
    static bool ReadChildText(const XmlNode* element, const std::wstring& name, std::wstring& out);
    // ReadChildText, then the leading integer (0 when none).
    static bool ReadChildInt(const XmlNode* element, const std::wstring& name, int& out);
    // ReadChildText, then the leading integer not 0.
    static bool ReadChildBool(const XmlNode* element, const std::wstring& name, bool& out);
    // ReadChildText, then the leading decimal number ('.' decimal point; 0 when none).
    static bool ReadChildFloat(const XmlNode* element, const std::wstring& name, float& out);

    // Element update. Replaces the text of the child name (stored literally) or adds that child.
    // Always true.
    static bool SetChildText(XmlNode* element, const std::wstring& name, const std::wstring& value);
    // The first child of parent that has a child keyName whose text equals keyValue exactly gets
    // SetChildText(fieldName, value); returns 1. rowName is not used for matching. When no row
    // matches returns 0 and, when log is set, writes a "NOT FOUND" log line naming all four.
    static int SetNodeContent(XmlNode* parent, const std::wstring& rowName, const std::wstring& keyName,
                              const std::wstring& keyValue, const std::wstring& fieldName, const std::wstring& value,
                              bool log);
    // The same with the value formatted "%f".
    static int SetNodeContent(XmlNode* parent, const std::wstring& rowName, const std::wstring& keyName,
                              const std::wstring& keyValue, const std::wstring& fieldName, float value, bool log);
};

// One XML document and its root element. The layout (doc, root) is shared with the calculation
// library, which receives a tree by pointer: keep it.
// The longest text (an element's text or an attribute value, in UTF-8 bytes) a document read from
// outside may hold: no value of a project, workbook or form comes near it, and a larger one would
// be copied through every step that reads values (a 50 MB text took minutes and a gigabyte).
constexpr size_t kXmlTextByteLimit = 2u << 20;
// A text this long or longer is a long text: those are what a limit of a whole file's texts counts
// (XmlTree::textByteLimit). The many short values of a large design are bounded by the memory its
// reading may take instead, so a file the program wrote is never refused for its size in values.
constexpr size_t kXmlLongTextBytes = 64u << 10;

// Keeps libxml2 from writing what it finds wrong in the parse of ctxt on standard error (for some
// faults, a text of more than 10,000,000 bytes among them, it does whatever the parse's options
// say); xmlCtxtGetLastError still gives the last one. For parses made outside XmlTree.
void KeepParseQuiet(struct _xmlParserCtxt* ctxt);

struct XmlTree {
    xmlDoc* doc = nullptr;   // the document; freed by Free only when it came from Parse
    XmlNode* root = nullptr; // its root element, inside doc
    // Why the last Load or Parse refused a document that parsed (a text beyond kXmlTextByteLimit,
    // naming the element, its line and the limit; a file or its texts beyond the limits below);
    // "" otherwise.
    std::wstring refusal;
    // Limits of the whole file, set by a reader that has them (a project: DocumentFiles.h); 0
    // means none. fileByteLimit: the file's size, looked at before it is read. textByteLimit: the
    // long element texts and attribute values (kXmlLongTextBytes or more each) together, in UTF-8
    // bytes (what a reader copies into values again and again; the file's markup and indentation
    // do not count).
    // memoryByteLimit: the memory its parsed tree may take, estimated from the file's size and
    // its elements before it is parsed.
    uint64_t fileByteLimit = 0;
    uint64_t textByteLimit = 0;
    uint64_t memoryByteLimit = 0;

    // New document (version "1.0") with a root element of that name; returns the root, or null
    // after ShowErrorById(857, "xmlNewDoc"). The document is not freed by Free: whoever built it
    // releases it with xmlFreeDoc (or FreeBuilt).
    XmlNode* New(const char* rootName);
    // Parses length bytes (encoding from the declaration, else UTF-8). False after
    // ShowErrorById(857, "xmlReadMemory") for a malformed document (doc is then null) or
    // ShowErrorById(857, "xmlDocGetRootElement") when there is no root; false with refusal set (and
    // shown) when a text is longer than kXmlTextByteLimit (doc is then null). With showFailure
    // false nothing is shown or logged (the same answer, refusal set the same).
    bool Parse(const char* bytes, int length, bool showFailure = true);
    // Reads the whole file (program folder first for relative paths) and parses it. False without
    // a message when the file cannot be read or is empty; false after the parse's message and
    // ShowErrorById(846, path) when it does not parse; with showFailure false, silent then too.
    bool Load(const std::wstring& path, bool showFailure = true);
    // Frees the document when it came from Parse (a second call does nothing).
    void Free();
    // Frees a document built with New (the caller's release of a built tree).
    void FreeBuilt();
    // Writes the document indented, as UTF-8 (program folder first, then the path as given),
    // through a temporary file renamed over the old one (WriteFileBytes): a failed save leaves the
    // previous file as it was. False after ShowErrorById(857, "xmlDocDumpFormatMemory") for an
    // empty dump, or when the file cannot be written (error, when given, then names it and the cause).
    // A scratch file (WriteDurability::Scratch) is replaced the same way without being synced.
    bool Save(const std::wstring& path, std::wstring* error = nullptr,
              WriteDurability durability = WriteDurability::Durable);
};

// The document as XmlTree::Save writes it: the bytes libxml2's indented UTF-8 dump gives, written
// in one pass. False (out unspecified) when the document holds what this writer leaves to libxml2:
// anything but elements, attributes and text (a DTD, comments, processing instructions, CDATA,
// entity references), namespaces, a version in quotes or text that is not valid UTF-8.
bool WriteXmlText(const xmlDoc* doc, std::string& out);

// The line of the file node stands on (where its start tag ends, as libxml2 counts), past line
// 65,535 too (libxml2 itself keeps 65535 for any later line); 0 for a null node.
long XmlLineNo(const XmlNode* node);

// Element names for variable names. A name that is a valid XML name is used as it is; any
// character that may not stand in an element name (a leading digit, a blank, '[', ...) is written
// "_xHHHH_" (its code in hexadecimal), so "1_SHAPE" is stored as "_x0031__SHAPE". DecodeXmlName
// turns such a name back; XmlNode::AddChild* and GetName apply them, so callers see their names.
std::string EncodeXmlName(const std::wstring& name);
std::wstring DecodeXmlName(const char* utf8);

// Frees a buffer returned by ToUtf8.
struct Utf8Deleter {
    void operator()(char* p) const { delete[] p; }
};
using Utf8Buffer = std::unique_ptr<char[], Utf8Deleter>;

// A new zero-terminated UTF-8 buffer holding the whole text.
Utf8Buffer ToUtf8(const std::wstring& text);
// Zero-terminated UTF-8 text to wide text; "" for null.
std::wstring Utf8ToString(const char* bytes);
std::wstring Utf8ToString(const xmlChar* bytes);
// The first length bytes of a UTF-8 text to wide text.
std::wstring Utf8ToStringN(int length, const char* bytes);

// Loads path into tree and writes one log line per row of
// root/projects/project/offerList/result: prefix, a tab, then the text of each "col" child of the
// row followed by a tab. False when the file does not load or a level is missing. The tree stays
// loaded; the caller frees it. Each line written is also appended to lines when it is given.
bool LogOfferList(XmlTree& tree, const std::wstring& path, const std::wstring& prefix,
                  std::vector<std::wstring>* lines = nullptr);
