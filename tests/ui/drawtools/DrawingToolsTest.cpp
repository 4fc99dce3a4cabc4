// The drawing tools of the main frame: the DXF export of a flue project's drawing (written where
// the user chose and read back), its refusals, the folder conversion of DXF drawings (newer models
// skipped, bad files counted), the template order and the folder choice.

#include "assembly/AssemblyTestSupport.h"
#include "document/ProjectTestSupport.h"
#include "document/ServicesTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "document/model/ColladaReader.h"
#include "document/model/Model.h"
#include "document/objects/ObjectOrders.h"
#include "document/project/Hooks.h"
#include "document/project/TovraDoc.h"
#include "ui/drawtools/model/DrawingTools.h"
#include "ui/frame/model/RecentFiles.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
namespace fs = std::filesystem;

struct LinesBack : DL_CreationAdapter {
    std::vector<DL_LineData> lines;
    std::vector<DL_CircleData> circles;
    std::vector<std::string> layers;
    void addLine(const DL_LineData& data) override { lines.push_back(data); }
    void addCircle(const DL_CircleData& data) override { circles.push_back(data); }
    void addLayer(const DL_LayerData& data) override { layers.push_back(data.name); }
};

class DxfExportCommandTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        RegisterCalcDrivers(); // which DXF a design gives is its discipline's, as in the program
        ASSERT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"G"));
        design = doc.currentSubDoc;
        doc.SetTitle(L"Plant.tovra");
    }
    void AddDrawing()
    {
        ASSERT_TRUE(doc.CreateSubProject(2, L"pyr-x", L"2d", L"#1524", L"G"));
        SolarDoc* drawing = doc.currentSubDoc;
        doc.currentSubDoc = design;
        // One segment (0,0)-(1,0) placed at (2, 3): (2000, 3000)-(3000, 3000) in millimetres.
        SolarObject* item = servicestest::AddPlainItem(*drawing, 1, {{L"OBJ_TYPE", L"STANDARD"}});
        item->object->model = store.Lines({{Vec3(0, 0, 0), Vec3(1, 0, 0)}});
        item->object->SetPosition(2, 3, 0);
    }
    testsupport::TempAppFolder app;
    projtest::StateGuard state;
    assemblytest::ModelStore store;
    TovraDoc doc;
    SolarDoc* design = nullptr;
};

TEST_F(DxfExportCommandTest, DrawingIsWrittenToTheChosenFolderAndReadsBack)
{
    AddDrawing();
    const fs::path folder = app.path() / "exports";
    fs::create_directories(folder);
    // The dialog starts where the user opened or saved a document last.
    fs::create_directories(app.path() / "work");
    const std::vector<std::wstring> recentBefore = TheRecentFiles().Files();
    TheRecentFiles().Assign({(app.path() / "work/Plant.tovra").wstring()});
    std::wstring offeredFolder, offeredName;
    DxfExportHooks hooks;
    hooks.chooseFile = [&](const std::wstring& f, const std::wstring& name) {
        offeredFolder = f;
        offeredName = name;
        return (folder / "plan.dxf").wstring();
    };
    const DxfExportResult r = ExportDrawing(doc, hooks, AppFolder());
    TheRecentFiles().Assign(recentBefore);
    EXPECT_EQ(r.outcome, DxfExportResult::Written);
    EXPECT_EQ(r.textId, 213);
    EXPECT_EQ(offeredFolder, (app.path() / "work").wstring() + L"/");
    EXPECT_EQ(offeredName, L"Plant");
    EXPECT_EQ(design->projectVars.Get(L"ENABLE_DXF_OPTION", L""), L"1");
    EXPECT_FALSE(fs::exists(fs::current_path() / "plan.dxf"));

    LinesBack back;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in((folder / "plan.dxf").string(), &back));
    ASSERT_EQ(back.lines.size(), 1u);
    EXPECT_NEAR(back.lines[0].x1, 2000, 1e-6);
    EXPECT_NEAR(back.lines[0].y1, 3000, 1e-6);
    EXPECT_NEAR(back.lines[0].x2, 3000, 1e-6);
    EXPECT_NEAR(back.lines[0].y2, 3000, 1e-6);
    EXPECT_NE(std::find(back.layers.begin(), back.layers.end(), "STANDARD"), back.layers.end());
}

TEST_F(DxfExportCommandTest, FlueProjectWithoutDrawingIsRefusedBeforeAnyDialog)
{
    bool asked = false;
    DxfExportHooks hooks;
    hooks.chooseFile = [&](const std::wstring&, const std::wstring&) {
        asked = true;
        return std::wstring();
    };
    const DxfExportResult r = ExportDrawing(doc, hooks, AppFolder());
    EXPECT_EQ(r.outcome, DxfExportResult::Refused);
    EXPECT_EQ(r.textId, 1737);
    EXPECT_FALSE(asked);
}

// The developed sheet of a perforated duct for the workshop: the export takes the duct's length,
// socket, shape and cut angle into the sub-project (over what an earlier export left there) and
// writes the sheet from them. The duct, by hand: inner diameter 0.4 m, so the sheet is
// C = pi x 400 = 1256.637 mm wide with the side margin C / 10 = 125.664 mm; perforated length
// 4 m and socket 0.1 m (half of it, 50 mm, at each end): height H = 4000 + 2 x 50 = 4100 mm and
// bottom margin (50 + 4000) / 10 = 405 mm. One band at 270 degrees with the cut at 180: the band
// line lies 90 degrees into the sheet, at 125.664 + 1256.637 / 4 = 439.823 mm, with 3 rows 20 mm
// apart around it; holes 6 mm across every 100 mm from 405 + 50 = 455 mm to 4455 mm: 41 a row.
TEST(DuctSheetExport, TheSheetIsTheDuctUnrolledWithItsHolesInRows)
{
    testsupport::TempAppFolder app;
    projtest::StateGuard state;
    RegisterCalcDrivers();
    TovraDoc doc;
    ASSERT_TRUE(doc.CreateSubProject(1, L"veltar", L"3d", L"Home", L"G"));
    SolarDoc* ducts = doc.currentSubDoc;
    doc.SetTitle(L"Duct.tovra");
    SolarObject* duct = servicestest::AddPlainItem(*ducts, 1,
                                                   {{L"GROUP", L"TUBAZIONE"},
                                                    {L"SOLAR_TYPE", L"MICROFORATO_DXSX"},
                                                    {L"INT_DIAMETER", L"0.4"},
                                                    {L"n_fasce", L"1"},
                                                    {L"alfa_1", L"270"},
                                                    {L"n_file_fascia_1", L"3"},
                                                    {L"dist_file_1", L"0.02"},
                                                    {L"diam_fori_fascia_1", L"0.006"},
                                                    {L"passo_fori_1", L"0.1"}});
    duct->varsDbObj.Set(L"L_MICROFORATO", L"4");
    duct->varsDbObj.Set(L"L_BICCHIERATURA", L"0.1");
    duct->varsDbObj.Set(L"SHAPE_INT", L"CIRC");
    duct->varsDbObj.Set(L"ALPHA_TAGLIO", L"180");
    // What an export of another duct left in the sub-project.
    ducts->projectVars.Set(L"L_MICROFORATO", L"1");
    ducts->projectVars.Set(L"ALPHA_TAGLIO", L"90");
    ducts->projectVars.Set(L"SHAPE_INT", L"SEMICIRC");

    const fs::path path = app.path() / "sheet.dxf";
    DxfExportHooks hooks;
    hooks.chooseFile = [&](const std::wstring&, const std::wstring&) { return path.wstring(); };
    const DxfExportResult r = ExportDrawing(doc, hooks, AppFolder());
    ASSERT_EQ(r.outcome, DxfExportResult::Written) << r.textId;
    EXPECT_EQ(ducts->projectVars.Get(L"SHAPE_INT", L""), L"CIRC");

    LinesBack back;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(path.string(), &back));
    const double C = 400 * 3.14159265, mx = C / 10, my = 405, H = 4100, tol = 0.01;
    // The outline: bottom, right, top, left.
    const double outline[4][4] = {
        {mx, my, C + mx, my}, {C + mx, my, C + mx, my + H}, {C + mx, my + H, mx, my + H}, {mx, my + H, mx, my}};
    ASSERT_EQ(back.lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(back.lines[i].x1, outline[i][0], tol);
        EXPECT_NEAR(back.lines[i].y1, outline[i][1], tol);
        EXPECT_NEAR(back.lines[i].x2, outline[i][2], tol);
        EXPECT_NEAR(back.lines[i].y2, outline[i][3], tol);
    }
    // The holes: 3 rows of 41, row by row from the left, each from the bottom up.
    ASSERT_EQ(back.circles.size(), 3u * 41u);
    const double band = mx + C / 4;
    for (size_t k = 0; k < 3; ++k)
        for (size_t j = 0; j < 41; ++j) {
            const DL_CircleData& hole = back.circles[k * 41 + j];
            SCOPED_TRACE("row " + std::to_string(k) + " hole " + std::to_string(j));
            EXPECT_NEAR(hole.cx, band + (static_cast<double>(k) - 1) * 20, tol);
            EXPECT_NEAR(hole.cy, 455 + 100 * static_cast<double>(j), tol);
            EXPECT_NEAR(hole.radius, 3, 1e-4);
        }
}

// The duct's numbers the sheet takes into the sub-project are read as the calculation reads them:
// one the duct holds that is no number read whole ("1,5" was copied as 1, drawn and saved so),
// empty, or outside its range refuses the sheet, naming the duct, the key and the value as it
// stands; nothing is asked, copied or written.
TEST(DuctSheetExport, ADuctNumberNotReadWholeRefusesTheSheet)
{
    struct Row {
        const char* name;
        const wchar_t* key;
        const wchar_t* value;
        const wchar_t* said; // what the refusal says of the value
    };
    const Row rows[] = {
        {"PerforatedLengthWithADecimalComma", L"L_MICROFORATO", L"1,5", L"the value 1,5 is not a number"},
        {"PerforatedLengthHexadecimal", L"L_MICROFORATO", L"0x3", L"the value 0x3 is not a number"},
        {"SocketEmpty", L"L_BICCHIERATURA", L"", L"a value is required"},
        {"SocketNegative", L"L_BICCHIERATURA", L"-1", L"the value -1 m is outside its range"},
        {"CutAngleNotANumber", L"ALPHA_TAGLIO", L"nan", L"the value nan cannot be calculated"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::TempAppFolder app;
        projtest::StateGuard state;
        LanguageStrings().resize(32768);
        LanguageStrings()[1244] = L"A value is required";
        LanguageStrings()[31905] = L"the value %s is not a number: a number is written with '.' for its decimals";
        LanguageStrings()[31907] = L"the value %s cannot be calculated: it is no finite number within 3.4e38";
        LanguageStrings()[31908] = L"the value %s is outside its range: %s";
        LanguageStrings()[31915] = L"«%s», its value %s: %s.";
        RegisterCalcDrivers();
        TovraDoc doc;
        ASSERT_TRUE(doc.CreateSubProject(1, L"veltar", L"3d", L"Home", L"G"));
        SolarDoc* ducts = doc.currentSubDoc;
        SolarObject* duct = servicestest::AddPlainItem(
            *ducts, 1, {{L"GROUP", L"TUBAZIONE"}, {L"SOLAR_TYPE", L"MICROFORATO_DXSX"}, {L"NAME", L"Canale 400"}});
        duct->varsDbObj.Set(L"L_MICROFORATO", L"4");
        duct->varsDbObj.Set(L"L_BICCHIERATURA", L"0.1");
        duct->varsDbObj.Set(L"ALPHA_TAGLIO", L"180");
        duct->varsDbObj.Set(row.key, row.value);
        ducts->projectVars.Set(L"L_MICROFORATO", L"1");
        const Vars before(ducts->projectVars);
        bool asked = false;
        DxfExportHooks hooks;
        hooks.chooseFile = [&](const std::wstring&, const std::wstring&) {
            asked = true;
            return (app.path() / "sheet.dxf").wstring();
        };
        const DxfExportResult r = ExportDrawing(doc, hooks, AppFolder());
        EXPECT_EQ(r.outcome, DxfExportResult::Refused);
        EXPECT_NE(r.refusal.find(L"«Canale 400», its value " + std::wstring(row.key) + L": " + row.said),
                  std::wstring::npos)
            << WideToUtf8(r.refusal);
        EXPECT_FALSE(asked);
        EXPECT_FALSE(fs::exists(app.path() / "sheet.dxf"));
        EXPECT_EQ(ducts->projectVars.names, before.names);
        EXPECT_EQ(ducts->projectVars.values, before.values);
        const ToolNotice notice = DxfExportNotice(r);
        EXPECT_EQ(notice.text, r.refusal);
        EXPECT_EQ(notice.flags, MB_OK | MB_ICONWARNING);
    }
}

// The message each end of the export leaves: the two that still need the user's eye (refused, a
// file written with a warning) warn under the program's caption, a written file informs, a
// failure is an error under the caption "Error", and a cancelled export says nothing.
TEST(DxfExportNotice, EachEndIsToldWithItsOwnTextCaptionAndIcon)
{
    struct Row {
        const char* name;
        DxfExportResult::Outcome outcome;
        int textId;
        ToolNotice expected;
    };
    const int program = 9, error = 7;
    const Row rows[] = {
        {"refused", DxfExportResult::Refused, 1737, {1737, program, MB_OK | MB_ICONWARNING, {}}},
        {"written with a warning", DxfExportResult::WrittenWithWarning, 10129,
         {10129, program, MB_OK | MB_ICONWARNING, {}}},
        {"written", DxfExportResult::Written, 213, {213, program, MB_OK | MB_ICONINFORMATION, {}}},
        {"failed", DxfExportResult::Failed, 214, {214, error, MB_OK | MB_ICONERROR, {}}},
        {"cancelled", DxfExportResult::Cancelled, 0, {0, 0, 0, {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DxfExportResult result;
        result.outcome = row.outcome;
        result.textId = row.textId;
        const ToolNotice notice = DxfExportNotice(result);
        EXPECT_EQ(notice.textId, row.expected.textId);
        EXPECT_EQ(notice.captionId, row.expected.captionId);
        EXPECT_EQ(notice.flags, row.expected.flags);
    }
}

TEST_F(DxfExportCommandTest, CancelledOptionsOrFileDialogWriteNothing)
{
    AddDrawing();
    projtest::WriteFile(app.path() / "Data/Gui/pyr-x_DxfOption.xml", "<grid/>");
    std::wstring page;
    int files = 0;
    DxfExportHooks hooks;
    hooks.runOptions = [&](SolarDoc&, const std::wstring& p) {
        page = p;
        return false;
    };
    hooks.chooseFile = [&](const std::wstring&, const std::wstring&) {
        ++files;
        return std::wstring();
    };
    EXPECT_EQ(ExportDrawing(doc, hooks, AppFolder()).outcome, DxfExportResult::Cancelled);
    EXPECT_EQ(page, L"pyr-x_DxfOption");
    EXPECT_EQ(files, 0);
    EXPECT_EQ(design->projectVars.Get(L"ENABLE_DXF_OPTION", L""), L"");

    hooks.runOptions = [](SolarDoc&, const std::wstring&) { return true; };
    const DxfExportResult r = ExportDrawing(doc, hooks, AppFolder());
    EXPECT_EQ(r.outcome, DxfExportResult::Cancelled);
    EXPECT_EQ(r.textId, 0);
    EXPECT_EQ(files, 1);
}

// A DXF drawing with a connection node and a body line (millimetres).
std::string NodeDrawing()
{
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\nN_1_in\n70\n0\n62\n7\n6\nCONTINUOUS\n"
           "0\nLAYER\n2\nBODY\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\nN_1_in\n10\n0.0\n20\n0.0\n30\n0.0\n11\n0.0\n21\n20.0\n31\n0.0\n"
           "0\nLINE\n8\nBODY\n10\n0.0\n20\n0.0\n30\n0.0\n11\n100.0\n21\n0.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";
}

class FolderToolTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        LanguageStrings().resize(1600);
        LanguageStrings()[1527] = L"DXF to DAE";
        LanguageStrings()[1529] = L"%d files";
        LanguageStrings()[1530] = L"%d files, %d errors";
        folder = app.path() / "drawings";
        fs::create_directories(folder);
    }
    testsupport::TempAppFolder app;
    projtest::StateGuard state;
    fs::path folder;
};

TEST_F(FolderToolTest, DrawingsAreConvertedOnceUntilTheyChange)
{
    projtest::WriteFile(folder / "boiler.dxf", NodeDrawing());
    projtest::WriteFile(folder / "notes.txt", "not a drawing");
    std::vector<int> percents;
    const FolderRun first =
        ConvertDxfFolder(folder.wstring(), [&](const std::wstring&, int p) { percents.push_back(p); });
    EXPECT_EQ(first.done, 1);
    EXPECT_EQ(first.failed, 0);
    EXPECT_EQ(first.Message(), L"1 files");
    EXPECT_TRUE(fs::exists(folder / "boiler.dae"));
    EXPECT_EQ(percents, (std::vector<int>{0, 100, -1}));

    // The model is newer: nothing to do.
    fs::last_write_time(folder / "boiler.dae", fs::last_write_time(folder / "boiler.dxf") + std::chrono::seconds(5));
    const FolderRun second = ConvertDxfFolder(folder.wstring(), nullptr);
    EXPECT_EQ(second.done, 0);
    EXPECT_EQ(second.Message(), L"0 files");

    // The drawing touched after the model: converted again.
    fs::last_write_time(folder / "boiler.dxf", fs::last_write_time(folder / "boiler.dae") + std::chrono::seconds(5));
    EXPECT_EQ(ConvertDxfFolder(folder.wstring(), nullptr).done, 1);
}

TEST_F(FolderToolTest, BadDrawingIsCountedAndTheRunGoesOn)
{
    projtest::WriteFile(folder / "a_bad.DXF", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"); // no node
    projtest::WriteFile(folder / "b_good.dxf", NodeDrawing());
    const FolderRun run = ConvertDxfFolder(folder.wstring(), nullptr);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.textId, 1530);
    EXPECT_TRUE(fs::exists(folder / "b_good.dae"));
}

// The window's folder conversion reads drawings as the converter does: a drawing declaring more
// polyline vertices than its bytes hold (the DXF reader reserves memory for the count as it reads
// it: 3e12 of them took 10 GB) and one with a line beyond single precision (its model blanked the
// 3-D view) are counted as failed and leave no model; the others are converted.
TEST_F(FolderToolTest, DrawingsAModelCannotHoldLeaveNoModel)
{
    const std::string entities = "0\nSECTION\n2\nENTITIES\n";
    projtest::WriteFile(folder / "a_count.dxf",
                        entities + "0\nLWPOLYLINE\n8\nN_1_\n90\n1000\n10\n0\n20\n0\n10\n0\n20\n20\n0\nENDSEC\n0\nEOF\n");
    projtest::WriteFile(folder / "b_far.dxf",
                        entities + "0\nLINE\n8\nN_1_\n10\n0\n20\n0\n11\n0\n21\n20\n"
                                   "0\nLINE\n8\nBODY\n10\n0\n20\n0\n11\n1e308\n21\n0\n0\nENDSEC\n0\nEOF\n");
    projtest::WriteFile(folder / "c_good.dxf", NodeDrawing());
    const FolderRun run = ConvertDxfFolder(folder.wstring(), nullptr);
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(run.done, 1);
    EXPECT_FALSE(fs::exists(folder / "a_count.dae"));
    EXPECT_FALSE(fs::exists(folder / "b_far.dae"));
    EXPECT_TRUE(fs::exists(folder / "c_good.dae"));
}

// A drawing: the header's extents (mm), a connection node's line and the entities given.
std::string DrawingWithNode(double width, double height, const std::string& entities)
{
    return "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n" + std::to_string(width) +
           "\n20\n" + std::to_string(height) +
           "\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nN_1_\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n" +
           entities + "0\nENDSEC\n0\nEOF\n";
}

// n lines on layer, 100 mm long, 10 mm apart in y.
std::string LinesOn(const std::string& layer, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        const std::string y = std::to_string(10 * i);
        text += "0\nLINE\n8\n" + layer + "\n10\n0\n20\n" + y + "\n30\n0\n11\n100\n21\n" + y + "\n31\n0\n";
    }
    return text;
}

// A half circle of radius r mm about the origin on layer "0".
std::string HalfCircle(double r)
{
    return "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n" + std::to_string(r) + "\n50\n0\n51\n180\n";
}

// The files of folder, by name.
std::vector<std::string> FilesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The window's conversion (on its own thread) converts the drawings at the segment bound, as the
// converter does: a half circle of radius 2000 mm in a 1 x 1 mm drawing (30 x 2000 x pi = 188,495
// segments) and a layer of 160,000 lines, each into a model the model reader reads whole. A drawing
// beyond the bound (two such half circles) is refused as before, the log naming the bound. Its
// progress comes from its own thread, and the end is told once the run is over.
TEST_F(FolderToolTest, TheWindowsConversionConvertsDrawingsAtTheSegmentBound)
{
    OpenLogFileNamed((app.path() / "test.log").wstring());
    projtest::WriteFile(folder / "arc.dxf", DrawingWithNode(1, 1, HalfCircle(2000)));
    projtest::WriteFile(folder / "lines.dxf", DrawingWithNode(100, 1600000, LinesOn("BODY", 160000)));
    projtest::WriteFile(folder / "two_arcs.dxf", DrawingWithNode(1, 1, HalfCircle(2000) + HalfCircle(2000)));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> fromCaller{0}, reports{0};
    std::atomic<bool> ended{false};
    FolderRun run;
    {
        DxfFolderConversion conversion(
            folder.wstring(),
            [&](const std::wstring&, int) {
                ++reports;
                if (std::this_thread::get_id() == caller)
                    ++fromCaller;
            },
            [&] { ended = true; });
        run = conversion.Wait();
    }
    CloseLogFile();
    EXPECT_TRUE(ended);
    EXPECT_EQ(reports, 5); // the start, each of the three files, the end
    EXPECT_EQ(fromCaller, 0);
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(run.done, 2);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(FilesOf(folder),
              (std::vector<std::string>{"arc.dae", "arc.dxf", "lines.dae", "lines.dxf", "two_arcs.dxf"}));
    const struct {
        const char* model;
        size_t points;
    } models[] = {{"arc.dae", 2 * 188495}, {"lines.dae", 2 * 160000}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        DaeModelData data;
        std::wstring error;
        ASSERT_TRUE(ReadDaeModel((folder / m.model).wstring(), data, error, DaeReader::XmlParse)) << WideToUtf8(error);
        EXPECT_EQ(data.nodeCount, 1);
        EXPECT_EQ(data.points.size(), m.points);
    }
    const std::string log = testsupport::TempAppFolder::read(app.path() / "test.log");
    EXPECT_NE(log.find("two_arcs.dxf, drawing too detailed: the ARC on layer \"0\" needs 188495 segments, beyond "
                       "the 200000 a drawing may have"),
              std::string::npos)
        << log;
}

// A run cancelled while a drawing is converted (while it is read, written or read back) ends there:
// the drawings before it keep their models, the one being converted leaves none (nor anything
// beside it), and the ones after it are not touched.
TEST_F(FolderToolTest, ACancelledRunLeavesNoPartialModel)
{
    struct Case {
        const char* when;
        int asks; // the questions of the second drawing answered "go on" before the cancel
    };
    // The second drawing's conversion asks once before it is read, twice while its 3,000 lines are
    // read, before each of its four geometries is written and again before each is read back.
    const Case cases[] = {{"before it is read", 0}, {"while it is read", 2}, {"while it is written", 5},
                          {"while it is read back", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        fs::remove_all(folder);
        fs::create_directories(folder);
        projtest::WriteFile(folder / "a.dxf", NodeDrawing());
        projtest::WriteFile(folder / "b.dxf",
                            DrawingWithNode(100, 30000, LinesOn("A", 1000) + LinesOn("B", 1000) + LinesOn("C", 1000)));
        projtest::WriteFile(folder / "c.dxf", NodeDrawing());
        // Reported: the start, then each drawing as it is taken up; the second is taken up third.
        int reported = 0, asked = 0;
        const FolderRun run = ConvertDxfFolder(
            folder.wstring(), [&](const std::wstring&, int) { ++reported; },
            [&] { return reported >= 3 && ++asked > c.asks; });
        EXPECT_TRUE(run.cancelled);
        EXPECT_EQ(run.done, 1);
        EXPECT_EQ(run.failed, 0);
        EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"a.dae", "a.dxf", "b.dxf", "c.dxf"}));
    }
}

// The window's conversion given up (its window closed with the program) cancels the run and waits
// for its end: no model is left half written.
TEST_F(FolderToolTest, AConversionDestroyedWhileRunningLeavesNoPartialModel)
{
    projtest::WriteFile(folder / "lines.dxf", DrawingWithNode(100, 1600000, LinesOn("BODY", 160000)));
    {
        DxfFolderConversion conversion(folder.wstring(), nullptr);
    }
    EXPECT_EQ(FilesOf(folder), std::vector<std::string>{"lines.dxf"});
}

TEST_F(FolderToolTest, EmptyFolderEndsWithNoFiles)
{
    const FolderRun run = ConvertDxfFolder(folder.wstring(), nullptr);
    EXPECT_EQ(run.done, 0);
    EXPECT_EQ(run.Message(), L"0 files");
}

TEST_F(FolderToolTest, FolderChoiceReusesTheLastFolderOnlyWhenItExistsAndTheUserAgrees)
{
    // The settings of the program, kept apart from the process's own.
    Vars settings;
    int chooser = 0;
    auto choose = [&chooser, this] {
        ++chooser;
        return folder.wstring();
    };
    EXPECT_EQ(ChooseToolFolder(
                  L"lastPathDxfToDae", [](const std::wstring&) { return true; }, choose, settings),
              folder.wstring());
    EXPECT_EQ(chooser, 1);
    EXPECT_EQ(settings.Get(L"lastPathDxfToDae", L""), folder.wstring());
    EXPECT_EQ(ChooseToolFolder(
                  L"lastPathDxfToDae", [](const std::wstring&) { return true; }, choose, settings),
              folder.wstring());
    EXPECT_EQ(chooser, 1);
    EXPECT_EQ(ChooseToolFolder(
                  L"lastPathDxfToDae", [](const std::wstring&) { return false; }, [] { return std::wstring(); }, settings),
              L"");
    settings.Set(L"lastPathDxfToDae", (folder / "gone").wstring());
    EXPECT_EQ(ChooseToolFolder(
                  L"lastPathDxfToDae", [](const std::wstring&) { return true; }, choose, settings),
              folder.wstring());
    EXPECT_EQ(chooser, 2);
    EXPECT_EQ(ConfigVars().Get(L"lastPathDxfToDae", L""), L"") << "the process's settings are not the ones handed";
}

} // namespace

namespace
{
TEST_F(FolderToolTest, TemplateOrderCountsDocumentsThatDidNotOpenAsUnchanged)
{
    LanguageStrings()[1540] = L"Template order";
    projtest::WriteFile(folder / "one.tovra", "x");
    projtest::WriteFile(folder / "two.TOVRA", "x");
    std::vector<std::wstring> opened;
    TemplateHooks hooks;
    hooks.open = [&opened](const std::wstring& path) -> TovraDoc* {
        opened.push_back(path);
        return nullptr;
    };
    const FolderRun run = OrderTemplates(folder.wstring(), hooks, nullptr);
    EXPECT_EQ(opened, (std::vector<std::wstring>{(folder / "one.tovra").wstring(), (folder / "two.TOVRA").wstring()}));
    EXPECT_EQ(run.done, 0);
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(run.Message(), L"0 files, 2 errors");
}
} // namespace

namespace
{
// Files the test loader was asked for; only "good.dae" loads.
std::vector<std::wstring>& AskedModels()
{
    static std::vector<std::wstring> asked;
    return asked;
}
Model* TestLoader(const std::wstring& file, const Vec3&)
{
    static Model good;
    AskedModels().push_back(file);
    return file == L"good.dae" ? &good : nullptr;
}

using ModelCheckTest = projtest::SmallCatalogueTest;

TEST_F(ModelCheckTest, EveryElementWithAModelIsMadeOnceAndFailuresAreCounted)
{
    LanguageStrings().resize(1600);
    LanguageStrings()[1529] = L"%d files";
    LanguageStrings()[1530] = L"%d files, %d errors";
    AddItem({{L"NAME", L"Good"}, {L"OBJ_TYPE", L"STANDARD"}, {L"SOLAR_M2D", L"good.dae"}}, L"elements");
    AddItem({{L"NAME", L"Broken"}, {L"OBJ_TYPE", L"STANDARD"}, {L"SOLAR_M2D", L"broken.dae"}}, L"elements");
    AddItem({{L"NAME", L"No drawing"}, {L"OBJ_TYPE", L"STANDARD"}, {L"SOLAR_M3D", L"only3d.dae"}}, L"elements");
    FinishCatalogue();
    AskedModels().clear();
    SolarDoc sub(nullptr, L"pyr-x", L"2d", L"#1524", L"G");
    sub.services.modelLoader = &TestLoader;
    int shown = 0;
    ModelCheckHooks hooks;
    hooks.show = [&shown](SolarDoc&, SolarObject* item) { shown += item != nullptr; };
    int quietDuring = -1;
    const FolderRun run = CheckModels(
        sub, hooks,
        [&quietDuring](const std::wstring&, int) {
            if (quietDuring < 0)
                quietDuring = QuietModelLoad();
        },
        TheCommonDb());
    EXPECT_EQ(AskedModels(), (std::vector<std::wstring>{L"good.dae", L"broken.dae"}));
    EXPECT_EQ(run.done, 1);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.Message(), L"1 files, 1 errors");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(sub.items.empty()); // every item made was deleted again
    EXPECT_EQ(quietDuring, 1);
    EXPECT_EQ(QuietModelLoad(), 0);
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
}
} // namespace
