// Rules of the frame's windows: translation, title, panel, preview fit, archive, icons, models.

#include "ui/frame/model/WindowRules.h"
#include "TestSupport.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "core/Globals.h"
#include "core/Vars.h"
#include "document/project/TovraDoc.h"
#include "solar/SolarDriver.h"
#include "ui/frame/model/DocModels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace
{

class LanguageTexts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved = LanguageStrings();
        LanguageStrings().assign(2001, L"");
        LanguageStrings()[845] = L"Modello";
        LanguageStrings()[1100] = std::wstring(1100, L'x');
    }
    void TearDown() override { LanguageStrings() = saved; }
    std::vector<std::wstring> saved;
};

} // namespace

TEST_F(LanguageTexts, CaptionsThatAreNumbersBecomeTheirTexts)
{
    std::wstring out;
    for (const wchar_t* caption : {L"845", L"845 ", L"845abc", L"#845"}) {
        out.clear();
        // "#845" starts with no number: it is no caption id.
        EXPECT_EQ(TranslatedWindowText(caption, out), caption[0] != L'#') << caption;
    }
    EXPECT_TRUE(TranslatedWindowText(L"845", out));
    EXPECT_EQ(out, L"Modello");
    for (const wchar_t* kept : {L"0", L"", L"Close", L"3"}) // 3 has no text
        EXPECT_FALSE(TranslatedWindowText(kept, out)) << kept;

    EXPECT_TRUE(TranslatedMenuText(L"1100", out));
    EXPECT_EQ(out.size(), 1023u);
    EXPECT_FALSE(TranslatedMenuText(L"&File", out));
    EXPECT_FALSE(TranslatedMenuText(L"3", out)); // no text: the caption stays rather than an empty item
}

// The title's words come from the disciplines' records, registered as the program registers them.
class WindowTitle : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved = Disciplines();
        Disciplines().clear();
        RegisterSolarDriver();
        RegisterCalcDrivers();
    }
    void TearDown() override { Disciplines() = saved; }
    std::vector<Discipline> saved;
};

TEST_F(WindowTitle, TitleHasOneWordPerModule)
{
    EXPECT_EQ(ComposeTitle(nullptr, L""), L"TOVRA Solar Pyrx Zindo Veltar Sim ");
    const std::vector<std::wstring> types = {L"solar", L"solar", L"unknown", L"pyr-x"};
    EXPECT_EQ(ComposeTitle(&types, L""), L"TOVRA Solar Solar Pyrx ");
    EXPECT_EQ(ComposeTitle(&types, L"Rossi"), L"TOVRA Solar Solar Pyrx  Rossi");
}

// Each sub-project type of a document adds its module's word; a type no record knows adds none.
TEST_F(WindowTitle, EachTypeAddsItsModulesWord)
{
    struct Row {
        const char* name;
        const wchar_t* type;
        const wchar_t* title;
    };
    const Row rows[] = {
        {"FlueSystem", L"pyr-x", L"TOVRA Pyrx "},
        {"Chimney", L"zin-do", L"TOVRA Zindo "},
        {"BoilerCascade", L"tar-q", L"TOVRA Tarq "},
        {"SolarPlant", L"solar", L"TOVRA Solar "},
        {"SolarPreSizing", L"solar-v", L"TOVRA Solar-V "},
        {"AirDuct", L"veltar", L"TOVRA Veltar "},
        {"EquationPlant", L"equation", L"TOVRA Sim "},
        {"Simulation", L"sim", L"TOVRA Sim "},
        {"PlantOfASimulation", L"plant", L"TOVRA Sim "},
        {"MisspeltType", L"pyrx", L"TOVRA "},
        {"TypeInCapitals", L"SOLAR", L"TOVRA "},
    };
    for (const Row& row : rows) {
        const std::vector<std::wstring> types = {row.type};
        EXPECT_EQ(ComposeTitle(&types, L""), row.title) << row.name;
    }
}

// A discipline the windows do not calculate (the boiler cascades) is not among the modules the
// title names without a document; one they calculate is, after those registered before it.
TEST_F(WindowTitle, WithoutADocumentItNamesTheDisciplinesTheWindowsCalculate)
{
    Discipline added;
    added.title = L"added calculation";
    added.types = {{.key = L"added", .titleWord = L"Added"}};
    RegisterDiscipline(added);
    EXPECT_EQ(ComposeTitle(nullptr, L""), L"TOVRA Solar Pyrx Zindo Veltar Sim Added ");
    Disciplines().back().calculatesInWindows = false;
    EXPECT_EQ(ComposeTitle(nullptr, L""), L"TOVRA Solar Pyrx Zindo Veltar Sim ");
}

// A width dragged by the user is the width of the next panels of its kind, within the setting's
// range: an ordinary panel up to 511, a design panel up to 799.
TEST(WindowRules, DraggedPanelWidthIsKeptForTheNextPanel)
{
    Vars config;
    EXPECT_TRUE(KeepProjectPanelWidth(false, 320, config));
    EXPECT_EQ(ProjectPanelWidth(false, config), 320);
    EXPECT_EQ(ProjectPanelWidth(true, config), 300) << "a design panel keeps its own";
    EXPECT_FALSE(KeepProjectPanelWidth(false, 600, config));
    EXPECT_EQ(ProjectPanelWidth(false, config), 320);
    EXPECT_TRUE(KeepProjectPanelWidth(true, 700, config));
    EXPECT_EQ(ProjectPanelWidth(true, config), 700);
    EXPECT_FALSE(KeepProjectPanelWidth(true, 0, config));
}

TEST(WindowRules, ProjectPanelWidthAndTabs)
{
    struct Case {
        const wchar_t* normal;
        const wchar_t* wide;
        bool design;
        int width;
    };
    const Case cases[] = {
        {L"", L"", false, 165},   {L"0", L"", false, 165},  {L"600", L"", false, 165}, {L"200", L"", false, 200},
        {L"", L"800", true, 165}, {L"", L"400", true, 400}, {L"", L"", true, 300},     {L"250", L"0", true, 250},
    };
    for (const Case& c : cases) {
        Vars config;
        if (*c.normal)
            config.Set(L"menuButtonWidth", c.normal);
        if (*c.wide)
            config.Set(L"menuButtonWidth2D", c.wide);
        EXPECT_EQ(ProjectPanelWidth(c.design, config), c.width) << c.normal << " " << c.wide;
    }
    const auto ordinary = ProjectPanelTabs(L"Home");
    ASSERT_EQ(ordinary.size(), 3u);
    EXPECT_EQ(ordinary[0].tab, PanelTab::ButtonPanel);
    EXPECT_EQ(ordinary[0].icon, 249);
    EXPECT_EQ(ordinary[2].icon, 255);
    const auto design = ProjectPanelTabs(L"#1524");
    ASSERT_EQ(design.size(), 2u);
    EXPECT_EQ(design[0].tab, PanelTab::ElementTree);
}

TEST(WindowRules, PictureFitsItsBoxCentred)
{
    struct Case {
        int w, h, W, H;
        FitRect r;
    };
    const Case cases[] = {
        {50, 100, 100, 100, {25, 0, 75, 100}},  // tall: full height, centred across
        {400, 200, 100, 100, {0, 25, 100, 75}}, // wide: full width, centred down
        {40, 20, 100, 100, {30, 40, 70, 60}},   // smaller than the box: not enlarged
        {0, 0, 100, 100, {0, 0, 0, 0}},         // no picture
        {100, 50, 0, 100, {0, 0, 0, 0}},        // no box
        {60, 100, 20, 100, {0, 33, 20, 66}},    // tall picture in a narrow box: 20 x 33, inside
    };
    for (const Case& c : cases) {
        const FitRect r = GetFitRect(c.w, c.h, c.W, c.H);
        EXPECT_EQ(r.left, c.r.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.r.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.r.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.w << "x" << c.h;
    }
    EXPECT_EQ(PreviewPicturePath(L"/p/Sample.tovra"), L"/p/Sample.bmp");
    EXPECT_EQ(PreviewPicturePath(L"/p/readme.txt"), L"");
}

TEST(WindowRules, MainWindowTakesTheScreenOrItsSavedPlace)
{
    const WindowRect screen{0, 0, 1600, 1000};
    struct Case {
        const char* name;
        std::optional<WindowRect> saved;
        WindowRect expected;
    } cases[] = {
        {"first run: the whole work area", std::nullopt, {0, 0, 1600, 1000}},
        {"saved place on the screen", WindowRect{100, 50, 1200, 800}, {100, 50, 1200, 800}},
        {"saved on a bigger screen: cut to this one", WindowRect{200, 100, 1920, 1200}, {200, 100, 1400, 900}},
        {"saved on another screen", WindowRect{1700, 0, 1024, 768}, {0, 0, 1600, 1000}},
        {"saved too small to use", WindowRect{0, 0, 300, 200}, {0, 0, 1600, 1000}},
    };
    for (const Case& c : cases) {
        const WindowRect r = MainWindowRect(c.saved ? &*c.saved : nullptr, screen);
        EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}),
                  std::vector<int>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.name;
    }
}

TEST(WindowRules, ToolbarsThatDoNotFitStartANewRow)
{
    // File, Selection, Views, Camera.
    EXPECT_EQ(ToolbarRows({220, 700, 300, 250}, 1600), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(ToolbarRows({220, 700, 300, 250}, 1024), (std::vector<int>{0, 0, 1, 1}));
    // Exactly full still fits; a toolbar wider than the window has a row of its own.
    EXPECT_EQ(ToolbarRows({500, 500}, 1000), (std::vector<int>{0, 0}));
    EXPECT_EQ(ToolbarRows({200, 1200, 100}, 1000), (std::vector<int>{0, 1, 2}));
}

TEST(WindowRules, StartPageOfTheLanguage)
{
    const std::set<std::wstring> files = {L"/p/index.html", L"/p/index_eng.html"};
    const auto exists = [&](const std::wstring& p) { return files.count(p) == 1; };
    EXPECT_EQ(StartPagePath(L"/p/", L"ENG", exists), L"/p/index_eng.html");
    EXPECT_EQ(StartPagePath(L"/p/", L"ITA", exists), L"/p/index.html"); // no page of its own
    EXPECT_EQ(StartPagePath(L"/p/", L"", exists), L"/p/index.html");
}

TEST(WindowRules, DatesAndOpenDocuments)
{
    EXPECT_EQ(DayMonthYearText(5, 3, 2019), L"5/3/2019");
    EXPECT_EQ(DayMonthYearText(25, 12, 2020), L"25/12/2020");

    CurrentDoc() = nullptr;
    OpenDocumentList list;
    TovraDoc* a = list.Add(std::make_unique<TovraDoc>());
    TovraDoc* b = list.Add(std::make_unique<TovraDoc>());
    std::list<TovraDoc*> open;
    list.GetOpenDocuments(open);
    EXPECT_EQ(open, (std::list<TovraDoc*>{b, a}));

    ApplyDocumentActivation(a, true);
    EXPECT_EQ(CurrentDoc(), a);
    ApplyDocumentActivation(b, false); // not the current one: nothing changes
    EXPECT_EQ(CurrentDoc(), a);
    ApplyDocumentActivation(a, false);
    EXPECT_EQ(CurrentDoc(), nullptr);
    ApplyDocumentActivation(b, true);
    EXPECT_TRUE(list.Remove(b)); // a closed document is never left current
    EXPECT_EQ(CurrentDoc(), nullptr);
    EXPECT_FALSE(list.Remove(b));
}

// A project is found open by its file, whatever path names it; another file of the same name
// elsewhere, or a file not yet there under another path, is not it.
TEST(WindowRules, AnOpenProjectIsFoundByItsFile)
{
    testsupport::TempAppFolder app;
    namespace fs = std::filesystem;
    fs::create_directories(app.path() / "a");
    fs::create_directories(app.path() / "b");
    for (const char* name : {"a/x.tovra", "b/x.tovra"})
        std::ofstream(app.path() / name) << "<document/>";
    fs::create_symlink(app.path() / "a/x.tovra", app.path() / "link.tovra");

    OpenDocumentList list;
    TovraDoc* unsaved = list.Add(std::make_unique<TovraDoc>());
    TovraDoc* x = list.Add(std::make_unique<TovraDoc>());
    x->filePath = (app.path() / "a/x.tovra").wstring();
    TovraDoc* later = list.Add(std::make_unique<TovraDoc>());
    later->filePath = (app.path() / "c/new.tovra").wstring(); // saved nowhere yet
    (void)unsaved;

    const struct {
        fs::path path;
        TovraDoc* found;
    } cases[] = {
        {app.path() / "a/x.tovra", x},
        {app.path() / "a/../a/./x.tovra", x},
        {app.path() / "link.tovra", x},
        {app.path() / "b/x.tovra", nullptr},
        {app.path() / "c/new.tovra", later},
        {app.path() / "c/other.tovra", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.FindByFile(c.path.wstring()), c.found) << c.path;

    // Named from the folder the program was started in.
    const fs::path before = fs::current_path();
    fs::current_path(app.path() / "a");
    EXPECT_EQ(list.FindByFile(L"x.tovra"), x);
    EXPECT_EQ(list.FindByFile(L"../b/x.tovra"), nullptr);
    fs::current_path(before);
}

TEST(WindowRules, ArchiveEntriesOpenTheirFileOrTheWorksheet)
{
    ArchiveMenuEntries entries;
    RecordingArchiveMenu menu;
    const ArchiveMenuEntries made = {
        {0, L"Acme", L"", L""},
        {0x7000, L"Acme", L"Camini", L""},
        {-1, L"Acme", L"", L""},
        {0x7001, L"Acme", L"DbObjects", L"/p/Data/Manufacturers/Acme/DbObjects.xml"},
        {0x7002, L"Acme", L"DbCatalog", L"/p/Data/Manufacturers/Acme/DbCatalog.xml"},
    };
    std::set<std::wstring> files = {L"/p/Data/Manufacturers/Acme/DbCatalog.xml"};
    auto exists = [&files](const std::wstring& p) { return files.count(p) == 1; };

    EXPECT_EQ(DecideArchiveCommand(0x6FFF, made, L"/p/", exists).kind, ArchiveAction::Kind::NotArchive);
    EXPECT_EQ(DecideArchiveCommand(0x7000 + 5, made, L"/p/", exists).kind, ArchiveAction::Kind::NotArchive);
    // A workbook that exists is opened as a file.
    ArchiveAction a = DecideArchiveCommand(0x7002, made, L"/p/", exists);
    EXPECT_EQ(a.kind, ArchiveAction::Kind::OpenFile);
    EXPECT_EQ(a.path, L"/p/Data/Manufacturers/Acme/DbCatalog.xml");
    // A sheet entry without the objects workbook is not handled.
    EXPECT_EQ(DecideArchiveCommand(0x7000, made, L"/p/", exists).kind, ArchiveAction::Kind::NotHandled);
    files.insert(L"/p/Data/Manufacturers/Acme/DbObjects.xml");
    a = DecideArchiveCommand(0x7000, made, L"/p/", exists);
    EXPECT_EQ(a.kind, ArchiveAction::Kind::EditWorksheet);
    EXPECT_EQ(a.sheet, L"Camini");
    EXPECT_EQ(a.title, L"Acme - Camini");
}

TEST(WindowRules, IconCandidatesInOrder)
{
    EXPECT_EQ(IconCandidates(L"group.bmp", L"/p/"),
              (std::vector<std::wstring>{L"group.bmp", L"/p/Data/Icons/group.bmp"}));
    EXPECT_EQ(IconCandidates(L"Icons\\tree.bmp", L"/p/"),
              (std::vector<std::wstring>{L"Icons\\tree.bmp", L"/p/Data/Icons/Icons\\tree.bmp", L"tree.bmp",
                                         L"Data/tree.bmp"}));
}

TEST(DocModels, FoldersModelsAndPreviewSizes)
{
    testsupport::TempAppFolder app;
    const std::string root = "Data/DocModels/";
    app.write(root + "folder.bmp", "root");
    app.write(root + "Boiler.tovra", "<document/>");
    app.write(root + "Boiler.png", "png");
    app.write(root + "Chimney.tovra", "<document/>");
    app.write(root + "notes.txt", "x");
    app.write(root + "A/folder.bmp", "a");
    app.write(root + "A/folder.xml", "<config><newDocWidth>200</newDocWidth><newDocHeight>150</newDocHeight></config>");
    app.write(root + "A/Inner/Solar.tovra", "<document/>");
    app.write(root + "B/listBkImg.png", "bk");
    app.write(root + "C/folder.bmp", "unreadable");

    // Icon indexes by file; C's picture cannot be loaded (0).
    auto iconOf = [](const std::wstring& p) {
        if (p.find(L"DocModels/A/") != std::wstring::npos)
            return 7;
        if (p.find(L"DocModels/C/") != std::wstring::npos)
            return 0;
        return 3;
    };
    const std::wstring rootPath = app.folder() + L"Data/DocModels/";
    const ModelFolderNode tree = ScanModelFolders(rootPath, iconOf);
    EXPECT_EQ(tree.icon, 3);
    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children[0].name, L"A");
    EXPECT_EQ(tree.children[0].icon, 7);
    EXPECT_EQ(tree.children[0].children.at(0).icon, 7); // inner folder without picture: its parent's
    EXPECT_EQ(tree.children[1].icon, 7);                // B without picture: the sibling's before it
    EXPECT_EQ(tree.children[2].icon, 7);                // C's picture gives 0: kept

    Vars config;
    ModelListing top = ListModels(rootPath, config);
    EXPECT_EQ(top.width, 128);
    EXPECT_EQ(top.height, 128);
    ASSERT_EQ(top.models.size(), 2u);
    EXPECT_EQ(top.models[0].caption, L"Boiler");
    EXPECT_EQ(top.models[0].previewPath, rootPath + L"Boiler.png");
    EXPECT_EQ(top.models[1].previewPath, L""); // no preview: the dialog shows NoPreview
    EXPECT_EQ(top.background, L"");

    config.Set(L"newDocWidth", L"96");
    EXPECT_EQ(ListModels(rootPath, config).width, 96);
    const ModelListing a = ListModels(rootPath + L"A/", config);
    EXPECT_EQ(a.width, 200);
    EXPECT_EQ(a.height, 150);
    EXPECT_EQ(ListModels(rootPath + L"B/", config).background, rootPath + L"B/listBkImg.png");
    EXPECT_EQ(ModelFolderOf(rootPath, {L"A", L"Inner"}), rootPath + L"A/Inner/");
}
