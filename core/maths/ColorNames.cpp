/*
 * Turns a colour name into a packed colour value by a linear search of a fixed table.
 */
#include "core/maths/ColorNames.h"

namespace
{

// Channels are kept apart as bytes and packed only when a lookup succeeds.
struct NamedColor {
    const wchar_t* name;
    uint8_t r, g, b;
};

// Tested in this order; the first exact match wins.
constexpr NamedColor kColors[] = {
    {L"WHITE", 255, 255, 255},  {L"BLACK", 0, 0, 0},        {L"RED", 255, 0, 0},        {L"LTRED", 255, 92, 92},
    {L"ROSE", 255, 128, 128},   {L"PINK", 255, 192, 192},   {L"CORAL", 255, 0, 128},    {L"MAROON", 128, 0, 0},
    {L"OLIVE", 128, 128, 0},    {L"TEAL", 0, 128, 128},     {L"GREEN", 0, 128, 0},      {L"SEAGREEN", 0, 255, 128},
    {L"LIME", 0, 255, 0},       {L"LTGREEN", 128, 255, 0},  {L"BLUE", 0, 0, 255},       {L"MIDNIGHT", 0, 0, 128},
    {L"SKY", 0, 128, 255},      {L"PURPLE", 128, 0, 128},   {L"VIOLET", 128, 0, 255},   {L"BEIGE", 255, 128, 0},
    {L"CYAN", 0, 255, 255},     {L"MAGENTA", 255, 0, 255},  {L"YELLOW", 255, 255, 0},   {L"GRAY10", 230, 230, 230},
    {L"GRAY20", 205, 205, 205}, {L"GRAY30", 179, 179, 179}, {L"GRAY40", 152, 152, 152}, {L"GRAY50", 128, 128, 128},
    {L"GRAY60", 102, 102, 102}, {L"GRAY70", 76, 76, 76},    {L"GRAY80", 51, 51, 51},    {L"GRAY90", 25, 25, 25},
};

} // namespace

// Red goes to bits 0-7, green to 8-15 and blue to 16-23, so "CORAL" (255, 0, 128) gives
// 0x008000FF.
uint32_t ColorFromName(const std::wstring& name)
{
    for (const auto& c : kColors)
        if (name == c.name)
            return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
    // An unknown name gives the same value as "BLACK", so a caller cannot tell the two apart.
    return 0;
}
