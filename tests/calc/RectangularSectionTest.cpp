// Rectangular sections from the catalogue through the flue driver into the calculation library: a
// catalogue whose connecting pipes and chimney module are rectangular (none of the shipped items
// is), placed in the ready sample in the place of its round pipe and module, calculated with the
// real library. The section is worked out here by hand, a x b: its area a b and hydraulic diameter
// 4 a b / (2 (a + b)) = 2 a b / (a + b); the driver takes the first pipe model whose area reaches the
// appliance's spigot less the tolerance, and the library's density, velocity, Reynolds number and
// friction factor of each element follow from that section.

#include "ProgramContext.h"
#include "CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/FlueDriver.h"
#include "calc/drivers/FlueLibrary.h"
#include "catalogue/Items.h"
#include "solver/api/Dravix.h"

#include "FlueHandBalance.h"

#include <cwchar>
#include <string>
#include <vector>

namespace
{

using namespace projtest;
using namespace calctest;

constexpr int kPipe = 2;    // the sample's connecting pipe
constexpr int kChimney = 3; // its chimney module

struct Side {
    double a, b; // m
};

struct RectangularRow {
    const char* name;
    std::vector<Side> pipeModels; // the generic pipe's models, in catalogue order
    Side chosenPipe;              // the first whose a b reaches 0.9 pi 0.08^2 / 4 = 0.004524 m2
    Side chimney;
};

void PrintTo(const RectangularRow& row, std::ostream* os)
{
    *os << row.name;
}

std::wstring mm(double metres)
{
    return std::to_wstring(static_cast<int>(metres * 1000 + 0.5));
}

std::wstring nameOf(const wchar_t* kind, const Side& s)
{
    return std::wstring(kind) + L" " + mm(s.a) + L"x" + mm(s.b);
}

class RectangularSections : public ShippedCatalogueTest, public ::testing::WithParamInterface<RectangularRow>
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystemFull.tovra").wstring()));
        sub = doc.subProjects[0].get();
        for (SolarObject* item : sub->items)
            byId[item->id] = item;
        ASSERT_TRUE(byId.count(kPipe) && byId.count(kChimney));
    }

    // A rectangular item made from the catalogue set of a placed item: its section replaced by a x b
    // (the outer one a millimetre wider), added to the catalogue under name and maker "Rettangoli" in
    // the series of that name (one series a row: the catalogue lasts the whole suite).
    int addRectangular(const Vars& from, const std::wstring& name, const Side& s, const std::wstring& series)
    {
        Vars vars(from);
        for (const wchar_t* drop : {L"ID", L"DIAM_INT", L"DIAM_EXT", L"QUERY_NAME"})
            vars.Remove(drop);
        vars.Set(L"NAME", name);
        vars.Set(L"MANUFACTURER", L"Rettangoli");
        vars.Set(L"SERIE", series);
        vars.Set(L"SHAPE_INT", L"RECT");
        vars.Set(L"A_INT", std::to_wstring(s.a));
        vars.Set(L"B_INT", std::to_wstring(s.b));
        vars.Set(L"RADIUS_INT", L"0");
        vars.Set(L"SHAPE_EXT", L"RECT");
        vars.Set(L"A_EXT", std::to_wstring(s.a + 0.001));
        vars.Set(L"B_EXT", std::to_wstring(s.b + 0.001));
        vars.Set(L"RADIUS_EXT", L"0");
        DbResult last;
        EXPECT_TRUE(last.QueryBound(L"SELECT MAX(objid) FROM objects", {}));
        const int objid = std::stoi(WideToUtf8(last.GetValue(0))) + 1;
        for (size_t i = 0; i < vars.names.size(); ++i)
            EXPECT_TRUE(TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,?,?)",
                                                {std::to_wstring(objid), vars.names[i], vars.values[i]}));
        return objid;
    }

    double calculated(int id, const std::wstring& name)
    {
        const std::wstring text = Vars(*sub->resultMaps[0].Find(id)).Get(name, L"");
        EXPECT_FALSE(text.empty()) << id << " " << WideToUtf8(name);
        return std::wcstod(text.c_str(), nullptr);
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    std::map<int, SolarObject*> byId;
};

TEST_P(RectangularSections, AreaHydraulicDiameterAndVelocityAreTheSectionsByHand)
{
    const RectangularRow& row = GetParam();
    // The catalogue: the pipe models, then the chimney module.
    const std::wstring series = Utf8ToWide(row.name);
    for (const Side& s : row.pipeModels)
        addRectangular(byId[kPipe]->varsDbObj, nameOf(L"Canale", s), s, series);
    const int chimney =
        addRectangular(byId[kChimney]->varsDbObj, nameOf(L"Camino", row.chimney), row.chimney, series);

    // The designer's choice: the module itself, and for the pipe the generic item of the range
    // (the driver picks its model).
    ASSERT_TRUE(LoadObjectVars(TheCommonDb(), byId[kChimney]->varsDbObj, chimney));
    Vars& pipe = byId[kPipe]->varsDbObj;
    pipe.Set(L"NAME", GetLanguageString(880));
    pipe.Set(L"MANUFACTURER", L"Rettangoli");
    pipe.Set(L"QUERY_NAME", L"SELECT DISTINCT(objid) FROM objects WHERE varname='SERIE' AND varvalue='" + series +
                                L"' INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND "
                                L"varvalue='PYRX_CONN_PIPE'");

    ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    ASSERT_TRUE(CalcoloPyrx(sub, testsupport::ProgramContext(), DravixFlueLibrary(AppFolder())));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    EXPECT_EQ(Vars(*sub->inputMaps[0].Find(kPipe)).Get(L"NAME", L""), nameOf(L"Canale", row.chosenPipe));

    // Load case 1, full load: 0.0115 kg/s of natural gas flue gas at 9 % CO2, Milan at 122 m, 15 degC.
    const std::wstring c = L"_C1";
    fluehand::Design site;
    site.altitude = 122, site.airTemperature = 288.15;
    const double M = fluehand::methaneFlueGasMolarMass(0.09);
    for (const auto& [id, s] : {std::pair{kPipe, row.chosenPipe}, std::pair{kChimney, row.chimney}}) {
        SCOPED_TRACE(id);
        const double area = s.a * s.b;
        const double hydraulic = 2.0 * s.a * s.b / (s.a + s.b);
        const double density = fluehand::outsidePressure(site) / (8314.0 / M * calculated(id, L"CALC_TFMED" + c));
        const double velocity = 0.0115 / (density * area);
        const double reynolds = density * velocity * hydraulic / calculated(id, L"CALC_MU" + c);
        EXPECT_NEAR(calculated(id, L"CALC_QMASS" + c), 0.0115, 1e-6);
        EXPECT_NEAR(calculated(id, L"CALC_RO" + c), density, 0.003 * density);
        EXPECT_NEAR(calculated(id, L"CALC_VMED" + c), velocity, 0.005 * velocity);
        EXPECT_NEAR(calculated(id, L"CALC_REY" + c), reynolds, 0.005 * reynolds);
        const double psi = fluehand::colebrookWhite(reynolds, 0.001, hydraulic);
        EXPECT_NEAR(calculated(id, L"CALC_PSI" + c), psi, 0.01 * psi);
        // At the outlet, the gas at its outlet temperature through the same section.
        const double outlet =
            0.0115 / (fluehand::outsidePressure(site) / (8314.0 / M * calculated(id, L"CALC_TFOUT" + c)) * area);
        EXPECT_NEAR(calculated(id, L"CALC_VOUT" + c), outlet, 0.005 * outlet);
    }
}

const RectangularRow kRows[] = {
    // One model: taken. Pipe 60 x 90 mm: 0.0054 m2, D_h 0.072 m; module 100 x 150 mm: 0.015 m2,
    // D_h 0.12 m.
    {"OnePipeModelAndAWideModule", {{0.06, 0.09}}, {0.06, 0.09}, {0.10, 0.15}},
    // 50 x 80 mm (0.0040 m2) is short of 0.004524 m2, 50 x 100 mm (0.0050 m2) reaches it (its first
    // side squared, 0.0025 m2, would not, nor would 60 x 120 mm's); module 150 x 100 mm: 0.015 m2.
    {"FirstPipeModelLargeEnough", {{0.05, 0.08}, {0.05, 0.10}, {0.06, 0.12}}, {0.05, 0.10}, {0.15, 0.10}},
};

INSTANTIATE_TEST_SUITE_P(Catalogue, RectangularSections, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RectangularRow>& info) { return std::string(info.param.name); });

} // namespace
