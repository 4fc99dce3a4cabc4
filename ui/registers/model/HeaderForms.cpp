/*
 * Moves text between named form cells and the project header or a person, through getter and
 * setter functions that the caller supplies. Tables of cell ids and member pointers drive the
 * persons page and the person dialog, so filling, reading and storing share the same pairing. A
 * wizard page is filled by FillPage, its cells can be remembered with PageValues, and StorePage
 * writes them back. Changes to the persons register first probe the file on disk, then alter the
 * register in memory, then save it.
 */
#include "ui/registers/model/HeaderForms.h"

#include "core/FilePaths.h"
#include "core/ListText.h"
#include "document/project/ProjectPlace.h"
#include "document/project/TovraDoc.h"
#include "ui/registers/model/PersonKeys.h"

namespace registersui
{

namespace
{

// Skips the call for an empty value, so the cell keeps what it had, such as a list's preselected
// entry.
void SetIf(const CellSetter& set, const wchar_t* id, const std::wstring& value)
{
    if (!value.empty())
        set(id, value);
}

// A register file that exists must read before it is replaced.
bool FileReadable(const std::wstring& path)
{
    // A missing file passes: there is nothing to lose, and the save can create it.
    if (!FileExists(path))
        return true;
    // Loading goes into a scratch register, so the test leaves the caller's register untouched.
    PersonsRegister probe;
    return LoadPersonsRegisterFile(probe, path);
}

// Pairs a dialog cell with the member that holds its text. One of the three member pointers must
// be set, because Field falls back to contact without testing it.
struct PersonCells {
    const wchar_t* id;
    std::wstring PersonData::*text;
    std::wstring AddressData::*address;
    std::wstring ContactData::*contact;
};

const std::vector<PersonCells>& PersonCellTable()
{
    // A further text cell needs just a row here to be filled, read and stored. The province cell
    // provAnag goes with the member country.
    static const std::vector<PersonCells> table = {
        {L"ragsocAnag", &PersonData::ragioneSociale, nullptr, nullptr},
        {L"riferimentoAnag", &PersonData::reference, nullptr, nullptr},
        {L"statoAnag", nullptr, &AddressData::state, nullptr},
        {L"provAnag", nullptr, &AddressData::country, nullptr},
        {L"locAnag", nullptr, &AddressData::town, nullptr},
        {L"indirizzoAnag", nullptr, &AddressData::address, nullptr},
        {L"capAnag", nullptr, &AddressData::zipCode, nullptr},
        {L"telAnag", nullptr, nullptr, &ContactData::phone},
        {L"faxAnag", nullptr, nullptr, &ContactData::fax},
        {L"emailAnag", nullptr, nullptr, &ContactData::mail},
        {L"webAnag", nullptr, nullptr, &ContactData::web},
    };
    return table;
}

// Returns a reference into person, so it serves both reading and assignment. For "telAnag" the
// text and address pointers are null, and the result is person.contact.phone.
std::wstring& Field(PersonData& person, const PersonCells& cells)
{
    if (cells.text)
        return person.*cells.text;
    if (cells.address)
        return person.residence.*cells.address;
    return person.contact.*cells.contact;
}

} // namespace

std::wstring PageFormBase(int kind)
{
    // A kind other than 0 and 1 counts as the building page, here and in the other switches over
    // kind.
    switch (kind) {
    case kPageProject:
        return L"Data/Gui/PrjDlg";
    case kPagePersons:
        return L"Data/Gui/PrjRefDlg";
    default:
        return L"Data/Gui/BuildingDlg";
    }
}

const std::vector<PersonRole>& PersonRoles()
{
    // The type in a row is what AssignPerson and SetRoleTypes write into that role's person.
    static const std::vector<PersonRole> roles = {
        {L"progettistaAnag", L"bprogettistaAnag", 1, &ProjectInfo::progettista},
        {L"installatoreAnag", L"binstallatoreAnag", 2, &ProjectInfo::installatore},
        {L"clienteAnag", L"bclienteAnag", 3, &ProjectInfo::cliente},
        {L"venditoreAnag", L"bvenditoreAnag", 4, &ProjectInfo::venditore},
        {L"filialeAnag", L"bfilialeAnag", 5, &ProjectInfo::filiale},
        {L"agenteAnag", L"bagenteAnag", 6, &ProjectInfo::agente},
    };
    return roles;
}

void FillPage(int kind, const ProjectInfo& info, const CellSetter& set)
{
    switch (kind) {
    case kPageProject:
        SetIf(set, L"codicePrj", info.code);
        SetIf(set, L"descrizionePrj", info.description);
        SetIf(set, L"statoavanzamentoPrj", info.state);
        SetIf(set, L"datacreazionePrj", info.creationDate);
        SetIf(set, L"datamodificaPrj", info.modifiedDate);
        SetIf(set, L"notePrj", info.notes);
        break;
    case kPagePersons:
        // Only ragioneSociale is shown; StorePage later uses the cell's text as the key for
        // FindPerson.
        for (const PersonRole& role : PersonRoles())
            SetIf(set, role.cell, (info.*role.person).ragioneSociale);
        break;
    default:
        SetIf(set, L"nomeEdificio", info.edificio.description);
        SetIf(set, L"tipologiaEdificio", info.edificio.type);
        SetIf(set, L"responsabileEdificio", info.edificio.responsabile);
        SetIf(set, L"noteEdificio", info.edificio.notes);
        SetIf(set, L"statoEdificio", info.edificio.place.state);
        SetIf(set, L"provEdificio", info.edificio.place.country);
        SetIf(set, L"locEdificio", info.edificio.place.town);
        SetIf(set, L"indEdificio", info.edificio.place.address);
        SetIf(set, L"capEdificio", info.edificio.place.zipCode);
        break;
    }
}

std::vector<std::wstring> PageValues(int kind, const CellGetter& get)
{
    std::vector<const wchar_t*> ids;
    switch (kind) {
    case kPageProject:
        ids = {L"codicePrj", L"descrizionePrj", L"statoavanzamentoPrj", L"notePrj", L"datacreazionePrj",
               L"datamodificaPrj"};
        break;
    case kPagePersons:
        for (const PersonRole& role : PersonRoles())
            ids.push_back(role.cell);
        break;
    default:
        ids = {L"nomeEdificio", L"tipologiaEdificio", L"responsabileEdificio", L"noteEdificio", L"statoEdificio",
               L"provEdificio",  L"locEdificio",       L"indEdificio",          L"capEdificio"};
        break;
    }
    // The result is positional, so two results can be compared only when they come from the same
    // kind.
    std::vector<std::wstring> values;
    for (const wchar_t* id : ids)
        values.push_back(get(id));
    return values;
}

void StorePage(int kind, ProjectInfo& info, const CellGetter& get, const CellGetter& getDate)
{
    switch (kind) {
    case kPageProject:
        // Values are stored as read: an empty cell empties its field, whereas FillPage skips an
        // empty field.
        info.code = get(L"codicePrj");
        info.description = get(L"descrizionePrj");
        info.state = get(L"statoavanzamentoPrj");
        info.notes = get(L"notePrj");
        // The separate getter lets the caller return a date in another form than the cell's text.
        info.creationDate = getDate(L"datacreazionePrj");
        info.modifiedDate = getDate(L"datamodificaPrj");
        break;
    case kPagePersons:
        for (const PersonRole& role : PersonRoles()) {
            PersonData& person = info.*role.person;
            FindPerson(get(role.cell), person);
        }
        break;
    default:
        info.edificio.description = get(L"nomeEdificio");
        info.edificio.type = get(L"tipologiaEdificio");
        info.edificio.responsabile = get(L"responsabileEdificio");
        info.edificio.notes = get(L"noteEdificio");
        info.edificio.place.state = get(L"statoEdificio");
        info.edificio.place.country = get(L"provEdificio");
        info.edificio.place.town = get(L"locEdificio");
        info.edificio.place.address = get(L"indEdificio");
        info.edificio.place.zipCode = get(L"capEdificio");
        break;
    }
}

bool FollowPlaceChange(TovraDoc& doc, const AddressData& before)
{
    // before must be a copy taken ahead of StorePage; a reference to the header's own place would
    // compare equal to itself.
    if (SamePlace(doc.info.edificio.place, before))
        return false;
    return ApplyProjectPlace(doc);
}

void SetRoleTypes(ProjectInfo& info)
{
    for (const PersonRole& role : PersonRoles())
        (info.*role.person).type = role.type;
}

bool AssignPerson(ProjectInfo& info, const PersonRole& role, const std::wstring& name)
{
    PersonData& person = info.*role.person;
    // An unchanged name returns early, so details already held for this person are not replaced
    // from the register.
    if (person.ragioneSociale == name)
        return false;
    // Clearing first keeps the previous person's address and contact from staying under the new
    // name. The type is set last, so the role decides it whatever the lookup left there.
    person.Clear();
    FindPerson(name, person);
    person.type = role.type;
    return true;
}

void FillPerson(const PersonData& person, const CellSetter& set)
{
    // Field takes a non-const person, so a copy is handed to it.
    PersonData copy = person;
    for (const PersonCells& cells : PersonCellTable())
        SetIf(set, cells.id, Field(copy, cells));
}

void FillPersonCells(const PersonData& person, const CellSetter& set)
{
    PersonData copy = person;
    for (const PersonCells& cells : PersonCellTable())
        set(cells.id, Field(copy, cells));
}

void ReadPerson(PersonData& person, const CellGetter& get)
{
    for (const PersonCells& cells : PersonCellTable())
        Field(person, cells) = get(cells.id);
    // List positions count from 0 and types from 1: position 2 gives type 3.
    person.type = ReadLeadingInt(get(L"typeAnag")) + 1;
}

bool StorePersonCell(PersonData& person, const std::wstring& id, const std::wstring& value)
{
    // The type is an int and has no row in the cell table, so it is handled before the search.
    if (id == keys::kTypeAnag) {
        person.type = ReadLeadingInt(value) + 1;
        return true;
    }
    for (const PersonCells& cells : PersonCellTable()) {
        if (id == cells.id) {
            Field(person, cells) = value;
            return true;
        }
    }
    return false;
}

std::vector<RegisterTreeEntry> BuildRegisterTree(const PersonsRegister& reg)
{
    std::vector<RegisterTreeEntry> tree;
    // The folders take entries 0 to 5, which lets the parent be computed from the type: type 3
    // gets parent 2, the folder with text 893, while type 0 or 7 gets -1.
    for (int id = 891; id <= 896; ++id)
        tree.push_back({-1, id, -1});
    for (size_t i = 0; i < reg.size(); ++i) {
        const int type = reg[i].type;
        tree.push_back({type >= 1 && type <= 6 ? type - 1 : -1, 0, static_cast<int>(i)});
    }
    return tree;
}

RegisterWrite StorePerson(PersonsRegister& reg, PersonData*& entry, const PersonData& person, const std::wstring& path)
{
    // The probe comes before the append, so a refusal leaves both reg and entry as they were.
    if (!FileReadable(path))
        return RegisterWrite::DamagedFile;
    // entry is a reference to the caller's pointer: after an append it names the new entry, so a
    // second store updates that entry instead of appending another.
    if (!entry)
        entry = AddEmptyPerson(reg);
    entry->Assign(person);
    return SavePersonsRegisterFile(reg, path) ? RegisterWrite::Written : RegisterWrite::WriteFailed;
}

RegisterWrite DeletePerson(PersonsRegister& reg, const PersonData* entry, const std::wstring& path)
{
    // Comparing addresses tells apart two persons of the same name. entry must point into reg
    // itself; a copy is not found.
    auto it = std::find_if(reg.begin(), reg.end(), [entry](const PersonData& p) { return &p == entry; });
    if (it == reg.end())
        return RegisterWrite::WriteFailed;
    if (!FileReadable(path))
        return RegisterWrite::DamagedFile;
    // The erase ends the life of the entry, so the caller must not use its pointer afterwards.
    reg.erase(it);
    return SavePersonsRegisterFile(reg, path) ? RegisterWrite::Written : RegisterWrite::WriteFailed;
}

} // namespace registersui
