// The frame of the program's DXF drawings: a finished drawing replaces its target and reads back;
// a drawing that is abandoned or fails leaves the target as it was and nothing of its own.

#include "TestSupport.h"

#include "calc/dxf/DxfDrawing.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace dxf_drawing_test
{
namespace
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

struct ReadBack : DL_CreationAdapter {
    std::vector<std::string> layers;
    std::vector<std::string> blocks;
    std::vector<std::string> lineLayers;
    void addLayer(const DL_LayerData& d) override { layers.push_back(d.name); }
    void addBlock(const DL_BlockData& d) override { blocks.push_back(d.name); }
    void addLine(const DL_LineData&) override { lineLayers.push_back(getAttributes().getLayer()); }
};

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Writes one line on layer "PIPES" in a drawing of that layer.
void drawOneLine(DxfDrawing& drawing)
{
    drawing.BeginBlocks(DxfView{}, {"PIPES"});
    drawing.BeginEntities();
    drawing.Dxf().writeLine(drawing.Writer(), DL_LineData(0, 0, 0, 100, 0, 0),
                            DL_Attributes("PIPES", 256, -1, "BYLAYER", 1.0));
}

TEST(DxfDrawing, AFinishedDrawingReplacesTheOldFileAndReadsBack)
{
    TempAppFolder folder;
    const fs::path target = folder.write("drawing.dxf", "old");
    DxfDrawing drawing;
    ASSERT_TRUE(drawing.Open(target.string()));
    drawOneLine(drawing);
    ASSERT_TRUE(drawing.Finish());

    ReadBack back;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(target.string(), &back));
    EXPECT_EQ(back.layers, (std::vector<std::string>{"0", "PIPES"}));
    EXPECT_EQ(back.blocks, (std::vector<std::string>{"$MODEL_SPACE", "$PAPER_SPACE"}));
    EXPECT_EQ(back.lineLayers, (std::vector<std::string>{"PIPES"}));
    EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"drawing.dxf"}));
}

// What happens to a drawing before it is whole in place, with the target it was meant to replace.
struct KeptCase {
    const char* name;
    // Given the folder's target, writes (or tries to write) a drawing of it.
    std::function<void(const fs::path& target)> write;
};

class DxfDrawingKeepsTheTarget : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P(DxfDrawingKeepsTheTarget, AndLeavesNothingOfItsOwn)
{
    TempAppFolder folder;
    const fs::path target = folder.write("drawing.dxf", "old");
    GetParam().write(target);
    EXPECT_EQ(TempAppFolder::read(target), "old");
    EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"drawing.dxf"}));
}

const KeptCase kKept[] = {
    {"AbandonedBeforeItsEnd",
     [](const fs::path& target) {
         DxfDrawing drawing;
         ASSERT_TRUE(drawing.Open(target.string()));
         drawOneLine(drawing);
     }},
    {"AbandonedRightAfterOpening",
     [](const fs::path& target) {
         DxfDrawing drawing;
         ASSERT_TRUE(drawing.Open(target.string()));
     }},
    {"MeantForAMissingFolder",
     [](const fs::path& target) {
         DxfDrawing drawing;
         EXPECT_FALSE(drawing.Open((target.parent_path() / "no-such-folder" / "drawing.dxf").string()));
     }},
};
INSTANTIATE_TEST_SUITE_P(Drawings, DxfDrawingKeepsTheTarget, ::testing::ValuesIn(kKept),
                         [](const auto& info) { return std::string(info.param.name); });

// A target that is a folder cannot be replaced by a file: Finish fails and takes its file away.
TEST(DxfDrawing, ATargetThatCannotBeReplacedFailsAndLeavesNothing)
{
    TempAppFolder folder;
    const fs::path target = folder.path() / "drawing.dxf";
    fs::create_directories(target / "inside");
    DxfDrawing drawing;
    ASSERT_TRUE(drawing.Open(target.string()));
    drawOneLine(drawing);
    EXPECT_FALSE(drawing.Finish());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"drawing.dxf"}));
}

} // namespace
} // namespace dxf_drawing_test
