// The configurator over a small catalogue of its own: element lookups, the chimney assembly of a
// one-floor configuration worked out by hand, its failures, and the rules of a connection-pipe
// chain. The wall name holds an apostrophe: every search binds its names.

#include "assembly/generation/ConfDraw.h"
#include "GenerationTestSupport.h"

#include "document/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/xchar.h>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

const std::wstring kWall = L"Parete d'acciaio";
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

class ConfDrawCatalogue : public projtest::SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        TheCommonDb().currentTable = L"elements";
        LanguageStrings().resize(24600);
        LanguageStrings()[301] = L"No element";
        LanguageStrings()[614] = L"Configuration";
        // The reasons a run cannot be made, as the English language table words them.
        LanguageStrings()[24513] = L"The base is %d mm high, less than the %d mm taken by the base element and the "
                                   L"tee's inlet: raise the base.";
        LanguageStrings()[24514] = L"The base is %d mm high: the %d mm between the base element and the tee's inlet "
                                   L"cannot be made of the catalogue's elements (allowed difference %d mm).";
        LanguageStrings()[24515] = L"The chimney of floor %d is %d mm high, less than the %d mm taken by the tee and "
                                   L"the terminal: lengthen the chimney.";
        LanguageStrings()[24516] = L"The chimney of floor %d is %d mm high, less than the %d mm taken by its fixed "
                                   L"elements: lengthen the chimney.";
        LanguageStrings()[24517] = L"The chimney of floor %d is %d mm high: the %d mm beyond its fixed elements "
                                   L"cannot be made of the catalogue's elements (allowed difference %d mm).";
        // Chimney DN 100.
        base = element(L"Base 100", L"Base", 0, L"0.1", 0.4, 0.4, L"(100)", L"(F)");
        straight1000 = element(L"Straight 1 m DN 100", L"Lineare", 0, L"0.1", 1, 1, L"(100,100)", L"(M,F)");
        straight500 = element(L"Straight 0.5 m DN 100", L"Lineare", 0, L"0.1", 0.5, 0.5, L"(100,100)", L"(M,F)");
        adjustable = element(L"Adjustable DN 100", L"Regolabile", 0, L"0.1", 0.3, 0.6, L"(100,100)", L"(M,F)");
        tee = element(L"Tee DN 100 inlet 100", L"Tee", 2, L"0.1", 0.3, 0.3, L"(100,100,100)", L"(M,F,M)", 0.15);
        tee80 = element(L"Tee DN 90 inlet 80", L"Tee", 2, L"0.09", 0.3, 0.3, L"(90,90,80)", L"(M,F,M)", 0.15);
        terminal = element(L"Terminal DN 100", L"Terminale", 4, L"0.1", 0.3, 0.3, L"(100)", L"(M)");
        bracket = element(L"Bracket DN 100", L"Fascetta", 0, L"0.14", 0.05, 0.05, L"(140)", L"(F)");
        offsetBend = element(L"Bend DN 100", L"Curva", 5, L"0.1", 0.15, 0.15, L"(100,100)", L"(M,F)");
        secondaryConnector =
            element(L"Secondary connector DN 100", L"Raccordo", 0, L"0.1", 0.2, 0.2, L"(100,100)", L"(M,F)");
        // Pipe DN 80.
        pipe1000 = element(L"Straight 1 m DN 80", L"Lineare", 0, L"0.08", 1, 1, L"(80,80)", L"(M,F)");
        pipe500 = element(L"Straight 0.5 m DN 80", L"Lineare", 0, L"0.08", 0.5, 0.5, L"(80,80)", L"(M,F)");
        placeholder = element(L"Bend DN 80", L"Curva", 5, L"0.08", 0.15, 0.15, L"(80,80)", L"(M,F)");
        elbow = element(L"Elbow DN 80", L"Gomito", 0, L"0.08", 0.15, 0.15, L"(80,80)", L"(M,F)");
        reducer = element(L"Reducer 80 to 100", L"Riduzione", 0, L"0.08", 0.1, 0.1, L"(80,100)", L"(M,F)");
        // A diameter written with a trailing zero, on a wall of its own.
        odd = AddItem({{L"GROUP", L"ELEMENTS"},
                       {L"SOLAR_TYPE", L"ELEMENTS"},
                       {L"MANUFACTURER", L"Maker"},
                       {L"NAME", L"Odd 125"},
                       {L"WALL", L"Altra"},
                       {L"TYPOLOGY", L"Lineare"},
                       {L"TYPE_ELEM", L"0"},
                       {L"DIAM_INT", L"0.1250"},
                       {L"DIAM_SEC", L"0"},
                       {L"H_MIN", L"1"},
                       {L"H_MAX", L"1"}},
                      L"elements");

        // Chimney configuration "C": base - filler - tee - filler - adjustable filler - terminal,
        // a bracket on every element of the first filler.
        chain(L"C", L"C-C",
              components(L"C", {{L"C-Base", L"Base", L"0", L"PRI"},
                                {L"C-Fill1", L"Lineare", L"1", L"PRI"},
                                {L"C-Tee", L"Tee", L"0", L"PRI"},
                                {L"C-Fill2", L"Lineare", L"1", L"PRI"},
                                {L"C-Fill3", L"Regolabile", L"1", L"PRI"},
                                {L"C-Term", L"Terminale", L"0", L"PRI"}}));
        config({{L"SOLAR_TYPE", L"ACCCOM"},
                {L"NAME-CONFIG", L"C"},
                {L"NAME", L"C-Bracket"},
                {L"COMP_PAD", L"C-Fill1"},
                {L"ACC_TYPOLOGY", L"Fascetta"},
                {L"NODO_PAD", L"1"},
                {L"NODO_ACC", L"1"},
                {L"H_ACC", L"500"}});
        // Chimney with an offset "CO": base - filler - tee - filler - bend - filler - bend - filler -
        // terminal.
        chain(L"CO", L"CO-C",
              components(L"CO", {{L"CO-Base", L"Base", L"0", L"PRI"},
                                 {L"CO-Fill1", L"Lineare", L"1", L"PRI"},
                                 {L"CO-Tee", L"Tee", L"0", L"PRI"},
                                 {L"CO-Fill2", L"Lineare", L"1", L"PRI"},
                                 {L"CO-Bend1", L"Curva", L"0", L"PRI"},
                                 {L"CO-Fill3", L"Lineare", L"1", L"PRI"},
                                 {L"CO-Bend2", L"Curva", L"0", L"PRI"},
                                 {L"CO-Fill4", L"Lineare", L"1", L"PRI"},
                                 {L"CO-Term", L"Terminale", L"0", L"PRI"}}));
        // Chimney with a secondary channel "CS2": base - filler - tee - filler - adjustable filler -
        // terminal, and from the tee's third node the secondary connector - filler - terminal.
        components(L"CS2", {{L"S-Base", L"Base", L"0", L"PRI"},
                            {L"S-Fill1", L"Lineare", L"1", L"PRI"},
                            {L"S-Tee", L"Tee", L"0", L"PRI"},
                            {L"S-Fill2", L"Lineare", L"1", L"PRI"},
                            {L"S-Fill3", L"Regolabile", L"1", L"PRI"},
                            {L"S-Term", L"Terminale", L"0", L"PRI"},
                            {L"S-SConn", L"Raccordo", L"0", L"SEC"},
                            {L"S-SFill", L"Lineare", L"1", L"SEC"},
                            {L"S-SEnd", L"Terminale", L"0", L"SEC"}});
        int s = 0;
        for (const auto& [from, pad, to] :
             std::vector<std::tuple<std::wstring, std::wstring, std::wstring>>{{L"S-Base", L"1", L"S-Fill1"},
                                                                               {L"S-Fill1", L"2", L"S-Tee"},
                                                                               {L"S-Tee", L"2", L"S-Fill2"},
                                                                               {L"S-Fill2", L"2", L"S-Fill3"},
                                                                               {L"S-Fill3", L"2", L"S-Term"},
                                                                               {L"S-Tee", L"3", L"S-SConn"},
                                                                               {L"S-SConn", L"2", L"S-SFill"},
                                                                               {L"S-SFill", L"2", L"S-SEnd"}})
            connect(L"CS2", L"S-C" + std::to_wstring(++s), from, pad, to);
        // Pipe configuration "P": straight fill - bend placeholder - straight fill - reducer.
        components(L"P", {{L"P-Fill1", L"Lineare", L"1"},
                          {L"P-Bend", L"Curva", L"0"},
                          {L"P-Fill2", L"Lineare", L"1"},
                          {L"P-Reducer", L"Riduzione", L"0", nullptr, L"CONN_DIAMETER"}});

        int errors = 0;
        ASSERT_TRUE(CreateConnectionTable(TheCommonDb(), errors));
        ASSERT_EQ(errors, 0);
        ASSERT_TRUE(CreateElementClassTable(TheCommonDb()));
        TheCommonDb().currentTable = L"elements";
    }

    int element(const std::wstring& name, const std::wstring& typology, int typeElem, const std::wstring& diameter,
                double hMin, double hMax, const std::wstring& diameters, const std::wstring& sexes, double y3 = 0)
    {
        std::wstring types = L"(FUMI";
        for (wchar_t c : diameters)
            if (c == L',')
                types += L",FUMI";
        Pairs vars = {{L"GROUP", L"ELEMENTS"},
                      {L"SOLAR_TYPE", L"ELEMENTS"},
                      {L"OBJ_TYPE", L"STANDARD"},
                      {L"MANUFACTURER", L"Maker"},
                      {L"NAME", name},
                      {L"WALL", kWall},
                      {L"TYPOLOGY", typology},
                      {L"TYPE_ELEM", std::to_wstring(typeElem)},
                      {L"DIAM_INT", diameter},
                      {L"DIAM_SEC", L"0"},
                      {L"DIAM_EXT", L"0.14"},
                      {L"H_MIN", fmt::format(L"{:g}", hMin)},
                      {L"H_MAX", fmt::format(L"{:g}", hMax)},
                      {L"SOLAR_CONNECTIONS_DIAMETER", diameters},
                      {L"SOLAR_CONNECTIONS_SEX", sexes},
                      {L"SOLAR_CONNECTIONS_TYPE", types + L")"}};
        if (y3 > 0)
            vars.push_back({L"H_Y3CONN", fmt::format(L"{:g}", y3)});
        return AddItem(vars, L"elements");
    }
    int config(Pairs vars)
    {
        vars.push_back({L"GROUP", L"CONFIG_DIS"});
        vars.push_back({L"MANUFACTURER", L"Maker"});
        return AddItem(vars, L"elements");
    }
    // A component of a configuration: its typology, whether its element repeats to fill a run
    // (DUPLIC), its channel (CANALE) and its function (COMP_FUNCTION), those two where given.
    struct Component {
        const wchar_t* name;
        const wchar_t* typology;
        const wchar_t* duplic;
        const wchar_t* channel = nullptr;
        const wchar_t* function = nullptr;
    };
    // Adds the components of configuration configName; answers their names in order.
    std::vector<std::wstring> components(const std::wstring& configName, const std::vector<Component>& parts)
    {
        std::vector<std::wstring> names;
        for (const Component& c : parts) {
            Pairs vars{
                {L"SOLAR_TYPE", L"COMPON"}, {L"NAME-CONFIG", configName}, {L"NAME", c.name}, {L"TYPOLOGY", c.typology}};
            if (c.channel)
                vars.push_back({L"CANALE", c.channel});
            vars.push_back({L"DUPLIC", c.duplic});
            if (c.function)
                vars.push_back({L"COMP_FUNCTION", c.function});
            config(vars);
            names.push_back(c.name);
        }
        return names;
    }
    // Joins node padNode of component from to node 1 of component to.
    void connect(const std::wstring& configName, const std::wstring& name, const std::wstring& from,
                 const std::wstring& padNode, const std::wstring& to)
    {
        config({{L"SOLAR_TYPE", L"CONNESS"},
                {L"NAME-CONFIG", configName},
                {L"NAME", name},
                {L"COMP_PAD", from},
                {L"NODO_PAD", padNode},
                {L"COMP_FIG", to},
                {L"NODO_FIG", L"1"}});
    }
    // Joins each component to the next, the first from its node 1, the others from node 2; the
    // connections are named prefix 1, 2, ...
    void chain(const std::wstring& configName, const std::wstring& prefix, const std::vector<std::wstring>& names)
    {
        for (size_t k = 0; k + 1 < names.size(); ++k)
            connect(configName, prefix + std::to_wstring(k + 1), names[k], k == 0 ? L"1" : L"2", names[k + 1]);
    }
    int classOf(const std::wstring& typology)
    {
        int id = 0, nodes = 0, kind = 0;
        lookups.GetTypology(typology, id, nodes, kind);
        return lookups.GetClassId(lookups.GetWallId(kWall), id);
    }
    CConfDraw oneFloor(float baseHeight, float floorHeight)
    {
        CConfDraw conf(TheCommonDb());
        conf.unattended = true;
        conf.strMethod = L"UNI EN 13384-1";
        conf.strRacc = L"Tee";
        conf.strTerm = L"Terminale";
        conf.m_hInterpiani = {baseHeight, floorHeight};
        conf.fToll = conf.fTollTT = 20;
        return conf;
    }
    Vars pipe(const std::wstring& sviluppo1, const std::wstring& sviluppo2, const std::wstring& bend)
    {
        Vars v;
        v.Set(L"CONF_DRAW_CONF_FILE", L"P");
        v.Set(L"WALL", kWall);
        v.Set(L"DIAM_INT", L"0.08");
        v.Set(L"SVILUPPO1", sviluppo1);
        v.Set(L"SVILUPPO2", sviluppo2);
        v.Set(L"CURVA_SPOST1", bend);
        v.Set(L"CONF_DRAW_CONF_TOLL_L1", L"20");
        v.Set(L"CONF_DRAW_CONF_TOLL_L2", L"20");
        return v;
    }

    // The configurator's look-ups on the fixture's catalogue.
    CConfDraw lookups{TheCommonDb()};
    int base = 0, straight1000 = 0, straight500 = 0, adjustable = 0, tee = 0, tee80 = 0, terminal = 0, bracket = 0;
    int pipe1000 = 0, pipe500 = 0, placeholder = 0, elbow = 0, reducer = 0, odd = 0, offsetBend = 0;
    int secondaryConnector = 0;
};

TEST_F(ConfDrawCatalogue, LookupsByNameAndDiameter)
{
    EXPECT_GT(lookups.GetWallId(kWall), 0);
    EXPECT_EQ(lookups.GetWallId(L"Parete d"), 0);
    int id = 7, nodes = 7, kind = 7;
    lookups.GetTypology(L"Unknown", id, nodes, kind);
    EXPECT_EQ(id + nodes + kind, 0);
    lookups.GetTypology(L"Tee", id, nodes, kind);
    EXPECT_GT(id, 0);
    EXPECT_EQ(nodes, 3);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(lookups.GetClassIdByName(tee), classOf(L"Tee"));

    double hMin = 0, y3 = 0;
    // The first element of the class with the diameter, its lengths in millimetres.
    EXPECT_EQ(lookups.FindElemento(classOf(L"Tee"), true, 100, 0, hMin, y3), tee);
    EXPECT_EQ(hMin, 300);
    EXPECT_EQ(y3, 150);
    EXPECT_EQ(lookups.FindElemento(classOf(L"Lineare"), true, 80, 0, hMin, y3), pipe1000);
    // Without the primary flag the secondary diameter is the one searched.
    EXPECT_EQ(lookups.FindElemento(classOf(L"Lineare"), false, 999, 100, hMin, y3), straight1000);
    // DIAM_SEC "0" matches any secondary diameter.
    EXPECT_EQ(lookups.FindElemento(classOf(L"Lineare"), true, 100, 150, hMin, y3), straight1000);
    EXPECT_EQ(lookups.FindElemento(classOf(L"Lineare"), true, 125, 0, hMin, y3), 0);
    // Diameters compare as numbers: a catalogue value written 0.1250 is 125 mm.
    int altra = 0, typology = 0;
    lookups.GetTypology(L"Lineare", typology, id, kind);
    altra = lookups.GetClassId(lookups.GetWallId(L"Altra"), typology);
    EXPECT_EQ(lookups.FindElemento(altra, true, 125, 0, hMin, y3), odd);

    LengthCandidates matrix;
    ASSERT_TRUE(lookups.FillMatrix(matrix, classOf(L"Lineare"), 100, 0));
    EXPECT_EQ(matrix[1].id, straight1000);
    EXPECT_EQ(matrix[1].hMin, 1000);
    EXPECT_EQ(matrix[2].id, straight500);
    EXPECT_EQ(matrix[2].hMax, 500);
    EXPECT_EQ(matrix[2].weight, 1);
    EXPECT_EQ(matrix[3].id, 0);
    EXPECT_FALSE(lookups.FillMatrix(matrix, classOf(L"Lineare"), 130, 0));
}

TEST_F(ConfDrawCatalogue, FillMatrixKeepsTwentyOneOfThirty)
{
    for (int i = 0; i < 30; ++i)
        element(L"Many " + std::to_wstring(i), L"Molti", 0, L"0.1", 1, 1, L"(100,100)", L"(M,F)");
    // The classification is rebuilt with the new typology.
    ASSERT_TRUE(TheCommonDb().ExecText(L"DROP TABLE element_class"));
    ASSERT_TRUE(CreateElementClassTable(TheCommonDb()));
    TheCommonDb().currentTable = L"elements";
    LengthCandidates matrix;
    ASSERT_TRUE(lookups.FillMatrix(matrix, classOf(L"Molti"), 100, 0));
    EXPECT_NE(matrix[21].id, 0);
}

// One floor of 3 m on a base 1.55 m high. By hand: under the tee 1550 - base 400 - tee inlet 150
// = 1000 mm, one 1 m piece (the 20 mm tolerance of the lowest run); above it 3000 - (tee 300 +
// terminal 300 - 150) = 2550 mm: 1 m, 1 m (2550 - 1000 = 1550 and 550 are not below the largest
// following minimum 500 - 20), then 550 fits the adjustable piece (300 x 1.02 <= 550 <= 600 x
// 1.02): elongation 550 / 300. Rows: base, 1 m, tee, 1 m, 1 m, adjustable, terminal.
TEST_F(ConfDrawCatalogue, OneFloorChimney)
{
    CConfDraw conf = oneFloor(1.55f, 3.0f);
    AssemblyTables t;
    int errors = -1;
    ASSERT_EQ(conf.GenerateProgetto(L"C", 100, 0, kWall, L"", t, errors), 1) << conf.failure;
    EXPECT_EQ(errors, 0);
    const std::vector<int> ids = {base, straight1000, tee, straight1000, straight1000, adjustable, terminal};
    ASSERT_EQ(t.elements.size(), ids.size());
    for (size_t e = 0; e < ids.size(); ++e) {
        EXPECT_EQ(t.elements[e].id, ids[e]) << e;
        EXPECT_EQ(t.elements[e].rotation, 0) << e;
    }
    EXPECT_EQ(t.elements[5].elongation, 550.0f / 300.0f);
    EXPECT_EQ(t.elements[1].elongation, 0);
    // Joint 1 anchors the base; each configuration joint links the first elements of its ends,
    // the second 1 m piece above the tee follows the first on the joint leaving their component.
    const std::vector<JointRow> joints = {{1, 0, 1, 1, 1}, {2, 1, 1, 2, 1}, {3, 2, 2, 3, 1}, {4, 3, 2, 4, 1},
                                          {5, 4, 2, 5, 1}, {6, 5, 2, 6, 1}, {7, 6, 2, 7, 1}};
    EXPECT_EQ(t.joints, joints);
    // The bracket (DIAM_INT 0.14 = the pieces' DIAM_EXT) on the 1 m piece under the tee.
    ASSERT_EQ(t.accessories.size(), 1u);
    EXPECT_EQ(t.accessories[0].elementRow, 1);
    EXPECT_EQ(t.accessories[0].id, bracket);
    EXPECT_EQ(t.accessories[0].connElement, 1);
    EXPECT_EQ(t.accessories[0].connAccessory, 1);
    EXPECT_EQ(t.accessories[0].hAcc, 500);
}

// The same floor with an offset of 0.65 m at 90 degrees, 1.15 m above the tee, floor 2.8 m. By
// hand: under the tee 1000 mm as before; up to the offset 1150 - (tee 300 - inlet 150) = 1000, one
// 1 m piece; across it |650| - bend 150 = 500, one 0.5 m piece; above it 2800 - 1150 - (bend 150
// - 0) = 1500, 1 m + 0.5 m. Every bend is turned by 180 degrees.
TEST_F(ConfDrawCatalogue, ChimneyWithAnOffset)
{
    CConfDraw conf = oneFloor(1.55f, 2.8f);
    conf.strCur = L"Curva";
    conf.fSpost = 0.65f;
    conf.fAltezzaHi = 1.15f;
    conf.fCurvaSpostAngle = 90;
    AssemblyTables t;
    int errors = -1;
    ASSERT_EQ(conf.GenerateProgetto(L"CO", 100, 0, kWall, L"", t, errors), 1) << conf.failure;
    EXPECT_EQ(errors, 0);
    const std::vector<int> ids = {base,        straight1000, tee,          straight1000, offsetBend,
                                  straight500, offsetBend,   straight1000, straight500,  terminal};
    ASSERT_EQ(t.elements.size(), ids.size());
    for (size_t e = 0; e < ids.size(); ++e) {
        EXPECT_EQ(t.elements[e].id, ids[e]) << e;
        EXPECT_EQ(t.elements[e].rotation, ids[e] == offsetBend ? 180 : 0) << e;
    }
    EXPECT_EQ(t.joints.size(), ids.size());
}

// Kind 2, a secondary channel: the heights 3 m and 1 m make one floor of 4 m. Under the tee 1000
// mm as before. The top run is 4000 - (tee 300 + terminal 300 - 150) = 3550, less 2000 and the
// secondary connector's 200: 1350 = 1 m (350 fits the adjustable piece) + the adjustable piece at
// 350. The secondary run is twice the fixed piece nearest to 1000 + 20 + 50 mm, the 1 m piece:
// 2 x 1 m. No element is turned in this kind.
TEST_F(ConfDrawCatalogue, SecondaryChannel)
{
    CConfDraw conf = oneFloor(1.55f, 3.0f);
    conf.nTipoConf = 2;
    conf.m_hInterpiani = {1.55f, 3.0f, 1.0f};
    AssemblyTables t;
    int errors = -1;
    ASSERT_EQ(conf.GenerateProgetto(L"CS2", 100, 100, kWall, kWall, t, errors), 1) << conf.failure;
    const std::vector<int> ids = {base,     straight1000,       tee,          straight1000, adjustable,
                                  terminal, secondaryConnector, straight1000, straight1000, terminal};
    ASSERT_EQ(t.elements.size(), ids.size());
    for (size_t e = 0; e < ids.size(); ++e) {
        EXPECT_EQ(t.elements[e].id, ids[e]) << e;
        EXPECT_EQ(t.elements[e].rotation, 0) << e;
    }
    EXPECT_EQ(t.elements[4].elongation, 350.0f / 300.0f);
    // The tee's third node carries the secondary connector.
    EXPECT_NE(std::find(t.joints.begin(), t.joints.end(), JointRow{7, 3, 3, 7, 1}), t.joints.end());

    // Three heights merge into two floors: more floors than the one tee is error 300.
    conf.m_hInterpiani = {1.55f, 3.0f, 1.0f, 1.0f};
    LanguageStrings()[300] = L"More floors than tees";
    EXPECT_EQ(conf.GenerateProgetto(L"CS2", 100, 100, kWall, kWall, t, errors), 0);
    EXPECT_EQ(conf.failure, L"More floors than tees");
    EXPECT_TRUE(t.elements.empty());
}

struct BadChimney {
    const char* name;
    std::wstring config;
    std::vector<float> heights;
    int diameter;
    std::wstring wall;
    std::wstring reason; // part of the failure text
};

class ChimneyFailure : public ConfDrawCatalogue, public ::testing::WithParamInterface<BadChimney>
{
};

// Nothing is written to the tables of a configuration that cannot be assembled; the reason says why.
TEST_P(ChimneyFailure, LeavesNoTablesAndSaysWhy)
{
    const BadChimney& b = GetParam();
    CConfDraw conf = oneFloor(1.55f, 3.0f);
    conf.m_hInterpiani = b.heights;
    AssemblyTables t;
    t.elements.push_back({99, 400, 150}); // stale contents
    int errors = 0;
    EXPECT_EQ(conf.GenerateProgetto(b.config, b.diameter, 0, b.wall, L"", t, errors), 0);
    EXPECT_TRUE(t.elements.empty());
    EXPECT_TRUE(t.joints.empty());
    EXPECT_NE(conf.failure.find(b.reason), std::wstring::npos) << conf.failure;
}

const BadChimney kBadChimneys[] = {
    {"UnknownConfiguration", L"Nope", {1.55f, 3}, 100, kWall, L"no configuration \"Nope\""},
    {"NoConfigurationName", L"", {1.55f, 3}, 100, kWall, L"CONF_FILE"},
    {"NoFloorHeight", L"C", {1.55f}, 100, kWall, L"floor height"},
    {"UnknownWall", L"C", {1.55f, 3}, 100, L"Parete", L"wall \"Parete\""},
    // The base element (400 mm) and the tee's inlet (150 mm above its foot) take 550 mm: a 500 mm
    // base is 50 mm too low, said as the base's height against those 550 mm.
    {"BaseTooLow", L"C", {0.5f, 3}, 100, kWall,
     L"The base is 500 mm high, less than the 550 mm taken by the base element and the tee's inlet: raise the base."},
    // 800 - 550 = 250 mm under the tee: the fillers there are 1 m and 0.5 m pieces.
    {"BaseThatNoPiecesClose", L"C", {0.8f, 3}, 100, kWall,
     L"The base is 800 mm high: the 250 mm between the base element and the tee's inlet cannot be made of the "
     L"catalogue's elements (allowed difference 20 mm)."},
    // Above the inlet the tee's other 150 mm and the 300 mm terminal: a 300 mm floor is 150 mm
    // shorter than they are.
    {"FloorShorterThanTeeAndTerminal", L"C", {1.55f, 0.3f}, 100, kWall,
     L"The chimney of floor 1 is 300 mm high, less than the 450 mm taken by the tee and the terminal: lengthen the "
     L"chimney."},
    // 1550 - 400 - 150 = 1000 is fine; 3100 - 450 = 2650: 2 x 1000, then 650 > 600 x 1.02 and
    // 650 - 500 = 150 is no piece: 2 x 1000 + 500 leaves 150 mm short.
    {"FloorThatNoPiecesClose", L"C", {1.55f, 3.1f}, 100, kWall,
     L"The chimney of floor 1 is 3100 mm high: the 2650 mm beyond its fixed elements cannot be made of the "
     L"catalogue's elements (allowed difference 20 mm)."},
    // No filler of DN 130: error 301 with the class.
    {"NoElementOfTheDiameter", L"C", {1.55f, 3}, 130, kWall, L"No element\n Classe:"},
    // Configuration C has one tee: the second and third floors would be left out of the chimney.
    {"MoreFloorsThanTees", L"C", {1.55f, 3, 3}, 100, kWall, L"1 tee(s) for 2 floors: floor 2 cannot be built"},
    {"FloorsAboveTheLastTee", L"C", {1.55f, 3, 3, 2.5f}, 100, kWall, L"floor 2 to 3 cannot be built"},
};

INSTANTIATE_TEST_SUITE_P(Generation, ChimneyFailure, ::testing::ValuesIn(kBadChimneys),
                         [](const auto& info) { return std::string(info.param.name); });

// --- connection-pipe chains ------------------------------------------------------------------

struct PipeCase {
    const char* name;
    bool inlet80;                   // the connector's inlet is DN 80 (else DN 100)
    std::wstring sviluppo1;         // m
    std::wstring sviluppo2;         // m
    std::wstring bend;              // CURVA_SPOST1
    std::vector<const char*> chain; // appended elements, from the connector outwards
};

class PipeChain : public ConfDrawCatalogue, public ::testing::WithParamInterface<PipeCase>
{
};

// The chain appended after the connector (element row 1): the element next to the connector joins
// its connection 2 to the connector's inlet 3, each further one its connection 2 to connection 1 of
// the element appended before it.
TEST_P(PipeChain, ElementsAndJoints)
{
    const PipeCase& c = GetParam();
    std::map<std::string, int> id = {
        {"reducer", reducer}, {"elbow", elbow}, {"pipe1000", pipe1000}, {"pipe500", pipe500}};
    AssemblyTables t;
    t.elements.push_back({c.inlet80 ? tee80 : tee, 0, 0});
    t.joints.push_back({1, 0, 1, 1, 1});
    CConfDraw conf(TheCommonDb());
    conf.unattended = true;
    Vars v = pipe(c.sviluppo1, c.sviluppo2, c.bend);
    int errors = 0;
    ASSERT_TRUE(conf.GenerateCdfConfig(v, 0, t, errors)) << conf.failure;
    ASSERT_EQ(t.elements.size(), c.chain.size() + 1);
    ASSERT_EQ(t.joints.size(), c.chain.size() + 1);
    for (size_t k = 0; k < c.chain.size(); ++k) {
        EXPECT_EQ(t.elements[k + 1].id, id[c.chain[k]]) << c.chain[k];
        EXPECT_EQ(t.elements[k + 1].elongation, 1) << c.chain[k];
        const JointRow expected{static_cast<int>(k) + 2, static_cast<int>(k) + 2, 2, static_cast<int>(k) + 1,
                                k == 0 ? 3 : 1};
        EXPECT_EQ(t.joints[k + 1], expected);
    }
}

const PipeCase kPipes[] = {
    // Segment 1: 1150 - elbow 150 = 1000, one 1 m piece; segment 2: 750 - (elbow 150 + reducer
    // 100) = 500, one 0.5 m piece; the reducer takes the DN 80 outlet of the pipe to the DN 100
    // inlet. The bend placeholder became the pipe's elbow.
    {"ReducerToALargerInlet", false, L"1.15", L"0.75", L"Gomito", {"reducer", "pipe500", "elbow", "pipe1000"}},
    // The same pipe into a DN 80 inlet: the reducer has nothing to do and is dropped, so segment
    // 2 is 650 - 150 = 500.
    {"ReducerDroppedForAnEqualInlet", true, L"1.15", L"0.65", L"Gomito", {"pipe500", "elbow", "pipe1000"}},
    // Segment 1 (0.1 m) is shorter than the elbow: its fill is carried to segment 2, whose 1250 -
    // 250 = 1000 mm go where the first straight component stood, before the elbow.
    {"ShortSegmentCarriedToTheNext", false, L"0.1", L"1.25", L"Gomito", {"reducer", "elbow", "pipe1000"}},
};

INSTANTIATE_TEST_SUITE_P(Pipes, PipeChain, ::testing::ValuesIn(kPipes),
                         [](const auto& info) { return std::string(info.param.name); });

// A component no element fits, or a segment no pieces close, stops the chain with the reason and
// leaves the tables as they were.
TEST_F(ConfDrawCatalogue, PipeChainThatCannotBeBuiltChangesNothing)
{
    struct Bad {
        std::wstring sviluppo2;
        std::wstring bend;
        const wchar_t* reason;
    };
    for (const Bad& b : {Bad{L"0.75", L"Curva lunga", L"typology \"Curva lunga\""},
                         Bad{L"0.85", L"Gomito", L"segment 2 of the connection pipe (600 mm)"}}) {
        AssemblyTables t;
        t.elements.push_back({tee, 0, 0});
        t.joints.push_back({1, 0, 1, 1, 1});
        CConfDraw conf(TheCommonDb());
        conf.unattended = true;
        Vars v = pipe(L"1.15", b.sviluppo2, b.bend);
        int errors = 0;
        EXPECT_FALSE(conf.GenerateCdfConfig(v, 0, t, errors));
        EXPECT_NE(conf.failure.find(b.reason), std::wstring::npos) << conf.failure;
        EXPECT_EQ(t.elements.size(), 1u);
        EXPECT_EQ(t.joints.size(), 1u);
    }
}

} // namespace
