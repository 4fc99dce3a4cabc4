#include "document/project/TovraDoc.h"

#include "catalogue/CommonDb.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "core/texts/ElementIsDamaged.h"
#include "core/texts/ErrorsWhileLoadingDocument.h"
#include "core/texts/FileCannotBeRead.h"
#include "core/texts/FileDoesNotExist.h"
#include "core/texts/FileIsDamagedIt.h"
#include "core/texts/ItsVersionIsOnly.h"
#include "core/texts/ProjectElementAtLineCannot.h"
#include "core/texts/ProjectElementAtLineHasNoType.h"
#include "core/texts/ProjectElementAtLineHasNoValid.h"
#include "core/texts/ProjectFileCannotBe.h"
#include "core/texts/ProjectFileCouldNot.h"
#include "core/texts/ProjectLine.h"
#include "core/texts/TextOfFileIs.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/WindowOfProjectAt.h"
#include "document/model/ModelLoader.h"
#include "document/project/DocumentFiles.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "platform/Files.h"

#include <cstdlib>
#include <cwchar>
#include <fmt/xchar.h>

namespace
{

constexpr const wchar_t* kVersion = L"1.10";

// Why a read failed, in two wordings: the log's and the unattended runs' (English), and the
// message the user reads, in the program's language.
struct Problem {
    std::wstring logged;
    std::wstring shown;
    bool empty() const { return logged.empty(); }
    void clear() { *this = Problem(); }
};

// The language text of id, or english while no language is loaded (a start without Data).
std::wstring languageText(int id, const wchar_t* english)
{
    const auto& strings = LanguageStrings();
    if (id >= 0 && static_cast<size_t>(id) < strings.size() && !strings[static_cast<size_t>(id)].empty())
        return strings[static_cast<size_t>(id)];
    return english;
}

// A problem worded by the language text id (english the same text in English).
Problem problemText(int id, const wchar_t* english, const std::vector<LanguageArg>& args = {})
{
    return {FormatLanguageText(english, args), FormatLanguageText(languageText(id, english), args)};
}

// The reason a read failed, kept by the document for the message shown once at the end.
Problem& readProblem()
{
    static Problem problem;
    return problem;
}

} // namespace

TovraDoc*& CurrentDoc()
{
    static TovraDoc* current = nullptr;
    return current;
}

int& OpenDocumentCount()
{
    static int count = 0;
    return count;
}

TovraDoc::TovraDoc(const DocumentServices& services) : services(services)
{
    ++OpenDocumentCount();
}

TovraDoc::~TovraDoc()
{
    currentSubDoc = nullptr;
    subProjects.clear();
    if (CurrentDoc() == this)
        CurrentDoc() = nullptr;
    --OpenDocumentCount();
}

void TovraDoc::NewDocumentId()
{
    for (uint32_t& word : documentId) {
        const uint32_t r1 = static_cast<uint32_t>(std::rand());
        const uint32_t r2 = static_cast<uint32_t>(std::rand());
        const uint32_t r3 = static_cast<uint32_t>(std::rand());
        word = r1 | (r2 << 15) | (r3 << 30);
    }
}

std::wstring TovraDoc::DocumentIdText() const
{
    return fmt::format(L"{:08X}-{:08X}-{:08X}-{:08X}", documentId[0], documentId[1], documentId[2], documentId[3]);
}

bool TovraDoc::OnNewDocument()
{
    WriteLog(L"Creazione di un nuovo documento.");
    NewDocumentId();
    info.modifiedDate = TodayDateText();
    if (info.creationDate.empty())
        info.creationDate = info.modifiedDate;
    WriteLog(L"Creazione di un nuovo documento completata.");
    return true;
}

bool TovraDoc::OnOpenDocument(const std::wstring& path)
{
    WriteLog(L"Caricamento del documento nel file '{}'.", path);
    // Taken before the read: a file written while it is read counts as changed since.
    const DiskStamp stamp = StampOf(path);
    if (!OnNewDocument() || !ReadXml(path, this, false, LOAD_WHOLE_DOCUMENT)) {
        WriteLog(L"Impossibile caricare il documento nel file '{}'.", path);
        return false;
    }
    filePath = path;
    diskStamp = stamp;
    SetModifiedFlag(false);
    WriteLog(L"Apertura di un documento completata.");
    return true;
}

bool TovraDoc::ReadXml(const std::wstring& path, TovraDoc* doc, bool parentFromFileName, int flags)
{
    if (!doc)
        return false;
    LoadErrorText().clear();
    doc->lastError.clear();
    // Placed items of one catalogue item ask the catalogue the same questions: each is read once.
    CatalogueReadScope catalogueReads;
    // ... and a model file missing for one of them is looked for once.
    const ModelFailureScope modelFailures;
    const std::wstring baseName = GetFileBaseName(path);
    const bool whole = (flags & LOAD_WHOLE_DOCUMENT) != 0;

    // What a refused file must leave as it was.
    const size_t subProjectsBefore = doc->subProjects.size();
    SolarDoc* const currentBefore = doc->currentSubDoc;
    const auto idBefore = doc->documentId;
    const ProjectInfo infoBefore = doc->info;

    // The parts of the file say what is wrong with them in the log only: the user gets one message,
    // naming the file and the reason.
    HeldErrorBoxes held;
    auto refuse = [&](const Problem& problem) {
        // Nothing of a refused file stays in the document.
        while (doc->subProjects.size() > subProjectsBefore)
            doc->subProjects.pop_back();
        doc->currentSubDoc = currentBefore;
        doc->documentId = idBefore;
        doc->info = infoBefore;
        const wchar_t* const refused = L"The project file '%s' cannot be loaded: %s";
        doc->lastError = FormatLanguageText(refused, {path, problem.logged});
        held.Release();
        ShowError(doc->lastError,
                  FormatLanguageText(languageText(txt::ProjectFileCannotBe, refused), {path, problem.shown}));
        return false;
    };

    XmlTree tree;
    LimitProjectFile(tree);
    // The file is read in pieces as its parts are read, and each placed item's part is given back
    // once the item is made.
    XmlReadOnce readOnce(tree);
    ReadProjectListsOpen(readOnce);
    const auto notXml = [&] {
        return refuse(problemText(txt::FileCannotBeRead, L"the file cannot be read or is not well-formed XML"));
    };
    // A name that names no file (mistyped, moved since) is said to be missing, not damaged.
    if (!FileExists(path) && !PathExists(path))
        return refuse(problemText(txt::FileDoesNotExist, L"the file does not exist"));
    if (!tree.Load(path)) {
        if (!tree.refusal.empty())
            return refuse({tree.refusal,
                           FormatLanguageText(languageText(txt::TextOfFileIs, L"a text of the file is too long (%s)"),
                                              {tree.refusal})});
        return notXml();
    }
    struct Freer {
        XmlTree& tree;
        ~Freer() { tree.Free(); }
    } freer{tree};

    const std::wstring version = XmlNode::GetAttribute(tree.root, "version");
    if (version != kVersion) {
        // The version is said only of a whole project: a file cut short or damaged (one whose
        // start is lost begins with an element from inside a project, without a version) is said
        // to be so, as any file cut short is.
        if (!readOnce.Finish(false))
            return notXml();
        if (XmlNode::GetName(tree.root) != L"document")
            return refuse(problemText(txt::FileIsDamagedIt,
                                      L"the file is damaged: it does not begin with a project's 'document' element"));
        return refuse(
            problemText(txt::ItsVersionIsOnly, L"its version is '%s', only '%s' is read", {version, kVersion}));
    }

    if (whole) {
        const std::wstring idText = XmlNode::GetAttribute(tree.root, "id");
        unsigned words[4] = {0, 0, 0, 0};
        if (!idText.empty() &&
            std::swscanf(idText.c_str(), L"%X-%X-%X-%X", &words[0], &words[1], &words[2], &words[3]) == 4) {
            for (int i = 0; i < 4; ++i)
                doc->documentId[i] = words[i];
        } else {
            doc->NewDocumentId();
        }
    }

    for (XmlNode* child = XmlNode::FirstChild(tree.root); child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue;
        const std::wstring name = XmlNode::GetName(child);
        if (name == L"info" && whole) {
            doc->info.ReadXml(child);
        } else if (name == L"projects") {
            for (XmlNode* node = XmlNode::FirstChild(child); node; node = XmlNode::Next(node)) {
                if (!XmlNode::IsElement(node))
                    continue;
                readProblem().clear();
                if (!AddSubProject(node, parentFromFileName, baseName, flags, doc)) {
                    // A file that is not XML further on is refused as such, as a file read whole is
                    // before any of its parts.
                    const Problem problem = readProblem();
                    if (!readOnce.Finish())
                        return notXml();
                    readProblem() = problem;
                    return refuse(readProblem().empty() ? problemText(txt::ProjectElementAtLineCannot,
                                                                      L"the project element at line %d cannot be read",
                                                                      {static_cast<int>(XmlLineOf(node))})
                                                        : readProblem());
                }
            }
        }
    }
    if (!readOnce.Finish())
        return notXml();

    held.Release();
    if (whole)
        doc->SetTitle(doc->GetName());
    if (!(flags & LOAD_INTO_CURRENT_GROUP) && doc->windows)
        doc->windows->ActivateAfterRead(whole);
    if (!LoadErrorText().empty()) {
        WriteLogText(LoadErrorText());
        if (!BatchMode)
            Ui().MessageBox(GetLanguageString(txt::ErrorsWhileLoadingDocument) + L"\n" +
                                LoadErrorSummary(LoadErrorText()),
                            GetLanguageString(txt::Tovra3D), MB_OKCANCEL);
    }
    return true;
}

bool TovraDoc::LoadFile(TovraDoc* doc, const std::wstring& path, int flags)
{
    if (!doc)
        return false;
    const bool ok = ReadXml(path, doc, true, flags);
    if (flags & LOAD_WHOLE_DOCUMENT) {
        if (!ok) {
            doc->OnCloseDocument();
        } else {
            doc->filePath.clear();
            doc->diskStamp = DiskStamp();
            doc->NewDocumentId();
        }
    }
    return ok;
}

bool TovraDoc::AddSubProject(const XmlNode* node, bool parentFromFileName, const std::wstring& baseName, int flags,
                             TovraDoc* doc)
{
    const int line = static_cast<int>(XmlLineOf(node));
    int id = 0;
    if (!ParseWholeInt(XmlNode::GetAttribute(node, "id"), id)) {
        readProblem() = problemText(txt::ProjectElementAtLineHasNoValid,
                                    L"the project element at line %d has no valid \"id\"", {line});
        return false;
    }
    std::wstring type;
    if (!XmlNode::ReadAttribute(node, "type", type)) {
        readProblem() =
            problemText(txt::ProjectElementAtLineHasNoType, L"the project element at line %d has no \"type\"", {line});
        return false;
    }
    std::wstring view = L"3d";
    XmlNode::ReadAttribute(node, "view", view);
    std::wstring parent;
    if (!XmlNode::ReadAttribute(node, "subprjparentname", parent))
        parent = parentFromFileName ? baseName : type;
    if (flags & LOAD_NEW_GROUP)
        parent = doc->MakeUniqueParentName(parent);
    else if ((flags & LOAD_INTO_CURRENT_GROUP) && doc->currentSubDoc)
        parent = doc->currentSubDoc->parentName;
    std::wstring name = L"Home";
    XmlNode::ReadAttribute(node, "subprjname", name);

    if (!doc->CreateSubProject(id, type, view, name, parent)) {
        readProblem() =
            problemText(txt::WindowOfProjectAt, L"the window of the project at line %d cannot be made", {line});
        return false;
    }
    SolarDoc* sub = doc->currentSubDoc;
    if (!sub->LoadXml(node)) {
        // What is wrong inside the project names its element, line, key and value as the log does.
        const std::wstring what = sub->loadError.empty()
                                      ? problemText(txt::ElementIsDamaged, L"an element is damaged").shown
                                      : sub->loadError;
        readProblem() = problemText(txt::ProjectLine, L"project %d (line %d): %s", {id, line, what});
        if (sub->loadError.empty())
            readProblem().logged = fmt::format(L"project {} (line {}): an element is damaged", id, line);
        else if (!sub->loadErrorShown.empty())
            readProblem().shown = FormatLanguageText(languageText(txt::ProjectLine, L"project %d (line %d): %s"),
                                                     {id, line, sub->loadErrorShown});
        return false;
    }
    if (flags & LOAD_WHOLE_DOCUMENT)
        sub->projectVars.SetInt(keys::kOfferPlantEnable, 0);
    return true;
}

bool TovraDoc::CreateSubProject(int id, const std::wstring& type, const std::wstring& view, const std::wstring& name,
                                const std::wstring& parent)
{
    auto sub = std::make_unique<SolarDoc>(this, type, view, name, parent);
    currentSubDoc = sub.get();
    if (!sub->CreateTabs()) {
        currentSubDoc = nullptr;
        return false;
    }
    sub->subDocId = id;
    subProjects.push_back(std::move(sub));
    return true;
}

std::wstring TovraDoc::MakeUniqueParentName(const std::wstring& name) const
{
    auto used = [this](const std::wstring& candidate) {
        for (const auto& sub : subProjects)
            if (sub->parentName == candidate)
                return true;
        return false;
    };
    if (!used(name))
        return name;
    for (int n = 1;; ++n) {
        const std::wstring candidate = name + fmt::format(L" ({})", n);
        if (!used(candidate))
            return candidate;
    }
}

namespace
{

// Fills a tree made with XmlTree::New("document") with the document; false when a part could not
// be made.
bool fillDocumentXml(TovraDoc& doc, XmlTree& tree)
{
    bool ok = XmlNode::SetAttributeText(tree.root, "version", kVersion);
    ok = XmlNode::SetAttributeText(tree.root, "id", doc.DocumentIdText()) && ok;
    XmlNode* infoNode = XmlNode::AddChildUtf8(tree.root, "info", nullptr);
    ok = infoNode && doc.info.SaveXml(infoNode) && ok;
    XmlNode* projects = XmlNode::AddChildUtf8(tree.root, "projects", nullptr);
    ok = projects != nullptr && ok;
    if (projects)
        for (const auto& sub : doc.subProjects)
            ok = SolarDoc::SaveXml(projects, sub.get(), nullptr, true) && ok;
    return ok;
}

} // namespace

bool TovraDoc::OnSaveDocument(const std::wstring& path)
{
    WriteLog(L"Salvataggio documento '{}'.", path);
    SetTitle(GetFileBaseName(path));
    lastError.clear();
    // The file is written while the tree is made (each placed item's part once it is made, then
    // freed), so that a large project is not held twice. An incomplete document never replaces
    // the file; a complete one replaces it in one step.
    XmlTreeWriter::Outcome outcome = XmlTreeWriter::Outcome::Refused;
    std::wstring writeError;
    {
        XmlTree tree;
        if (!tree.New("document"))
            return false;
        XmlTreeWriter writer;
        if (!path.empty() && writer.Begin(tree, SaveTargetPath(path))) {
            if (fillDocumentXml(*this, tree)) {
                outcome = writer.Finish(&writeError);
                if (outcome == XmlTreeWriter::Outcome::Failed)
                    WriteLogText(L"ERROR - SaveXmlReplacing, " + writeError);
            } else {
                outcome = XmlTreeWriter::Outcome::Failed;
            }
        }
        tree.FreeBuilt();
    }
    bool saved = outcome == XmlTreeWriter::Outcome::Saved;
    if (outcome == XmlTreeWriter::Outcome::Refused) {
        // A file that could not be started, or a text only libxml2 writes: the whole tree, saved
        // in one piece.
        XmlTree tree;
        if (!tree.New("document"))
            return false;
        saved = fillDocumentXml(*this, tree) && SaveXmlReplacing(tree, path, &writeError);
        tree.FreeBuilt();
    }
    if (!saved) {
        // The user reads why, in the program's language (a full disk, no permission ...).
        lastError = FormatLanguageString(txt::ProjectFileCouldNot, {path, WriteFailureCause(writeError)});
        WriteLog(L"Impossibile completare il salvataggio del documento '{}'.", path);
        return false;
    }
    filePath = path;
    diskStamp = StampOf(path);
    SetModifiedFlag(false);
    return true;
}

TovraDoc::DiskStamp TovraDoc::StampOf(const std::wstring& path)
{
    DiskStamp stamp;
    const platform::FileInfo info = platform::Stat(WideToUtf8(path));
    if (!info.exists)
        return stamp;
    stamp.known = true;
    stamp.device = info.device;
    stamp.node = info.node;
    stamp.size = info.size;
    stamp.lastWriteTime = info.lastWriteTime;
    return stamp;
}

bool TovraDoc::ChangedOnDisk() const
{
    if (filePath.empty() || !diskStamp.known)
        return false;
    const DiskStamp now = StampOf(filePath);
    return now.known && now != diskStamp;
}

void TovraDoc::OnCloseDocument()
{
    if (OpenDocumentCount() <= 1 && windows)
        windows->ShowStartPage();
}

bool TovraDoc::DoFileSave()
{
    if (!filePath.empty())
        return OnSaveDocument(filePath);
    std::wstring path;
    if (!windows || !windows->AskSavePath(path))
        return false;
    return OnSaveDocument(path);
}

void TovraDoc::SetTitle(const std::wstring& text)
{
    std::wstring title = text;
    ReplaceAll(title, L".tovra", L"");
    m_name = title;
    if (!info.description.empty())
        title += L" - " + info.description;
    m_title = title;
    if (windows)
        windows->UpdateTitle(m_title);
}

void TovraDoc::SetModifiedFlag(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    if (windows)
        windows->UpdateTitle(m_title);
}

SolarDoc* TovraDoc::FindHomeSubProject(const TovraDoc* doc)
{
    if (!doc)
        return nullptr;
    for (const auto& sub : doc->subProjects)
        if (sub->subName == L"Home")
            return sub.get();
    return nullptr;
}

SolarDoc* TovraDoc::FindSubProjectByType(const TovraDoc* doc, const std::wstring& type)
{
    if (!doc)
        return nullptr;
    for (const auto& sub : doc->subProjects)
        if (sub->typeKey == type)
            return sub.get();
    return nullptr;
}

SolarDoc* TovraDoc::FindSubProject(const TovraDoc* doc, const SolarDoc* reference, const std::wstring& name)
{
    if (!reference || !doc)
        return nullptr;
    for (const auto& sub : doc->subProjects)
        if (sub->parentName == reference->parentName && sub->subName == name)
            return sub.get();
    return nullptr;
}

bool TovraDoc::GetSubProjectsByName(const TovraDoc* doc, std::vector<SolarDoc*>& out, const std::wstring& name)
{
    out.clear();
    if (doc)
        for (const auto& sub : doc->subProjects)
            if (sub->subName == name)
                out.push_back(sub.get());
    return true;
}

bool TovraDoc::GetSubProjectsByType(const TovraDoc* doc, std::vector<SolarDoc*>& out, const std::wstring& type)
{
    out.clear();
    if (doc)
        for (const auto& sub : doc->subProjects)
            if (sub->typeKey == type)
                out.push_back(sub.get());
    return true;
}

void TovraDoc::RefreshCurrentSubDoc(const TovraDoc* doc)
{
    if (doc && doc->currentSubDoc)
        doc->currentSubDoc->Refresh();
}

void TovraDoc::RemoveSubProject(SolarDoc* sub)
{
    for (auto it = subProjects.begin(); it != subProjects.end(); ++it)
        if (it->get() == sub) {
            if (currentSubDoc == sub)
                currentSubDoc = nullptr;
            subProjects.erase(it);
            return;
        }
}
