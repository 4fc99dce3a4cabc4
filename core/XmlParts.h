#pragma once
// A large document handled part by part: written into its file while its tree is still being
// built (XmlTreeWriter), and read with each part given back once it has been read (XmlReadOnce),
// so that a large project's tree is never held whole beside what it describes.

#include "core/Xml.h"

#include <memory>
#include <string>
#include <vector>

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

// While one lives, readers on this thread may give back the parts of tree they have read
// (ReleaseRead): made by an owner that reads each part once and keeps nothing of the tree.
class XmlReadOnce
{
  public:
    explicit XmlReadOnce(const XmlTree& tree);
    ~XmlReadOnce();
    XmlReadOnce(const XmlReadOnce&) = delete;
    XmlReadOnce& operator=(const XmlReadOnce&) = delete;

    // Frees what element holds (its children; the element, its attributes and line stay) when it
    // belongs to a parsed tree read once; nothing otherwise.
    static void ReleaseRead(const XmlNode* element);

  private:
    const XmlTree& m_tree;
};
