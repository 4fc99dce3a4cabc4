#include "CatalogueTestSupport.h"
#include "LanguageTexts.h"

#include "catalogue/CatalogTables.h"
#include "catalogue/Climate.h"
#include "catalogue/Towns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace climate_test {

namespace
{

std::wstring fixture(const char* name)
{
    return Utf8ToWide(std::string(TOVRA_FIXTURES_DIR) + "/catalogue/content/" + name);
}

std::wstring series(const wchar_t* value)
{
    std::wstring text = L"(";
    for (int i = 0; i < 12; ++i)
        text += std::wstring(i ? L"," : L"") + value;
    return text + L")";
}

// Stations of IT on the square (45..46, 9..10) with Tn_med 1 (SW), 2 (SE), 3 (NW), 4 (NE); Tx_med
// only at SW and NW; V_med at SE with eleven values; a lone station in FR.
class ClimateTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(ImportClimaticData(TheCommonDb(), fixture("climatic_square_of_stations_and_a_lone_one.xml")));
    }
    std::wstring id(const wchar_t* town)
    {
        return scalar(L"SELECT id FROM solar_climaticdata WHERE town='" + std::wstring(town) + L"'");
    }
    int interpolate(float lat, float lon, const wchar_t* state, const wchar_t* quantity)
    {
        values = L"untouched";
        ids = L"untouched";
        return InterpolateClimaticValue(TheCommonDb(), lat, lon, 100.0f, state, quantity, values, ids);
    }
    std::wstring values, ids;
};

TEST_F(ClimateTest, CentreOfTheSquareAveragesItsFourStations)
{
    ASSERT_EQ(interpolate(45.5f, 9.5f, L"IT", L"Tn_med"), 0);
    EXPECT_EQ(values, series(L"2.500000"));
    // By latitude, then longitude: SW, SE, NW, NE.
    EXPECT_EQ(ids, L"(" + id(L"SW") + L"," + id(L"SE") + L"," + id(L"NW") + L"," + id(L"NE") + L")");
}

TEST_F(ClimateTest, PlaceOnAStationTakesItsSeries)
{
    ASSERT_EQ(interpolate(45.0f, 9.0f, L"IT", L"Tn_med"), 0);
    EXPECT_EQ(values, series(L"1.000000"));
    EXPECT_EQ(ids, L"(" + id(L"SW") + L")");
}

struct LookupFailure {
    const char* name;
    float lat, lon;
    const wchar_t* state;
    const wchar_t* quantity;
    const char* logPart; // the reason in the log, when one is written
};

class ClimateFailureTest : public ClimateTest, public ::testing::WithParamInterface<LookupFailure>
{
};

TEST_P(ClimateFailureTest, GivesMinusOneAndLeavesTheTexts)
{
    const LookupFailure& c = GetParam();
    EXPECT_EQ(interpolate(c.lat, c.lon, c.state, c.quantity), -1);
    EXPECT_EQ(values, L"untouched");
    EXPECT_EQ(ids, L"untouched");
    if (c.logPart) {
        EXPECT_NE(folder.log().find(c.logPart), std::string::npos) << folder.log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClimateFailureTest,
    ::testing::ValuesIn(std::vector<LookupFailure>{
        {"SingleStationInTheState", 45.7f, 4.8f, L"FR", L"Tn_med", nullptr},
        {"OnlyTwoStationsHoldTheSeries", 45.5f, 9.5f, L"IT", L"Tx_med", "needs at least three stations, 2 available"},
        {"NeighbourWithElevenValues", 45.5f, 9.5f, L"IT", L"V_med", "holds 11 monthly values"},
        {"StateWithoutStations", 45.5f, 9.5f, L"XX", L"Tn_med", nullptr},
        {"QuantityThatIsNoSeriesColumn", 45.5f, 9.5f, L"IT", L"Tn_med) FROM towns --", "unknown quantity"},
    }),
    [](const ::testing::TestParamInfo<LookupFailure>& info) { return std::string(info.param.name); });

TEST_F(ClimateTest, TownsGetTheirNineSeries)
{
    ASSERT_TRUE(ImportTowns(TheCommonDb(), fixture("towns_two_states.xml")));
    ASSERT_TRUE(ImportTownsClimaticData(TheCommonDb()));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM townsClimaticData"), L"4");
    EXPECT_EQ(scalar(L"SELECT Tn_med_PRE FROM townsClimaticData WHERE town='Centro'"), series(L"2.500000"));
    EXPECT_EQ(scalar(L"SELECT Tn_med_PRE FROM townsClimaticData WHERE town='Angolo'"), series(L"1.000000"));
    EXPECT_EQ(scalar(L"SELECT Tmed_PRE FROM townsClimaticData WHERE town='Centro'"), series(L"7.000000"));
    // A series that cannot be interpolated is empty for that town only.
    EXPECT_EQ(scalar(L"SELECT Tx_med_PRE FROM townsClimaticData WHERE town='Centro'"), L"");
    EXPECT_EQ(scalar(L"SELECT V_med_PRE FROM townsClimaticData WHERE town='Centro'"), L"");
    EXPECT_EQ(scalar(L"SELECT V_med_PRE FROM townsClimaticData WHERE town='Angolo'"), series(L"3.000000"));
    EXPECT_EQ(scalar(L"SELECT Tn_med_PRE || Radiaz_PRE FROM townsClimaticData WHERE town='Paris'"), L"");
    EXPECT_EQ(scalar(L"SELECT air_temperature || '|' || latitude || '|' || gradi_g FROM townsClimaticData WHERE "
                     L"town='Centro'"),
              L"1.0|45.5|2404.0");
    EXPECT_EQ(scalar(L"SELECT proj_temp IS NULL FROM townsClimaticData WHERE town='Borgo \"Alto\"'"), L"1");
    const std::string log = folder.log();
    EXPECT_NE(log.find("Importazione ImportTownsClimaticData - Tx_med ERROR :Centro(IT)"), std::string::npos);
    EXPECT_NE(log.find("Importazione ImportTownsClimaticData - Tn_med ERROR :Paris(FR)"), std::string::npos);
}

TEST_F(ClimateTest, StationsOfAStateAndOneStationAsAVars)
{
    std::wstring out;
    ASSERT_TRUE(GetClimaticTowns(TheCommonDb(), L"IT", out));
    EXPECT_EQ(out, L"NE\nNW\nSE\nSW\nZeta bis\n");
    Vars vars;
    ASSERT_TRUE(LoadClimaticStation(TheCommonDb(), vars, L"IT", L"NE"));
    EXPECT_EQ(vars.GetText(L"Tn_med"), L"(4,4,4,4,4,4,4,4,4,4,4,4)");
    EXPECT_EQ(vars.GetText(L"sealevel"), L"400.0");
    EXPECT_EQ(vars.GetText(L"id"), id(L"NE"));
    Vars untouched;
    EXPECT_FALSE(LoadClimaticStation(TheCommonDb(), untouched, L"IT", L"Zeta"));
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST_F(ClimateTest, DerivedTableNeedsTownsAndStations)
{
    EXPECT_FALSE(ImportTownsClimaticData(TheCommonDb()));
    EXPECT_NE(folder.log().find("Importazione ImportTownsClimaticData - DB non trovati : towns,solar_climaticdata"),
              std::string::npos);
}

struct EstimateCase {
    const char* name;
    bool batch;
    int answer;
    const char* rows;
    size_t questions;
};

class TimeEstimateTest : public ClimateTest, public ::testing::WithParamInterface<EstimateCase>
{
};

TEST_P(TimeEstimateTest, AnswerDecidesTheRestOfTheState)
{
    const EstimateCase& c = GetParam();
    const testsupport::ShippedLanguageTexts texts; // the question as an Italian user reads it
    ASSERT_TRUE(ImportTowns(TheCommonDb(), fixture("towns_many_for_time_estimate.xml")));
    BatchMode = c.batch;
    DefaultHeadlessUi().yesNoAnswer = c.answer;
    const bool ok = ImportTownsClimaticData(TheCommonDb());
    BatchMode = false;
    DefaultHeadlessUi().yesNoAnswer = IDNO;
    ASSERT_TRUE(ok);
    EXPECT_EQ(WideToUtf8(scalar(L"SELECT COUNT(*) FROM townsClimaticData WHERE state='AA'")) + "+" +
                  WideToUtf8(scalar(L"SELECT COUNT(*) FROM townsClimaticData WHERE state='BB'")),
              c.rows);
    const auto& messages = DefaultHeadlessUi().messages;
    ASSERT_EQ(messages.size(), c.questions);
    if (c.questions) {
        EXPECT_EQ(messages[0].caption, L"Attenzione");
        EXPECT_EQ(messages[0].text.rfind(L"Tempo stimato per l'importazione stato:AA \u00e8", 0), 0u);
        EXPECT_NE(messages[0].text.find(L" minuti\nVuoi continuare ?"), std::wstring::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeEstimateTest,
                         ::testing::ValuesIn(std::vector<EstimateCase>{
                             {"NoSkipsTheRestOfThatStateOnly", false, IDNO, "15+2", 1},
                             {"YesGoesOn", false, IDYES, "16+2", 1},
                             {"UnattendedRunDoesNotAsk", true, IDNO, "16+2", 0},
                         }),
                         [](const ::testing::TestParamInfo<EstimateCase>& info) {
                             return std::string(info.param.name);
                         });


// Several quantities asked at once: the same result, texts and log lines as one quantity at a
// time, whether the quantities are held by the same stations or not, fail or not, and whether the
// state has more stations than the nearest taken (extra stations on a ring around the square).
struct SeveralAtOnce {
    const char* name;
    float lat, lon;
    const wchar_t* state;
    std::vector<std::wstring> quantities;
    int ringStations;
};

void PrintTo(const SeveralAtOnce& c, std::ostream* os)
{
    *os << c.name;
}

class ClimateSeveralAtOnceTest : public ClimateTest, public ::testing::WithParamInterface<SeveralAtOnce>
{
  protected:
    // The log written since the last call, clock prefixes cut.
    std::string newLog()
    {
        const std::string log = folder.log();
        std::string added = log.substr(std::min(m_logSeen, log.size()));
        m_logSeen = log.size();
        return std::regex_replace(added, std::regex(R"(\d\d:\d\d:\d\d - )"), "");
    }
    size_t m_logSeen = 0;
};

TEST_P(ClimateSeveralAtOnceTest, GivesWhatOneAtATimeGives)
{
    const SeveralAtOnce& c = GetParam();
    for (int i = 0; i < c.ringStations; ++i) {
        // Station i on a circle of radius 2 + i / 20 degrees around the square's centre.
        const double angle = i * 0.7, radius = 2.0 + i / 20.0;
        const std::wstring value = std::to_wstring(10 + i);
        ASSERT_TRUE(db().ExecText(L"INSERT INTO solar_climaticdata (state, town, latitude, longitude, sealevel, "
                                  L"Tn_med, Tmed) VALUES ('IT', 'R" +
                                  std::to_wstring(i) + L"', " + std::to_wstring(45.5 + radius * std::sin(angle)) +
                                  L", " + std::to_wstring(9.5 + radius * std::cos(angle)) + L", 0, '" +
                                  series(value.c_str()) + L"', '" + series(L"3") + L"')"));
    }
    newLog(); // the catalogue's own lines
    std::vector<ClimaticSeries> alone;
    for (const std::wstring& q : c.quantities) {
        ClimaticSeries s;
        s.quantity = q;
        s.values = L"untouched";
        s.ids = L"untouched";
        s.result = InterpolateClimaticValue(TheCommonDb(), c.lat, c.lon, 100.0f, c.state, q, s.values, s.ids);
        alone.push_back(s);
    }
    const std::string aloneLog = newLog();

    std::vector<ClimaticSeries> together;
    for (const std::wstring& q : c.quantities) {
        together.emplace_back();
        together.back().quantity = q;
        together.back().values = L"untouched";
        together.back().ids = L"untouched";
    }
    InterpolateClimaticValues(TheCommonDb(), c.lat, c.lon, 100.0f, c.state, together);
    EXPECT_EQ(newLog(), aloneLog);
    ASSERT_EQ(together.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(WideToUtf8(alone[i].quantity));
        EXPECT_EQ(together[i].result, alone[i].result);
        EXPECT_EQ(together[i].values, alone[i].values);
        EXPECT_EQ(together[i].ids, alone[i].ids);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClimateSeveralAtOnceTest,
    ::testing::ValuesIn(std::vector<SeveralAtOnce>{
        {"SameStationsTwoQuantities", 45.5f, 9.5f, L"IT", {L"Tn_med", L"Tmed"}, 0},
        {"StationsDifferAndSomeFail", 45.4f, 9.7f, L"IT", {L"Tn_med", L"Tx_med", L"V_med", L"Tmed", L"Radiaz"}, 0},
        {"PlaceOnAStation", 45.0f, 9.0f, L"IT", {L"Tn_med", L"Tmed", L"Tx_med"}, 0},
        {"OutsideTheStations", 47.0f, 11.0f, L"IT", {L"Tn_med", L"Tmed"}, 0},
        {"LoneStationAndNoStation", 45.7f, 4.8f, L"FR", {L"Tn_med", L"Tmed"}, 0},
        {"StateWithoutStations", 45.5f, 9.5f, L"XX", {L"Tn_med"}, 0},
        {"UnknownQuantityAmongThem", 45.5f, 9.5f, L"IT", {L"Tn_med", L"Tn_med) FROM towns --", L"Tmed"}, 0},
        {"RingUpToTheNearestTaken", 45.6f, 9.4f, L"IT", {L"Tn_med", L"Tmed", L"Tx_med"}, 40},
        {"MoreStationsThanTheNearestTaken", 45.6f, 9.4f, L"IT", {L"Tn_med", L"Tmed", L"Tx_med"}, 70},
    }),
    [](const ::testing::TestParamInfo<SeveralAtOnce>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace climate_test
