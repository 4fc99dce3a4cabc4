// The DXF-to-COLLADA conversion: segments from lines, arcs, circles and lightweight polylines,
// the COLLADA text it writes, and the model read back from it.

#include "assembly/DxfImport.h"
#include "assembly/LineModelReadBack.h"
#include "AssemblyTestSupport.h"
#include "core/Xml.h"
#include "document/model/ColladaReader.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace
{

using namespace assemblytest;

// A DXF text: extents (when given), a LAYER table and the entities (group code / value lines).
std::string Dxf(const std::vector<std::string>& layerNames, const std::string& entities, double extX = 0,
                double extY = 0)
{
    std::string text = "0\nSECTION\n2\nHEADER\n";
    if (extX > 0 || extY > 0)
        text += "9\n$EXTMIN\n10\n0.0\n20\n0.0\n30\n0.0\n9\n$EXTMAX\n10\n" + std::to_string(extX) + "\n20\n" +
                std::to_string(extY) + "\n30\n0.0\n";
    text += "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" + std::to_string(layerNames.size()) + "\n";
    for (const std::string& name : layerNames)
        text += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    return text;
}

std::string Line(const std::string& layer, double x1, double y1, double x2, double y2)
{
    return "0\nLINE\n8\n" + layer + "\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n30\n0.0\n11\n" +
           std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n31\n0.0\n";
}

// A LINE with its ends' heights (group codes 30 and 31).
std::string Line3(const std::string& layer, double x1, double y1, double z1, double x2, double y2, double z2)
{
    return "0\nLINE\n8\n" + layer + "\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n30\n" +
           std::to_string(z1) + "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n31\n" +
           std::to_string(z2) + "\n";
}

std::string LwPolyline(int flags, const std::vector<std::array<double, 3>>& vertices)
{
    std::string text =
        "0\nLWPOLYLINE\n8\n0\n90\n" + std::to_string(vertices.size()) + "\n70\n" + std::to_string(flags) + "\n";
    for (const auto& v : vertices)
        text +=
            "10\n" + std::to_string(v[0]) + "\n20\n" + std::to_string(v[1]) + "\n42\n" + std::to_string(v[2]) + "\n";
    return text;
}

struct DxfImportTest : SubProjectFixture {
    std::filesystem::path dxf() const { return app.path() / "part.dxf"; }
    std::filesystem::path dae() const { return app.path() / "part.dae"; }
    // Converts text; the segments of each written geometry, by geometry id, in mm.
    std::map<std::string, std::vector<std::array<double, 6>>> Convert(const std::string& text)
    {
        std::ofstream(dxf(), std::ios::binary) << text;
        std::wstring error;
        EXPECT_TRUE(ConvertDxfToDae(dxf().wstring(), L"", error)) << WideToUtf8(error);
        std::map<std::string, std::vector<std::array<double, 6>>> out;
        XmlTree tree;
        const std::string xml = projtest::ReadFile(dae());
        if (!tree.Parse(xml.data(), static_cast<int>(xml.size())))
            return out;
        XmlNode* geometries = XmlNode::FindChild(tree.root, L"library_geometries");
        for (XmlNode* g = XmlNode::FirstChild(geometries); g; g = XmlNode::Next(g)) {
            if (!XmlNode::IsElement(g))
                continue;
            XmlNode* source = XmlNode::FindChild(XmlNode::FindChild(g, L"mesh"), L"source");
            std::istringstream values(WideToUtf8(XmlNode::GetText(XmlNode::FindChild(source, L"float_array"))));
            auto& list = out[WideToUtf8(XmlNode::GetAttribute(g, "id"))];
            std::array<double, 6> s;
            while (values >> s[0] >> s[1] >> s[2] >> s[3] >> s[4] >> s[5])
                list.push_back(s);
        }
        tree.Free();
        return out;
    }
};

TEST_F(DxfImportTest, OneLineGivesOneGeometryWrittenAsTheModelReaderExpects)
{
    Convert(Dxf({"0"}, Line("0", 0, 0, 10, 0)));
    const std::string xml = projtest::ReadFile(dae());
    EXPECT_NE(xml.find("version=\"1.5.0\""), std::string::npos);
    EXPECT_NE(xml.find("<unit meter=\"0.001\" name=\"millimeter\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<up_axis>Z_UP</up_axis>"), std::string::npos);
    EXPECT_NE(xml.find("<geometry id=\"line-0\">"), std::string::npos);
    EXPECT_NE(xml.find("count=\"6\">0.000000 0.000000 0.000000 10.000000 0.000000 0.000000 </float_array>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<accessor count=\"2\" source=\"#line-0-position-array\" stride=\"3\">"), std::string::npos);
    EXPECT_NE(xml.find("<p>0 1</p>"), std::string::npos);
    EXPECT_NE(xml.find("<node id=\"line-0-scene\" name=\"line-0-scene\" layer=\"L0\">"), std::string::npos);
    EXPECT_NE(xml.find("<instance_visual_scene url=\"#scene\"/>"), std::string::npos);
}

// The whole model of a small drawing, as written by hand: a connection node's layer with two
// lines, a layer whose name holds markup and a letter beyond ASCII (its ids take '_' for what an
// id may not hold, kept as UTF-8 otherwise), an empty layer of the table (no geometry, yet it counts
// in the nodes' "layer" numbering) and a layer the table does not list (appended after the table).
TEST_F(DxfImportTest, SmallDrawingGivesThisModelByteForByte)
{
    Convert(Dxf({"N_1_", "Caff\xc3\xa8 <&>", "empty"},
                Line("N_1_", 0, 0, 10, 0) + Line("Caff\xc3\xa8 <&>", 0, 5, 0, 25) + Line("N_1_", 1.5, 2, 3, 4) +
                    Line("extra", -1, 0, 0, 0)));
    const auto geometry = [](const std::string& id, int k, const std::string& values, const std::string& p) {
        return "    <geometry id=\"" + id + "\">\n"
               "      <mesh>\n"
               "        <source id=\"" + id + "-position\">\n"
               "          <float_array id=\"" + id + "-position-array\" count=\"" + std::to_string(6 * k) + "\">" +
               values + "</float_array>\n"
               "          <technique_common>\n"
               "            <accessor count=\"" + std::to_string(2 * k) + "\" source=\"#" + id +
               "-position-array\" stride=\"3\">\n"
               "              <param name=\"X\" type=\"float\"/>\n"
               "              <param name=\"Y\" type=\"float\"/>\n"
               "              <param name=\"Z\" type=\"float\"/>\n"
               "            </accessor>\n"
               "          </technique_common>\n"
               "        </source>\n"
               "        <vertices id=\"" + id + "-vertices\">\n"
               "          <input semantic=\"POSITION\" source=\"#" + id + "-position\"/>\n"
               "        </vertices>\n"
               "        <lines count=\"" + std::to_string(k) + "\">\n"
               "          <input offset=\"0\" semantic=\"VERTEX\" source=\"#" + id + "-vertices\"/>\n"
               "          <p>" + p + "</p>\n"
               "        </lines>\n"
               "      </mesh>\n"
               "    </geometry>\n";
    };
    const auto node = [](const std::string& id, int layer) {
        return "      <node id=\"" + id + "-scene\" name=\"" + id + "-scene\" layer=\"L" + std::to_string(layer) +
               "\">\n        <instance_geometry url=\"#" + id + "\"/>\n      </node>\n";
    };
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">\n"
        "  <asset>\n"
        "    <unit meter=\"0.001\" name=\"millimeter\"/>\n"
        "    <up_axis>Z_UP</up_axis>\n"
        "  </asset>\n"
        "  <library_geometries>\n" +
        geometry("line-N_1_", 2,
                 "0.000000 0.000000 0.000000 10.000000 0.000000 0.000000 "
                 "1.500000 2.000000 0.000000 3.000000 4.000000 0.000000 ",
                 "0 1 2 3") +
        geometry("line-Caff\xc3\xa8____", 1, "0.000000 5.000000 0.000000 0.000000 25.000000 0.000000 ", "0 1") +
        geometry("line-extra", 1, "-1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 ", "0 1") +
        "  </library_geometries>\n"
        "  <library_visual_scenes>\n"
        "    <visual_scene id=\"scene\" name=\"scene\">\n" +
        node("line-N_1_", 0) + node("line-Caff\xc3\xa8____", 1) + node("line-extra", 3) +
        "    </visual_scene>\n"
        "  </library_visual_scenes>\n"
        "  <scene>\n"
        "    <instance_visual_scene url=\"#scene\"/>\n"
        "  </scene>\n"
        "</COLLADA>\n";
    EXPECT_EQ(projtest::ReadFile(dae()), expected);
}

TEST_F(DxfImportTest, QuarterArcInAHundredByFiftyDrawingGivesFourSegments)
{
    // L = pi/2 x 10 = 15.708; n = max(3, 30 x 15.708 / 100) = 4.71 -> 4.
    const auto g =
        Convert(Dxf({"0"}, "0\nARC\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n10.0\n50\n0.0\n51\n90.0\n", 100, 50));
    const auto& s = g.at("line-0");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_NEAR(s[0][0], 10, 1e-6);
    EXPECT_NEAR(s[0][1], 0, 1e-6);
    EXPECT_NEAR(s[1][3], 10 * std::cos(M_PI / 4), 1e-5); // counter-clockwise: steps of 22.5 deg, the
    EXPECT_NEAR(s[1][4], 10 * std::sin(M_PI / 4), 1e-5); // second segment ending at 45 deg
    EXPECT_NEAR(s[3][3], 0, 1e-5);
    EXPECT_NEAR(s[3][4], 10, 1e-5);
}

TEST_F(DxfImportTest, ArcAcrossZeroDegreesSweepsTwentyDegrees)
{
    // 350 -> 10 counter-clockwise: 370, sweep 20 deg; R = 100, L = 34.9; M = 100: n = 10.
    const auto g =
        Convert(Dxf({"0"}, "0\nARC\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n100.0\n50\n350.0\n51\n10.0\n", 100, 100));
    const auto& s = g.at("line-0");
    ASSERT_EQ(s.size(), 10u);
    EXPECT_NEAR(s[4][3], 100, 1e-4); // after five of ten steps: 360 degrees
    EXPECT_NEAR(s[4][4], 0, 1e-4);
    EXPECT_NEAR(s[9][4], 100 * std::sin(10 * M_PI / 180), 1e-4);
}

TEST_F(DxfImportTest, SmallCircleVanishesAndALargeOneIsCut)
{
    // r = 1 in a 1000 drawing: 30 x 6.283 / 1000 = 0.19 -> 0. r = 100: 18.8 -> 18 chords.
    const auto g = Convert(Dxf({"0", "big"},
                               "0\nCIRCLE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n1.0\n"
                               "0\nCIRCLE\n8\nbig\n10\n0.0\n20\n0.0\n30\n0.0\n40\n100.0\n",
                               1000, 10));
    EXPECT_EQ(g.count("line-0"), 0u);
    ASSERT_EQ(g.at("line-big").size(), 18u);
}

struct PolylineCase {
    const char* name;
    int flags;
    double bulge;
    size_t segments;
};

class LightweightPolyline : public DxfImportTest, public testing::WithParamInterface<PolylineCase>
{
};

TEST_P(LightweightPolyline, SegmentCount)
{
    const PolylineCase& c = GetParam();
    const auto g = Convert(Dxf({"0"}, LwPolyline(c.flags, {{0, 0, c.bulge}, {10, 0, 0}, {10, 10, 0}}), 10, 10));
    EXPECT_EQ(g.at("line-0").size(), c.segments);
}

const PolylineCase kPolylines[] = {
    {"OpenGivesTwoLines", 0, 0, 2},
    {"ClosedGivesThree", 1, 0, 3},
    {"Flags129CountAsOpen", 129, 0, 2},
    // Bulge 1 on the first side: a half circle of radius 5 (L = 15.7, M = 10: 47 chords) + 1 line.
    {"BulgedSideBecomesChords", 0, 1, 48},
};

INSTANTIATE_TEST_SUITE_P(Flags, LightweightPolyline, testing::ValuesIn(kPolylines),
                         [](const testing::TestParamInfo<PolylineCase>& info) { return std::string(info.param.name); });

TEST_F(DxfImportTest, BulgeOneIsAHalfCircleBelowTheChord)
{
    // Bulge 1 from (0,0) to (2,0): included angle pi, centre (1,0), radius 1, counter-clockwise,
    // through (1,-1). M = 2: n = 30 x pi / 2 = 47.
    const auto g = Convert(Dxf({"0"}, LwPolyline(0, {{0, 0, 1}, {2, 0, 0}}), 2, 2));
    const auto& s = g.at("line-0");
    ASSERT_EQ(s.size(), 47u);
    EXPECT_NEAR(s.front()[0], 0, 1e-5);
    EXPECT_NEAR(s.front()[1], 0, 1e-5);
    EXPECT_NEAR(s.back()[3], 2, 1e-5);
    EXPECT_NEAR(s.back()[4], 0, 1e-5);
    double lowest = 0;
    for (const auto& seg : s) {
        lowest = std::min(lowest, seg[1]);
        EXPECT_NEAR(std::hypot(seg[0] - 1, seg[1]), 1, 1e-5);
    }
    EXPECT_NEAR(lowest, -1, 0.01);
}

TEST_F(DxfImportTest, HeavyPolylinesAndOtherEntitiesGiveNothing)
{
    const auto g = Convert(Dxf({"0", "A"},
                               "0\nPOLYLINE\n8\nA\n66\n1\n70\n1\n"
                               "0\nVERTEX\n8\nA\n10\n0.0\n20\n0.0\n0\nVERTEX\n8\nA\n10\n5.0\n20\n0.0\n"
                               "0\nVERTEX\n8\nA\n10\n5.0\n20\n5.0\n0\nSEQEND\n8\nA\n"
                               "0\nTEXT\n8\nA\n10\n0.0\n20\n0.0\n30\n0.0\n40\n2.0\n1\nhello\n" +
                                   Line("0", 0, 0, 1, 0),
                               10, 10));
    EXPECT_EQ(g.count("line-A"), 0u);
    EXPECT_EQ(g.at("line-0").size(), 1u);
}

TEST_F(DxfImportTest, LayerNumberingCountsSkippedLayersAndNamesMatchWithCase)
{
    Convert(Dxf({"empty", "Pipe", "pipe"}, Line("pipe", 0, 0, 1, 0)));
    const std::string xml = projtest::ReadFile(dae());
    EXPECT_EQ(xml.find("line-empty"), std::string::npos);
    EXPECT_EQ(xml.find("line-Pipe\""), std::string::npos);
    EXPECT_NE(xml.find("<node id=\"line-pipe-scene\" name=\"line-pipe-scene\" layer=\"L2\">"), std::string::npos);
}

TEST_F(DxfImportTest, SegmentsOnALayerMissingFromTheTableAreKept)
{
    const auto g = Convert(Dxf({"0"}, Line("0", 0, 0, 1, 0) + Line("extra", 0, 0, 0, 1)));
    EXPECT_EQ(g.at("line-extra").size(), 1u);
}

// Layers met in the table and on segments, in the order the file gives them: each layer holding
// segments is one geometry with exactly its own segments, its node named by its place in the table
// (the layers missing from the table after it), a layer the table lists twice written once.
TEST_F(DxfImportTest, EachLayerGetsExactlyItsOwnSegmentsInTheTablesOrder)
{
    const auto g = Convert(Dxf({"b", "a", "b", "c"}, Line("c", 0, 0, 3, 0) + Line("a", 0, 0, 1, 0) +
                                                          Line("x", 0, 0, 9, 0) + Line("b", 0, 0, 2, 0) +
                                                          Line("a", 0, 0, 0, 1) + Line("w", 0, 0, 8, 0)));
    ASSERT_EQ(g.size(), 5u);
    ASSERT_EQ(g.at("line-a").size(), 2u);
    EXPECT_EQ(g.at("line-a")[0][3], 1);
    EXPECT_EQ(g.at("line-a")[1][4], 1);
    EXPECT_EQ(g.at("line-b").at(0)[3], 2);
    EXPECT_EQ(g.at("line-c").at(0)[3], 3);
    EXPECT_EQ(g.at("line-x").at(0)[3], 9);
    EXPECT_EQ(g.at("line-w").at(0)[3], 8);
    const std::string xml = projtest::ReadFile(dae());
    // Table places 0 (b), 1 (a), 3 (c); x and w follow the table's four entries.
    const char* const nodes[] = {"line-b-scene\" layer=\"L0\"", "line-a-scene\" layer=\"L1\"",
                                 "line-c-scene\" layer=\"L3\"", "line-x-scene\" layer=\"L4\"",
                                 "line-w-scene\" layer=\"L5\""};
    size_t previous = 0;
    for (const char* node : nodes) {
        const size_t at = xml.find(node);
        ASSERT_NE(at, std::string::npos) << node;
        EXPECT_GT(at, previous) << node; // in this order
        previous = at;
    }
    EXPECT_EQ(xml.find("id=\"line-b\"", xml.find("id=\"line-b\"") + 1), std::string::npos);
}

// The layers a drawing may name, its table's and its segments' together: up to the limit the
// drawing converts, one more is refused as too detailed, naming the file and the layer.
TEST_F(DxfImportTest, LayersUpToTheLimitConvertAndOneMoreIsRefused)
{
    std::vector<std::string> names;
    for (long i = 0; i < kDxfLayerLimit; ++i)
        names.push_back("L" + std::to_string(i));
    const std::string table = Dxf(names, "");
    const std::string entitiesAt = "0\nENDSEC\n0\nEOF\n";
    auto withEntities = [&](const std::string& entities) {
        std::string text = table;
        text.insert(text.size() - entitiesAt.size(), entities);
        return text;
    };
    std::wstring error;
    std::ofstream(dxf(), std::ios::binary | std::ios::trunc)
        << withEntities(Line("L0", 0, 0, 1, 0) + Line("L99999", 0, 0, 2, 0));
    ASSERT_TRUE(ConvertDxfToDae(dxf().wstring(), L"", error)) << WideToUtf8(error);
    EXPECT_TRUE(std::filesystem::exists(dae()));
    std::filesystem::remove(dae());

    std::ofstream(dxf(), std::ios::binary | std::ios::trunc)
        << withEntities(Line("L0", 0, 0, 1, 0) + Line("beyond", 0, 0, 2, 0));
    EXPECT_FALSE(ConvertDxfToDae(dxf().wstring(), L"", error));
    EXPECT_NE(error.find(dxf().wstring() + L", drawing too detailed: it names more than 100000 layers (the layer "
                                           L"\"beyond\" is one more), beyond the 100000 a drawing may have"),
              std::wstring::npos)
        << WideToUtf8(error);
    EXPECT_FALSE(std::filesystem::exists(dae()));

    names.push_back("beyond");
    std::ofstream(dxf(), std::ios::binary | std::ios::trunc) << Dxf(names, Line("L0", 0, 0, 1, 0));
    EXPECT_FALSE(ConvertDxfToDae(dxf().wstring(), L"", error));
    EXPECT_NE(error.find(L"it names more than 100000 layers"), std::wstring::npos) << WideToUtf8(error);
    EXPECT_FALSE(std::filesystem::exists(dae()));
}

// A drawing 9999 m wide (the most a model may span) converts.
TEST_F(DxfImportTest, DrawingAsWideAsAModelMaySpanConverts)
{
    const auto g = Convert(Dxf({"0"}, Line("0", -1000, 0, 9998000, 0)));
    ASSERT_EQ(g.at("line-0").size(), 1u);
    EXPECT_EQ(g.at("line-0")[0][3], 9998000);
}

TEST_F(DxfImportTest, ConvertedDrawingReadsBackWithItsNodesAndSegments)
{
    // Node 1 at (0,0) towards +Y, node 2 at (100, 500) towards +X; the body outline in mm.
    Convert(Dxf({"0", "N_1_in", "N_2_out", "BODY name"},
                Line("N_1_in", 0, 0, 0, 20) + Line("N_2_out", 100, 500, 120, 500) + Line("BODY name", 0, 0, 100, 0) +
                    Line("BODY name", 100, 0, 100, 500),
                100, 500));
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(ReadDaeModel(dae().wstring(), data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 2);
    EXPECT_NEAR(data.nodeFrames[1].m[3][0], 0.1, 1e-6);
    EXPECT_NEAR(data.nodeFrames[1].m[3][1], 0.5, 1e-6);
    EXPECT_NEAR(data.nodeFrames[1].m[0][1], -1, 1e-6); // turned -90 degrees about Z
    ASSERT_EQ(data.points.size(), 4u);
    EXPECT_NEAR(data.points[3].y, 0.5, 1e-6);
    // The layer name with a blank is made a valid id.
    EXPECT_NE(projtest::ReadFile(dae()).find("id=\"line-BODY_name\""), std::string::npos);
}

// A layer's segments go into one lines element (count k, the indices 0 .. 2k-1 in order): one
// element per segment made big drawings' models take minutes to read. Every pair is read back.
TEST_F(DxfImportTest, LayerSegmentsGoIntoOneLinesElementAndAllAreReadBack)
{
    Convert(Dxf({"0", "N_1_", "BODY"},
                Line("N_1_", 0, 0, 0, 20) + Line("BODY", 0, 0, 100, 0) + Line("BODY", 100, 0, 100, 50) +
                    Line("0", 10, 10, 20, 30) + Line("BODY", 100, 50, 0, 50),
                100, 50));
    XmlTree tree;
    const std::string xml = projtest::ReadFile(dae());
    ASSERT_TRUE(tree.Parse(xml.data(), static_cast<int>(xml.size())));
    // geometry id -> (count, index list) of each of its lines elements
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> elements;
    for (XmlNode* g = XmlNode::FirstChild(XmlNode::FindChild(tree.root, L"library_geometries")); g;
         g = XmlNode::Next(g)) {
        if (!XmlNode::IsElement(g))
            continue;
        auto& list = elements[WideToUtf8(XmlNode::GetAttribute(g, "id"))];
        for (XmlNode* l = XmlNode::FirstChild(XmlNode::FindChild(g, L"mesh")); l; l = XmlNode::Next(l))
            if (XmlNode::IsElement(l) && XmlNode::GetName(l) == L"lines")
                list.emplace_back(WideToUtf8(XmlNode::GetAttribute(l, "count")),
                                  WideToUtf8(XmlNode::GetText(XmlNode::FindChild(l, L"p"))));
    }
    tree.Free();
    using Elements = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(elements["line-BODY"], (Elements{{"3", "0 1 2 3 4 5"}}));
    EXPECT_EQ(elements["line-0"], (Elements{{"1", "0 1"}}));
    EXPECT_EQ(elements["line-N_1_"], (Elements{{"1", "0 1"}}));

    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(ReadDaeModel(dae().wstring(), data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 1);
    // Layers in table order ("0", then BODY), the body's sides in drawing order; mm to m.
    const std::vector<std::array<double, 2>> want = {{0.01, 0.01}, {0.02, 0.03}, {0, 0},      {0.1, 0},
                                                     {0.1, 0},     {0.1, 0.05},  {0.1, 0.05}, {0, 0.05}};
    ASSERT_EQ(data.points.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(data.points[k].x, want[k][0], 1e-6) << "point " << k;
        EXPECT_NEAR(data.points[k].y, want[k][1], 1e-6) << "point " << k;
        EXPECT_NEAR(data.points[k].z, 0, 1e-6) << "point " << k;
    }
}

// Layers whose names make ids that meet: "a b" and "a_b" both give "line-a_b"; the position
// source of "BODY" is "line-BODY-position", the id of a layer "BODY-position". Each layer is still
// written as a geometry of its own, under its own node, with ids no other element holds; the first
// layer to hold an id keeps it, the later one takes "-2" (or the next number no layer's id could
// give). Every layer's segments are read back by both readings of the model reader (the window's
// through the COLLADA library, the unattended one over the XML parse) and by the read-back of the
// converter. Node 1 ("N_1_", one segment) makes the model one the reader accepts.
struct MeetingLayers {
    const char* name;
    std::vector<std::string> table;
    // Per layer of the table: its segments (x1, y1, x2, y2 in mm, drawn in this order) and the
    // geometry id it is written under.
    std::vector<std::vector<std::array<double, 4>>> segments;
    std::vector<std::string> ids;
};

void PrintTo(const MeetingLayers& c, std::ostream* os)
{
    *os << c.name;
}

class LayersWhoseIdsMeet : public DxfImportTest, public testing::WithParamInterface<MeetingLayers>
{
};

TEST_P(LayersWhoseIdsMeet, EachLayerKeepsItsOwnSegmentsUnderIdsOfItsOwn)
{
    const MeetingLayers& c = GetParam();
    std::string entities;
    for (size_t layer = 0; layer < c.table.size(); ++layer)
        for (const auto& s : c.segments[layer])
            entities += Line(c.table[layer], s[0], s[1], s[2], s[3]);
    const auto geometries = Convert(Dxf(c.table, entities));

    // Every id once; each node of the scene names its layer's geometry, which holds exactly the
    // layer's segments.
    const std::string xml = projtest::ReadFile(dae());
    XmlTree tree;
    ASSERT_TRUE(tree.Parse(xml.data(), static_cast<int>(xml.size())));
    std::map<std::string, int> idCount;
    std::vector<XmlNode*> pending{tree.root};
    while (!pending.empty()) {
        XmlNode* element = pending.back();
        pending.pop_back();
        const std::wstring id = XmlNode::GetAttribute(element, "id");
        if (!id.empty())
            ++idCount[WideToUtf8(id)];
        for (XmlNode* child = XmlNode::FirstChild(element); child; child = XmlNode::Next(child))
            if (XmlNode::IsElement(child))
                pending.push_back(child);
    }
    for (const auto& [id, count] : idCount)
        EXPECT_EQ(count, 1) << "the id " << id << " is held by " << count << " elements";
    std::map<std::string, std::string> geometryOfLayer; // "L<place>" -> the geometry its node names
    XmlNode* scene = XmlNode::FindChild(XmlNode::FindChild(tree.root, L"library_visual_scenes"), L"visual_scene");
    for (XmlNode* node = XmlNode::FirstChild(scene); node; node = XmlNode::Next(node))
        if (XmlNode::IsElement(node))
            geometryOfLayer[WideToUtf8(XmlNode::GetAttribute(node, "layer"))] =
                WideToUtf8(XmlNode::GetAttribute(XmlNode::FindChild(node, L"instance_geometry"), "url")).substr(1);
    tree.Free();
    ASSERT_EQ(geometries.size(), c.table.size());
    std::multiset<std::array<double, 4>> drawn; // the plain layers' segments, as drawn
    for (size_t layer = 0; layer < c.table.size(); ++layer) {
        SCOPED_TRACE(c.table[layer]);
        const std::string& id = geometryOfLayer["L" + std::to_string(layer)];
        EXPECT_EQ(id, c.ids[layer]);
        ASSERT_TRUE(geometries.count(id)) << id;
        const auto& written = geometries.at(id);
        ASSERT_EQ(written.size(), c.segments[layer].size());
        for (size_t k = 0; k < written.size(); ++k) {
            const auto& s = c.segments[layer][k];
            EXPECT_EQ(written[k], (std::array<double, 6>{s[0], s[1], 0, s[2], s[3], 0})) << "segment " << k;
        }
        if (layer > 0)
            drawn.insert(c.segments[layer].begin(), c.segments[layer].end());
    }

    for (const DaeReader reader : {DaeReader::Library, DaeReader::XmlParse}) {
        SCOPED_TRACE(reader == DaeReader::Library ? "through the COLLADA library" : "over the XML parse");
        DaeModelData data;
        std::wstring error;
        ASSERT_TRUE(ReadDaeModel(dae().wstring(), data, error, reader)) << WideToUtf8(error);
        EXPECT_EQ(data.nodeCount, 1);
        ASSERT_EQ(data.points.size() % 2, 0u);
        std::multiset<std::array<double, 4>> read; // in mm, as drawn
        for (size_t k = 0; k + 1 < data.points.size(); k += 2)
            read.insert({std::round(data.points[k].x * 1000), std::round(data.points[k].y * 1000),
                         std::round(data.points[k + 1].x * 1000), std::round(data.points[k + 1].y * 1000)});
        EXPECT_EQ(read, drawn);
    }
    LineModelSummary summary;
    std::wstring error;
    ASSERT_TRUE(ReadBackLineModel(dae().wstring(), summary, error)) << WideToUtf8(error);
    EXPECT_EQ(summary.nodeCount, 1);
    EXPECT_EQ(summary.points, 2 * drawn.size());
}

const std::vector<std::array<double, 4>> kNode{{0, 0, 0, 20}};

const MeetingLayers kMeetingLayers[] = {
    {"BlankBesideUnderscore",
     {"N_1_", "a b", "a_b"},
     {kNode, {{0, 0, 50, 0}, {50, 0, 50, 30}}, {{0, 0, 70, 0}}},
     {"line-N_1_", "line-a_b", "line-a_b-2"}},
    {"UnderscoreBeforeBlank",
     {"N_1_", "a_b", "a b"},
     {kNode, {{0, 0, 70, 0}}, {{0, 0, 50, 0}, {50, 0, 50, 30}}},
     {"line-N_1_", "line-a_b", "line-a_b-2"}},
    {"LayerBeforeTheLayerNamedAsItsPositionSource",
     {"N_1_", "BODY", "BODY-position"},
     {kNode, {{0, 0, 100, 0}, {100, 0, 100, 50}}, {{10, 10, 20, 10}}},
     {"line-N_1_", "line-BODY", "line-BODY-position-2"}},
    {"LayerNamedAsAPositionSourceBeforeItsLayer",
     {"N_1_", "BODY-position", "BODY"},
     {kNode, {{10, 10, 20, 10}}, {{0, 0, 100, 0}, {100, 0, 100, 50}}},
     {"line-N_1_", "line-BODY-position", "line-BODY-2"}},
    {"LayerNamedAsAVerticesElementAfterItsLayer",
     {"N_1_", "P", "P-vertices", "P-scene"},
     {kNode, {{0, 0, 5, 0}}, {{0, 0, 6, 0}}, {{0, 0, 7, 0}}},
     {"line-N_1_", "line-P", "line-P-vertices-2", "line-P-scene-2"}},
    // "a b" renamed finds "line-a_b-2" the own id of a later layer: it takes "-3".
    {"RenamedIdAnotherLayerHoldsAsItsOwn",
     {"N_1_", "a_b", "a b", "a_b-2"},
     {kNode, {{0, 0, 70, 0}}, {{0, 0, 50, 0}}, {{0, 0, 20, 0}}},
     {"line-N_1_", "line-a_b", "line-a_b-3", "line-a_b-2"}},
};

INSTANTIATE_TEST_SUITE_P(Names, LayersWhoseIdsMeet, testing::ValuesIn(kMeetingLayers),
                         [](const testing::TestParamInfo<MeetingLayers>& info) { return std::string(info.param.name); });

TEST_F(DxfImportTest, UnreadableDrawingIsReportedWithItsName)
{
    std::wstring error;
    EXPECT_FALSE(ConvertDxfToDae((app.path() / "absent.dxf").wstring(), L"", error));
    EXPECT_NE(error.find(L"absent.dxf, file could not be opened"), std::wstring::npos);
}

struct BadDxf {
    const char* name;
    std::string text;
    const char* why = ""; // a text the error holds besides the file's name
};

class MalformedDxf : public DxfImportTest, public testing::WithParamInterface<BadDxf>
{
};

TEST_P(MalformedDxf, IsRefusedNamingTheFileAndWritesNoModel)
{
    std::ofstream(dxf(), std::ios::binary) << GetParam().text;
    std::wstring error;
    EXPECT_FALSE(ConvertDxfToDae(dxf().wstring(), L"", error));
    EXPECT_NE(error.find(dxf().wstring()), std::wstring::npos) << WideToUtf8(error);
    EXPECT_NE(error.find(Utf8ToWide(GetParam().why)), std::wstring::npos) << WideToUtf8(error);
    EXPECT_FALSE(std::filesystem::exists(dae()));
}

std::string Circle(double radius)
{
    return "0\nCIRCLE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n" + std::to_string(radius) + "\n";
}

std::string Repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const BadDxf kBadDxf[] = {
    {"Empty", ""},
    {"TruncatedInsideALine", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0"},
    {"NotADrawing", "hello world\nthis is not a drawing\n"},
    {"BinaryJunk", std::string("\x01\xff\x00\x7f\x80 junk \x02", 13)},
    {"HeaderAndLayersWithoutEntities", Dxf({"0", "N_1_"}, "", 100, 100)},
    // 30 x 4800 x 2 pi / 1 = 904,778 chords: more than a drawing may have. Fifty of them would take
    // gigabytes, and the collector would run out of memory inside the DXF reader.
    {"LargeCircleInATinyExtent", Dxf({"0"}, Circle(4800), 1, 1),
     "drawing too detailed: the CIRCLE on layer \"0\" needs 904778 segments, beyond the 200000"},
    {"FiftyLargeCircles", Dxf({"0"}, Repeated(Circle(4800), 50), 1, 1), "drawing too detailed"},
    // A half circle of radius 2000 in a 1 x 1 drawing: 30 x 2000 pi = 188,495 chords; two of them
    // pass the limit together.
    {"ArcsThatPassTheLimitTogether",
     Dxf({"0"}, Repeated("0\nARC\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n2000.0\n50\n0.0\n51\n180.0\n", 2), 1, 1),
     "the ARC on layer \"0\" needs 188495 segments"},
    {"CurvedPolylineSegment", Dxf({"0"}, LwPolyline(0, {{0, 0, 1}, {5000, 0, 0}}), 1, 1),
     "the LWPOLYLINE on layer \"0\" needs"},
    // Counts the DXF reader reserves memory for as it reads them, declared beyond what the file
    // holds after them (each element takes at least one group pair). Refused before the reader
    // reserves anything: 3e12 vertices took it 10 GB (tests/fuzz/crashes/dxf_import). Without the
    // refusal these small ones convert the line after them and leave the polyline out unsaid.
    {"PolylineDeclaringMoreVerticesThanFollow",
     Dxf({"0"}, "0\nLWPOLYLINE\n8\n0\n90\n1000\n70\n0\n10\n0.0\n20\n0.0\n10\n5.0\n20\n0.0\n" +
                    Line("0", 0, 0, 10, 0)),
     "the LWPOLYLINE on layer \"0\" declares 1000 vertices (group 90), more than the"},
    // 2^32 + 2: the reader takes it as the int 2, and would read the two vertices.
    {"VertexCountBeyondTheIntRange",
     Dxf({"0"}, "0\nLWPOLYLINE\n8\n0\n90\n4294967298\n70\n0\n10\n0.0\n20\n0.0\n10\n5.0\n20\n0.0\n" +
                    Line("0", 0, 0, 10, 0)),
     "declares 4294967298 vertices (group 90)"},
    {"SplineDeclaringControlPoints",
     Dxf({"0"}, "0\nSPLINE\n8\nS\n73\n500\n10\n0.0\n20\n0.0\n" + Line("0", 0, 0, 10, 0)),
     "the SPLINE on layer \"S\" declares 500 control points (group 73)"},
    {"LeaderDeclaringVertices",
     Dxf({"0"}, "0\nLEADER\n8\n0\n76\n500\n10\n0.0\n20\n0.0\n" + Line("0", 0, 0, 10, 0)),
     "the LEADER on layer \"0\" declares 500 vertices (group 76)"},
    // Coordinates beyond single precision: the model would blank the 3-D view of every project
    // that shows it (the converter wrote it and ended with status 0).
    {"LineToBeyondSinglePrecision", Dxf({"0", "far"}, Line("0", 0, 0, 10, 0) + Line("far", 0, 0, 1e308, 0)),
     "the LINE on layer \"far\" has the coordinate 1e+308 (mm), beyond the 3.40282e+38 a model can hold"},
    // Centre 3e38, radius 1e38 in an extent of 1e38: 30 x 2 pi = 188 chords, the first one starting
    // at 4e38.
    {"CircleReachingBeyondSinglePrecision",
     Dxf({"0"}, "0\nCIRCLE\n8\n0\n10\n3e38\n20\n0.0\n30\n0.0\n40\n1e38\n", 1e38, 1e38),
     "the CIRCLE on layer \"0\" has the coordinate 4e+38 (mm)"},
    // Values the DXF reader takes as something else: "nan", "inf" and words as 0, 1e400 as the
    // largest double, "12abc" as 12. A line of nan was written as a line at 0, a circle of radius
    // inf left out, both without a word. The line of the value is counted by hand: the header and
    // a table of one layer take 34 lines, the entity starts on line 35.
    {"LineOfNanWithAHandle",
     Dxf({"L"}, "0\nLINE\n5\n1F\n8\nL\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"),
     "the LINE (handle 1F) on layer \"L\" has the value \"nan\" (group 10, line 42), which is no finite number"},
    // The layer named after the value, no handle: named by its line.
    {"LineEndAtInfinityLayerAfterIt",
     Dxf({"L"}, "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n-inf\n21\n0\n31\n0\n8\nL\n"),
     "the LINE on layer \"L\" has the value \"-inf\" (group 11, line 44)"},
    {"CircleOfRadiusInf", Dxf({"0"}, "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\ninf\n", 100, 100),
     "the CIRCLE on layer \"0\" has the value \"inf\" (group 40"},
    {"CircleOfRadiusNan", Dxf({"0"}, "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\nnan\n", 100, 100),
     "the CIRCLE on layer \"0\" has the value \"nan\" (group 40"},
    {"CircleOfRadiusBeyondADouble", Dxf({"0"}, "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1e400\n", 100, 100),
     "has the value \"1e400\" (group 40"},
    // 1e308 is a double, but 30 x 1e308 x 2 pi chords are not: the circle vanished.
    {"CircleOfRadius1e308", Dxf({"0"}, "0\nCIRCLE\n8\n0\n5\nA0\n10\n0\n20\n0\n30\n0\n40\n1e308\n", 100, 100),
     "the CIRCLE (handle A0) on layer \"0\" has the radius 1e+308 (mm), beyond the 3.40282e+38 a model can hold"},
    {"ArcOfRadius1e308",
     Dxf({"0"}, "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1e308\n50\n0\n51\n90\n", 100, 100),
     "the ARC on layer \"0\" has the radius 1e+308 (mm)"},
    {"ArcStartAngleNan",
     Dxf({"0"}, "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n10\n50\nnan\n51\n90\n", 100, 100),
     "the ARC on layer \"0\" has the value \"nan\" (group 50"},
    {"PolylineBulgeNan", Dxf({"0"}, "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\nnan\n10\n5\n20\n0\n", 100, 100),
     "the LWPOLYLINE on layer \"0\" has the value \"nan\" (group 42"},
    {"TrailingLetters", Dxf({"0"}, "0\nLINE\n8\n0\n10\n12abc\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"),
     "has the value \"12abc\" (group 10"},
    {"Hexadecimal", Dxf({"0"}, "0\nLINE\n8\n0\n10\n0x10\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"),
     "has the value \"0x10\" (group 10"},
    // A decimal comma, which the DXF reader took for a point: the line was drawn from x = 1.5.
    {"DecimalComma", Dxf({"0"}, "0\nLINE\n8\n0\n10\n1,5\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"),
     "has the value \"1,5\" (group 10"},
    {"EmptyCoordinate", Dxf({"0"}, "0\nLINE\n8\n0\n10\n0\n20\n\n30\n0\n11\n1\n21\n0\n31\n0\n"),
     "has the value \"\" (group 20"},
    // The extents set every arc's and circle's chord count: nan there left them all out.
    {"ExtentOfNan", "0\nSECTION\n2\nHEADER\n9\n$EXTMAX\n10\nnan\n20\n1\n30\n0\n0\nENDSEC\n" + Dxf({"0"}, Line("0", 0, 0, 1, 0)),
     "the header's $EXTMAX has the value \"nan\" (group 10, line 8)"},
    // Both ends within single precision, 6.6e38 mm apart: the model blanked the 3-D view.
    {"LinesSpanningBeyondAModel",
     Dxf({"a", "b"}, Line("a", -3.3e38, 0, -3.3e38, 1) + Line("b", 3.3e38, 0, 3.3e38, 1)),
     "the drawing spans 6.6e+38 mm in x, from -3.3e+38 (the LINE on layer \"a\") to 3.3e+38 (the LINE on layer "
     "\"b\"), beyond the 9999000 mm (9999 m) a model may span"},
    // One millimetre beyond 9999 m, in y.
    {"OneMillimetreBeyondTheExtent", Dxf({"0"}, Line("0", 0, -1000, 0, 9998001)),
     "the drawing spans 9999001 mm in y, from -1000 (the LINE on layer \"0\") to 9998001"},
    // The same in height: a drawing flat in x and y, 6.6e38 mm or 9999001 mm (1 mm beyond 9999 m)
    // high, between two lines or along one.
    {"LinesSpanningBeyondAModelInHeight",
     Dxf({"a", "b"}, Line3("a", 0, 0, -3.3e38, 1, 0, -3.3e38) + Line3("b", 0, 0, 3.3e38, 1, 0, 3.3e38)),
     "the drawing spans 6.6e+38 mm in z, from -3.3e+38 (the LINE on layer \"a\") to 3.3e+38 (the LINE on layer "
     "\"b\"), beyond the 9999000 mm (9999 m) a model may span"},
    {"OneMillimetreBeyondTheExtentInHeight", Dxf({"0"}, Line3("0", 0, 0, -1000, 0, 0, 9998001)),
     "the drawing spans 9999001 mm in z, from -1000 (the LINE on layer \"0\") to 9998001"},
};

INSTANTIATE_TEST_SUITE_P(Files, MalformedDxf, testing::ValuesIn(kBadDxf),
                         [](const testing::TestParamInfo<BadDxf>& info) { return std::string(info.param.name); });

// Where the DXF reader takes a count, and how many group pairs follow it: counted by hand in each
// text (a pair is a code line and a value line).
struct CountScan {
    const char* name;
    std::string text;
    bool beyond;
    long long declared = 0, pairsAfter = 0;
    const wchar_t* entity = L"";
    const wchar_t* layer = L"";
    const wchar_t* elements = L"";
    int code = 0;
};

class DeclaredCounts : public testing::TestWithParam<CountScan>
{
};

TEST_P(DeclaredCounts, AreWeighedAgainstThePairsAfterThem)
{
    const CountScan& c = GetParam();
    DxfDeclaredCount found;
    ASSERT_EQ(FindDxfCountBeyondFile(c.text, found), c.beyond);
    if (!c.beyond)
        return;
    EXPECT_EQ(found.declared, c.declared);
    EXPECT_EQ(found.pairsAfter, c.pairsAfter);
    EXPECT_EQ(found.entity, c.entity);
    EXPECT_EQ(found.layer, c.layer);
    EXPECT_EQ(found.elements, c.elements);
    EXPECT_EQ(found.groupCode, c.code);
}

// Pairs: (0 LWPOLYLINE) (8 A) (90 n) (10 0) (20 0) (0 EOF): three after the count.
std::string declaringPolyline(const std::string& count)
{
    return "0\nLWPOLYLINE\n8\nA\n90\n" + count + "\n10\n0\n20\n0\n0\nEOF\n";
}

const CountScan kCountScans[] = {
    {"AsManyAsThePairsAfter", declaringPolyline("3"), false},
    {"OneMore", declaringPolyline("4"), true, 4, 3, L"LWPOLYLINE", L"A", L"vertices", 90},
    // The reader's int of 2^32 + 2 is 2, within the file, but the file declares 2^32 + 2.
    {"BeyondTheIntRange", declaringPolyline("4294967298"), true, 4294967298, 3, L"LWPOLYLINE", L"A", L"vertices", 90},
    // -4294967196 + 2^32 = 100: the reader reserves 100 vertices.
    {"NegativeThatTheReaderTakesAsAHundred", declaringPolyline("-4294967196"), true, -4294967196, 3, L"LWPOLYLINE", L"A",
     L"vertices", 90},
    {"NegativeReservesNothing", declaringPolyline("-5"), false},
    // The layer named after the count; (0 LWPOLYLINE) (90 9) (8 B) (0 EOF): two after.
    {"LayerNamedAfterTheCount", "0\nLWPOLYLINE\n90\n9\n8\nB\n0\nEOF\n", true, 9, 2, L"LWPOLYLINE", L"B",
     L"vertices", 90},
    // Blanks before the codes and CR LF line ends, as many writers leave them; no layer: "0".
    // (0 SPLINE) (72 7) (40 0) (0 EOF): two after.
    {"BlanksAndLineEnds", "  0\r\nSPLINE\r\n 72\r\n7\r\n 40\r\n0\r\n  0\r\nEOF\r\n", true, 7, 2, L"SPLINE", L"0",
     L"knots", 72},
    {"FitPoints", "0\nSPLINE\n74\n2\n0\nEOF\n", true, 2, 1, L"SPLINE", L"0", L"fit points", 74},
    // Group 90 of an entity that reserves nothing for it.
    {"CountOfAnotherEntity", "0\nHATCH\n90\n999999\n0\nEOF\n", false},
    {"NoCountAtAll", "0\nLINE\n10\n0\n0\nEOF\n", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, DeclaredCounts, testing::ValuesIn(kCountScans),
                         [](const testing::TestParamInfo<CountScan>& info) { return std::string(info.param.name); });

// Where a value no finite number stands: entity, handle, layer, group and line, counted by hand in
// each text.
struct ValueScan {
    const char* name;
    std::string text;
    bool bad;
    const wchar_t* entity = L"";
    const wchar_t* handle = L"";
    const wchar_t* layer = L"";
    int code = 0;
    long long line = 0;
    const wchar_t* value = L"";
};

class ValuesNotFinite : public testing::TestWithParam<ValueScan>
{
};

TEST_P(ValuesNotFinite, AreFoundWithTheirEntityAndLine)
{
    const ValueScan& c = GetParam();
    DxfBadValue found;
    ASSERT_EQ(FindDxfValueNotFinite(c.text, found), c.bad);
    if (!c.bad)
        return;
    EXPECT_EQ(found.entity, c.entity);
    EXPECT_EQ(found.handle, c.handle);
    EXPECT_EQ(found.layer, c.layer);
    EXPECT_EQ(found.groupCode, c.code);
    EXPECT_EQ(found.line, c.line);
    EXPECT_EQ(found.text, c.value);
}

const ValueScan kValueScans[] = {
    {"PlainNumbers", "0\nLINE\n8\nA\n10\n1.5\n20\n-2\n30\n1e3\n11\n.5\n21\n5.\n31\n+7\n0\nEOF\n", false},
    // DXF writes a '.' before the decimals: "1,5", which the reader took for 1.5, is no number, nor
    // is a line of blanks (the reader, which trims its lines, reads it as an empty value).
    {"CommaAsThePoint", "0\nLINE\n10\n1,5\n0\nEOF\n", true, L"LINE", L"", L"0", 10, 4, L"1,5"},
    {"BlankValue", "0\nLINE\n8\nA\n20\n \n0\nEOF\n", true, L"LINE", L"", L"A", 20, 6, L""},
    {"Nan", "0\nLINE\n8\nA\n10\nnan\n0\nEOF\n", true, L"LINE", L"", L"A", 10, 6, L"nan"},
    // Blanks and CR LF line ends around the pairs; handle and layer after the value.
    {"InfAmongBlanksHandleAfter", " 0\r\nCIRCLE\r\n 40\r\n  INF \r\n  5\r\n2B\r\n  8\r\nWall\r\n0\r\nEOF\r\n", true,
     L"CIRCLE", L"2B", L"Wall", 40, 4, L"INF"},
    {"OverflowingRadius", "0\nARC\n40\n1e309\n0\nEOF\n", true, L"ARC", L"", L"0", 40, 4, L"1e309"},
    {"EmptyValue", "0\nLWPOLYLINE\n8\nP\n42\n\n0\nEOF\n", true, L"LWPOLYLINE", L"", L"P", 42, 6, L""},
    {"Extrusion", "0\nCIRCLE\n230\n-nan\n0\nEOF\n", true, L"CIRCLE", L"", L"0", 230, 4, L"-nan"},
    // The first of two, in the second entity.
    {"FirstOfTwo", "0\nLINE\n10\n0\n0\nLINE\n8\nB\n11\nx\n21\ny\n0\nEOF\n", true, L"LINE", L"", L"B", 11, 10,
     L"x"},
    {"HeaderExtents", "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\ninf\n0\nENDSEC\n", true, L"$EXTMIN", L"", L"",
     20, 10, L"inf"},
    // Entities the collector leaves out, integer groups and names: not weighed.
    {"TextHeightOfNan", "0\nTEXT\n40\nnan\n0\nEOF\n", false},
    {"ColourIsAnInteger", "0\nLINE\n62\nnan\n0\nEOF\n", false},
    {"OtherHeaderVariable", "0\nSECTION\n2\nHEADER\n9\n$TEXTSIZE\n40\nnan\n0\nENDSEC\n", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, ValuesNotFinite, testing::ValuesIn(kValueScans),
                         [](const testing::TestParamInfo<ValueScan>& info) { return std::string(info.param.name); });

} // namespace
