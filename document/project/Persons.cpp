#include "document/project/Persons.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/UserFolders.h"
#include "core/Xml.h"
#include "document/project/DocumentFiles.h"

PersonsRegister& ThePersonsRegister()
{
    static PersonsRegister reg;
    return reg;
}

namespace
{
// Where earlier versions kept the register, inside the program folder.
const wchar_t* const kEarlierRegister = L"Data/Anagrafica.xml";
} // namespace

std::wstring PersonsRegisterPath()
{
    return UserConfigFolder() + L"Anagrafica.xml";
}

bool LoadPersonsRegister(PersonsRegister& reg)
{
    // A user without a register of his own yet starts from the one an earlier version kept in the
    // program folder; it is saved to the user's folder from then on.
    const std::wstring own = PersonsRegisterPath();
    if (FileExists(own) || !FileExists(AppFolder() + kEarlierRegister))
        return LoadPersonsRegisterFile(reg, own);
    return LoadPersonsRegisterFile(reg, AppFolder() + kEarlierRegister);
}

bool LoadPersonsRegisterFile(PersonsRegister& reg, const std::wstring& path)
{
    XmlTree tree;
    if (!tree.Load(path))
        return false;
    if (XmlNode::GetName(tree.root) != L"anagrafica") {
        WriteLog(L"ERROR - LoadPersonsRegister, '{}': the root element is not 'anagrafica'.", path);
        tree.Free();
        return false;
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
