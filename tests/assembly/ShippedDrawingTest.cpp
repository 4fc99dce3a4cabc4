// A 2-D drawing sub-project of shipped catalogue items, placed as an unattended run places them:
// the items' models load through the cache and the drawing's metafile holds their segments.

#include "AssemblyTestSupport.h"
#include "assembly/Drawing2D.h"
#include "core/HullProgram.h"
#include "document/drawing/Export2D.h"
#include "document/model/ModelLoader.h"
#include "document/project/Hooks.h"

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

struct ShippedDrawing : projtest::ShippedCatalogueTest {
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        // The built line models beside the shipped catalogue.
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "Manufacturers",
                 fs::path(AppFolder()) / "Data" / "Manufacturers",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        LanguageStrings()[105] = L"Si";
        LanguageStrings()[106] = L"No";
        m_savedQhull = QhullProgram();
        QhullProgram() = (work() / "no-hull-program").string();
        ModelCache().clear();
        BatchMode = true;
    }
    void TearDown() override
    {
        BatchMode = false;
        ModelCache().clear();
        QhullProgram() = m_savedQhull;
        ShippedCatalogueTest::TearDown();
    }
    std::string m_savedQhull;
};

// Little-endian EMR_LINETO records (type 54) of a metafile.
int lineRecords(const std::string& file)
{
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | static_cast<unsigned char>(file[at + k]);
        return v;
    };
    int count = 0;
    for (size_t at = 0; at + 8 <= file.size();) {
        const uint32_t type = le32(at), size = le32(at + 4);
        if (size < 8)
            break;
        count += type == 54;
        at += size;
    }
    return count;
}

TEST_F(ShippedDrawing, UnattendedItemsGetTheirModelsAndTheMetafileShowsThem)
{
    SolarDoc drawing(nullptr, L"pyr-x", L"2d", L"#1524", L"");
    drawing.services.modelLoader = &LoadModel; // as the program's documents read them
    SolarObject* terminal = drawing.AddSolarObject(
        L"SELECT objid FROM objects WHERE varname='NAME' AND varvalue='Terminale aperto Inox parete singola DN 80'",
        L"");
    ASSERT_NE(terminal, nullptr) << WideToUtf8(LoadErrorText());
    ASSERT_NE(terminal->object->model, nullptr);
    // The unattended run places the item by its model's node; the lines are read when it is drawn.
    EXPECT_EQ(terminal->object->model->nodes.size(), 1u);
    EXPECT_TRUE(terminal->object->model->lineIndices.empty());

    const std::wstring emf = (work() / "export2D_0.emf").wstring();
    Vars options;
    options.Set(L"PRINT_ENABLE_NUM", L"No");
    ASSERT_TRUE(PrintDrawing2D(&options, drawing, emf));
    // The open terminal's drawing: the pipe (4 lines) and the collar round its top (4 lines), no
    // rain cap; and one node.
    EXPECT_EQ(terminal->object->model->lineIndices.size(), 16u);
    EXPECT_EQ(terminal->object->model->nodes.size(), 1u);
    // Eight model segments (a move and a line each) and the three lines of the square frame.
    EXPECT_EQ(lineRecords(projtest::ReadFile(work() / "export2D_0.emf")), 8 + 3);
}

} // namespace
