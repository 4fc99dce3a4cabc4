// The range a value is checked against follows from its name and from the group of the item that
// holds it, call after call: a name met before under one group, in one writing of its case, is
// judged afresh under the next item's group and in any case.

#include "core/PhysicalRanges.h"

#include "core/Strings.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A chimney's height is at least 1 cm; a connecting pipe's may be 0 (a boiler straight on the
// chimney); other kinds of item have no range for the name.
const char kChimney[] = "is outside its range (a length from 0.01 m to 500 m)";
const char kPipe[] = "is outside its range (a length from 0 m to 500 m)";

struct Check {
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* group;
    const char* text; // "" when the value passes
};

// In this order: each name comes back under another group or case after it was checked once.
const Check kChecks[] = {
    {L"ALTEZZA", L"0.005", L"PYRX_CONN_PIPE", ""},
    {L"ALTEZZA", L"0.005", L"PYRX_CHIMNEY", kChimney},
    {L"altezza", L"0.005", L"PYRX_CHIMNEY", kChimney},
    {L"Altezza", L"0.005", L"PYRX_CONN_PIPE", ""},
    {L"ALTEZZA", L"-1", L"PYRX_CONN_PIPE", kPipe},
    {L"ALTEZZA", L"-1", L"FUEL", ""},
    {L"altezza", L"-1", L"PYRX_COLLECTOR", kPipe},
    {L"ALTEZZA", L"0.005", L"PYRX_CHIMNEY", kChimney},
    {L"AltezzA", L"0.005", L"PYRX_CHIMNEY", kChimney},
    {L"AltezzA", L"-1", L"PYRX_CONN_PIPE", kPipe},
    // Names the rule's name starts or ends within are other names.
    {L"ALTEZZ", L"-1", L"PYRX_CHIMNEY", ""},
    {L"ALTEZZA1", L"-1", L"PYRX_CHIMNEY", ""},
    {L"XALTEZZA", L"-1", L"PYRX_CHIMNEY", ""},
    // A name completed by a word: only the words of its rule.
    {L"TEMP_FUMI_MAX", L"1", L"BOILER", "is outside its range"},
    {L"temp_fumi_max", L"1", L"BOILER", "is outside its range"},
    {L"Temp_Fumi_Max", L"1", L"BOILER", "is outside its range"},
    {L"TEMP_FUMI_MEAN", L"1", L"BOILER", ""},
    {L"TEMP_FUMI_", L"1", L"BOILER", ""},
};

// The name with the case of each letter turned over ("Altezza": "aLTEZZA").
std::wstring caseTurned(const std::wstring& name)
{
    std::wstring out = name;
    for (wchar_t& ch : out)
        ch = ch >= L'a' && ch <= L'z' ? ch - L'a' + L'A' : ch >= L'A' && ch <= L'Z' ? ch - L'A' + L'a' : ch;
    return out;
}

TEST(PhysicalRanges, ANameMetBeforeIsJudgedByTheGroupAndValueOfEachCheck)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (const Check& c : kChecks) {
            // The second pass writes the names in the other case: some never checked before.
            const std::wstring name = pass == 0 ? std::wstring(c.name) : caseTurned(c.name);
            const std::string text = WideToUtf8(CheckPhysicalValue(name, c.value, c.group, nullptr));
            SCOPED_TRACE(WideToUtf8(name + L" = " + c.value + L" in " + c.group));
            if (!*c.text)
                EXPECT_EQ(text, "");
            else
                EXPECT_NE(text.find(c.text), std::string::npos) << text;
        }
        // Thousands of names no rule knows, as a hostile file may hold, between the two passes:
        // the names after them are judged as before.
        for (int i = 0; i < 10000 && pass == 0; ++i)
            EXPECT_EQ(CheckPhysicalValue(L"NAME_" + std::to_wstring(i), L"-1", L"PYRX_CHIMNEY", nullptr), L"");
    }
}

} // namespace

namespace
{

// Whether a value is read as one number with a range, so that an empty one would be read as 0:
// by its name, the group of its item and, for a duct's section, its shape.
struct ReadAsNumber {
    const wchar_t* name;
    const wchar_t* group;
    const wchar_t* shape; // SHAPE_INT of the item; nullptr: none
    bool read;
};

const ReadAsNumber kReadAsNumber[] = {
    {L"TEMP_EDIFICIO", L"BUILDING", nullptr, true},
    {L"temp_edificio", L"BUILDING", nullptr, true},
    {L"TEMP_EDIFICIO", L"LOAD_ACS", nullptr, false}, // no range outside a building
    {L"numColl1", L"SOLARCOLL", nullptr, true},
    {L"numColl", L"SOLARCOLL", nullptr, false}, // its rule takes a number after the name
    {L"gennaio", L"LOAD_ACS", nullptr, true},
    {L"ALTEZZA_BASE", L"PYRX_BASE", nullptr, true},
    {L"INT_DIAMETER", L"TUBAZIONE", nullptr, true},
    {L"NAME", L"TUBAZIONE", nullptr, false},
    // Lists and a simulation's table are no one number: an empty one is the calculation's to read.
    {L"LIST_QTY", L"BOILER_TARQ", nullptr, false},
    {L"FRACTION", L"FUEL", nullptr, false},
    {L"PARAMETER", L"", nullptr, false},
    // A number or a formula the engine evaluates.
    {L"PARAMETER_UA", L"SIM_COMPONENT", L"Room", true},
    // A rectangular duct's side, only where its section is rectangular.
    {L"A_INT", L"PYRX_CHIMNEY", L"RECT", true},
    {L"A_INT", L"PYRX_CHIMNEY", L"CIRC", false},
    {L"NUMGEN", L"BOILER", nullptr, true},
};

TEST(PhysicalRanges, AValueIsReadAsANumberByItsNameGroupAndShape)
{
    for (const ReadAsNumber& c : kReadAsNumber) {
        const std::wstring shape = c.shape ? c.shape : L"";
        const ItemValueLookup item = [&shape](const wchar_t* name) {
            const std::wstring n = name;
            return n == L"SHAPE_INT" || n == L"TOVRA_MODEL" ? shape : std::wstring();
        };
        SCOPED_TRACE(WideToUtf8(std::wstring(c.name) + L" in " + c.group + L" " + shape));
        EXPECT_EQ(IsReadAsNumber(c.name, c.group, item), c.read);
    }
    // An empty value of such a name is no fault of its range (FindPhysicalFault, as a window's
    // cell checks it), but its own fault where a run reads it.
    EXPECT_FALSE(FindPhysicalFault(L"TEMP_EDIFICIO", L"", L"BUILDING", nullptr).Found());
    EXPECT_EQ(EmptyNumberFault().kind, PhysicalFault::Kind::Empty);
    EXPECT_EQ(WideToUtf8(EmptyNumberFault().text), "is empty: a number is required");
}

// A value read as a number that has no range of its own (a stored result a report prints): read
// whole as every number a file holds, or refused for what it is.
struct NumberText {
    const char* name;
    const wchar_t* value;
    PhysicalFault::Kind kind;
};

const NumberText kNumberTexts[] = {
    {"Whole", L"3", PhysicalFault::Kind::None},
    {"WithBlanksAround", L" 0.716 ", PhysicalFault::Kind::None},
    {"Exponent", L"7.38227e+07", PhysicalFault::Kind::None},
    {"NegativeWithinSinglePrecision", L"-3.4e38", PhysicalFault::Kind::None},
    {"Empty", L"", PhysicalFault::Kind::Empty},
    {"Blank", L" \t", PhysicalFault::Kind::Empty},
    {"DecimalComma", L"0,7", PhysicalFault::Kind::NotANumber},
    {"Hexadecimal", L"0x3", PhysicalFault::Kind::NotANumber},
    {"WithAUnit", L"3 m", PhysicalFault::Kind::NotANumber},
    {"TwoNumbers", L"1 2", PhysicalFault::Kind::NotANumber},
    {"NaN", L"NaN", PhysicalFault::Kind::NotHeld},
    {"Infinite", L"-inf", PhysicalFault::Kind::NotHeld},
    // 3.4e38 is about what single precision holds (3.40282e38); 1e39 is beyond it.
    {"BeyondSinglePrecision", L"1e39", PhysicalFault::Kind::NotHeld},
};

class NumberFault : public ::testing::TestWithParam<NumberText>
{
};

TEST_P(NumberFault, IsWhatTheTextIs)
{
    EXPECT_EQ(FindNumberFault(GetParam().value).kind, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberFault, ::testing::ValuesIn(kNumberTexts),
                         [](const ::testing::TestParamInfo<NumberText>& info) { return std::string(info.param.name); });

} // namespace
