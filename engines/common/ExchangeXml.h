#pragma once
// The XML of the exchange files as the engines keep it: a small tree of elements, texts, CDATA
// sections, comments and processing instructions, read from UTF-8 text and written back as libxml2
// writes a tree it read (its formatted dump), byte for byte: what an engine leaves in the file it
// was given is what it left when it read and wrote the file with libxml2.
//
// Why not libxml2 itself: the equation engine starts once for every month of a plant, and a start
// that links libxml2 (with ICU, lzma and zlib) costs some dozens of pages of memory touched for
// initialisation before the file is even read. The files are small and of a simple form, which
// this reader and writer cover.
//
// What is read: an optional byte-order mark and XML declaration (version, encoding UTF-8 or
// US-ASCII, standalone), comments, processing instructions, one root element with attributes,
// character data with the five predefined entities and character references, CDATA sections.
// Refused, as libxml2 refuses it: a document that is not well-formed (unclosed or mismatched
// elements, a '<' in an attribute value, a duplicated attribute, "--" in a comment, "]]>" in
// character data, an unknown entity, a character XML does not allow, bytes that are not UTF-8,
// more than 256 nested elements). Refused, because no exchange file holds one: a document type
// declaration, another encoding.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engines
{

// One node of an exchange file.
struct Node {
    enum Kind { Element, Text, CData, Comment, Instruction };
    Kind kind = Element;
    // The element's name or the instruction's target.
    std::string name;
    // The text of a text, a CDATA section, a comment or an instruction (decoded: "&lt;" is '<').
    std::string content;
    std::vector<std::pair<std::string, std::string>> attributes; // in the document's order
    std::vector<std::unique_ptr<Node>> children;

    bool IsElement() const { return kind == Element; }
    // A new child element name at the end of the children.
    Node* AddElement(const std::string& elementName);
    // A new text child at the end of the children (also when text is empty: the element then
    // writes as <name></name>, not <name/>).
    Node* AddText(const std::string& text);
    // The texts of every text and CDATA node below, in document order.
    std::string TextContent() const;
};

// A document: the nodes around its root (comments, instructions) and the root.
class XmlDocument
{
  public:
    // False with error saying why when text is not a document this reader takes.
    bool Parse(std::string_view text, std::string& error);
    Node* Root() const { return m_root; }
    // The document as libxml2 writes it formatted in UTF-8 (xmlDocDumpFormatMemoryEnc): the
    // declaration, each node around the root on a line of its own, and within an element whose
    // children are elements, comments or instructions only, each child on a line of its own
    // indented by two blanks a level; an element with a text among its children is written as it
    // stands.
    std::string Write() const;

  private:
    std::vector<std::unique_ptr<Node>> m_nodes; // the document's children, the root among them
    Node* m_root = nullptr;
    std::string m_version = "1.0";
    int m_standalone = -1; // -1 not declared, 0 "no", 1 "yes"
};

} // namespace engines
