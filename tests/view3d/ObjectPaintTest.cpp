// How the design view paints a rigid item in each of its states: a selected item in the selection
// colour of the settings (an accessory in the accessory's), never in its own colours; a collided
// one in red; a hidden one translucent; a defined one in its own colours, an undefined one in its
// own colours with its outline; an item without a model not at all.

#include "view3d/model/ObjectPaint.h"

#include "core/Settings.h"
#include "core/Vars.h"
#include "document/model/Model.h"
#include "document/objects/Object.h"

#include <gtest/gtest.h>

namespace
{

struct PaintRow {
    const char* name;
    const wchar_t* objType;
    bool selected, collided, hidden, defined;
    ObjectPaint::Kind kind;
    Vec4 colour; // for one colour and translucent
    bool outline;
};

void PrintTo(const PaintRow& row, std::ostream* os)
{
    *os << row.name;
}

class ItemPaint : public ::testing::TestWithParam<PaintRow>
{
  protected:
    void SetUp() override
    {
        // The shipped settings' selection colours.
        ConfigVars().Set(L"coloreElementoSelezionato", L"1 0.5 0 1");
        ConfigVars().Set(L"coloreAccessorioSelezionato", L"0 0.8 0.2 1");
    }
    void TearDown() override
    {
        ConfigVars().Remove(L"coloreElementoSelezionato");
        ConfigVars().Remove(L"coloreAccessorioSelezionato");
    }
};

TEST_P(ItemPaint, FollowsTheItemsState)
{
    const PaintRow& row = GetParam();
    Model model;
    Object item;
    item.model = &model;
    item.vars.Set(L"OBJ_TYPE", row.objType);
    item.selected = row.selected;
    item.collided = row.collided;
    item.hidden = row.hidden;
    item.defined = row.defined;
    const ObjectPaint paint = PaintOf(item.GetDrawStyle());
    EXPECT_EQ(paint.kind, row.kind);
    EXPECT_EQ(paint.outline, row.outline);
    if (row.kind == ObjectPaint::Kind::OneColour || row.kind == ObjectPaint::Kind::Translucent) {
        EXPECT_DOUBLE_EQ(paint.colour.x, row.colour.x);
        EXPECT_DOUBLE_EQ(paint.colour.y, row.colour.y);
        EXPECT_DOUBLE_EQ(paint.colour.z, row.colour.z);
        EXPECT_DOUBLE_EQ(paint.colour.w, row.colour.w);
    }
}

using K = ObjectPaint::Kind;
const Vec4 kSelection(1, 0.5, 0, 1), kAccessory(0, 0.8, 0.2, 1), kRed(1, 0, 0, 1), kHidden(0, 0, 0.5, 0.3), kNone;

const PaintRow kRows[] = {
    {"DefinedItem", L"STANDARD", false, false, false, true, K::OwnColours, kNone, false},
    {"UndefinedItemIsOutlined", L"STANDARD", false, false, false, false, K::OwnColours, kNone, true},
    {"SelectedItem", L"STANDARD", true, false, false, true, K::OneColour, kSelection, false},
    {"SelectedUndefinedItem", L"STANDARD", true, false, false, false, K::OneColour, kSelection, false},
    {"SelectedAccessory", L"ACCESSORY", true, false, false, true, K::OneColour, kAccessory, false},
    {"SelectedOverCollided", L"STANDARD", true, true, false, true, K::OneColour, kSelection, false},
    {"CollidedItem", L"STANDARD", false, true, false, true, K::OneColour, kRed, false},
    {"HiddenItem", L"STANDARD", false, false, true, true, K::Translucent, kHidden, false},
    {"HiddenOverSelected", L"STANDARD", true, false, true, true, K::Translucent, kHidden, false},
};

INSTANTIATE_TEST_SUITE_P(States, ItemPaint, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PaintRow>& info) { return std::string(info.param.name); });

TEST(ItemPaintWithoutModel, IsNothing)
{
    Object item;
    item.selected = true;
    EXPECT_EQ(PaintOf(item.GetDrawStyle()).kind, ObjectPaint::Kind::Nothing);
}

// A frame mirrors when its axes are left-handed: a turn or a move never does, whatever its angle;
// one axis reversed does (the outlet marker of a VRML casing drawn with its Y leg downward gives
// the rows X, -Y, Z), two reversed do not (a half turn).
TEST(MirroredFrame, OnlyAFrameWithAnOddNumberOfAxesReversedMirrors)
{
    struct Case {
        const char* name;
        Matrice frame;
        bool mirrored;
    };
    const Case cases[] = {
        {"identity", Matrice(), false},
        {"a move", Matrice::Translation(3, -2, 5), false},
        {"a turn", Matrice::RotationAxis(37, 0, 0.6, 0.8), false},
        {"Y reversed", Matrice::Set(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0), true},
        {"X reversed and moved", Matrice::Set(-1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 1, 0), true},
        {"X and Z reversed", Matrice::Set(-1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0), false},
        {"a turn after Y reversed",
         Matrice::Product(Matrice::RotationAxis(90, 1, 0, 0), Matrice::Set(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MirroredFrame(c.frame), c.mirrored) << c.name;
}

} // namespace
