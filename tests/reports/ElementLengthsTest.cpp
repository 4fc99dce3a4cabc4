// The lengths a flue calculation used for an element, as the report's drawing labels it.

#include "core/Globals.h"
#include "core/Vars.h"
#include "reports/report/ElementLengths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

struct LengthsCase {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> values;
    std::wstring text;
};

void PrintTo(const LengthsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ElementLengthsTest : public ::testing::TestWithParam<LengthsCase>
{
  protected:
    // The language table of this program gives no separators: the plain form ("12.00").
    void SetUp() override
    {
        m_saved = LanguageStrings();
        LanguageStrings().clear();
    }
    void TearDown() override { LanguageStrings() = m_saved; }

  private:
    std::vector<std::wstring> m_saved;
};

TEST_P(ElementLengthsTest, LabelsTheLengthsCalculated)
{
    Vars values;
    for (const auto& [name, value] : GetParam().values)
        values.Set(name, value);
    EXPECT_EQ(CalculatedLengthsText(values), GetParam().text);
}

const LengthsCase kLengths[] = {
    // A chimney module calculated 12 m high, whatever size the drawn module has: a straight rise
    // is its height alone.
    {"ChimneyCalculatedTwelveMetresHigh", {{L"SVILUPPO", L"12"}, {L"ALTEZZA", L"12"}}, L"H 12.00 m"},
    // A connecting pipe of 1.5 m developed length rising 1 m: both figures.
    {"ConnectingPipeWithItsRise", {{L"SVILUPPO", L"1.5"}, {L"ALTEZZA", L"1"}}, L"L 1.50 m, H 1.00 m"},
    // A horizontal run: its length alone.
    {"HorizontalPipe", {{L"SVILUPPO", L"2.25"}, {L"ALTEZZA", L"0"}}, L"L 2.25 m"},
    {"Base", {{L"ALTEZZA_BASE", L"0.55"}, {L"ALTEZZA", L"3"}}, L"H 0.55 m"},
    {"FlexibleLiner", {{L"LENGTH", L"8"}}, L"L 8.00 m"},
    // An appliance's own height is no calculated length.
    {"ApplianceWithItsSize", {{L"ALTEZZA", L"0.85"}, {L"NAME", L"Caldaia"}}, L""},
    {"NothingGiven", {}, L""},
};

INSTANTIATE_TEST_SUITE_P(Elements, ElementLengthsTest, ::testing::ValuesIn(kLengths),
                         [](const ::testing::TestParamInfo<LengthsCase>& info) { return std::string(info.param.name); });

} // namespace
