// The drawing case of each kind of design object in each state: the states every kind shares
// (hidden over selected over collided) and what each kind does apart (a dimension line shows no
// collision, a pipe at rest its own colour).

#include "core/Settings.h"
#include "core/Vars.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace draw_style_test
{
namespace
{

// Turns each row of a table into one test. The body builds an object of the row's kind, sets its
// hidden, selected and collided flags, and compares the case and colour that GetDrawStyle returns
// with those in the row. The selection colour comes from a configuration variable, so the fixture
// sets it before each test and removes it afterwards.
enum class Kind { Pipe, DimensionLine };

struct StyleRow {
    const char* name;
    Kind kind;
    bool hidden;
    bool selected;
    bool collided;
    DrawCase drawCase;
    Vec4 colour;
};

class DrawStyleOfKind : public ::testing::TestWithParam<StyleRow>
{
  protected:
    // These four numbers must stay equal to kSelection, which the selected rows expect.
    void SetUp() override { ConfigVars().Set(L"coloreElementoSelezionato", L"1 0.5 0 1"); }
    void TearDown() override { ConfigVars().Remove(L"coloreElementoSelezionato"); }
};

TEST_P(DrawStyleOfKind, FollowsTheState)
{
    const StyleRow& row = GetParam();
    std::unique_ptr<Object> object;
    if (row.kind == Kind::Pipe) {
        auto pipe = std::make_unique<Flessibile>();
        // A colour other than white, so that the row at rest can tell the pipe's own colour from
        // the white of a dimension line. It must match kPipe.
        pipe->colour = Vec4(0.2f, 0.4f, 0.6f, 1);
        object = std::move(pipe);
    } else {
        object = std::make_unique<Quota>();
    }
    ASSERT_NE(object->model, nullptr) << "each kind draws a model of its own";
    object->hidden = row.hidden;
    object->selected = row.selected;
    object->collided = row.collided;
    const DrawStyle style = object->GetDrawStyle();
    EXPECT_EQ(style.drawCase, row.drawCase);
    EXPECT_EQ(style.colour, row.colour);
}

// kPipe repeats the float literals of the test body because EXPECT_EQ compares the colours with no
// tolerance.
const Vec4 kSelection(1, 0.5, 0, 1), kRed(1, 0, 0, 1), kHidden(0, 0, 0.5, 0.3), kPipe(0.2f, 0.4f, 0.6f, 1),
    kWhite(1, 1, 1, 1);

// The three flags stand in the order hidden, selected, collided. PipeHiddenOverSelected sets them
// all, so that one row shows hidden winning over both others.
const StyleRow kRows[] = {
    {"PipeAtRestInItsColour", Kind::Pipe, false, false, false, DrawCase::Defined, kPipe},
    {"PipeSelected", Kind::Pipe, false, true, false, DrawCase::Selected, kSelection},
    {"PipeCollided", Kind::Pipe, false, false, true, DrawCase::Collided, kRed},
    {"PipeSelectedOverCollided", Kind::Pipe, false, true, true, DrawCase::Selected, kSelection},
    {"PipeHiddenOverSelected", Kind::Pipe, true, true, true, DrawCase::Hidden, kHidden},
    {"DimensionLineAtRest", Kind::DimensionLine, false, false, false, DrawCase::Defined, kWhite},
    {"DimensionLineSelected", Kind::DimensionLine, false, true, false, DrawCase::Selected, kSelection},
    {"DimensionLineShowsNoCollision", Kind::DimensionLine, false, false, true, DrawCase::Defined, kWhite},
    {"DimensionLineHiddenOverSelected", Kind::DimensionLine, true, true, false, DrawCase::Hidden, kHidden},
};
INSTANTIATE_TEST_SUITE_P(States, DrawStyleOfKind, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace draw_style_test
