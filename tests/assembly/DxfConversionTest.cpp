// One drawing converted as the converter tool and the window's folder conversion both convert it:
// the drawings at the segment bound give a model that reads back whole; a conversion cancelled at
// any point leaves no model (an earlier one as it was); the program's locale is as it was.

#include "assembly/DxfConversion.h"
#include "assembly/DxfImport.h"
#include "TestSupport.h"
#include "core/Strings.h"
#include "document/model/ColladaReader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace conversiontest
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

// The header's extents (mm), a connection node's line on "N_1_" and the entities given.
std::string Drawing(double width, double height, const std::string& entities)
{
    return "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n" + std::to_string(width) +
           "\n20\n" + std::to_string(height) +
           "\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nN_1_\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n" +
           entities + "0\nENDSEC\n0\nEOF\n";
}

// n lines on layer, 100 mm long, 10 mm apart in y.
std::string Lines(const std::string& layer, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        const std::string y = std::to_string(10 * i);
        text += "0\nLINE\n8\n" + layer + "\n10\n0\n20\n" + y + "\n30\n0\n11\n100\n21\n" + y + "\n31\n0\n";
    }
    return text;
}

// The longest stretch of the file without markup: its longest text.
size_t LongestText(const std::string& xml)
{
    size_t longest = 0, from = 0;
    for (size_t at = xml.find('<'); at != std::string::npos; from = at + 1, at = xml.find('<', from))
        longest = std::max(longest, at - from);
    return longest;
}

// The files of folder, by name.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Drawings at the segment bound (200,000) convert into a model that reads back whole. Each writes a
// text beyond the 10,000,000 bytes the XML library takes in one text of a tree, which the
// read-back of the streamed model refused ("huge text node"): the converter refused its own model.
TEST(DxfConversion, DrawingsAtTheSegmentBoundGiveAModelThatReadsBackWhole)
{
    struct Case {
        const char* name;
        std::string drawing;
        size_t points; // the plain layers' segment ends
    };
    const Case cases[] = {
        // A half circle of radius 2000 mm in a 1 x 1 mm drawing: 30 x (180 x 0.0174532924 rad) x
        // 2000 / 1 = 188,495.56 chords, truncated: 188,495 segments on layer "0", 376,990 ends.
        {"HalfCircleOfRadius2000InAOneMillimetreDrawing",
         Drawing(1, 1, "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2000\n50\n0\n51\n180\n"), 2 * 188495},
        {"LayerOf160000Lines", Drawing(100, 1600000, Lines("BODY", 160000)), 2 * 160000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppFolder work;
        const fs::path dxf = work.write("drawing.dxf", c.drawing);
        const fs::path dae = work.path() / "drawing.dae";
        const DxfConversion done = ConvertDxfToCheckedModel(dxf.wstring(), dae.wstring());
        ASSERT_EQ(done.outcome, DxfConversion::Outcome::Converted) << WideToUtf8(done.error);
        EXPECT_TRUE(done.model.streamed);
        EXPECT_EQ(done.model.nodeCount, 1);
        EXPECT_EQ(done.model.points, c.points);
        EXPECT_EQ(FilesIn(work.path()), (std::vector<std::string>{"drawing.dae", "drawing.dxf"}));
        const std::string xml = TempAppFolder::read(dae);
        EXPECT_GT(LongestText(xml), 10000000u) << "the drawing no longer passes the library's one text";
        // Well-formed, as an XML parse without that limit reads it; and the model reader's whole
        // reading of it has the same points.
        xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "drawing.dae", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        EXPECT_NE(doc, nullptr);
        xmlFreeDoc(doc);
        DaeModelData data;
        std::wstring error;
        ASSERT_TRUE(ReadDaeModel(dae.wstring(), data, error, DaeReader::XmlParse)) << WideToUtf8(error);
        EXPECT_EQ(data.points.size(), c.points);
        EXPECT_EQ(data.nodeCount, 1);
    }
}

// Cancelled at each point the conversion asks (while the drawing is read, before each geometry is
// written, before each is read back, before the model is put in place), the conversion ends as
// cancelled and leaves no model of its own: no model where there was none, an earlier model as it
// was, nothing beside it. Asked once more than it asks, it converts.
TEST(DxfConversion, CancelledAtAnyPointLeavesNoModel)
{
    // 3,000 lines on three layers: the reading asks twice (every 1,024 items), the writing and the
    // read-back once for each of the four geometries.
    const std::string drawing =
        Drawing(100, 30000, Lines("A", 1000) + Lines("B", 1000) + Lines("C", 1000));
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier model" : "no model before");
        int converted = 0;
        for (int askedBeforeCancel = 0; converted == 0; ++askedBeforeCancel) {
            SCOPED_TRACE(askedBeforeCancel);
            ASSERT_LT(askedBeforeCancel, 40) << "the conversion never ends";
            TempAppFolder work;
            const fs::path dxf = work.write("drawing.dxf", drawing);
            const fs::path dae = work.path() / "drawing.dae";
            if (earlier)
                work.write("drawing.dae", "earlier model");
            int asked = 0;
            const DxfConversion done = ConvertDxfToCheckedModel(dxf.wstring(), dae.wstring(),
                                                                [&] { return ++asked > askedBeforeCancel; });
            if (done.outcome == DxfConversion::Outcome::Converted) {
                ++converted;
                EXPECT_GE(askedBeforeCancel, 2 + 4 + 4) << "fewer points to cancel at than the drawing gives";
                EXPECT_EQ(done.model.points, 2u * 3000);
                continue;
            }
            EXPECT_EQ(done.outcome, DxfConversion::Outcome::Cancelled) << WideToUtf8(done.error);
            EXPECT_NE(done.error.find(L"cancelled"), std::wstring::npos) << WideToUtf8(done.error);
            if (earlier) {
                EXPECT_EQ(FilesIn(work.path()), (std::vector<std::string>{"drawing.dae", "drawing.dxf"}));
                EXPECT_EQ(TempAppFolder::read(dae), "earlier model");
            } else {
                EXPECT_EQ(FilesIn(work.path()), std::vector<std::string>{"drawing.dxf"});
            }
        }
    }
}

// The DXF reader sets the process's locale to "C" while it reads, and left it so: a window program
// that converted a drawing then read and wrote every other text in "C" (its accented letters lost).
TEST(DxfConversion, TheProgramsLocaleIsAsItWasAfterADrawingIsRead)
{
    TempAppFolder work; // sets the "C" locale
    const fs::path dxf = work.write("drawing.dxf", Drawing(100, 100, Lines("BODY", 3)));
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "no C.UTF-8 locale on this machine";
    DL_CreationClass collector;
    std::wstring error;
    const bool read = ReadDxfDrawing(dxf.wstring(), collector, error);
    const std::string after = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(read) << WideToUtf8(error);
    EXPECT_EQ(collector.segments.size(), 4u);
    EXPECT_EQ(after, "C.UTF-8");
}

} // namespace conversiontest
