#pragma once
// The persons register: the persons and firms the user has entered, kept by the application from
// start-up to exit and stored in the user's configuration folder, "Anagrafica.xml" (root
// "anagrafica", one "people" element, one "person" element per entry). Entries keep their insertion order and are identified by their
// ragioneSociale (exact comparison).

#include "document/project/ProjectHeader.h"

#include <string>
#include <vector>

using PersonsRegister = std::vector<PersonData>;

// The application's register.
PersonsRegister& ThePersonsRegister();

// The user's register file: "Anagrafica.xml" in UserConfigFolder() (core/UserFolders.h).
std::wstring PersonsRegisterPath();

// Appends the persons of the user's register file to reg (see LoadPersonsRegisterFile); a user who
// has none yet gets those of "Data/Anagrafica.xml" in the program folder, where earlier versions
// kept the register. A file that is there but cannot be read is remembered as the load's problem
// (PersonsRegisterLoadProblem): the register is then saved over it by nobody (see
// SavePersonsRegister). False when a file was there and could not be read.
bool LoadPersonsRegister(PersonsRegister& reg);
// A register file the last LoadPersonsRegister found but could not read.
struct PersonsRegisterProblem {
    std::wstring path;   // the file
    std::wstring cause;  // why it cannot be read (where the XML breaks, or the system's reason)
    std::wstring keptAs; // where the user's file goes when a changed register is saved ("" for the
                         // program folder's file of an earlier version, which is never written)
};
// The problem of the last LoadPersonsRegister; null when the register read or there was none.
const PersonsRegisterProblem* PersonsRegisterLoadProblem();
// Appends the persons of the file at path. Each "person" element under a "people" element is read
// into a fresh entry (type 0) and appended when its type is not 0 and its name is not empty.
// Comments and other nodes that are not elements are skipped; an element other than "people"
// under the root, or other than "person" under "people", is logged and skipped, and reading goes
// on, so no person after it is lost. False (reg unchanged, nothing shown, the cause in why when
// given and in the log) when the file cannot be read or parsed or its root is not "anagrafica".
bool LoadPersonsRegisterFile(PersonsRegister& reg, const std::wstring& path, std::wstring* why = nullptr);
// Writes the whole register to the user's register file (see SavePersonsRegisterFile). After a
// LoadPersonsRegister that could not read the file there, nothing is written over it: a register
// unchanged since that load is not saved at all (the file stays as it is, for its owner to mend),
// and a changed one is saved only once the unreadable file has been moved aside to its keptAs name
// (the first of "Anagrafica.xml.broken", "Anagrafica.xml.broken-2" ... that does not exist). False
// when the file cannot be moved aside or the register cannot be written.
bool SavePersonsRegister(const PersonsRegister& reg);
// Writes the register to path: one "people" element holding one "person" element per entry in
// order (an entry without a name gives an empty element). The file is replaced only when the new
// one was written completely; its folder is made (readable by the user alone) when missing. False when the document cannot be built or written.
bool SavePersonsRegisterFile(const PersonsRegister& reg, const std::wstring& path);

// The first entry whose ragioneSociale equals name exactly, or null.
PersonData* FindPersonByName(PersonsRegister& reg, const std::wstring& name);
// From the application's register: the entry named name copied into out; without one only out's
// ragioneSociale becomes name.
void FindPerson(const std::wstring& name, PersonData& out);
// A new last entry of type 1 with all texts empty.
PersonData* AddEmptyPerson(PersonsRegister& reg);
// Removes the first entry of the application's register with person's ragioneSociale.
void RemovePerson(const PersonData& person);
// " \n" followed by the name and "\n" of every entry of that type, in register order.
void GetPersonNames(const PersonsRegister& reg, std::wstring& out, int type);
