// LoadModel and the model cache: keys, extension dispatch, the fall-back folder, failures.

#include "document/model/ModelFilesSupport.h"

namespace
{

using namespace modeltest;

const char* const kTriangleObj = "v 0 0 0\nv 2000 0 0\nv 0 2000 0\nf 1 2 3\n";

struct CacheFixture : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        WriteText(Manufacturers() / "Maker" / "Flue" / "Pipe.dae",
                  DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 1000, 0, 0}}}}));
        WriteText(Manufacturers() / "Maker" / "Part.obj", kTriangleObj);
    }
};

TEST_F(CacheFixture, DxfNameLoadsItsColladaFileOnceWhateverTheCase)
{
    Model* first = LoadModel(L"Maker\\Flue\\Pipe.DXF", Vec3(1, 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, app.folder() + L"data/manufacturers/maker/flue/pipe.dae");
    EXPECT_EQ(first->lineIndices.size(), 2u);
    // Read again with other letters and another colour: the same model, the first colour.
    std::filesystem::remove(Manufacturers() / "Maker" / "Flue" / "Pipe.dae");
    Model* second = LoadModel(L"MAKER/flue/pipe.dae", Vec3(0, 1, 0));
    EXPECT_EQ(second, first);
    ExpectVecNear(second->lineColor, Vec3(1, 0, 0), 0);
    EXPECT_EQ(ModelCache().size(), 1u);
}

TEST_F(CacheFixture, TwoDimensionalPlaceholderHasNoGeometry)
{
    Model* model = LoadModel(L"Maker/symbol.a2d", Vec3(0, 0, 1));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->vertices.empty());
    EXPECT_TRUE(model->lineIndices.empty());
    EXPECT_EQ(model->hullShape, nullptr);
}

TEST_F(CacheFixture, FallBackFolderModelIsCachedUnderTheManufacturerKey)
{
    WriteText(Manufacturers() / "Generico" / "Obj" / "Other" / "Elbow.obj", kTriangleObj);
    Model* model = LoadModel(L"Other/Elbow.obj", Vec3(0, 0, 1));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->path, app.folder() + L"data/manufacturers/other/elbow.obj");
    EXPECT_EQ(model->faceCount, 1u);
}

struct Refused {
    const char* name;
    const wchar_t* file;
};

class RefusedModel : public CacheFixture, public testing::WithParamInterface<Refused>
{
};

TEST_P(RefusedModel, GivesNoModelAndShowsTheKey)
{
    EXPECT_EQ(LoadModel(GetParam().file, Vec3(0, 0, 1)), nullptr);
    EXPECT_TRUE(ModelCache().empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Cannot load the model '" + ModelCacheKey(GetParam().file) + L"'.");
}

const Refused kRefused[] = {
    {"SolidPlaceholder", L"Maker/solid.a3d"}, {"UnknownExtension", L"Maker/Part.stl"},
    {"MissingFile", L"Maker/Absent.obj"},     {"LeavesTheFolder", L"../Maker/Part.obj"},
    {"AbsolutePath", L"/etc/Part.obj"},
};

INSTANTIATE_TEST_SUITE_P(Names, RefusedModel, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST_F(CacheFixture, MalformedFileIsLoggedWithItsReasonAndNotCached)
{
    WriteText(Manufacturers() / "Maker" / "Broken.obj", "v 0 0 0\nf 1 2 3\n");
    QuietModelLoad() = 1;
    EXPECT_EQ(LoadModel(L"Maker/Broken.obj", Vec3(0, 0, 1)), nullptr);
    QuietModelLoad() = 0;
    EXPECT_TRUE(ui.messages.empty()); // quiet: logged, not shown
    const std::string log = LogText();
    EXPECT_NE(log.find("Broken.obj, line 2"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR - LoadModel,Cannot load the model"), std::string::npos) << log;
    EXPECT_TRUE(ModelCache().empty());
}

// A model with a vertex beyond single precision blanked the 3-D view of every project showing it:
// whatever its format reads its numbers as (the OBJ and VRML readers take "1e39" as infinity, the
// COLLADA one as 1e39 and "nan" as no number), it is refused with the vertex in the log, not cached.
TEST_F(CacheFixture, ModelWithAVertexBeyondSinglePrecisionIsRefused)
{
    struct Row {
        const char* name;
        const char* file;
        std::string text;
        const char* logged;
    };
    const Row rows[] = {
        // OBJ coordinates are divided by 2000: 1e39 is read as infinity first.
        {"ObjInfinity", "Maker/FarObj.obj", "v 0 0 0\nv 1e39 0 0\nv 0 2000 0\nf 1 2 3\n", "vertex at inf m"},
        {"ObjNoNumber", "Maker/NanObj.obj", "v 0 0 0\nv nan 0 0\nv 0 2000 0\nf 1 2 3\n", "vertex at nan m"},
        {"Vrml", "Maker/Far.wrl",
         "Transform { children [ Shape { geometry IndexedFaceSet {\n coord Coordinate { point [ 0 0 0, 1e39 0 0, 0 1 "
         "0 ] }\n coordIndex [ 0, 1, 2, -1 ] } } ] }\n",
         "vertex at inf m"},
        // 1e308 mm in metres.
        {"Collada", "Maker/Far.dae", DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 1e308, 0, 0}}}}),
         "a point of line-0 lies at 1e+305 m"},
    };
    QuietModelLoad() = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteText(Manufacturers() / row.file, row.text);
        EXPECT_EQ(LoadModel(Utf8ToWide(row.file), Vec3(0, 0, 1)), nullptr);
        EXPECT_NE(LogText().find(row.logged), std::string::npos) << LogText();
    }
    QuietModelLoad() = 0;
    EXPECT_TRUE(ModelCache().empty());
}

// A model whose coordinates each lie within single precision but whose ends lie further apart
// than it holds (-3.3e38 and 3.3e38 m) blanked the whole 3-D view without a message, and a run
// logged nothing. A model may span 9999 m in each axis (the box every scene starts from): one
// beyond is refused as a damaged one is, named with its extent in the log, not cached, in the
// windows and in a run (which reads a drawing's box from its XML parse) alike; one as wide loads.
TEST_F(CacheFixture, ModelWiderThanADesignIsRefusedInTheWindowsAndInARun)
{
    struct Row {
        const char* name;
        const char* file;
        std::string text;
        const char* logged; // "" when the model loads
    };
    const Row rows[] = {
        // 3.3e41 mm in metres: 3.3e38 m each, 6.6e38 m apart.
        {"ColladaAcrossSinglePrecision", "Maker/Wide.dae",
         DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{-3.3e41, 0, 0, 3.3e41, 0, 0}}}}),
         "spans 6.6e+38 m in x, from -3.3e+38 m to 3.3e+38 m, beyond the 9999 m a model may span"},
        // 10 km high: 10,000,000 mm.
        {"ColladaTenKilometresHigh", "Maker/High.dae",
         DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{0, 0, 0, 0, 1e7, 0}}}}),
         "spans 10000 m in y, from 0 m to 10000 m"},
        // 9,999,000 mm: 9999.0005 m through the unit's single precision, 9999 m as the view holds it.
        {"ColladaAsWideAsAModelMaySpan", "Maker/Broad.dae",
         DaeDocument({{"line-N_1_", {{0, 0, 0, 0, 1, 0}}}, {"line-0", {{-1e6, 0, 0, 8.999e6, 0, 0}}}}), ""},
        // OBJ coordinates are divided by 2000: 5e34 m either side.
        {"Obj", "Maker/Wide.obj", "v -1e38 0 0\nv 1e38 0 0\nv 0 2000 0\nf 1 2 3\n", "spans 1e+35 m in x"},
        {"Vrml", "Maker/Wide.wrl",
         "Transform { children [ Shape { geometry IndexedFaceSet {\n coord Coordinate { point [ 0 0 -3e38, 1 0 0, 0 1 "
         "3e38 ] }\n coordIndex [ 0, 1, 2, -1 ] } } ] }\n",
         "spans 6e+38 m in z"},
    };
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "a run" : "the windows");
        BatchMode = run;
        QuietModelLoad() = 1;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            WriteText(Manufacturers() / row.file, row.text);
            Model* model = LoadModel(Utf8ToWide(row.file), Vec3(0, 0, 1));
            if (*row.logged == 0) {
                EXPECT_NE(model, nullptr) << LogText();
                continue;
            }
            EXPECT_EQ(model, nullptr);
            const std::string failure =
                "ERROR - LoadModel,Cannot load the model '" + WideToUtf8(ModelCacheKey(Utf8ToWide(row.file))) + "'.";
            EXPECT_NE(LogText().find(failure), std::string::npos) << LogText();
            EXPECT_NE(LogText().find(row.logged), std::string::npos) << LogText();
        }
        QuietModelLoad() = 0;
        BatchMode = false;
        EXPECT_EQ(ModelCache().size(), 1u); // the one as wide as a model may span
        ModelCache().clear();
    }
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Within a read (a failure scope, nested here) a missing file is looked for once: asked again it
// is refused with the same log line even though the file has appeared since; the next read finds it.
TEST_F(CacheFixture, MissingFileIsLookedForOncePerRead)
{
    const std::string failure =
        "ERROR - LoadModel,Cannot load the model '" + WideToUtf8(ModelCacheKey(L"Maker/Late.obj")) + "'.";
    QuietModelLoad() = 1;
    {
        const ModelFailureScope read;
        {
            const ModelFailureScope inner;
            EXPECT_EQ(LoadModel(L"Maker/Late.obj", Vec3(0, 0, 1)), nullptr);
        }
        WriteText(Manufacturers() / "Maker" / "Late.obj", kTriangleObj);
        EXPECT_EQ(LoadModel(L"maker/LATE.obj", Vec3(0, 0, 1)), nullptr);
        EXPECT_EQ(occurrences(LogText(), failure), 2u) << LogText();
        // Other files are looked for as ever.
        EXPECT_NE(LoadModel(L"Maker/Part.obj", Vec3(0, 0, 1)), nullptr);
    }
    const ModelFailureScope nextRead;
    Model* model = LoadModel(L"Maker/Late.obj", Vec3(0, 0, 1));
    QuietModelLoad() = 0;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->faceCount, 1u);
    EXPECT_EQ(occurrences(LogText(), failure), 2u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CacheFixture, EmptyNameIsAWarningWhileQuiet)
{
    QuietModelLoad() = 1;
    EXPECT_EQ(LoadModel(L"", Vec3(0, 0, 1)), nullptr);
    QuietModelLoad() = 0;
    EXPECT_NE(LogText().find("WARNING - LoadModel, "), std::string::npos);
    EXPECT_TRUE(ui.messages.empty());
}

struct CountingBuilder : ModelDisplayListBuilder {
    int built = 0;
    void BuildDisplayList(Model& model) override
    {
        ++built;
        model.displayList = 7;
    }
};

TEST_F(CacheFixture, InstalledBuilderCompilesEachModelOnce)
{
    CountingBuilder builder;
    ModelDisplayBuilder() = &builder;
    Model* model = LoadModel(L"Maker/Part.obj", Vec3(0, 0, 1));
    LoadModel(L"maker/part.OBJ", Vec3(0, 0, 1));
    ModelDisplayBuilder() = nullptr;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(builder.built, 1);
    EXPECT_EQ(model->displayList, 7u);
}

TEST_F(CacheFixture, HullFileGoesBesideTheFileReadNotUnderTheLowerCaseKey)
{
    // A tetrahedron: its convex hull is its four faces.
    WriteText(Manufacturers() / "Maker" / "Tetra.obj",
              "v 0 0 0\nv 2000 0 0\nv 0 2000 0\nv 0 0 2000\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    QhullProgram() = m_savedQhull;
    Model* model = LoadModel(L"maker/tetra.obj", Vec3(0, 0, 1));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Manufacturers() / "Maker" / "Tetra.hull"));
    EXPECT_EQ(model->hullTriangleCount, 4);
    EXPECT_NE(model->hullShape, nullptr);
}

} // namespace
