#pragma once
// Named colours of the result graphics.

#include <cstdint>
#include <string>

// The colour named exactly (case-sensitive) by name, as 0x00BBGGRR (red in the lowest byte):
// "WHITE", "BLACK", "RED", "LTRED", ..., "GRAY90". Any other text gives 0 (black).
uint32_t ColorFromName(const std::wstring& name);
