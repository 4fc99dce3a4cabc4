// The COLLADA reader of line drawings and solids: node layers, segments, triangles with their
// normals and colours, and the malformed files it refuses.

#include "core/Globals.h"
#include "document/model/ColladaReader.h"
#include "document/model/ModelFilesSupport.h"
#include "document/model/ModelReaders.h"

#include <algorithm>
#include <cmath>

namespace
{

using namespace modeltest;

struct DaeFixture : ModelFixture {
    bool Read(const std::string& text, DaeModelData& data, std::wstring& error)
    {
        WriteText(app.path() / "drawing.dae", text);
        return ReadDaeModel(File("drawing.dae"), data, error);
    }
    void ExpectFrame(const Matrice& m, const double want[4][3])
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m.m[r][c], want[r][c], 1e-6) << "row " << r << " column " << c;
    }
};

TEST_F(DaeFixture, TwoNodeLayersAndLineLayersGiveTwoNodesAndOneSegmentPerLine)
{
    DaeModelData data;
    std::wstring error;
    const std::vector<DaeLayer> layers = {
        {"line-N_1_inlet", {{0, 0, 0, 0, 100, 0}}},        // towards +Y: no rotation
        {"line-N_2_outlet", {{200, 300, 0, 300, 300, 0}}}, // towards +X: -90 degrees about Z
        {"line-0", {{0, 0, 0, 1000, 0, 0}, {1000, 0, 0, 1000, 500, 0}}},
        {"line-OUTLINE", {{0, 500, 0, 0, 0, 0}}},
    };
    ASSERT_TRUE(Read(DaeDocument(layers), data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 2);
    EXPECT_EQ(data.highestNode, 1);
    const double first[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    ExpectFrame(data.nodeFrames[0], first);
    // a = atan2(0, 100) - 90 = -90: rows (cos a, sin a, 0) = (0, -1, 0), (-sin a, cos a, 0) = (1, 0, 0);
    // origin (200, 300) mm = (0.2, 0.3) m.
    const double second[4][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0.2, 0.3, 0}};
    ExpectFrame(data.nodeFrames[1], second);
    // Three segments in metres, in file order.
    ASSERT_EQ(data.points.size(), 6u);
    ExpectVecNear(data.points[1], Vec3(1, 0, 0), 1e-6);
    ExpectVecNear(data.points[3], Vec3(1, 0.5, 0), 1e-6);
    ExpectVecNear(data.points[4], Vec3(0, 0.5, 0), 1e-6);
}

TEST_F(DaeFixture, UnnumberedNodeTowardsMinusXEqualsOneTowardsPlusX)
{
    DaeModelData left, right;
    std::wstring error;
    ASSERT_TRUE(Read(DaeDocument({{"node-a", {{10, 20, 0, -90, 20, 0}}}}), left, error)) << WideToUtf8(error);
    ASSERT_TRUE(Read(DaeDocument({{"node-a", {{10, 20, 0, 110, 20, 0}}}}), right, error)) << WideToUtf8(error);
    // The direction counts modulo 180 degrees: b = atan(0) = 0, a = -90 for both.
    const double want[4][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0.01, 0.02, 0}};
    ExpectFrame(left.nodeFrames[0], want);
    ExpectFrame(right.nodeFrames[0], want);
}

TEST_F(DaeFixture, NodeIdsMatchWithoutRegardToCase)
{
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(Read(DaeDocument({{"LINE-n_1_", {{0, 0, 0, 0, 1, 0}}}}), data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 1);
    EXPECT_TRUE(data.points.empty());
}

TEST_F(DaeFixture, LettersAfterTheNodePrefixAreNoNodeAndAreLogged)
{
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(
        Read(DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-N_ab_", {{0, 0, 0, 0, 1, 0}}}}), data, error))
        << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 1);
    EXPECT_NE(LogText().find("il layer line-N_ab_ non \xe8 un nodo valido"), std::string::npos) << LogText();
}

TEST_F(DaeFixture, ModelGetsLineIndicesInOrderAndNodesWithInverses)
{
    WriteText(app.path() / "drawing.dae",
              DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 1000, 2000, 0}}}}));
    Model model;
    std::wstring error;
    ASSERT_TRUE(ReadColladaModelFile(model, File("drawing.dae"), error)) << WideToUtf8(error);
    EXPECT_EQ(model.lineIndices, (std::vector<int>{0, 1}));
    ASSERT_EQ(model.nodes.size(), 1u);
    ASSERT_EQ(model.nodesInverse.size(), 1u);
    EXPECT_EQ(model.faceCount, 0u);
    ExpectVecNear(model.bboxMax, Vec3(1, 2, 0), 1e-6);
}

TEST_F(DaeFixture, FileUnderANonAsciiFolderIsRead)
{
    const std::filesystem::path folder = app.path() / u8"Caldaie àèé";
    WriteText(folder / u8"modèllo.dae", DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}}));
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(ReadDaeModel(Utf8ToWide((folder / u8"modèllo.dae").string()), data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 1);
}

// A node's frame turns its Y axis along its line by a = atan2(dy, dx) in degrees less 90 (a
// numbered node) or a = atan(dy / dx) in degrees less 90 (an unnumbered one, vertical when dx is 0),
// taken as a float; its rows are (cos r, sin r, 0) and (-sin r, cos r, 0) with r = a * 0.017453292.
// The frame holds exactly those values whichever way the line runs, along an axis (either sign of
// zero) or not.
struct NodeTurn {
    const char* name;
    const char* layer;
    Segment line;
};

class NodeLineTurn : public DaeFixture, public testing::WithParamInterface<NodeTurn>
{
};

TEST_P(NodeLineTurn, FrameHoldsTheCosineAndSineOfTheLinesTurn)
{
    const NodeTurn& t = GetParam();
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(Read(DaeDocument({{t.layer, {t.line}}}), data, error)) << WideToUtf8(error);
    ASSERT_EQ(data.nodeCount, 1);
    const double dx = t.line.x2 - t.line.x1, dy = t.line.y2 - t.line.y1;
    float a = 0;
    if (std::string(t.layer).rfind("line-", 0) == 0)
        a = static_cast<float>(std::atan2(dy, dx) * 180.0 / 3.1415927 - 90.0);
    else
        a = (dx == 0 ? (dy > 0 ? 90.0f : (dy < 0 ? -90.0f : 0.0f))
                     : static_cast<float>(std::atan(dy / dx) * 180.0 / 3.1415927)) -
            90.0f;
    const double r = a * 0.017453292;
    const double c = a == 0 ? 1.0 : std::cos(r), s = a == 0 ? 0.0 : std::sin(r);
    const Matrice& frame = data.nodeFrames[0];
    EXPECT_EQ(frame.m[0][0], c);
    EXPECT_EQ(frame.m[0][1], s);
    EXPECT_EQ(frame.m[1][0], -s);
    EXPECT_EQ(frame.m[1][1], c);
    EXPECT_EQ(frame.m[2][2], 1.0);
}

const NodeTurn kNodeTurns[] = {
    {"NumberedUp", "line-N_1_", {0, 720, 0, 0, 740, 0}},
    {"NumberedDown", "line-N_1_", {0, 20, 0, 0, 0, 0}},
    {"NumberedAlongPlusX", "line-N_1_", {60.5, 500, 0, 80.5, 500, 0}},
    {"NumberedAlongMinusX", "line-N_1_", {80.5, 500, 0, 60.5, 500, 0}},
    {"NumberedAlongMinusXFromPlusToMinusZero", "line-N_1_", {20, 0, 0, 0, -0.0, 0}},
    {"NumberedUpFromMinusZero", "line-N_1_", {-0.0, 0, 0, 0, 20, 0}},
    {"NumberedUpToMinusZero", "line-N_1_", {0, 0, 0, -0.0, 20, 0}},
    {"NumberedDiagonal", "line-N_1_", {0, 0, 0, 20, 20, 0}},
    {"NumberedSteep", "line-N_1_", {0, 0, 0, -1, 300, 0}},
    {"UnnumberedUp", "node-a", {0, 0, 0, 0, 20, 0}},
    {"UnnumberedDown", "node-a", {0, 20, 0, 0, 0, 0}},
    {"UnnumberedAlongX", "node-a", {0, 0, 0, 20, 0, 0}},
    {"UnnumberedDiagonal", "node-a", {0, 0, 0, -20, 20, 0}},
};

INSTANTIATE_TEST_SUITE_P(Lines, NodeLineTurn, testing::ValuesIn(kNodeTurns),
                         [](const testing::TestParamInfo<NodeTurn>& info) { return std::string(info.param.name); });

// The same drawing with its segments in one lines element per layer (as the DXF conversion writes
// them) and in one lines element per segment (older drawings) reads the same: every segment of a
// line layer, the first segment of a node layer as the node and the others there logged.
class DaeLayout : public DaeFixture, public testing::WithParamInterface<DaeLines>
{
};

TEST_P(DaeLayout, EverySegmentOfALayerIsRead)
{
    const std::vector<DaeLayer> layers = {
        {"line-N_1_", {{0, 0, 0, 0, 100, 0}, {50, 50, 0, 150, 50, 0}}},
        {"line-BODY", {{0, 0, 0, 1000, 0, 0}, {1000, 0, 0, 1000, 500, 0}, {1000, 500, 0, 0, 500, 0}}},
        {"line-0", {{10, 20, 30, 40, 50, 60}}},
    };
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(Read(DaeDocument(layers, "0.001", GetParam()), data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 1);
    // Node 1 from the first segment: at the origin towards +Y, not turned.
    const double node[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    ExpectFrame(data.nodeFrames[0], node);
    EXPECT_NE(LogText().find("il layer line-N_1_ \xe8 gi\xe0 definito"), std::string::npos) << LogText();
    // The body's three sides and the last layer's segment, in metres, in file order.
    const std::vector<Vec3> want = {{0, 0, 0},   {1, 0, 0},   {1, 0, 0},          {1, 0.5, 0},
                                    {1, 0.5, 0}, {0, 0.5, 0}, {0.01, 0.02, 0.03}, {0.04, 0.05, 0.06}};
    ASSERT_EQ(data.points.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
        ExpectVecNear(data.points[k], want[k], 1e-6, ("point " + std::to_string(k)).c_str());
}

INSTANTIATE_TEST_SUITE_P(Layouts, DaeLayout, testing::Values(DaeLines::PerLayer, DaeLines::PerSegment),
                         [](const testing::TestParamInfo<DaeLines>& info) {
                             return std::string(info.param == DaeLines::PerLayer ? "OneElementPerLayer"
                                                                                 : "OneElementPerSegment");
                         });

// A lines element's count and its index list: segment j joins the points of indices 2j and 2j + 1,
// as many segments as the count says when the list holds them.
struct LinesCount {
    const char* name;
    const char* count;     // the count attribute as written
    const char* p;         // the index list
    std::vector<int> read; // the points read, by index into the layer's six points
};

class LinesElement : public DaeFixture, public testing::WithParamInterface<LinesCount>
{
};

TEST_P(LinesElement, ReadsTheSegmentsItsCountAndListHold)
{
    // Six distinct points: (100 k, 10 k, k) mm for k = 0..5.
    const std::vector<DaeLayer> layers = {
        {"line-N_1_", {{0, 0, 0, 0, 1, 0}}},
        {"line-0", {{0, 0, 0, 100, 10, 1}, {200, 20, 2, 300, 30, 3}, {400, 40, 4, 500, 50, 5}}},
    };
    std::string text = DaeDocument(layers);
    const std::string element = "<lines count=\"3\">";
    text.replace(text.find(element), element.size(), "<lines count=\"" + std::string(GetParam().count) + "\">");
    const std::string list = "<p>0 1 2 3 4 5</p>";
    text.replace(text.find(list), list.size(), "<p>" + std::string(GetParam().p) + "</p>");
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(Read(text, data, error)) << WideToUtf8(error);
    ASSERT_EQ(data.points.size(), GetParam().read.size());
    for (size_t k = 0; k < data.points.size(); ++k) {
        const double i = GetParam().read[k];
        ExpectVecNear(data.points[k], Vec3(0.1 * i, 0.01 * i, 0.001 * i), 1e-6, ("point " + std::to_string(k)).c_str());
    }
}

const LinesCount kLinesCounts[] = {
    {"CountAsTheList", "3", "0 1 2 3 4 5", {0, 1, 2, 3, 4, 5}},
    {"SegmentsInAnyOrder", "3", "4 5 0 1 3 2", {4, 5, 0, 1, 3, 2}},
    {"CountBelowTheList", "2", "0 1 2 3 4 5", {0, 1, 2, 3}},
    {"CountPastTheList", "5", "0 1 2 3 4 5", {0, 1, 2, 3, 4, 5}},
    {"IndexLeftOverWithoutItsPair", "3", "0 1 2 3 4", {0, 1, 2, 3}},
    {"CountThatIsNoNumber", "many", "0 1 2 3", {0, 1, 2, 3}},
};

INSTANTIATE_TEST_SUITE_P(Counts, LinesElement, testing::ValuesIn(kLinesCounts),
                         [](const testing::TestParamInfo<LinesCount>& info) { return std::string(info.param.name); });

struct BadDae {
    const char* name;
    std::string text;
    const char* logged; // expected line in the log, or ""
};

class MalformedDae : public DaeFixture, public testing::WithParamInterface<BadDae>
{
};

TEST_P(MalformedDae, IsRefusedNamingTheFile)
{
    DaeModelData data;
    std::wstring error;
    EXPECT_FALSE(Read(GetParam().text, data, error));
    EXPECT_NE(error.find(File("drawing.dae")), std::wstring::npos) << WideToUtf8(error);
    // An unattended run's reading of the nodes from the XML parse refuses it as well.
    std::wstring xmlError;
    EXPECT_FALSE(ReadDaeModel(File("drawing.dae"), data, xmlError, DaeReader::XmlParse));
    EXPECT_NE(xmlError.find(File("drawing.dae")), std::wstring::npos) << WideToUtf8(xmlError);
    if (*GetParam().logged) {
        EXPECT_NE(LogText().find(GetParam().logged), std::string::npos) << LogText();
    }
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A cube of 1000 mm (corners 0..1000) as a solid: 8 positions, 6 normals, 12 triangles whose
// corners are "position normal", coloured (0.2, 0.4, 0.6) by its material, and node 1 on top.
std::string CubeSolid()
{
    const std::string positions = "0 0 0 1000 0 0 1000 1000 0 0 1000 0 0 0 1000 1000 0 1000 1000 1000 1000 0 1000 1000";
    const std::string normals = "0 0 -1 0 0 1 -1 0 0 1 0 0 0 -1 0 0 1 0";
    // Faces as two triangles each, counter-clockwise seen from outside: back, front, left, right,
    // bottom, top.
    const std::string p = "0 0 2 0 1 0  0 0 3 0 2 0  4 1 5 1 6 1  4 1 6 1 7 1  0 2 4 2 7 2  0 2 7 2 3 2  "
                          "1 3 2 3 6 3  1 3 6 3 5 3  0 4 1 4 5 4  0 4 5 4 4 4  3 5 7 5 6 5  3 5 6 5 2 5";
    const std::string node = DaeDocument({{"line-N_1_", {{500, 1000, 500, 500, 1020, 500}}}});
    const std::string geometry =
        "<geometry id=\"solid-body\"><mesh>"
        "<source id=\"pos\"><float_array id=\"pos-array\" count=\"24\">" + positions +
        "</float_array><technique_common><accessor source=\"#pos-array\" count=\"8\" stride=\"3\">"
        "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
        "</accessor></technique_common></source>"
        "<source id=\"nor\"><float_array id=\"nor-array\" count=\"18\">" + normals +
        "</float_array><technique_common><accessor source=\"#nor-array\" count=\"6\" stride=\"3\">"
        "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
        "</accessor></technique_common></source>"
        "<vertices id=\"verts\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
        "<triangles count=\"12\" material=\"body\"><input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>"
        "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"1\"/><p>" + p + "</p></triangles></mesh></geometry>";
    const std::string library =
        "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"common\"><lambert><diffuse>"
        "<color>0.2 0.4 0.6 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_materials><material id=\"mat\"><instance_effect url=\"#fx\"/></material></library_materials>";
    const std::string instance =
        "<node id=\"body\"><instance_geometry url=\"#solid-body\"><bind_material><technique_common>"
        "<instance_material symbol=\"body\" target=\"#mat\"/></technique_common></bind_material>"
        "</instance_geometry></node>";
    std::string text = Replace(node, "<library_geometries>", library + "<library_geometries>" + geometry);
    return Replace(text, "<visual_scene id=\"scene\" name=\"scene\">",
                   "<visual_scene id=\"scene\" name=\"scene\">" + instance);
}

TEST_F(DaeFixture, SolidGivesLitTrianglesWithTheirNormalsColourAndNode)
{
    const std::string path = "Data/Manufacturers/Maker/cube.dae";
    WriteText(app.path() / path, CubeSolid());
    Model model;
    std::wstring error;
    ASSERT_TRUE(ReadColladaModelFile(model, File(path), error)) << WideToUtf8(error);
    EXPECT_EQ(model.faceCount, 12u);
    ASSERT_EQ(model.vertexIndices.size(), 36u);
    EXPECT_TRUE(model.lineIndices.empty());
    // Millimetres to metres: a cube of 1 m.
    ExpectVecNear(model.bboxMin, Vec3(0, 0, 0), 1e-9, "box min");
    ExpectVecNear(model.bboxMax, Vec3(1, 1, 1), 1e-6, "box max");
    ASSERT_EQ(model.materialColors.size(), 1u);
    ExpectVecNear(Vec3(model.materialColors[0].x, model.materialColors[0].y, model.materialColors[0].z),
                  Vec3(0.2, 0.4, 0.6), 1e-6, "colour");
    EXPECT_EQ(model.materialKinds[0], MaterialPlain);
    ASSERT_EQ(model.faceMaterials.size(), 12u);
    // Every corner's normal is its face's outward normal: the face centre minus the cube's centre
    // points along it.
    ASSERT_EQ(model.normalIndices.size(), 36u);
    for (size_t k = 0; k < 12; ++k) {
        Vec3 centre;
        for (int j = 0; j < 3; ++j)
            centre = centre + model.vertices[static_cast<size_t>(model.vertexIndices[3 * k + j])] * (1.0 / 3);
        const Vec3 outward = centre - Vec3(0.5, 0.5, 0.5);
        const Vec3 n = model.normals[static_cast<size_t>(model.normalIndices[3 * k])];
        EXPECT_GT(n.x * outward.x + n.y * outward.y + n.z * outward.z, 0.1) << "triangle " << k;
        // Counter-clockwise seen from outside: the corners' cross product points outwards too.
        const Vec3 a = model.vertices[static_cast<size_t>(model.vertexIndices[3 * k])];
        const Vec3 b = model.vertices[static_cast<size_t>(model.vertexIndices[3 * k + 1])];
        const Vec3 c = model.vertices[static_cast<size_t>(model.vertexIndices[3 * k + 2])];
        const Vec3 e1 = b - a, e2 = c - a;
        const Vec3 cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        EXPECT_GT(cross.x * outward.x + cross.y * outward.y + cross.z * outward.z, 0) << "triangle " << k;
    }
    ASSERT_EQ(model.nodes.size(), 1u);
    ExpectVecNear(Vec3(model.nodes[0].m[3][0], model.nodes[0].m[3][1], model.nodes[0].m[3][2]), Vec3(0.5, 1, 0.5), 1e-6,
                  "node");
    // The outline: the cube's 12 edges, each between two faces of different planes.
    EXPECT_EQ(model.edges.size(), 12u);
}

const std::string kGood = DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 1, 0, 0}}}});

const BadDae kBadDae[] = {
    {"OnlyLineLayers", DaeDocument({{"line-0", {{0, 0, 0, 1, 0, 0}}}}), "nodo/i non trovati"},
    {"SecondLineOnNodeThreeWithoutOneAndTwo", DaeDocument({{"line-N_3_", {{0, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0}}}}),
     "layer nodi non validi"},
    {"TwoUnnumberedNodes", DaeDocument({{"node-a", {{0, 0, 0, 0, 1, 0}}}, {"node-b", {{0, 0, 0, 0, 1, 0}}}}),
     "layer nodi non validi"},
    {"NodeNumberedSeventeen", DaeDocument({{"line-N_17_", {{0, 0, 0, 0, 1, 0}}}}), ""},
    {"IndexBeyondThePoints", Replace(kGood, "<p>0 1</p>", "<p>0 7</p>"), ""},
    {"IndexBeyondThePointsInALaterSegment",
     Replace(DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 1, 0}}}}),
             "<p>0 1 2 3</p>", "<p>0 1 2 4</p>"),
     ""},
    // Every segment on an unnumbered node layer is a node of its own: two of them are two nodes
    // without numbers.
    {"TwoSegmentsOnAnUnnumberedNodeLayer", DaeDocument({{"node-a", {{0, 0, 0, 0, 1, 0}, {5, 0, 0, 5, 1, 0}}}}),
     "layer nodi non validi"},
    {"NoUnit", DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}}, ""), ""},
    {"TruncatedWithTheLibrarysMessageInTheLog", kGood.substr(0, kGood.size() / 2), "COLLADA: "},
    {"NotXml", "solid cube\nendsolid\n", ""},
    // Broken XML: an unknown element with a tag left open at the end, a tag broken inside an
    // accessor (both found by fuzzing).
    {"UnknownElementAndATagLeftOpen", Replace(kGood, "</COLLADA>", "<unknown/><broken"), "not well-formed XML"},
    {"TagBrokenInsideAnAccessor", Replace(kGood, "<accessor", "<a<accessor"), "not well-formed XML"},
    {"VersionOneFourOne", Replace(Replace(kGood, "version=\"1.5.0\"", "version=\"1.4.1\""), "2008/03", "2005/11"),
     "no COLLADA 1.5 document"},
    {"WithoutTheNamespace", Replace(kGood, " xmlns=\"http://www.collada.org/2008/03/COLLADASchema\"", ""),
     "no COLLADA 1.5 document"},
    {"RootOtherThanCollada", Replace(Replace(kGood, "<COLLADA ", "<COLLADAX "), "</COLLADA>", "</COLLADAX>"),
     "no COLLADA 1.5 document"},
    // A value no double can hold ends the array's numbers: fewer values than its count.
    {"ArrayValueBeyondADouble", Replace(kGood, "count=\"6\">0.000000", "count=\"6\">1e999"), ""},
    {"ArrayValueThatIsAWord", Replace(kGood, "count=\"6\">0.000000", "count=\"6\">INF"), ""},
    {"SceneLeadsNowhere", Replace(kGood, "url=\"#scene\"", "url=\"#nothing\""), ""},
    // An index equal to the number of points is past the last one.
    {"IndexEqualToThePointCount", Replace(kGood, "<p>0 1</p>", "<p>0 2</p>"), ""},
    // The unit as written must be a positive number ("abc" is not the schema's default 1).
    {"UnitThatIsNoNumber", DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}}, "abc"), ""},
    {"UnitWithALetterAfterIt", DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}}, "0.001m"), ""},
    {"UnitZero", DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}}, "0"), ""},
    {"ArrayCountAboveItsValues", Replace(kGood, "count=\"6\">", "count=\"7\">"), ""},
    {"SolidPositionIndexEqualToTheirCount", Replace(CubeSolid(), "3 5 6 5 2 5", "3 5 6 5 8 5"), ""},
    {"SolidNormalIndexEqualToTheirCount", Replace(CubeSolid(), "3 5 6 5 2 5", "3 5 6 5 2 6"), ""},
    {"SolidTrianglesCountAboveTheirIndices", Replace(CubeSolid(), "<triangles count=\"12\"", "<triangles count=\"13\""),
     ""},
    {"SolidAccessorPastItsArray", Replace(CubeSolid(), "count=\"8\" stride", "count=\"9\" stride"), ""},
    // Elements inside numbers: the COLLADA library dereferenced null placing a float_array inside
    // a float_array (and a p inside a p) and ended the program; the unattended reading took the
    // numbers around the inner element. Both refuse them.
    {"FloatArrayInsideAFloatArray",
     Replace(kGood, "count=\"6\">0.000000", "count=\"6\"><float_array id=\"inner\" count=\"1\">1</float_array>0.000000"),
     "holds an element <float_array>, which it cannot hold"},
    {"IndexListInsideAnIndexList", Replace(kGood, "<p>0 1</p>", "<p>0 <p>1</p> 1</p>"),
     "holds an element <p>, which it cannot hold"},
    {"UnknownElementInsideAnArray", Replace(kGood, "count=\"6\">0.000000", "count=\"6\">0.000000<x/>"),
     "holds an element <x>, which it cannot hold"},
};

INSTANTIATE_TEST_SUITE_P(Files, MalformedDae, testing::ValuesIn(kBadDae),
                         [](const testing::TestParamInfo<BadDae>& info) { return std::string(info.param.name); });

// A point beyond single precision (3.40282e38 m, after the unit) blanked the whole 3-D view of
// every project showing the model: both readings refuse it naming its geometry. With the unit
// 0.001, 3.4e41 mm is 3.4e38 m and passes; 3.41e41 mm is 3.41e38 m and does not.
struct FarPoint {
    const char* name;
    std::string text;
    const char* refusal; // "" : read
};

class FarPoints : public DaeFixture, public testing::WithParamInterface<FarPoint>
{
};

TEST_P(FarPoints, BeyondSinglePrecisionAreRefused)
{
    for (DaeReader reader : {DaeReader::Library, DaeReader::XmlParse}) {
        SCOPED_TRACE(reader == DaeReader::Library ? "library" : "XML parse");
        WriteText(app.path() / "drawing.dae", GetParam().text);
        DaeModelData data;
        std::wstring error;
        const bool read = ReadDaeModel(File("drawing.dae"), data, error, reader);
        if (!*GetParam().refusal) {
            EXPECT_TRUE(read) << WideToUtf8(error);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(File("drawing.dae")), std::wstring::npos) << WideToUtf8(error);
        EXPECT_NE(WideToUtf8(error).find(GetParam().refusal), std::string::npos) << WideToUtf8(error);
    }
}

std::string farLineModel(double x2)
{
    return DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, x2, 0, 0}}}});
}

const FarPoint kFarPoints[] = {
    {"LineEndAtTenToThe308Millimetres", farLineModel(1e308),
     "a point of line-0 lies at 1e+305 m, beyond the 3.40282e+38 m a model can hold"},
    {"JustWithin", farLineModel(3.4e41), ""},
    {"JustBeyond", farLineModel(3.41e41), "a point of line-0 lies at 3.41e+38 m"},
    {"NodeOrigin", DaeDocument({{"line-N_1_", {{1e300, 0, 0, 1e300, 1, 0}}}}), "a point of line-N_1_ lies at 1e+297 m"},
    {"SolidCorner", Replace(CubeSolid(), "0 0 0 1000 0 0 1000 1000 0", "0 0 0 1e300 0 0 1000 1000 0"),
     "a point of solid-body lies at 1e+297 m"},
};

INSTANTIATE_TEST_SUITE_P(Files, FarPoints, testing::ValuesIn(kFarPoints),
                         [](const testing::TestParamInfo<FarPoint>& info) { return std::string(info.param.name); });

// A well-formed file full of elements the library does not know makes it report each of them: the
// file is refused at the message limit, and the log holds no more than the limit.
TEST_F(DaeFixture, LibraryThatRepeatsItsMessageIsStoppedAtTheLimit)
{
    std::string unknown;
    for (int i = 0; i < 80; ++i)
        unknown += "<unknown/>";
    DaeModelData data;
    std::wstring error;
    EXPECT_FALSE(Read(Replace(kGood, "</COLLADA>", unknown + "</COLLADA>"), data, error));
    EXPECT_NE(error.find(File("drawing.dae")), std::wstring::npos) << WideToUtf8(error);
    EXPECT_NE(error.find(L"more than 50 messages"), std::wstring::npos) << WideToUtf8(error);
    const std::string log = LogText();
    size_t lines = 0;
    for (size_t at = log.find("COLLADA: "); at != std::string::npos; at = log.find("COLLADA: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 50u);
    // The next file is read as usual: the count starts again for every file.
    ASSERT_TRUE(Read(kGood, data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 1);
}

// Elements the reader does not use (extras, with anything inside them, at the top, inside a mesh,
// inside a lines element, any number of them) are skipped without a word: the drawing reads as it
// would without them. Elements the format does not know outside an extra are reported by the
// library (see above).
TEST_F(DaeFixture, ElementsTheReaderDoesNotUseAreSkipped)
{
    std::string unknown;
    for (int i = 0; i < 80; ++i)
        unknown += "<extra><technique profile=\"other\"><unknown n=\"" + std::to_string(i) +
                   "\">text</unknown></technique></extra>";
    std::string text = Replace(kGood, "</COLLADA>", unknown + "</COLLADA>");
    text = Replace(text, "<mesh>", "<mesh>" + unknown);
    text = Replace(text, "<p>0 1</p>", "<extra/><p>0 1</p><extra/>");
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(Read(text, data, error)) << WideToUtf8(error);
    EXPECT_EQ(data.nodeCount, 1);
    // Node 1 on layer line-N_1_ and the one segment (0,0,0)-(1,0,0) mm of layer line-0.
    ASSERT_EQ(data.points.size(), 2u);
    ExpectVecNear(data.points[1], Vec3(0.001, 0, 0), 1e-9);
    EXPECT_EQ(LogText().find("COLLADA: "), std::string::npos) << LogText();
}

// Number lists as the format writes them: blanks of any kind between values, signs and exponents.
TEST_F(DaeFixture, NumbersAreReadWithAnyBlanksSignsAndExponents)
{
    std::string text = DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 1, 0, 0}}}});
    const std::string values = "0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 ";
    ASSERT_NE(text.find(values), std::string::npos);
    text = Replace(text, values, "\n\t-2.5e3\r\n+0 \t 1E-3  +1.25E+3\t0.0 -0\n");
    DaeModelData data;
    std::wstring error;
    ASSERT_TRUE(Read(text, data, error)) << WideToUtf8(error);
    ASSERT_EQ(data.points.size(), 2u);
    // Millimetres to metres (the unit is a float: 1e-7 relative): (-2500, 0, 0.001) and (1250, 0, 0) mm.
    ExpectVecNear(data.points[0], Vec3(-2.5, 0, 0.000001), 1e-6);
    EXPECT_NEAR(data.points[0].z, 1e-6, 1e-12);
    ExpectVecNear(data.points[1], Vec3(1.25, 0, 0), 1e-6);
}

// The two readings of a file (the COLLADA library's, and the walk over the XML parse that an
// unattended run makes for the nodes) give the same data, value for value.
void ExpectSameData(const DaeModelData& library, const DaeModelData& xml)
{
    auto same = [](const Vec3& a, const Vec3& b) { return a == b; };
    EXPECT_EQ(xml.nodeCount, library.nodeCount);
    EXPECT_EQ(xml.highestNode, library.highestNode);
    for (int slot = 0; slot < kDaeNodeSlots; ++slot) {
        EXPECT_EQ(xml.nodeDefined[slot], library.nodeDefined[slot]) << "slot " << slot;
        EXPECT_TRUE(xml.nodeFrames[slot] == library.nodeFrames[slot]) << "node frame " << slot;
    }
    EXPECT_TRUE(std::equal(xml.points.begin(), xml.points.end(), library.points.begin(), library.points.end(), same))
        << "points";
    EXPECT_TRUE(std::equal(xml.meshPositions.begin(), xml.meshPositions.end(), library.meshPositions.begin(),
                           library.meshPositions.end(), same))
        << "positions";
    EXPECT_TRUE(std::equal(xml.meshNormals.begin(), xml.meshNormals.end(), library.meshNormals.begin(),
                           library.meshNormals.end(), same))
        << "normals";
    EXPECT_TRUE(xml.colours == library.colours) << "colours";
    ASSERT_EQ(xml.triangles.size(), library.triangles.size());
    for (size_t t = 0; t < xml.triangles.size(); ++t) {
        const DaeTriangle &a = xml.triangles[t], &b = library.triangles[t];
        EXPECT_TRUE(std::equal(a.position, a.position + 3, b.position) && std::equal(a.normal, a.normal + 3, b.normal) &&
                    a.colour == b.colour)
            << "triangle " << t;
    }
}

// What an unattended run keeps of a model read for its nodes (ReadColladaModelNodes) is what the
// whole reading gives: the node frames, their inverses and the bounding box; and once its geometry
// is asked for, the model equals the whole reading's.
void ExpectNodesModelAgrees(const std::wstring& path)
{
    Model whole, part;
    std::wstring error;
    ASSERT_TRUE(ReadColladaModelFile(whole, path, error)) << WideToUtf8(error);
    ASSERT_TRUE(ReadColladaModelNodes(part, path, error)) << WideToUtf8(error);
    EXPECT_TRUE(part.nodes == whole.nodes);
    EXPECT_TRUE(part.nodesInverse == whole.nodesInverse);
    EXPECT_TRUE(part.bboxMin == whole.bboxMin && part.bboxMax == whole.bboxMax) << "bounding box";
    EXPECT_TRUE(part.vertices.empty() && part.lineIndices.empty() && part.faceCount == 0u) << "no geometry yet";
    EXPECT_TRUE(part.geometryReader != nullptr);
    ASSERT_TRUE(part.LoadGeometry());
    EXPECT_TRUE(part.geometryReader == nullptr);
    EXPECT_TRUE(part.vertices == whole.vertices);
    EXPECT_TRUE(part.lineIndices == whole.lineIndices);
    EXPECT_TRUE(part.vertexIndices == whole.vertexIndices);
    EXPECT_TRUE(part.normals == whole.normals);
    EXPECT_TRUE(part.normalIndices == whole.normalIndices);
    EXPECT_TRUE(part.faceMaterials == whole.faceMaterials);
    EXPECT_TRUE(part.materialColors == whole.materialColors);
    EXPECT_EQ(part.edges.size(), whole.edges.size());
    EXPECT_EQ(part.faceCount, whole.faceCount);
    EXPECT_TRUE(part.bboxMin == whole.bboxMin && part.bboxMax == whole.bboxMax) << "bounding box";
    EXPECT_TRUE(part.nodes == whole.nodes);
}

// Every model the catalogue build ships (drawings converted from DXF and solids) reads the same
// both ways.
TEST_F(DaeFixture, EveryShippedModelReadsTheSameFromTheXmlParseAsThroughTheLibrary)
{
    const std::filesystem::path folder = std::filesystem::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "Manufacturers";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".dae")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    // The build converts and writes some four hundred models.
    ASSERT_GT(files.size(), 300u);
    int solids = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::wstring path = Utf8ToWide(file.string());
        DaeModelData library, xml;
        std::wstring libraryError, xmlError;
        ASSERT_TRUE(ReadDaeModel(path, library, libraryError)) << WideToUtf8(libraryError);
        ASSERT_TRUE(ReadDaeModel(path, xml, xmlError, DaeReader::XmlParse)) << WideToUtf8(xmlError);
        ExpectSameData(library, xml);
        ExpectNodesModelAgrees(path);
        solids += library.triangles.empty() ? 0 : 1;
    }
    EXPECT_GT(solids, 100) << "the solids are among them";
}

// Each form of node and geometry the reader knows, read both ways.
struct DaeForm {
    const char* name;
    std::string text;
};

class DaeReadings : public DaeFixture, public testing::WithParamInterface<DaeForm>
{
};

TEST_P(DaeReadings, AgreeOnNodesAndGeometry)
{
    WriteText(app.path() / "drawing.dae", GetParam().text);
    DaeModelData library, xml;
    std::wstring libraryError, xmlError;
    ASSERT_TRUE(ReadDaeModel(File("drawing.dae"), library, libraryError)) << WideToUtf8(libraryError);
    ASSERT_TRUE(ReadDaeModel(File("drawing.dae"), xml, xmlError, DaeReader::XmlParse)) << WideToUtf8(xmlError);
    ExpectSameData(library, xml);
    ExpectNodesModelAgrees(File("drawing.dae"));
}

// A drawing with a circle and an ellipse among its curves (360 points each) beside its node.
std::string CurvesDrawing()
{
    const std::string curves =
        "<geometry id=\"line-curves\"><brep><curves><curve><origin>100 200 0</origin><circle><radius>50</radius>"
        "</circle></curve><curve><origin>-30 0 0</origin><ellipse><radius>40 20</radius></ellipse></curve>"
        "</curves></brep></geometry>";
    std::string text = DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}});
    text = Replace(text, "</library_geometries>", curves + "</library_geometries>");
    return Replace(text, "</visual_scene>", "<node id=\"c\"><instance_geometry url=\"#line-curves\"/></node></visual_scene>");
}

const DaeForm kDaeForms[] = {
    {"NumberedNodesTurnedEveryWay",
     DaeDocument({{"line-N_1_in", {{0, 0, 0, 0, 100, 0}}},
                  {"line-N_2_out", {{200, 300, 0, 300, 300, 0}}},
                  {"LINE-n_3_", {{5, 5, 5, -20, -40, 5}}},
                  {"line-N_4_", {{7, 8, 9, 7, -8, 9}}},
                  {"line-0", {{0, 0, 0, 1000, 0, 0}, {1000, 0, 0, 1000, 500, 0}}}})},
    {"UnnumberedNodeTowardsMinusYBesideALineLayer",
     DaeDocument({{"line-body", {{0, 0, 0, 0, -300, 0}}}, {"node-a", {{10, 20, 0, 10, -5, 0}}}})},
    {"NodeLayerHoldingMoreSegmentsAndLettersAfterThePrefix",
     DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 100, 0}, {50, 50, 0, 150, 50, 0}}},
                  {"line-N_x_", {{1, 1, 1, 2, 2, 2}}},
                  {"line-BODY", {{0, 0, 0, 1000, 0, 0}}}})},
    {"OneLinesElementPerSegment",
     DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 100, 0}, {50, 50, 0, 150, 50, 0}}},
                  {"line-BODY", {{0, 0, 0, 1000, 0, 0}, {1000, 0, 0, 1000, 500, 0}, {1000, 500, 0, 0, 500, 0}}}},
                 "0.001", DaeLines::PerSegment)},
    {"UnitInches", DaeDocument({{"line-N_1_", {{1, 2, 3, 4, 5, 6}}}, {"line-0", {{0.5, 0, 0, 1, 2, 3}}}}, "0.0254")},
    {"CountShorterThanItsList",
     Replace(DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 1, 0}}}}),
             "<lines count=\"2\">", "<lines count=\"1\">")},
    {"SolidWithItsColourAndNode", CubeSolid()},
    {"SolidWithoutNormals", Replace(Replace(Replace(CubeSolid(), "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"1\"/>", ""),
                                            "0 0 2 0 1 0  0 0 3 0 2 0  4 1 5 1 6 1  4 1 6 1 7 1  0 2 4 2 7 2  0 2 7 2 3 2  "
                                            "1 3 2 3 6 3  1 3 6 3 5 3  0 4 1 4 5 4  0 4 5 4 4 4  3 5 7 5 6 5  3 5 6 5 2 5",
                                            "0 2 1 0 3 2 4 5 6 4 6 7 0 4 7 0 7 3 1 2 6 1 6 5 0 1 5 0 5 4 3 7 6 3 6 2"),
                            "material=\"body\"", "material=\"unbound\"")},
    {"CirclesAndEllipses", CurvesDrawing()},
};

INSTANTIATE_TEST_SUITE_P(Forms, DaeReadings, testing::ValuesIn(kDaeForms),
                         [](const testing::TestParamInfo<DaeForm>& info) { return std::string(info.param.name); });

// An unattended run reads a model's nodes and box when it loads it, and the library reads the rest
// the first time something draws it; the window program reads the whole model at once.
TEST_F(DaeFixture, UnattendedRunReadsTheGeometryWhenFirstAsked)
{
    WriteText(app.path() / "Data/Manufacturers/Maker/cube.dae", CubeSolid());
    BatchMode = true;
    Model* model = LoadModel(L"Maker/cube.dae", Vec3(0, 0, 1));
    BatchMode = false;
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->nodes.size(), 1u);
    ExpectVecNear(Vec3(model->nodes[0].m[3][0], model->nodes[0].m[3][1], model->nodes[0].m[3][2]), Vec3(0.5, 1, 0.5),
                  1e-6, "node");
    // The cube's corners 0 and 1000 mm.
    ExpectVecNear(model->bboxMin, Vec3(0, 0, 0), 0, "box min");
    ExpectVecNear(model->bboxMax, Vec3(1, 1, 1), 1e-6, "box max");
    EXPECT_TRUE(model->vertices.empty());
    EXPECT_EQ(model->faceCount, 0u);
    // The file is read when the geometry is asked for, once: a later change of the file is not seen.
    ASSERT_TRUE(model->LoadGeometry());
    EXPECT_EQ(model->faceCount, 12u);
    EXPECT_EQ(model->vertices.size(), 8u);
    EXPECT_EQ(model->edges.size(), 12u);
    ASSERT_EQ(model->faceMaterials.size(), 12u);
    ExpectVecNear(Vec3(model->materialColors[0].x, model->materialColors[0].y, model->materialColors[0].z),
                  Vec3(0.2, 0.4, 0.6), 1e-6, "colour");
    WriteText(app.path() / "Data/Manufacturers/Maker/cube.dae", "broken");
    EXPECT_TRUE(model->LoadGeometry());
    EXPECT_EQ(model->faceCount, 12u);

    ModelCache().clear();
    WriteText(app.path() / "Data/Manufacturers/Maker/cube.dae", CubeSolid());
    Model* whole = LoadModel(L"Maker/cube.dae", Vec3(0, 0, 1));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->faceCount, 12u);
    EXPECT_TRUE(whole->geometryReader == nullptr);
}

// A file that only the library refuses (it repeats a message past its limit) loads in an
// unattended run with its nodes; the geometry it cannot give is said in the log once, and the
// model stays without geometry.
TEST_F(DaeFixture, GeometryTheLibraryRefusesLaterIsLoggedAndLeftOut)
{
    std::string unknown;
    for (int i = 0; i < 80; ++i)
        unknown += "<unknown/>";
    WriteText(app.path() / "Data/Manufacturers/Maker/noisy.dae", Replace(kGood, "</COLLADA>", unknown + "</COLLADA>"));
    BatchMode = true;
    Model* model = LoadModel(L"Maker/noisy.dae", Vec3(0, 0, 1));
    BatchMode = false;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nodes.size(), 1u);
    EXPECT_FALSE(model->LoadGeometry());
    EXPECT_TRUE(model->vertices.empty());
    EXPECT_EQ(model->nodes.size(), 1u);
    const std::string log = LogText();
    EXPECT_NE(log.find("ERROR - LoadModel, the COLLADA file"), std::string::npos) << log;
    EXPECT_NE(log.find("more than 50 messages"), std::string::npos) << log;
    // Not read again.
    EXPECT_TRUE(model->LoadGeometry());
    EXPECT_EQ(LogText(), log);
}

} // namespace
