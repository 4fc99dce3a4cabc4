/*
 * Feeds hand-written station tables through an in-memory row source and checks what comes back for
 * a place given as latitude y and longitude z. Control runs in a fixed order: attach the source,
 * load the stations, then ask for a place, which yields a bracketed value list and a bracketed id
 * list, or an error text. The expected value is the neighbours' mean weighted by one over
 * distance, or a station's own series when the place lies on it. Further tests reuse a first
 * interpolator's result in a second one, and check the triangle mesh and its circumcircles
 * directly.
 */
#include "core/maths/StationInterpolator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

// Station rows as a query would give them: id, latitude, longitude, height, monthly list.
class RowTable : public StationRowSource
{
  public:
    explicit RowTable(std::vector<std::vector<std::wstring>> rows) : m_rows(std::move(rows)) {}
    // The counter starts at -1, so the first call lands on row 0. With four rows the calls give
    // true four times, then false.
    bool NextRow() override { return ++m_row < static_cast<int>(m_rows.size()); }
    // Valid only after NextRow has returned true; before that m_row is -1 and would index outside
    // the vector. Column c is not checked either, so each row needs all five cells.
    std::wstring Value(unsigned c) override { return m_rows[m_row][c]; }

  private:
    std::vector<std::vector<std::wstring>> m_rows;
    int m_row = -1;
};

// std::to_wstring writes six decimals, so 10 becomes 10.000000. The count n exists so that a test
// can build a list that is not twelve long, such as kShort with 11.
std::wstring constantList(double v, int n = 12)
{
    std::wstring text = L"(";
    for (int i = 0; i < n; ++i)
        text += (i ? L"," : L"") + std::to_wstring(v);
    return text + L")";
}

// A base of 10 gives 10, 11, up to 21. As each month differs, a result that mixes up or shifts
// months cannot pass.
std::wstring rampList(double base)
{
    std::wstring text = L"(";
    for (int i = 0; i < 12; ++i)
        text += (i ? L"," : L"") + std::to_wstring(base + i);
    return text + L")";
}

// Reads a list back for numeric comparison. The text must end with a closing bracket: without one,
// find_first_of gives npos and end + 1 wraps round to 0. Empty text gives an empty vector.
std::vector<float> parseValues(const std::wstring& text)
{
    std::vector<float> out;
    // Skips the opening bracket. For "(1,2)" the items end at positions 2 and 4, and pos then
    // becomes 5, the text's length, which ends the loop.
    size_t pos = 1;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L",)", pos);
        out.push_back(std::stof(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    return out;
}

struct Query {
    std::wstring values, ids;
    bool ok = false;
    std::wstring error;
};

// Uses a fresh interpolator per call, so no state passes between queries. The table is declared
// before the interpolator, which is given its address, and so outlives it. The error text is read
// after Interpolate so that it belongs to this query.
Query run(std::vector<std::vector<std::wstring>> rows, float y, float z)
{
    RowTable table(std::move(rows));
    StationInterpolator si;
    si.Attach(&table);
    si.LoadStations();
    Query q;
    q.ok = si.Interpolate(y, z, 100.0f, q.values, q.ids);
    q.error = si.LastError();
    return q;
}

// The unit square of stations 1..4 (ids by corner), each with its own series.
std::vector<std::vector<std::wstring>> square(const std::wstring& v1, const std::wstring& v2, const std::wstring& v3,
                                              const std::wstring& v4)
{
    // Station 1 lies at (0,0), 2 at (0,1), 3 at (1,0) and 4 at (1,1), as latitude then longitude.
    // Expected ids and distances in the tests rest on this layout.
    return {{L"1", L"0", L"0", L"10", v1},
            {L"2", L"0", L"1", L"20", v2},
            {L"3", L"1", L"0", L"30", v3},
            {L"4", L"1", L"1", L"40", v4}};
}

class StationInterpolatorTest : public ::testing::Test
{
  protected:
    // Number texts here use a dot. Under a locale with a decimal comma, std::to_wstring would
    // write 10,000000, and that comma would read as a list separator.
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(StationInterpolatorTest, SquareCentreAveragesAllFourCorners)
{
    const std::wstring ten = constantList(10);
    // The centre is sqrt(0.5) from each corner, and the four corners lie on one circle, so either
    // diagonal could split the square. The place must still be joined to all four.
    Query q = run(square(ten, ten, ten, ten), 0.5f, 0.5f);
    ASSERT_TRUE(q.ok) << q.error;
    EXPECT_EQ(q.ids, L"(1,2,3,4)");
    std::wstring want = L"(";
    // The ids and the values are compared as exact text here, six decimals included. The wstring
    // conversion is needed because two wide literals cannot be added as pointers.
    for (int i = 0; i < 12; ++i)
        want += std::wstring(i ? L"," : L"") + L"10.000000";
    EXPECT_EQ(q.values, want + L")");
}

TEST_F(StationInterpolatorTest, EqualDistancesGiveThePlainMeanPerMonth)
{
    // With equal weights month 0 is (0 + 10 + 20 + 30) / 4 = 15, and each later month adds 1,
    // hence 15 + i.
    Query q = run(square(rampList(0), rampList(10), rampList(20), rampList(30)), 0.5f, 0.5f);
    ASSERT_TRUE(q.ok) << q.error;
    const std::vector<float> v = parseValues(q.values);
    ASSERT_EQ(v.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(v[i], 15.0 + i, 1e-4) << "month " << i;
}

TEST_F(StationInterpolatorTest, NeighboursAreListedByLatitudeThenLongitudeWhateverTheRowOrder)
{
    const std::wstring ten = constantList(10);
    std::vector<std::vector<std::wstring>> rows = {{L"4", L"1", L"1", L"0", ten},
                                                   {L"2", L"0", L"1", L"0", ten},
                                                   {L"3", L"1", L"0", L"0", ten},
                                                   {L"1", L"0", L"0", L"0", ten}};
    Query q = run(rows, 0.5f, 0.5f);
    ASSERT_TRUE(q.ok) << q.error;
    EXPECT_EQ(q.ids, L"(1,2,3,4)");
}

TEST_F(StationInterpolatorTest, PlaceOutsideTheHullAveragesTheStationsItIsJoinedTo)
{
    // base and pos repeat the ramps and corners passed to square, so index k stands for station k
    // + 1. They must be changed together with that call.
    const std::vector<double> base = {0, 10, 20, 30};
    const std::vector<std::pair<float, float>> pos = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    Query q = run(square(rampList(0), rampList(10), rampList(20), rampList(30)), 2.0f, 0.5f);
    ASSERT_TRUE(q.ok) << q.error;
    // The place lies beyond the edge 3-4; both of its ends are neighbours.
    ASSERT_NE(q.ids.find(L"3"), std::wstring::npos);
    ASSERT_NE(q.ids.find(L"4"), std::wstring::npos);
    // Whatever the neighbours, the result is their 1/d weighted mean.
    const std::vector<float> v = parseValues(q.values);
    ASSERT_EQ(v.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        double s = 0, w = 0;
        for (int k = 0; k < 4; ++k) {
            // Looks for the id as a substring, which works because the four ids are single digits.
            // An id like 12 would also match 1 and 2.
            if (q.ids.find(std::to_wstring(k + 1)) == std::wstring::npos)
                continue;
            // Stations 3 and 4 are both hypot(1, 0.5) = 1.118 away. If only they are neighbours,
            // month 0 is (20 + 30) / 2 = 25; stations 1 and 2, at 2.062, would pull it down.
            const double d = std::hypot(2.0 - pos[k].first, 0.5 - pos[k].second);
            s += (base[k] + i) / d;
            w += 1 / d;
        }
        EXPECT_NEAR(v[i], s / w, 1e-4) << "month " << i;
    }
}

TEST_F(StationInterpolatorTest, PlaceOnAStationTakesThatStationsOwnSeries)
{
    // The place equals station 3, where the distance is 0 and a weight of 1/d has no value. The
    // answer must therefore be that station's ramp from 20, with its id alone.
    Query q = run(square(rampList(0), rampList(10), rampList(20), rampList(30)), 1.0f, 0.0f);
    ASSERT_TRUE(q.ok) << q.error;
    EXPECT_EQ(q.ids, L"(3)");
    const std::vector<float> v = parseValues(q.values);
    ASSERT_EQ(v.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(v[i], 20.0 + i, 1e-6);
}

TEST_F(StationInterpolatorTest, PlaceOnAStationWhoseCoordinatesAreNotExactInBinary)
{
    // 45.1 read as a double is not the float 45.1f the caller passes; the place is still on it.
    std::vector<std::vector<std::wstring>> rows = {{L"7", L"45.1", L"9.3", L"0", rampList(5)},
                                                   {L"8", L"45.6", L"9.9", L"0", rampList(50)},
                                                   {L"9", L"44.8", L"10.2", L"0", rampList(80)}};
    Query q = run(rows, 45.1f, 9.3f);
    ASSERT_TRUE(q.ok) << q.error;
    EXPECT_EQ(q.ids, L"(7)");
    // The other two ramps start at 50 and 80, so even a small share of either would move the first
    // value off 5.
    EXPECT_NEAR(parseValues(q.values)[0], 5.0, 1e-6);
}

struct FailCase {
    const char* name;
    std::vector<std::vector<std::wstring>> rows;
    // Only a fragment of the message is matched, so the rest of its wording may change without
    // breaking the test.
    const wchar_t* errorPart;
};

class StationInterpolatorFailTest : public ::testing::TestWithParam<FailCase>
{
};

TEST_P(StationInterpolatorFailTest, FailsWithAReasonAndNoNumbers)
{
    // This fixture does not derive from StationInterpolatorTest, so its SetUp does not run here
    // and the locale has to be set in the body.
    std::setlocale(LC_ALL, "C");
    const FailCase& c = GetParam();
    Query q = run(c.rows, 0.5f, 0.5f);
    EXPECT_FALSE(q.ok);
    EXPECT_TRUE(q.values.empty()) << std::string(q.values.begin(), q.values.end());
    EXPECT_TRUE(q.ids.empty());
    EXPECT_NE(q.error.find(c.errorPart), std::wstring::npos);
}

const std::wstring kTen = constantList(10);
const std::wstring kShort = constantList(10, 11);

// Two rows at one position load as a single station, so three rows can still be too few. An
// eleven-value list must fail both for a neighbour and for a station lying on the place, and the
// message names the station and its count.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationInterpolatorFailTest,
    ::testing::ValuesIn(std::vector<FailCase>{
        {"NoStation", {}, L"three stations"},
        {"TwoStations", {{L"1", L"0", L"0", L"0", kTen}, {L"2", L"1", L"1", L"0", kTen}}, L"three stations"},
        {"TwoRowsAtOnePlaceCountOnce",
         {{L"1", L"0", L"0", L"0", kTen}, {L"2", L"0", L"0", L"0", kTen}, {L"3", L"1", L"1", L"0", kTen}},
         L"three stations"},
        {"NeighbourWithElevenValues", square(kTen, kTen, kShort, kTen), L"station 3 holds 11"},
        {"StationOnThePlaceWithElevenValues",
         {{L"1", L"0.5", L"0.5", L"0", kShort}, {L"2", L"0", L"1", L"0", kTen}, {L"3", L"1", L"0", L"0", kTen}},
         L"station 1 holds 11"},
    }),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(StationInterpolatorTest, SecondQueryIsNotDisturbedByTheFirst)
{
    RowTable table(square(rampList(0), rampList(10), rampList(20), rampList(30)));
    StationInterpolator si;
    si.Attach(&table);
    si.LoadStations();
    std::wstring v1, ids1, v2, ids2;
    // This place must be gone before the next query. Were it left among the points, it could
    // become a neighbour of the centre, and the point count below would be 6 instead of 5.
    ASSERT_TRUE(si.Interpolate(0.3f, 0.6f, 0, v1, ids1));
    ASSERT_TRUE(si.Interpolate(0.5f, 0.5f, 0, v2, ids2));
    EXPECT_EQ(ids2, L"(1,2,3,4)");
    EXPECT_NEAR(parseValues(v2)[0], 15.0, 1e-4);
    EXPECT_EQ(si.Points().size(), 5u); // the four stations and the last place
}

// Interpolating a second series after a first one's mesh gives what the second alone gives: with
// the same stations (the neighbours taken over, none of the first's values), other stations, another
// place, or a first query answered by a station.
struct AsCase {
    const char* name;
    std::vector<std::vector<std::wstring>> first, second;
    float firstY, firstZ, y, z;
    bool taken; // the second query takes the first's neighbours (no mesh of its own)
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure
// instead of the whole struct.
void PrintTo(const AsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// Test base. Deriving from StationInterpolatorTest keeps its locale setup.
class InterpolateAsTest : public StationInterpolatorTest, public ::testing::WithParamInterface<AsCase>
{
};

TEST_P(InterpolateAsTest, GivesWhatInterpolateGives)
{
    const AsCase& c = GetParam();
    RowTable firstRows(c.first);
    StationInterpolator first;
    first.Attach(&firstRows);
    first.LoadStations();
    std::wstring v, i;
    // The result is ignored; the call is made for the state it leaves in first, which
    // InterpolateAs draws on below.
    first.Interpolate(c.firstY, c.firstZ, 0, v, i);

    const Query alone = run(c.second, c.y, c.z);
    RowTable secondRows(c.second);
    StationInterpolator second;
    second.Attach(&secondRows);
    second.LoadStations();
    Query as;
    as.ok = second.InterpolateAs(first, c.y, c.z, 0, as.values, as.ids);
    as.error = second.LastError();
    EXPECT_EQ(as.ok, alone.ok);
    EXPECT_EQ(as.values, alone.values);
    EXPECT_EQ(as.ids, alone.ids);
    EXPECT_EQ(as.error, alone.error);
    // An empty triangle set is the sign that second built no mesh. Comparing results alone could
    // not show whether the neighbours were taken over.
    EXPECT_EQ(second.Triangles().empty(), c.taken);
}

const std::wstring kShortList = constantList(5, 11);

// Neighbours may be taken over only when the station positions and the place are the same; ids and
// series may differ, and those reported must be the second's own. A missing station, a moved one
// or another place needs a new mesh. With a short neighbour list the failure and its message must
// match too.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterpolateAsTest,
    ::testing::ValuesIn(std::vector<AsCase>{
        {"SameStationsOtherSeries", square(rampList(0), rampList(10), rampList(20), rampList(30)),
         square(rampList(5), constantList(1), rampList(-3), constantList(8)), 0.3f, 0.6f, 0.3f, 0.6f, true},
        {"SameStationsOtherIds",
         square(rampList(0), rampList(10), rampList(20), rampList(30)),
         {{L"7", L"0", L"0", L"0", rampList(1)},
          {L"8", L"0", L"1", L"0", rampList(2)},
          {L"9", L"1", L"0", L"0", rampList(3)},
          {L"6", L"1", L"1", L"0", rampList(4)}},
         0.2f, 0.3f, 0.2f, 0.3f, true},
        {"SameStationsANeighbourHoldsElevenValues", square(rampList(0), rampList(10), rampList(20), rampList(30)),
         square(rampList(0), kShortList, rampList(20), rampList(30)), 0.5f, 0.5f, 0.5f, 0.5f, true},
        {"AStationLess", square(rampList(0), rampList(10), rampList(20), rampList(30)),
         {{L"1", L"0", L"0", L"0", rampList(1)}, {L"2", L"0", L"1", L"0", rampList(2)},
          {L"3", L"1", L"0", L"0", rampList(3)}},
         0.3f, 0.6f, 0.3f, 0.6f, false},
        {"AStationMoved", square(rampList(0), rampList(10), rampList(20), rampList(30)),
         {{L"1", L"0", L"0", L"0", rampList(1)},
          {L"2", L"0", L"1", L"0", rampList(2)},
          {L"3", L"1", L"0", L"0", rampList(3)},
          {L"4", L"2", L"2", L"0", rampList(4)}},
         0.3f, 0.6f, 0.3f, 0.6f, false},
        {"AnotherPlace", square(rampList(0), rampList(10), rampList(20), rampList(30)),
         square(rampList(5), constantList(1), rampList(-3), constantList(8)), 0.3f, 0.6f, 0.7f, 0.2f, false},
        {"FirstPlaceOnAStation", square(rampList(0), rampList(10), rampList(20), rampList(30)),
         square(rampList(5), constantList(1), rampList(-3), constantList(8)), 0.0f, 1.0f, 0.0f, 1.0f, true},
    }),
    [](const ::testing::TestParamInfo<AsCase>& info) { return std::string(info.param.name); });

TEST_F(StationInterpolatorTest, ValueListsAreCutAtParenthesesAndCommas)
{
    RowTable table({{L"12", L"1.5", L"-2.25", L"300", L"( 1.5,x,,3)"}});
    StationInterpolator si;
    si.Attach(&table);
    si.LoadStations();
    ASSERT_EQ(si.Points().size(), 1u);
    const InterpPoint& p = *si.Points().begin();
    // The columns map to index, y, z and x in that order, so x carries the height and not a map
    // coordinate.
    EXPECT_EQ(p.index, 12);
    EXPECT_DOUBLE_EQ(p.y, 1.5);
    EXPECT_DOUBLE_EQ(p.z, -2.25);
    EXPECT_DOUBLE_EQ(p.x, 300);
    // Of the four items, the blank before 1.5 does no harm, x reads as 0, and the empty item is
    // dropped instead of counting as a value.
    EXPECT_EQ(p.values, (std::vector<float>{1.5f, 0.0f, 3.0f}));
}

// Delaunay property: no point lies inside the circumcircle of any triangle; every point is a
// vertex of some triangle.
TEST(StationMeshTest, RandomPointsGiveAnEmptyCircleTriangulation)
{
    // A fixed seed repeats the same points from run to run, so a failure can be reproduced.
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> lat(36.0, 47.0), lon(6.0, 18.0);
    InterpPointSet points;
    for (int i = 0; i < 51; ++i) {
        InterpPoint p(static_cast<float>(lat(gen)), static_cast<float>(lon(gen)), 0.0f);
        p.index = i + 1;
        points.insert(p);
    }
    MeshTriangleSet triangles;
    // The triangles refer to points by address. The set must outlive them, and the checks below
    // can compare addresses instead of coordinates.
    StationInterpolator::BuildMesh(points, triangles);
    ASSERT_FALSE(triangles.empty());
    std::set<const InterpPoint*> used;
    for (const MeshTriangle& t : triangles) {
        for (const InterpPoint* v : t.v) {
            used.insert(v);
            // The circle's cx goes with a point's y and its cy with z. Each corner must lie r away
            // from the centre.
            EXPECT_NEAR(std::hypot(v->y - t.cx, v->z - t.cy), t.r, 1e-3);
        }
        for (const InterpPoint& p : points) {
            if (&p == t.v[0] || &p == t.v[1] || &p == t.v[2])
                continue;
            // The small allowance keeps rounding from failing a point that lies almost on the
            // circle.
            EXPECT_GT(std::hypot(p.y - t.cx, p.z - t.cy), t.r - 1e-4) << "point " << p.index;
        }
    }
    // Addresses in a set count once however many triangles share a corner, so equal sizes mean
    // that no point was left out of the mesh.
    EXPECT_EQ(used.size(), points.size());
}

TEST(StationMeshTest, FewerThanThreePointsGiveNoTriangle)
{
    InterpPointSet points;
    points.insert(InterpPoint(0.0f, 0.0f, 0.0f));
    points.insert(InterpPoint(1.0f, 1.0f, 0.0f));
    MeshTriangleSet triangles;
    // Puts a triangle in beforehand, so the test also shows that BuildMesh empties its output when
    // there is nothing to build.
    triangles.insert(MeshTriangle());
    StationInterpolator::BuildMesh(points, triangles);
    EXPECT_TRUE(triangles.empty());
}

struct CircleCase {
    const char* name;
    float p[3][2]; // (y, z) of the three vertices
    double cx, cy, r;
};

class CircumCircleTest : public ::testing::TestWithParam<CircleCase>
{
};

TEST_P(CircumCircleTest, CentreAndRadius)
{
    const CircleCase& c = GetParam();
    InterpPoint a(c.p[0][0], c.p[0][1], 0), b(c.p[1][0], c.p[1][1], 0), d(c.p[2][0], c.p[2][1], 0);
    MeshTriangle t(&a, &b, &d);
    EXPECT_NEAR(t.cx, c.cx, 1e-5);
    EXPECT_NEAR(t.cy, c.cy, 1e-5);
    EXPECT_NEAR(t.r, c.r, 1e-5);
    // r2 is the squared radius enlarged by one part in a million: for r = 3 it is 9.000009.
    EXPECT_NEAR(t.r2, c.r * c.r * 1.000001, 1e-5);
}

// The general centre (0.25, 2) is sqrt(4.0625) from all three corners. An edge of equal z has a
// bisector whose slope would divide by zero, so it is tried in both positions. Three points in
// line have no circumcircle; the expected circle spans them, y from 0 to 6 giving centre 3 and
// radius 3.
INSTANTIATE_TEST_SUITE_P(Cases, CircumCircleTest,
                         ::testing::ValuesIn(std::vector<CircleCase>{
                             {"GeneralTriangle", {{0, 0}, {2, 1}, {0, 4}}, 0.25, 2.0, std::hypot(0.25, 2.0)},
                             {"FirstEdgeOfEqualZ", {{0, 0}, {2, 0}, {0, 2}}, 1.0, 1.0, std::sqrt(2.0)},
                             {"SecondEdgeOfEqualZ", {{0, 0}, {0, 2}, {2, 2}}, 1.0, 1.0, std::sqrt(2.0)},
                             {"AllOfEqualZ", {{0, 3}, {2, 3}, {6, 3}}, 3.0, 3.0, 3.0},
                         }),
                         [](const ::testing::TestParamInfo<CircleCase>& info) { return std::string(info.param.name); });

} // namespace
