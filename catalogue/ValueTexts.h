#pragma once
// Catalogue codes in words. Some catalogue variables hold a code rather than words (a boiler's
// TIPOLOGY "BOILERS_B", a fuel's STATO "GAS"); the file Data/Relaz_Calc/ValueTexts.xml of the
// program folder names, for each such variable and code, the language text that says it in words:
//   <value name="TIPOLOGY" code="BOILERS_B" text="26020"/>
// Reports print the words and the wizard's read-only cells show them; the code stays the value.

#include <string>

// The words for code as the value of the variable name, in the program's language; "" when the
// table names no such pair (or the file is missing or unreadable). The file is read once per
// program folder.
std::wstring CodeInWords(const std::wstring& name, const std::wstring& code);
