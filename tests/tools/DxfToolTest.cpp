// The DXF-to-COLLADA converter tool as a process, on drawings a hostile or careless maker could
// ship: it ends at once with status 1 and says why, instead of drawing for minutes or running out
// of memory.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>
#include <sys/wait.h>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

// One run of the tool on a drawing from the replayed crash inputs, writing model.dae in work.
struct ToolRun {
    fs::path drawing;
    int status = -1; // the exit status; -1 when the tool did not exit
    std::string said; // what it wrote to stderr
};

// The tool runs with 2 GB of address space: a drawing it would take gigabytes for ends it (the
// memory runs out, and it says so) instead of the machine's memory.
ToolRun ConvertCrashDrawing(const TempAppFolder& work, const std::string& file)
{
    const fs::path drawing = fs::path(TOVRA_SOURCE_DIR) / "tests/fuzz/crashes/dxf_import" / file;
    const fs::path model = work.path() / "model.dae";
    const std::string cmd = "ulimit -v 2097152 && '" + std::string(TOVRA_DXF_TOOL) + "' '" + drawing.string() +
                            "' '" + model.string() + "' 2> '" + (work.path() / "stderr.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    ToolRun run;
    run.drawing = drawing;
    if (WIFEXITED(rc))
        run.status = WEXITSTATUS(rc);
    run.said = TempAppFolder::read(work.path() / "stderr.txt");
    return run;
}

struct DetailedDrawing {
    const char* name;
    const char* file; // under tests/fuzz/crashes/dxf_import/
    const char* said;
};

class DxfTool : public ::testing::TestWithParam<DetailedDrawing>
{
};

TEST_P(DxfTool, RefusesADrawingItCannotHoldAtOnce)
{
    TempAppFolder work;
    const ToolRun run = ConvertCrashDrawing(work, GetParam().file);
    EXPECT_EQ(run.status, 1);
    // Refused, not worked through: the drawing as it was took minutes (or ended on an exception
    // the program did not catch); a tool that works through it again is ended by the test's time
    // limit (tests/tools/CMakeLists.txt).
    EXPECT_NE(run.said.find(run.drawing.string()), std::string::npos) << run.said;
    EXPECT_NE(run.said.find(GetParam().said), std::string::npos) << run.said;
    EXPECT_FALSE(fs::exists(work.path() / "model.dae"));
}

const DetailedDrawing kDrawings[] = {
    {"OneLargeCircleInATinyExtent", "one_large_circle_in_a_tiny_extent.dxf",
     "drawing too detailed: the CIRCLE on layer \"0\" needs 904778 segments, beyond the 200000"},
    {"FiftyLargeCircles", "fifty_large_circles.dxf", "drawing too detailed"},
    // A polyline of 362 bytes declaring 3,096,980,658,061 vertices (group 90): the DXF reader
    // reserved 9.9 GB for them and spent minutes filling it; under the test's 2 GB it ran out of
    // memory. Weighed against the 17 group pairs after it, it is refused before anything is reserved.
    {"PolylineDeclaringTrillionsOfVertices", "polyline_declaring_3e12_vertices.dxf",
     "the LWPOLYLINE on layer \"0\" declares 3096980658061 vertices (group 90), more than the 17 group pairs after "
     "it in the file can hold"},
};

INSTANTIATE_TEST_SUITE_P(Drawings, DxfTool, ::testing::ValuesIn(kDrawings),
                         [](const auto& info) { return std::string(info.param.name); });


// The files of the work folder but the tool's standard error: what the tool left there.
std::vector<std::string> leftIn(const TempAppFolder& work)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work.path()))
        if (e.path().filename() != "stderr.txt")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A drawing whose arcs make tens of thousands of segments on one layer: written as one COLLADA
// lines element per segment, the model took about three minutes to read back.
// Now it is converted and read back at once; the read-back refuses it, as it has no connection
// node (its node layer's line is damaged), and says so naming the model asked for. The model that
// failed its read-back was left behind as if converted; no model is left now (that the layer's
// segments go into one lines element is DxfImportTest's).
TEST(DxfToolManySegments, DrawingIsConvertedAndReadBackAtOnce)
{
    TempAppFolder work;
    const ToolRun run = ConvertCrashDrawing(work, "lines_element_per_segment_parsed_for_minutes.dxf");
    const fs::path model = work.path() / "model.dae";
    EXPECT_EQ(run.status, 1);
    // Minutes before: a tool that takes them again is ended by the test's time limit.
    EXPECT_NE(run.said.find(model.string() + ": no connection node"), std::string::npos) << run.said;
    EXPECT_EQ(leftIn(work), std::vector<std::string>{}) << "a model that failed its read-back was left";
}

// Only a model that reads back is put in place, over an earlier one; a drawing that fails, before
// writing (no lines) or at the read-back, leaves the earlier model as it was and nothing beside it.
TEST(DxfToolOutput, OnlyAModelThatReadsBackReplacesTheEarlierOne)
{
    struct Row {
        const char* name;
        const char* drawing; // under tests/fuzz; or
        const char* bytes;   // the drawing itself
        int status;
        const char* why = ""; // what the refusal says besides the name
    };
    const Row rows[] = {
        {"NoLines", nullptr, "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", 1},
        // A line to 1e308 mm: refused before a model is written (the model blanked the 3-D view).
        {"CoordinateBeyondSinglePrecision", nullptr,
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nN_1_\n10\n0\n20\n0\n11\n0\n21\n10\n0\nLINE\n8\nBODY\n10\n0\n"
         "20\n0\n11\n1e308\n21\n0\n0\nENDSEC\n0\nEOF\n",
         1},
        // A line of nan was written as a line at 0, with status 0.
        {"LineOfNan", nullptr,
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nN_1_\n10\n0\n20\n0\n11\n0\n21\n10\n0\nLINE\n8\nBODY\n10\nnan\n"
         "20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n",
         1, "the LINE on layer \"BODY\" has the value \"nan\" (group 10, line 22), which is no finite number"},
        // A circle of radius 1e308 vanished, with status 0.
        {"CircleOfRadius1e308", nullptr,
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nN_1_\n10\n0\n20\n0\n11\n0\n21\n10\n0\nCIRCLE\n8\nBODY\n10\n0\n"
         "20\n0\n40\n1e308\n0\nENDSEC\n0\nEOF\n",
         1, "the CIRCLE on layer \"BODY\" has the radius 1e+308 (mm)"},
        // Ends at -3.3e38 and 3.3e38 mm, each within single precision: written with status 0, the
        // model blanked the 3-D view.
        {"WiderThanAModel", nullptr,
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nN_1_\n10\n0\n20\n0\n11\n0\n21\n10\n0\nLINE\n8\nBODY\n10\n-3.3e38\n"
         "20\n0\n11\n3.3e38\n21\n0\n0\nENDSEC\n0\nEOF\n",
         1, "the drawing spans 6.6e+38 mm in x"},
        {"NoConnectionNode", "crashes/dxf_import/lines_element_per_segment_parsed_for_minutes.dxf", nullptr, 1},
        {"ANodeAndAnOutline", "corpus/dxf_import/node_and_outline.dxf", nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempAppFolder work, drawings;
        const fs::path drawing = row.drawing ? fs::path(TOVRA_SOURCE_DIR) / "tests/fuzz" / row.drawing
                                             : drawings.write("drawing.dxf", row.bytes);
        const fs::path model = work.write("model.dae", "earlier model");
        const std::string cmd = "'" + std::string(TOVRA_DXF_TOOL) + "' '" + drawing.string() + "' '" + model.string() +
                                "' 2> '" + (work.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), row.status);
        const std::string said = TempAppFolder::read(work.path() / "stderr.txt");
        EXPECT_EQ(leftIn(work), std::vector<std::string>{"model.dae"}) << said;
        if (row.status == 0) {
            EXPECT_EQ(said, "");
            EXPECT_NE(TempAppFolder::read(model).find("<COLLADA"), std::string::npos);
        } else {
            // Named: the drawing that could not be converted, or the model that did not read back.
            EXPECT_TRUE(said.find(drawing.string()) != std::string::npos ||
                        said.find(model.string()) != std::string::npos)
                << said;
            EXPECT_EQ(TempAppFolder::read(model), "earlier model");
            EXPECT_NE(said.find(row.why), std::string::npos) << said;
        }
    }
}

// Drawings at the segment bound (200,000): the converter refused its own model of one of them ("the
// COLLADA file ... is not well-formed XML (... huge text node)", status 1, no model), its text of
// the one layer passing the 10,000,000 bytes the XML library takes in one text of a tree. Both are
// converted into a well-formed model, with nothing left beside it.
TEST(DxfToolAtTheBound, DrawingsAtTheSegmentBoundAreConverted)
{
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n";
    const std::string node = "0\nLINE\n8\nN_1_\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n";
    std::string lines;
    for (int i = 0; i < 160000; ++i) {
        const std::string y = std::to_string(10 * i);
        lines += "0\nLINE\n8\nBODY\n10\n0\n20\n" + y + "\n30\n0\n11\n100\n21\n" + y + "\n31\n0\n";
    }
    struct Row {
        const char* name;
        std::string drawing;
    };
    const Row rows[] = {
        // A half circle of radius 2000 mm in a drawing of 1 x 1 mm: 188,495 segments on one layer.
        {"HalfCircleOfRadius2000",
         header + "1\n20\n1\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + node +
             "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2000\n50\n0\n51\n180\n0\nENDSEC\n0\nEOF\n"},
        {"LayerOf160000Lines",
         header + "100\n20\n1600000\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + node + lines +
             "0\nENDSEC\n0\nEOF\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempAppFolder work, drawings;
        const fs::path drawing = drawings.write("arc.dxf", row.drawing);
        const fs::path model = work.path() / "arc.dae";
        const std::string cmd = "'" + std::string(TOVRA_DXF_TOOL) + "' '" + drawing.string() + "' '" + model.string() +
                                "' 2> '" + (work.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), 0);
        EXPECT_EQ(TempAppFolder::read(work.path() / "stderr.txt"), "");
        EXPECT_EQ(leftIn(work), std::vector<std::string>{"arc.dae"});
        const std::string xml = TempAppFolder::read(model);
        size_t longest = 0, from = 0;
        for (size_t at = xml.find('<'); at != std::string::npos; from = at + 1, at = xml.find('<', from))
            longest = std::max(longest, at - from);
        EXPECT_GT(longest, 10000000u) << "the drawing no longer passes the library's one text";
        xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "arc.dae", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        EXPECT_NE(doc, nullptr) << "not well-formed";
        xmlFreeDoc(doc);
    }
}

} // namespace
