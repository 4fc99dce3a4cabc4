// A solar collector's orientation: what a collector placed from the catalogue takes (south, 45
// degrees) where its variables lack it, and the sentence that refuses a collector without one,
// naming the collector and its page's row.

#include "document/ProjectTestSupport.h"

#include "core/LanguageText.h"
#include "core/texts/Azimuth.h"
#include "core/texts/SolarCollectorHasNo.h"
#include "core/texts/Tilt.h"
#include "document/objects/CollectorOrientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using VarList = std::vector<std::pair<std::wstring, std::wstring>>;

Vars vars(const VarList& list)
{
    Vars v;
    for (const auto& [name, value] : list)
        v.Set(name, value);
    return v;
}

struct PlacedCase {
    const char* name;
    VarList given;
    bool set;            // whether anything is set
    const wchar_t* tilt; // inclinazColl1 afterwards ("" none)
    const wchar_t* azimuth;
    const wchar_t* compass; // supOrientamento1 afterwards ("" none)
};

class PlacedCollector : public ::testing::TestWithParam<PlacedCase>
{
};

TEST_P(PlacedCollector, TakesSouthAtFortyFiveDegreesWhereItHasNoOrientation)
{
    const PlacedCase& c = GetParam();
    Vars v = vars(c.given);
    EXPECT_EQ(GivePlacedCollectorItsOrientation(v), c.set);
    auto value = [&v](const wchar_t* key) {
        const int at = v.IndexOf(key);
        return at < 0 ? std::wstring() : v.values[static_cast<size_t>(at)];
    };
    EXPECT_EQ(value(L"inclinazColl1"), c.tilt);
    EXPECT_EQ(value(L"supAngAzim1"), c.azimuth);
    EXPECT_EQ(value(L"supOrientamento1"), c.compass);
}

const PlacedCase kPlaced[] = {
    {"CatalogueCollector", {{L"GROUP", L"SOLARCOLL"}, {L"NAME", L"SOLIS F20"}}, true, L"45", L"0", L"SUD"},
    {"BlankTilt",
     {{L"GROUP", L"SOLARCOLL"}, {L"inclinazColl1", L"  "}, {L"supAngAzim1", L"-30"}},
     true,
     L"45",
     L"-30",
     L""},
    {"ItsOwnOrientationStays",
     {{L"GROUP", L"SOLARCOLL"}, {L"inclinazColl1", L"30"}, {L"supAngAzim1", L"15"}, {L"supOrientamento1", L"SUD"}},
     false,
     L"30",
     L"15",
     L"SUD"},
    {"NotACollector", {{L"GROUP", L"TANK"}}, false, L"", L"", L""},
};
INSTANTIATE_TEST_SUITE_P(Items, PlacedCollector, ::testing::ValuesIn(kPlaced),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    VarList given;
    int caption; // the row named (0: not refused)
};

class CollectorRefusal : public ::testing::TestWithParam<RefusalCase>
{
  protected:
    void SetUp() override
    {
        LanguageStrings().resize(33000);
        LanguageStrings()[txt::SolarCollectorHasNo] = L"%s lacks %s";
        LanguageStrings()[txt::Tilt] = L"Inclinazione";
        LanguageStrings()[txt::Azimuth] = L"Azimut";
    }
    projtest::StateGuard state;
};

TEST_P(CollectorRefusal, NamesTheCollectorAndTheRowToGive)
{
    const RefusalCase& c = GetParam();
    std::wstring sentence = L"stale";
    EXPECT_EQ(CollectorOrientationRefusal(vars(c.given), sentence), c.caption != 0);
    if (c.caption != 0) {
        EXPECT_EQ(sentence, L"SOLIS F20 lacks " + GetLanguageString(c.caption));
    }
}

const RefusalCase kRefusals[] = {
    {"BothGiven", {{L"NAME", L"SOLIS F20"}, {L"inclinazColl1", L"45"}, {L"supAngAzim1", L"0"}}, 0},
    {"GivenWithBlanksAround", {{L"NAME", L"SOLIS F20"}, {L"inclinazColl1", L" 30 "}, {L"supAngAzim1", L"-90"}}, 0},
    {"NoTilt", {{L"NAME", L"SOLIS F20"}, {L"supAngAzim1", L"0"}}, txt::Tilt},
    {"BlankTilt", {{L"NAME", L"SOLIS F20"}, {L"inclinazColl1", L""}, {L"supAngAzim1", L"0"}}, txt::Tilt},
    {"TiltNotANumber", {{L"NAME", L"SOLIS F20"}, {L"inclinazColl1", L"45 gradi"}, {L"supAngAzim1", L"0"}}, txt::Tilt},
    {"NoAzimuth", {{L"NAME", L"SOLIS F20"}, {L"inclinazColl1", L"45"}}, txt::Azimuth},
    {"NeitherNamesTheTilt", {{L"NAME", L"SOLIS F20"}}, txt::Tilt},
};
INSTANTIATE_TEST_SUITE_P(Items, CollectorRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
