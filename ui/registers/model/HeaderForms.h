#pragma once
// The GUI-free side of the project wizard and the person dialog: which form cell shows which field
// of the project header and of a person, the storing of each wizard page, and the storing and
// deleting of register persons.
//
// Forms are reached through two functions (read a named cell, write a named cell), so the rules
// are the same for any form window.

#include "document/project/Persons.h"
#include "document/project/ProjectHeader.h"

class TovraDoc;

#include <functional>
#include <string>
#include <vector>

namespace registersui
{

using CellGetter = std::function<std::wstring(const std::wstring& id)>;
using CellSetter = std::function<void(const std::wstring& id, const std::wstring& value)>;

// The wizard pages, in order.
enum PageKind : int { kPageProject = 0, kPagePersons = 1, kPageBuilding = 2 };
// The form file base of a page (under the program folder).
std::wstring PageFormBase(int kind);

// One role of the persons page.
struct PersonRole {
    const wchar_t* cell;
    const wchar_t* button;
    int type;
    PersonData ProjectInfo::*person;
};
const std::vector<PersonRole>& PersonRoles();

// Writes the header's fields into the page's cells (an empty field leaves its cell as it is).
void FillPage(int kind, const ProjectInfo& info, const CellSetter& set);
// What the page's cells read, the cells StorePage reads, in its order: a page whose cells read as
// they did once it was filled was passed through without a change, and stores nothing (a list
// showing its first entry for an empty field does not write that entry into the header).
std::vector<std::wstring> PageValues(int kind, const CellGetter& get);
// Stores the page's cells into the header. The persons page takes each named person from the
// register (a name the register does not hold gives a person with only that name). The
// building's state goes into the place's state; its region keeps its value.
void StorePage(int kind, ProjectInfo& info, const CellGetter& get, const CellGetter& getDate);
// The building page was stored over a header whose place was before: a place other than before
// (state, province or town) becomes the place of every building of the project's sub-projects,
// with its town's climate (ApplyProjectPlace). True when the buildings took it; false when the
// place did not change or the towns table does not hold its town.
bool FollowPlaceChange(TovraDoc& doc, const AddressData& before);
// A person cell of the persons page changed to name: the role's person becomes the register
// person of that name with the role's type. False when the name is the person's already.
bool AssignPerson(ProjectInfo& info, const PersonRole& role, const std::wstring& name);
// Gives the six persons the types of their roles.
void SetRoleTypes(ProjectInfo& info);

// The person dialog's cells.
void FillPerson(const PersonData& person, const CellSetter& set);
// Every text cell of the person dialog (all but the type) with the person's field, empty ones too.
void FillPersonCells(const PersonData& person, const CellSetter& set);
void ReadPerson(PersonData& person, const CellGetter& get);

// Stores one person cell's value into its field (the type cell's value is the 0-based position
// of the type). False for a cell that shows no field.
bool StorePersonCell(PersonData& person, const std::wstring& id, const std::wstring& value);

// The persons register window's tree: the six type folders (texts 891..896), then one entry per
// person in register order under the folder of its type (types outside 1..6 at the root).
struct RegisterTreeEntry {
    int parent = -1; // entry index, -1 for the root
    int textId = 0;  // folders
    int person = -1; // register index for persons
};
std::vector<RegisterTreeEntry> BuildRegisterTree(const PersonsRegister& reg);

// Why a register change was not written.
enum class RegisterWrite { Written, DamagedFile, WriteFailed };
// Stores person into its register entry (entry, may be null: a new entry is appended) and writes
// the register to path. A register file that exists but cannot be read is never overwritten: the
// change is refused (nothing changes in reg either). entry receives the entry stored.
RegisterWrite StorePerson(PersonsRegister& reg, PersonData*& entry, const PersonData& person, const std::wstring& path);
// Removes exactly the entry (by identity, not by name) and writes the register, with the same
// refusal. False when the entry is not in reg.
RegisterWrite DeletePerson(PersonsRegister& reg, const PersonData* entry, const std::wstring& path);

} // namespace registersui
