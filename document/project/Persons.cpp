#include "document/project/Persons.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UserFolders.h"
#include "core/Xml.h"
#include "core/texts/FileIsEmpty.h"
#include "core/texts/ItsRootElementIs.h"
#include "core/texts/NotWellFormedXML.h"
#include "core/texts/SystemCannotReadFile.h"
#include "document/project/DocumentFiles.h"

#include <filesystem>
#include <fmt/xchar.h>
#include <libxml/xmlerror.h>

PersonsRegister& ThePersonsRegister()
{
    static PersonsRegister reg;
    return reg;
}

namespace
{
// Where earlier versions kept the register, inside the program folder.
const wchar_t* const kEarlierRegister = L"Data/Anagrafica.xml";

// The file the last LoadPersonsRegister could not read, and the register as that load left it: a
// register still equal to it holds nothing of the user's that is not in that file.
struct UnreadRegister {
    bool unread = false;
    PersonsRegisterProblem problem;
    PersonsRegister asLoaded;
};

UnreadRegister& unreadRegister()
{
    static UnreadRegister state;
    return state;
}

// The first of path + ".broken", ".broken-2", ".broken-3" ... that is not there: an earlier kept
// file is never written over.
std::wstring freeKeptName(const std::wstring& path)
{
    for (int n = 1; n < 1000; ++n) {
        const std::wstring name = path + L".broken" + (n == 1 ? L"" : L"-" + std::to_wstring(n));
        if (!PathExists(name))
            return name;
    }
    return std::wstring();
}
} // namespace

const PersonsRegisterProblem* PersonsRegisterLoadProblem()
{
    return unreadRegister().unread ? &unreadRegister().problem : nullptr;
}

std::wstring PersonsRegisterPath()
{
    return UserConfigFolder() + L"Anagrafica.xml";
}

bool LoadPersonsRegister(PersonsRegister& reg)
{
    // A user without a register of his own yet starts from the one an earlier version kept in the
    // program folder; it is saved to the user's folder from then on.
    unreadRegister() = UnreadRegister();
    const std::wstring own = PersonsRegisterPath();
    const bool ownFile = FileExists(own) || !FileExists(AppFolder() + kEarlierRegister);
    const std::wstring path = ownFile ? own : AppFolder() + kEarlierRegister;
    if (!PathExists(path))
        return true; // no register yet: nothing to read, nothing lost
    std::wstring why;
    if (LoadPersonsRegisterFile(reg, path, &why))
        return true;
    // The file holds the user's persons even if it cannot be read now (one unescaped "&" makes the
    // whole file unreadable): it is never written over, and the user is told at the start.
    UnreadRegister& unread = unreadRegister();
    unread.unread = true;
    unread.problem = {path, why, ownFile ? freeKeptName(path) : std::wstring()};
    unread.asLoaded = reg;
    return false;
}

bool LoadPersonsRegisterFile(PersonsRegister& reg, const std::wstring& path, std::wstring* why)
{
    // The cause in the program's language for the user, its details in the log.
    auto refuse = [&](const std::wstring& cause, const std::wstring& details) {
        WriteLogText(L"ERROR - LoadPersonsRegister, '" + path + L"': " + details);
        if (why)
            *why = cause;
        return false;
    };
    XmlTree tree;
    xmlResetLastError();
    if (!tree.Load(path, false)) {
        if (!tree.refusal.empty())
            return refuse(tree.refusal, tree.refusal);
        if (const xmlError* error = xmlGetLastError(); error && error->message)
            return refuse(FormatLanguageString(txt::NotWellFormedXML, {std::to_wstring(error->line)}),
                          fmt::format(L"not well-formed XML at line {}: {}", error->line,
                                      Trim(Utf8ToWide(error->message), L" \n")));
        std::error_code ec;
        const bool empty = std::filesystem::is_regular_file(ResolvePath(path), ec) &&
                           std::filesystem::file_size(ResolvePath(path), ec) == 0;
        return empty ? refuse(GetLanguageString(txt::FileIsEmpty), L"the file is empty")
                     : refuse(GetLanguageString(txt::SystemCannotReadFile), L"the file cannot be read");
    }
    if (XmlNode::GetName(tree.root) != L"anagrafica") {
        tree.Free();
        return refuse(GetLanguageString(txt::ItsRootElementIs), L"the root element is not 'anagrafica'");
    }
    // The register is written back at exit: stopping at an unexpected node (a comment a user
    // added, an unknown element) would drop every person after it from the file for good, so
    // such nodes are skipped instead.
    PersonsRegister read;
    for (XmlNode* people = XmlNode::FirstChild(tree.root); people; people = XmlNode::Next(people)) {
        if (!XmlNode::IsElement(people))
            continue;
        if (XmlNode::GetName(people) != L"people") {
            WriteLog(L"WARNING - LoadPersonsRegister, '{}': element '{}' skipped.", path,
                     XmlNode::GetName(people));
            continue;
        }
        for (XmlNode* node = XmlNode::FirstChild(people); node; node = XmlNode::Next(node)) {
            if (!XmlNode::IsElement(node))
                continue;
            if (XmlNode::GetName(node) != L"person") {
                WriteLog(L"WARNING - LoadPersonsRegister, '{}': element '{}' skipped.", path,
                         XmlNode::GetName(node));
                continue;
            }
            PersonData person;
            person.ReadXml(node);
            if (person.type != 0 && !person.ragioneSociale.empty())
                read.push_back(person);
        }
    }
    tree.Free();
    reg.insert(reg.end(), read.begin(), read.end());
    return true;
}

bool SavePersonsRegister(const PersonsRegister& reg)
{
    UnreadRegister& unread = unreadRegister();
    if (unread.unread) {
        if (reg == unread.asLoaded) {
            WriteLogText(L"WARNING - SavePersonsRegister, the register " + unread.problem.path +
                         L" could not be read at the start and nothing was added: it is left as it is");
            return true;
        }
        // Changed: the user's new persons are saved, the unreadable file kept beside them.
        if (!unread.problem.keptAs.empty()) {
            const std::wstring kept = freeKeptName(unread.problem.path);
            std::error_code ec;
            if (!kept.empty())
                std::filesystem::rename(ResolvePath(unread.problem.path), ResolvePath(kept), ec);
            if (kept.empty() || ec) {
                WriteLogText(L"ERROR - SavePersonsRegister, the unreadable register " + unread.problem.path +
                             L" cannot be moved aside (" + (ec ? Utf8ToWide(ec.message()) : L"no free name") +
                             L"): the register is not saved over it");
                return false;
            }
            unread.problem.keptAs = kept;
            WriteLogText(L"WARNING - SavePersonsRegister, the unreadable register is kept as " + kept);
        }
        unread = UnreadRegister();
    }
    return SavePersonsRegisterFile(reg, PersonsRegisterPath());
}

bool SavePersonsRegisterFile(const PersonsRegister& reg, const std::wstring& path)
{
    XmlTree tree;
    if (!tree.New("anagrafica"))
        return false;
    bool ok = true;
    XmlNode* people = XmlNode::AddChildUtf8(tree.root, "people", nullptr);
    if (!people) {
        ok = false;
    } else {
        for (const PersonData& person : reg) {
            XmlNode* node = XmlNode::AddChildUtf8(people, "person", nullptr);
            if (!node || !person.SaveXml(node)) {
                ok = false;
                break;
            }
        }
    }
    // An incomplete document must not replace a complete register.
    if (ok) {
        // The user's configuration folder does not exist before the first save.
        const size_t slash = path.find_last_of(L'/');
        std::wstring why;
        if (slash != std::wstring::npos && !PathExists(path.substr(0, slash)) &&
            !MakeUserFolder(path.substr(0, slash + 1), &why))
            WriteLogText(L"ERROR - SavePersonsRegister, " + why);
        ok = SaveXmlReplacing(tree, path);
    }
    tree.FreeBuilt();
    return ok;
}

PersonData* FindPersonByName(PersonsRegister& reg, const std::wstring& name)
{
    for (PersonData& person : reg)
        if (person.ragioneSociale == name)
            return &person;
    return nullptr;
}

void FindPerson(const std::wstring& name, PersonData& out)
{
    if (const PersonData* found = FindPersonByName(ThePersonsRegister(), name))
        out.Assign(*found);
    else
        out.ragioneSociale = name;
}

PersonData* AddEmptyPerson(PersonsRegister& reg)
{
    PersonData person;
    person.type = 1;
    reg.push_back(person);
    return &reg.back();
}

void RemovePerson(const PersonData& person)
{
    PersonsRegister& reg = ThePersonsRegister();
    for (auto it = reg.begin(); it != reg.end(); ++it)
        if (it->ragioneSociale == person.ragioneSociale) {
            reg.erase(it);
            return;
        }
}

void GetPersonNames(const PersonsRegister& reg, std::wstring& out, int type)
{
    out = L" \n";
    for (const PersonData& person : reg)
        if (person.type == type)
            out += person.ragioneSociale + L"\n";
}
