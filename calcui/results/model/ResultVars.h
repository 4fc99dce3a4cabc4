#pragma once
// Reading result variables without touching them: a name that is missing reads as the default and
// is NOT added to the set (Vars::Get would append it, so merely looking at a case would change it).

#include "core/Vars.h"

#include <string>

namespace results
{

// The value of the first entry named name (case ignored, as Vars::Get does), null when there is
// none (or vars is null).
const std::wstring* FindValue(const Vars* vars, const std::wstring& name);
std::wstring ReadText(const Vars* vars, const std::wstring& name, const std::wstring& defaultValue = L"");
// The value read as a decimal number (leading number; a text that is no number reads as 0).
float ReadFloat(const Vars* vars, const std::wstring& name, float defaultValue = 0.0f);
// The leading integer of the value (0 when none).
int ReadInt(const Vars* vars, const std::wstring& name, int defaultValue = 0);

} // namespace results
