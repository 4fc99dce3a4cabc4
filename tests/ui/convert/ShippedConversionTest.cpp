// The conversion between the 2-D drawing and the 3-D design with the shipped sub-project models and
// catalogue: the generated assembly of the flue sample is turned into a 3-D design and back, with
// its ids, its joints and the project group it belongs to.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "assembly/generation/FlueAssembly.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "ui/convert/model/DesignConversion.h"

#include <filesystem>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace shipped_conversion_test {

namespace
{
using namespace projtest;

std::vector<int> Ids(const SolarDoc& sub)
{
    std::vector<int> ids;
    for (SolarObject* item : sub.items)
        ids.push_back(item->id);
    return ids;
}

// Joined connection points, each joint counted once.
size_t JointCount(const SolarDoc& sub)
{
    size_t joints = 0;
    for (SolarObject* item : sub.items)
        for (const Connection& c : item->object->connections)
            if (c.joint && c.joint->second == &c)
                ++joints;
    return joints;
}

class ShippedConversion : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        const std::filesystem::path copy = work() / "FlueAssembly.tovra";
        std::filesystem::copy_file(sample("FlueAssembly.tovra"), copy);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
        home = doc.subProjects[0].get();
        home->PreparaDatiBatch(false, testsupport::ProgramContext());
        windows.tabIndexOf = [this](SolarDoc* s) {
            for (size_t i = 0; i < doc.subProjects.size(); ++i)
                if (doc.subProjects[i].get() == s)
                    return static_cast<int>(i);
            return -1;
        };
    }

    // Adds a design from the shipped model of that kind to the sample's project group.
    SolarDoc* addDesign(const wchar_t* kind)
    {
        doc.currentSubDoc = home;
        const std::wstring path = AppFolder() + L"Data/SubPrjModels/pyr-x/" + kind + L".tovra";
        if (!TovraDoc::LoadFile(&doc, path, LOAD_INTO_CURRENT_GROUP))
            return nullptr;
        return doc.currentSubDoc;
    }

    TovraDoc doc;
    SolarDoc* home = nullptr;
    // The catalogue the fixture opened, read by the generation.
    const RunContext context = testsupport::ProgramContext();
    ConversionWindows windows;
};

TEST_F(ShippedConversion, ShippedModelsAreEmptyDesignsOfTheirKind)
{
    struct Case {
        const wchar_t* kind;
        const wchar_t* name;
        const wchar_t* view;
    };
    const auto identity = doc.documentId;
    for (const Case& c : {Case{L"2d", L"#1524", L"2d"}, Case{L"3d", L"#1523", L"3d"}}) {
        const size_t before = doc.subProjects.size();
        SolarDoc* design = addDesign(c.kind);
        ASSERT_NE(design, nullptr) << WideToUtf8(c.kind);
        EXPECT_EQ(doc.subProjects.size(), before + 1);
        EXPECT_NE(design, home);
        EXPECT_EQ(design->typeKey, L"pyr-x");
        EXPECT_EQ(design->subName, c.name);
        EXPECT_EQ(design->viewKind, c.view);
        // It joins the group of the project it is added to, whatever the model file says.
        EXPECT_EQ(design->parentName, home->parentName);
        EXPECT_TRUE(design->items.empty());
        // The document keeps its own identity.
        EXPECT_EQ(doc.documentId, identity);
    }
}

TEST_F(ShippedConversion, GeneratedDrawingBecomesA3dDesignAndBack)
{
    SolarDoc* drawing = addDesign(L"2d");
    ASSERT_NE(drawing, nullptr);
    FlueAssemblyRun run;
    run.unattended = true;
    ASSERT_EQ(GeneraDaConfDraw(home, drawing, run, context), 1) << WideToUtf8(run.failure);
    // The flue sample's assembly: eleven elements and the bracket.
    ASSERT_EQ(drawing->items.size(), 12u);
    const std::vector<int> ids = Ids(*drawing);
    const size_t joints = JointCount(*drawing);
    EXPECT_GE(joints, 10u);
    doc.currentSubDoc = drawing;

    ASSERT_EQ(ConvertDesign(doc, windows, context), ConversionResult::Converted);
    SolarDoc* design = doc.currentSubDoc;
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->subName, L"#1523");
    EXPECT_EQ(design->viewKind, L"3d");
    EXPECT_EQ(design->parentName, home->parentName);
    EXPECT_EQ(Ids(*design), ids);
    EXPECT_EQ(JointCount(*design), joints);
    // The drawing is gone: the project holds its own sub-project and the new design.
    ASSERT_EQ(doc.subProjects.size(), 2u);
    EXPECT_EQ(doc.subProjects[0].get(), home);
    EXPECT_EQ(doc.subProjects[1].get(), design);

    ASSERT_EQ(ConvertDesign(doc, windows, context), ConversionResult::Converted);
    SolarDoc* back = doc.currentSubDoc;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->subName, L"#1524");
    EXPECT_EQ(back->viewKind, L"2d");
    EXPECT_EQ(Ids(*back), ids);
    EXPECT_EQ(JointCount(*back), joints);
    ASSERT_EQ(doc.subProjects.size(), 2u);
}

} // namespace

}  // namespace shipped_conversion_test
