#pragma once
// TovraDoc: one open project, stored as one ".tovra" XML file: root "document" (version "1.10",
// a four-word id), the header "info" and one "project" element per sub-project under "projects".
// The class holds no window: its frame and view reach it through DocumentWindows, installed by
// the window layer.

#include "document/project/DocumentServices.h"
#include "document/project/ProjectHeader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DocumentWindows;
class SolarDoc;
class XmlNode;

enum LoadFlags : int {
    LOAD_WHOLE_DOCUMENT = 1,
    LOAD_NEW_GROUP = 2,
    LOAD_INTO_CURRENT_GROUP = 4,
    // With LOAD_INTO_CURRENT_GROUP (the main frame's model loads): after loading, the flue
    // assembly of the new current sub-project is generated from its configuration.
    LOAD_GENERATE_FLUE_ASSEMBLY = 0x10,
};

class TovraDoc
{
  public:
    // services: what the document calls in the folders above it (its sub-projects take them).
    explicit TovraDoc(const DocumentServices& services = {});
    // Destroys the sub-projects; clears CurrentDoc when it points here.
    ~TovraDoc();
    TovraDoc(const TovraDoc&) = delete;
    TovraDoc& operator=(const TovraDoc&) = delete;

    std::array<uint32_t, 4> documentId{};
    std::wstring filePath;
    ProjectInfo info;
    std::vector<std::unique_ptr<SolarDoc>> subProjects;
    SolarDoc* currentSubDoc = nullptr;
    DocumentWindows* windows = nullptr; // frame and view; not owned, null without windows
    // Given when the document is made; each sub-project made afterwards takes a copy.
    DocumentServices services;

    // Why the last read or save failed, naming the file ("" after a success).
    std::wstring lastError;

    // The file as the disk held it when the document was last read from it or saved to it: its
    // node, size and time of last change (none for a new document or one made from a model).
    struct DiskStamp {
        bool known = false;
        uint64_t device = 0, node = 0, size = 0, lastWriteTime = 0;
        bool operator==(const DiskStamp&) const = default;
    };
    DiskStamp diskStamp;
    // The file at filePath is no longer the one this document was read from or saved to: another
    // program (an unattended run, another window) wrote it since, and a save would undo what it
    // wrote. False for a document without a file and for a file no longer there (a save only makes
    // it again).
    bool ChangedOnDisk() const;
    // The stamp of the file at path as the disk holds it now (known only when it exists).
    static DiskStamp StampOf(const std::wstring& path);

    // New empty document: a new id and today's dates in the header.
    bool OnNewDocument();
    // OnNewDocument, then the whole file at path; on success filePath = path, not modified.
    bool OnOpenDocument(const std::wstring& path);
    // Writes the whole document to path through a temporary file renamed over the old one; on
    // success filePath = path and not modified. A failure leaves the old file, filePath and the
    // modified flag unchanged.
    bool OnSaveDocument(const std::wstring& path);
    void OnCloseDocument();
    // Saves under filePath, or asks the window layer for a path first.
    bool DoFileSave();
    // The title: text without ".tovra", plus " - " + description when there is one.
    void SetTitle(const std::wstring& text);
    const std::wstring& GetTitle() const { return m_title; }
    // The document's name: the title without the description (the file's base name, the model's
    // name of a new document).
    const std::wstring& GetName() const { return m_name; }
    bool IsModified() const { return m_modified; }
    // A change of the flag is shown at once: the window layer puts the title (and its "*") again.
    void SetModifiedFlag(bool modified);
    void MarkModified() { SetModifiedFlag(true); }

    // Reads a ".tovra" file into doc (see the .cpp for the flags). A refused file (unparsable,
    // version other than "1.10", a project element without "id" or "type", a damaged element, a
    // catalogue query that is not a single read-only SELECT) changes nothing in doc: sub-projects
    // made by this read are removed again and the current sub-project, id and header restored;
    // the reason is shown naming the file and kept in lastError.
    static bool ReadXml(const std::wstring& path, TovraDoc* doc, bool parentFromFileName, int flags);
    // ReadXml with parentFromFileName; with LOAD_WHOLE_DOCUMENT a failure closes the document and
    // a success makes it a new document (empty filePath, new id).
    static bool LoadFile(TovraDoc* doc, const std::wstring& path, int flags);
    static bool AddSubProject(const XmlNode* node, bool parentFromFileName, const std::wstring& baseName, int flags,
                              TovraDoc* doc);
    bool CreateSubProject(int id, const std::wstring& type, const std::wstring& view, const std::wstring& name,
                          const std::wstring& parent);
    void NewDocumentId();
    std::wstring DocumentIdText() const;
    std::wstring MakeUniqueParentName(const std::wstring& name) const;

    // Look-ups among doc's sub-projects (none without a document).
    static SolarDoc* FindHomeSubProject(const TovraDoc* doc);
    static SolarDoc* FindSubProjectByType(const TovraDoc* doc, const std::wstring& type);
    static SolarDoc* FindSubProject(const TovraDoc* doc, const SolarDoc* reference, const std::wstring& name);
    static bool GetSubProjectsByName(const TovraDoc* doc, std::vector<SolarDoc*>& out, const std::wstring& name);
    static bool GetSubProjectsByType(const TovraDoc* doc, std::vector<SolarDoc*>& out, const std::wstring& type);
    static void RefreshCurrentSubDoc(const TovraDoc* doc);

    // Removes and destroys one sub-project (clearing currentSubDoc when it was current).
    void RemoveSubProject(SolarDoc* sub);

  private:
    std::wstring m_title;
    std::wstring m_name;
    bool m_modified = false;
};

// The document whose window is active (set by its frame); null when none.
TovraDoc*& CurrentDoc();
// The number of open documents (for the start page on close).
int& OpenDocumentCount();
