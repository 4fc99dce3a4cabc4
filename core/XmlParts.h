#pragma once
// A large document handled part by part: written into its file while its tree is still being
// built (XmlTreeWriter), and read with each part given back once it has been read (XmlReadOnce),
// so that a large project's tree is never held whole beside what it describes.
//
// The parts take part in the tree's own reading and writing, so they are made with it in
// core/Xml.cpp; this header needs no more of the tree than its name, and the tree's unit uses it.

#include "core/FileUtils.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class XmlNode;
struct XmlTree;

// Writes a tree built with XmlTree::New into its file while the tree is still being built: the
// builder hands over each finished part (WriteChildren), which is written after everything before
// it and then emptied, and Finish writes the rest. The file holds the same bytes XmlTree::Save
// writes for the whole tree. Elements stay in the tree once written (emptied of their content), so
// that counts of children and attributes of the elements still open keep their meaning; an open
// element's attributes must be set before its first part is handed over.
class XmlTreeWriter
{
  public:
    enum class Outcome {
        Saved,   // the file is in place
        Failed,  // nothing replaced: the file could not be written (error names it)
        Refused, // nothing replaced: the tree holds what only XmlTree::Save writes; build it again and save it whole
    };
    XmlTreeWriter();
    // An unfinished file is discarded (the target stays as it was).
    ~XmlTreeWriter();
    XmlTreeWriter(const XmlTreeWriter&) = delete;
    XmlTreeWriter& operator=(const XmlTreeWriter&) = delete;

    // Starts the file for tree (as XmlTree::Save opens it: path under the program folder first).
    // False, with nothing created, when tree has no built document or the file cannot be made.
    bool Begin(XmlTree& tree, const std::wstring& path, WriteDurability durability = WriteDurability::Durable);
    // The children element holds now are finished: written with what precedes them and emptied.
    // Nothing happens when element's document is not being written by a writer begun on this thread.
    static void WriteChildren(XmlNode* element);
    // Writes what is left and puts the file in place of the old one.
    Outcome Finish(std::wstring* error = nullptr);
    // Gives element, which has no children yet and belongs to a document being written by a
    // writer begun on this thread, one child per name holding the text of the same place (as
    // XmlNode::AddChild makes them), held as the text they are written as rather than as nodes: a
    // large project writes tens of variables for each of its many items. The file gets the same
    // bytes, provided element's ancestors hold elements only (as every part of a project does).
    // False, with nothing added, when element is not such an element or a name is one AddChild
    // refuses (empty) or a name or text holds a null character: the caller adds the children one
    // by one.
    static bool AddTextChildren(XmlNode* element, const std::vector<std::wstring>& names,
                                const std::vector<std::wstring>& texts);

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Writes a document element by element straight into its file, without a tree: for a large
// document built in one pass (a drawing's model of many layers), whose tree took more time and
// memory than the writing itself. The file holds the bytes XmlTree::Save writes for the tree of the
// same elements: each element on a line of its own, indented two blanks a level, an element
// without content as "<name/>", an element holding text on one line, values and text escaped.
// Names are the caller's, valid XML names; values and text are UTF-8.
class XmlStreamWriter
{
  public:
    using Attributes = std::initializer_list<std::pair<const char*, std::string_view>>;
    XmlStreamWriter();
    // An unfinished file is discarded (the target stays as it was).
    ~XmlStreamWriter();
    XmlStreamWriter(const XmlStreamWriter&) = delete;
    XmlStreamWriter& operator=(const XmlStreamWriter&) = delete;

    // Starts the file for path (as XmlTree::Save opens it: under the program folder first) with
    // the XML declaration. False, with nothing created, when the file cannot be made.
    bool Begin(const std::wstring& path, WriteDurability durability = WriteDurability::Durable);
    // Starts an element that will hold elements (at least one before its Close), the first the
    // root.
    void Open(const char* name, Attributes attributes = {});
    // Ends the element opened last.
    void Close();
    // An element with its attributes and nothing in it.
    void Empty(const char* name, Attributes attributes = {});
    // An element holding text (an empty text writes it as Empty does).
    void Text(const char* name, Attributes attributes, std::string_view text);
    // The place the text of the next Text call is built in, emptied: filled by the caller and
    // passed as that text, a large text is not copied again.
    std::string& TextBuffer();
    // An element holding a long text given in parts: its start tag, then each part (whole UTF-8
    // characters) passed on to the file as the text grows, so that the text is never whole in
    // memory, then its end tag; written as Text writes the whole text (an element whose parts are
    // all empty has an empty text). Nothing else may be written between BeginText and EndText.
    void BeginText(const char* name, Attributes attributes = {});
    void TextPart(std::string_view part);
    void EndText();
    // Ends the elements still open and puts the file in place of the old one. False, the target
    // as it was, when a write failed (error names the file and the cause), a value or text was
    // not valid UTF-8 or the elements were not opened and closed in turn.
    bool Finish(std::wstring* error = nullptr);

    struct State;

  private:
    std::unique_ptr<State> m_state;
};

// While one lives, readers on this thread may give back the parts of tree they have read
// (ReleaseRead): made by an owner that reads each part once and keeps nothing of the tree.
// Made before tree.Load, it also has the file read in pieces while the tree is walked: Load parses
// the file up to the start of its root, and XmlNode::FirstChild and Next parse on until the child
// or sibling asked for is whole (its end tag read), so that a reader who walks the tree in the
// order of the file, giving back each part once read, never has the whole tree, nor the file's
// text, in memory. Elements whose end tag is still to come are only handed out as the root, as
// parents and as the elements an owner names (HandOutOpen): their attributes are there, their
// children are reached through FirstChild and Next.
// A file the pieces cannot be told about by their bytes (another encoding, a DTD, CDATA, a text
// beyond kXmlTextByteLimit) is read whole, as without it.
class XmlReadOnce
{
  public:
    explicit XmlReadOnce(XmlTree& tree);
    // What is left of a file read in pieces is not read.
    ~XmlReadOnce();
    XmlReadOnce(const XmlReadOnce&) = delete;
    XmlReadOnce& operator=(const XmlReadOnce&) = delete;

    // Elements named here (before Load), when their parent is the root or itself such an element,
    // are handed out while their end tag is still to come, as the root is: their attributes are
    // there, their children are reached through FirstChild and Next, which read on as they need,
    // so that a long list whose every child is read and given back in turn is never whole in
    // memory. Only for an owner whose readers walk those elements through FirstChild and Next (a
    // lookup of their children by name, or their count, would meet only the children read so far).
    void HandOutOpen(std::vector<std::string> names);

    // Frees what element holds (its children; the element, its attributes and line stay) when it
    // belongs to a parsed tree read once; nothing otherwise (nor for an element handed out open
    // before its end tag is read). With an XmlPartsOnDisk of the tree,
    // the part is first put aside as the text Save writes for it.
    static void ReleaseRead(const XmlNode* element);
    // Reads what is left of a file read in pieces: true when the whole file is well-formed (at
    // once for a file read whole). False otherwise, after the messages Load gives for such a file
    // (none with showFailure false), with the tree freed.
    bool Finish(bool showFailure = true);

    struct Stream;

  private:
    friend struct XmlTree;
    XmlTree& m_tree;
    std::unique_ptr<Stream> m_stream;
    std::vector<std::string> m_openNames;
};

// For an owner that reads a large tree once and writes it back whole (an unattended run reads a
// project and saves it with its results): while one lives beside the tree's XmlReadOnce, each
// part a reader gives back (ReleaseRead) is written, as XmlTree::Save would write it, into a
// file without a name in folder, and freed; XmlTree::Save writes it from there, to the same
// bytes. A part that cannot be put aside (the file cannot be made or written, a part only libxml2
// writes) stays in the tree. Save puts every part back into the tree when the tree as a whole is
// one the writer leaves to libxml2.
class XmlPartsOnDisk
{
  public:
    XmlPartsOnDisk(XmlTree& tree, const std::wstring& folder);
    // The tree is to be freed (or saved) before.
    ~XmlPartsOnDisk();
    XmlPartsOnDisk(const XmlPartsOnDisk&) = delete;
    XmlPartsOnDisk& operator=(const XmlPartsOnDisk&) = delete;
    // The bytes put aside so far.
    uint64_t Bytes() const;

    struct State;

  private:
    std::unique_ptr<State> m_state;
};
