// The read-back of a converted line model as it streams: the models the conversion writes are
// accepted with their nodes and points, a model broken in one place is refused as the model reader
// refuses it, and a model whose ids or layout the streaming read does not follow is left to the
// model reader, whose answer it gives.

#include "assembly/DxfImport.h"
#include "assembly/LineModelReadBack.h"
#include "TestSupport.h"
#include "core/Strings.h"
#include "document/model/ColladaReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace readbacktest
{

using testsupport::TempAppFolder;

// A DXF drawing: a LAYER table and one LINE per (layer, x1, y1, x2, y2) in millimetres.
struct DxfLine {
    std::string layer;
    double x1, y1, x2, y2;
};
std::string Drawing(const std::vector<std::string>& layers, const std::vector<DxfLine>& lines)
{
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" + std::to_string(layers.size()) + "\n";
    for (const std::string& name : layers)
        text += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const DxfLine& l : lines)
        text += "0\nLINE\n8\n" + l.layer + "\n10\n" + std::to_string(l.x1) + "\n20\n" + std::to_string(l.y1) +
                "\n30\n0\n11\n" + std::to_string(l.x2) + "\n21\n" + std::to_string(l.y2) + "\n31\n0\n";
    return text + "0\nENDSEC\n0\nEOF\n";
}

// A line model laid out as the conversion writes it, one geometry per layer.
struct Geometry {
    std::string id;
    std::string values;     // the float_array's text
    std::string count;      // the float_array's count
    std::string p = "0 1";  // the lines' indices
    std::string inner = ""; // written inside the float_array after its values
};
std::string Model(const std::vector<Geometry>& geometries, const std::string& meter = "0.001",
                  const std::string& scene = "<scene><instance_visual_scene url=\"#scene\"/></scene>")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<COLLADA "
                       "xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">\n<asset><unit meter=\"" +
                       meter + "\" name=\"millimeter\"/><up_axis>Z_UP</up_axis></asset>\n<library_geometries>\n";
    for (const Geometry& g : geometries)
        text += "<geometry id=\"" + g.id + "\"><mesh><source id=\"" + g.id + "-position\"><float_array id=\"" + g.id +
                "-position-array\" count=\"" + g.count + "\">" + g.values + g.inner +
                "</float_array><technique_common><accessor count=\"2\" source=\"#" + g.id +
                "-position-array\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
                "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices "
                "id=\"" + g.id + "-vertices\"><input semantic=\"POSITION\" source=\"#" + g.id +
                "-position\"/></vertices><lines count=\"1\"><input offset=\"0\" semantic=\"VERTEX\" source=\"#" +
                g.id + "-vertices\"/><p>" + g.p + "</p></lines></mesh></geometry>\n";
    text += "</library_geometries>\n<library_visual_scenes><visual_scene id=\"scene\" name=\"scene\">\n";
    for (const Geometry& g : geometries)
        text += "<node id=\"" + g.id + "-scene\"><instance_geometry url=\"#" + g.id + "\"/></node>\n";
    return text + "</visual_scene></library_visual_scenes>\n" + scene + "\n</COLLADA>\n";
}

// One segment from (0, 0, 0) to (10, 0, 0) mm.
Geometry Segment(const std::string& id)
{
    return {id, "0 0 0 10 0 0", "6"};
}

struct ReadBack {
    bool accepted = false;
    LineModelSummary summary;
    std::wstring error;
};

ReadBack ReadBackOf(const std::filesystem::path& model)
{
    ReadBack r;
    r.accepted = ReadBackLineModel(model.wstring(), r.summary, r.error);
    return r;
}

// The model reader's own answer about the same file (in the same words, unless only the verdict
// is asked for).
void ExpectTheModelReadersAnswer(const std::filesystem::path& model, const ReadBack& r, bool sameWords = true)
{
    DaeModelData data;
    std::wstring error;
    const bool accepted = ReadDaeModel(model.wstring(), data, error, DaeReader::XmlParse);
    EXPECT_EQ(r.accepted, accepted) << WideToUtf8(error);
    if (sameWords) {
        EXPECT_EQ(WideToUtf8(r.error), WideToUtf8(error));
    }
    if (accepted) {
        EXPECT_EQ(r.summary.nodeCount, data.nodeCount);
        EXPECT_EQ(r.summary.points, data.points.size());
    }
}

// Drawings converted as the tool converts them; nodes and points counted by hand: a node layer's
// first line is its node (its other lines are left out), every other layer's line gives two points,
// a layer "N_x_" is no node and gives nothing.
TEST(LineModelReadBack, ConvertedDrawingIsReadAsItStreamsWithItsNodesAndPoints)
{
    struct Case {
        const char* name;
        std::vector<std::string> layers;
        std::vector<DxfLine> lines;
        int nodes;
        size_t points;
    };
    std::vector<DxfLine> many{{"N_1_", 0, 0, 0, 10}};
    std::vector<std::string> manyLayers{"N_1_"};
    for (int i = 1; i < 2000; ++i) {
        manyLayers.push_back("Layer" + std::to_string(i));
        many.push_back({manyLayers.back(), 0, 10.0 * i, 100, 10.0 * i});
    }
    const Case cases[] = {
        {"NodeAndOutline", {"N_1_", "BODY"}, {{"N_1_", 0, 0, 0, 20}, {"BODY", 0, 0, 100, 0}, {"BODY", 100, 0, 100, 50}}, 1, 4},
        {"TwoNodesOneWithASecondLine",
         {"N_1_in", "N_2_out", "BODY"},
         {{"N_1_in", 0, 0, 0, 20}, {"N_2_out", 100, 500, 120, 500}, {"N_2_out", 1, 1, 2, 2}, {"BODY", 0, 0, 100, 0}},
         2,
         2},
        {"LayerThatIsNoNode", {"N_1_", "N_x_", "BODY"}, {{"N_1_", 0, 0, 0, 20}, {"N_x_", 0, 0, 5, 5}, {"BODY", 0, 0, 1, 1}}, 1, 2},
        {"LayerNamesWithMarkup", {"N_1_", "Caff\xc3\xa8 <&>"}, {{"N_1_", 0, 0, 0, 20}, {"Caff\xc3\xa8 <&>", 0, 5, 0, 25}}, 1, 2},
        {"TwoThousandLayers", manyLayers, many, 1, 2 * 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppFolder work;
        const auto drawing = work.write("drawing.dxf", Drawing(c.layers, c.lines));
        const auto model = work.path() / "drawing.dae";
        std::wstring error;
        ASSERT_TRUE(ConvertDxfToDae(drawing.wstring(), model.wstring(), error)) << WideToUtf8(error);
        const ReadBack r = ReadBackOf(model);
        ASSERT_TRUE(r.accepted) << WideToUtf8(r.error);
        EXPECT_TRUE(r.summary.streamed);
        EXPECT_EQ(r.summary.nodeCount, c.nodes);
        EXPECT_EQ(r.summary.points, c.points);
        ExpectTheModelReadersAnswer(model, r);
    }
}

// A model broken in one place is refused as it streams, in the model reader's words.
TEST(LineModelReadBack, ModelBrokenInOnePlaceIsRefusedAsTheModelReaderRefusesIt)
{
    const Geometry node = Segment("line-N_1_");
    struct Case {
        const char* name;
        std::string model;
        const char* why; // after "the COLLADA file <path>"
        bool sameWords = true;
    };
    Geometry shortArray = Segment("line-BODY");
    shortArray.values = "0 0 0 10 0";
    Geometry indexBeyond = Segment("line-BODY");
    indexBeyond.p = "0 2";
    Geometry oneIndex = Segment("line-BODY");
    oneIndex.p = "0";
    // 4e41 mm is 4e38 m, beyond the 3.40282e38 m a model can hold.
    Geometry farPoint = Segment("line-BODY");
    farPoint.values = "0 0 0 4e41 0 0";
    Geometry elementInArray = Segment("line-BODY");
    elementInArray.inner = "<b/>";
    Geometry piecesArray = Segment("line-BODY");
    piecesArray.values.clear();
    for (int i = 0; i < 5000; ++i)
        piecesArray.values += "1e3 +5 -0.5 1-2 ";
    piecesArray.values += "7abc 8 9";
    const std::string whole = Model({node, Segment("line-BODY")});
    const Case cases[] = {
        {"ArrayShortOfItsCount", Model({node, shortArray}), ": an array of line-BODY holds 5 values, not its count"},
        {"IndexBeyondItsPoints", Model({node, indexBeyond}), ": the lines of line-BODY name a point outside their array"},
        {"OneIndexOnly", Model({node, oneIndex}), ": the lines of line-BODY have fewer than two indices"},
        {"PointBeyondAModel", Model({node, farPoint}),
         ": a point of line-BODY lies at 4e+38 m, beyond the 3.40282e+38 m a model can hold"},
        {"ArrayHoldingAnElement", Model({node, elementInArray}),
         ": the element <float_array> holds an element <b>; it may hold numbers only"},
        {"NoNodeLayer", Model({Segment("line-BODY")}), ": no connection node"},
        {"NodesOneAndThree", Model({node, Segment("line-N_3_")}), ": the node layers are not numbered 1, 2, 3 ..."},
        {"NodeSeventeen", Model({node, Segment("line-N_17_")}), ": the node layer line-N_17_ is numbered above 16"},
        {"UnitThatIsAWord", Model({node}, "abc"), ": the unit's meter \"abc\" is not a positive number"},
        {"NoScene", Model({node}, "0.001", ""), ": no scene with an instance_visual_scene"},
        {"SceneLeadingNowhere", Model({node}, "0.001", "<scene><instance_visual_scene url=\"#other\"/></scene>"),
         ": the instance_visual_scene does not lead to a visual_scene"},
        // Numbers the parse hands over in many pieces, some cut inside a number, read as the model
        // reader reads the whole text: 5,000 times "1e3 +5 -0.5 1-2" (five numbers: 1000, 5, -0.5, 1
        // and -2), then "7abc", which gives 7 and ends the list: 25,001 values.
        {"ValuesInManyPieces", Model({node, piecesArray}), ": an array of line-BODY holds 25001 values, not its count"},
        // Cut short as a full disk leaves it. The parse's own words after the line may differ: the
        // streaming parse stops at the fault, the whole parse goes on to the end of the text.
        {"CutShort", whole.substr(0, whole.size() / 2), " is not well-formed XML (line 6: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppFolder work;
        const auto model = work.write("model.dae", c.model);
        const ReadBack r = ReadBackOf(model);
        EXPECT_FALSE(r.accepted);
        EXPECT_TRUE(r.summary.streamed);
        EXPECT_EQ(WideToUtf8(r.error).rfind("the COLLADA file " + model.string() + c.why, 0), 0u) << WideToUtf8(r.error);
        ExpectTheModelReadersAnswer(model, r, c.sameWords);
    }
}

// Ids that could name two elements, and a layout the conversion does not write: the model reader
// reads the model whole, and its answer is given.
TEST(LineModelReadBack, IdsOrLayoutItCannotFollowAreLeftToTheModelReader)
{
    struct Case {
        const char* name;
        std::string model;
    };
    std::string swapped = Model({Segment("line-N_1_"), Segment("line-BODY")});
    const std::string first = "<node id=\"line-N_1_-scene\"><instance_geometry url=\"#line-N_1_\"/></node>\n";
    swapped.erase(swapped.find(first), first.size());
    swapped.insert(swapped.find("</visual_scene>"), first);
    std::string extra = Model({Segment("line-N_1_")});
    extra.insert(extra.find("<library_geometries>"), "<library_materials/>");
    // Markup declarations the conversion never writes: the model reader's parse of them counts.
    std::string documentType = Model({Segment("line-N_1_"), Segment("line-BODY")});
    documentType.insert(documentType.find("<COLLADA"), "<!DOCTYPE COLLADA [<!ENTITY far \"4e41\">]>\n");
    std::string comment = Model({Segment("line-N_1_")});
    comment.insert(comment.find("<library_geometries>"), "<!-- drawn by hand -->");
    // More numbers in one geometry than the conversion writes in one (eight a segment of 200,000):
    // not held by the streaming read.
    Geometry manyNumbers = Segment("line-BODY");
    manyNumbers.values.clear();
    for (int i = 0; i < 1600002; ++i)
        manyNumbers.values += "0 ";
    manyNumbers.count = "1600002";
    // A word far longer than any number (100,001 digits): not held by the streaming read either.
    Geometry longWord = Segment("line-BODY");
    longWord.values = std::string(100000, '0') + "1 0 0 10 0 0";
    const Case cases[] = {
        // A layer "a b" and a layer "a_b" both become the geometry "line-a_b".
        {"GeometryIdWrittenTwice", Model({Segment("line-N_1_"), Segment("line-a_b"), Segment("line-a_b")})},
        // A layer "BODY-position" is named as BODY's position source is, before or after it.
        {"GeometryNamedAsAPartBefore", Model({Segment("line-N_1_"), Segment("line-BODY-position"), Segment("line-BODY")})},
        {"GeometryNamedAsAPartAfter", Model({Segment("line-N_1_"), Segment("line-BODY"), Segment("line-BODY-position")})},
        {"GeometryNamedAsANode", Model({Segment("line-N_1_"), Segment("line-BODY-scene")})},
        {"SceneInAnotherOrder", swapped},
        {"ElementTheConversionDoesNotWrite", extra},
        {"DocumentType", documentType},
        {"Comment", comment},
        {"MoreNumbersThanAGeometryOfTheConversion", Model({Segment("line-N_1_"), manyNumbers})},
        {"WordLongerThanAnyNumber", Model({Segment("line-N_1_"), longWord})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppFolder work;
        const auto model = work.write("model.dae", c.model);
        const ReadBack r = ReadBackOf(model);
        EXPECT_FALSE(r.summary.streamed);
        ExpectTheModelReadersAnswer(model, r);
    }
}

} // namespace readbacktest
