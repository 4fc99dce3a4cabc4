// ExecuteSolver through libDravix.so for the norms of several appliances on several floors
// (EN 13384-2) and of collective flues (UNI 10640, UNI 10641): the caller's result and object
// sets receive every case, every generator's verifications and the elements' calculated values.

#include "solver/api/Dravix.h"

#include "core/Strings.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/SolverTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Drvx_AP::CDravix_AP;

std::wstring peek(const Vars& v, const std::wstring& name)
{
    const int i = v.IndexOf(name);
    return i >= 0 ? v.values[i] : std::wstring();
}

struct NormRow {
    const char* name;
    const char* fixture;
    int floors;
    int perFloor;
    bool collectors;
    const wchar_t* cases;
};

void PrintTo(const NormRow& row, std::ostream* os)
{
    *os << row.name;
}

const NormRow kRows[] = {
    {"EN13384_2TwoFloorsTwoBoilers", "en13384_2/two_floors_two_boilers_balanced.xml", 2, 2, true, L"10"},
    {"EN13384_2PositivePressure", "en13384_2/two_floors_two_fan_boilers_positive_pressure.xml", 2, 2, true, L"10"},
    {"UNI10640ThreeFloors", "uni10640/three_floors_unbalanced.xml", 3, 1, false, L"4"},
    {"UNI10641ThreeFloors", "uni10641/three_floors_unbalanced.xml", 3, 1, false, L"4"},
};

class NormsApi : public ::testing::TestWithParam<NormRow>
{
  protected:
    void SetUp() override { ASSERT_EQ(CDravix_AP::InitSolver(m_folder.folder() + L"Run1"), 1); }
    solvertest::TempFolder m_folder;
    Drvx_AP::VarsMap m_objects;
    Vars m_results;
};

TEST_P(NormsApi, ResultsLandInTheCallersSets)
{
    const NormRow& row = GetParam();
    XmlTree tree;
    ASSERT_TRUE(tree.Load(Utf8ToWide(solvertest::FixturePath(row.fixture))));
    ASSERT_EQ(CDravix_AP::SetXmlTree(&tree), 1);
    tree.Free();
    ASSERT_EQ(CDravix_AP::SetSolutore(), 1);
    std::vector<int> ids = {0, 20, 21, 22, 23};
    for (int f = 1; f <= row.floors; ++f) {
        ids.push_back(100 + f);
        for (int s = 1; s <= row.perFloor; ++s)
            for (int part : {0, 1, 2})
                if (part < 2 || row.collectors)
                    ids.push_back(1000 * f + 10 * s + part);
    }
    for (int id : ids)
        m_objects.Set(id, Vars());
    ASSERT_EQ(CDravix_AP::AllocSolver(L"SI"), 1);
    ASSERT_EQ(CDravix_AP::ExecuteSolver(&m_results, &m_objects), 1);

    EXPECT_EQ(peek(m_results, L"NUM_CASI"), row.cases);
    EXPECT_EQ(peek(m_results, L"NUM_PIANI"), std::to_wstring(row.floors));
    const int cases = std::stoi(WideToUtf8(row.cases));
    const int entries = row.floors * row.perFloor;
    for (int c = 1; c <= cases; ++c) {
        for (int k = 1; k <= entries; ++k) {
            const std::wstring S = L"_C" + std::to_wstring(c) + L"_V" + std::to_wstring(k);
            EXPECT_FALSE(peek(m_results, L"STATOGEN" + S).empty()) << WideToUtf8(S);
            // Every verification is written, empty where the case does not verify it.
            for (const wchar_t* table : {L"VERPRESS", L"VERTEMP", L"VERVELOC", L"VERPRESG", L"VERPRCDF"})
                EXPECT_GE(m_results.IndexOf(table + S), 0) << WideToUtf8(table + S);
        }
    }
    // Full load verifies the draught of every generator.
    for (int k = 1; k <= entries; ++k) {
        EXPECT_FALSE(peek(m_results, L"VERPRESS_C1_V" + std::to_wstring(k)).empty()) << k;
        EXPECT_FALSE(peek(m_results, L"VERPRESS_C1_V" + std::to_wstring(k) + L"_VALID").empty()) << k;
    }
    EXPECT_TRUE(m_results.IndexOf(L"VER_GLOBALE") >= 0);
    for (int f = 1; f <= row.floors; ++f) {
        const Vars* chimney = m_objects.Find(100 + f);
        ASSERT_NE(chimney, nullptr);
        EXPECT_GT(std::wcstod(peek(*chimney, L"CALC_TFIN_C1").c_str(), nullptr), 273.15) << f;
        EXPECT_GT(std::wcstod(peek(*chimney, L"CALC_QMASS_C1").c_str(), nullptr), 0.0) << f;
    }
    EXPECT_GE(solvertest::ReadLines(m_folder.path() / "Run1_approx.txt").size(), 2u * cases);
}

INSTANTIATE_TEST_SUITE_P(Norms, NormsApi, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
