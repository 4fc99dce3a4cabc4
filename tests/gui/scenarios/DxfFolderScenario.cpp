// A designer converts a folder of DXF drawings into the catalogue's line models from the menu
// (Strumenti > Strumenti cartella > Conversione dei disegni DXF in modelli COLLADA): a drawing of
// 50,000 layers, a half circle at the segment bound, a layer of 160,000 lines and one drawing beyond
// the bound. The conversion runs in a window of its own with its progress and "Annulla" while the
// main window stays live (a menu command clicked meanwhile is answered at once), and ends with the
// count of the models written and of the drawings refused; its peak memory over the program's stays
// within twice the largest model it writes, and every model reads back whole. Run again on a copy
// of the folder, "Annulla" ends it at once: no message, no model half written.

#include "core/Log.h"
#include "core/Strings.h"
#include "document/model/ColladaReader.h"
#include "gui/FrameFixture.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"

#include <wx/button.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace dxf_folder_scenario {

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

const char* const kConversionTitle = "Conversione dei disegni DXF in modelli COLLADA";

// A drawing in millimetres: the header's extents, a LAYER table of the layers named, the entities.
std::string Drawing(double width, double height, const std::vector<std::string>& layers, const std::string& entities)
{
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n" +
                       std::to_string(width) + "\n20\n" + std::to_string(height) +
                       "\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" +
                       std::to_string(layers.size()) + "\n";
    for (const std::string& name : layers)
        text += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    return text + "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string Line(const std::string& layer, double y)
{
    const std::string at = std::to_string(y);
    return "0\nLINE\n8\n" + layer + "\n10\n0\n20\n" + at + "\n30\n0\n11\n100\n21\n" + at + "\n31\n0\n";
}

std::string HalfCircleOfRadius2000()
{
    return "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2000\n50\n0\n51\n180\n";
}

// The drawings of the folder, and the segments (two points each) of each model's plain layers.
struct Drawings {
    std::string manyLayers, arc, lines, twoArcs;
    size_t manyLayersPoints = 0, arcPoints = 0, linesPoints = 0;
};

Drawings MakeDrawings()
{
    Drawings d;
    // 50,000 layers of one line each, the first the connection node: 49,999 plain segments.
    std::vector<std::string> layers{"N_1_"};
    std::string entities = Line("N_1_", 0);
    for (int i = 1; i < 50000; ++i) {
        layers.push_back("Layer" + std::to_string(i));
        entities += Line(layers.back(), 10.0 * i);
    }
    d.manyLayers = Drawing(100, 500000, layers, entities);
    d.manyLayersPoints = 2 * 49999;
    // 30 x (180 x 0.0174532924 rad) x 2000 mm / 1 mm = 188,495.56 chords: 188,495 segments.
    d.arc = Drawing(1, 1, {"N_1_", "0"}, Line("N_1_", 0) + HalfCircleOfRadius2000());
    d.arcPoints = 2 * 188495;
    std::string lines = Line("N_1_", 0);
    for (int i = 0; i < 160000; ++i)
        lines += Line("BODY", 10.0 * i);
    d.lines = Drawing(100, 1600000, {"N_1_", "BODY"}, lines);
    d.linesPoints = 2 * 160000;
    // Two such half circles: 376,990 segments, beyond the 200,000 a drawing may have.
    d.twoArcs = Drawing(1, 1, {"N_1_", "0"}, Line("N_1_", 0) + HalfCircleOfRadius2000() + HalfCircleOfRadius2000());
    return d;
}

void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

void WriteFolder(const fs::path& folder, const Drawings& d)
{
    fs::create_directories(folder);
    Write(folder / "arc.dxf", d.arc);
    Write(folder / "lines.dxf", d.lines);
    Write(folder / "many_layers.dxf", d.manyLayers);
    Write(folder / "two_arcs.dxf", d.twoArcs);
}

std::vector<std::string> FilesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The process's memory (kB) as the system counts it: "VmRSS:" now, "VmHWM:" its peak.
long long KilobytesOf(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size()));
    return -1;
}

// The model's points and nodes as the program's model reader reads the whole file.
testing::AssertionResult ReadsBackWhole(const fs::path& model, size_t points)
{
    DaeModelData data;
    std::wstring error;
    if (!ReadDaeModel(model.wstring(), data, error, DaeReader::XmlParse))
        return testing::AssertionFailure() << model << ": " << WideToUtf8(error);
    if (data.points.size() != points || data.nodeCount != 1)
        return testing::AssertionFailure() << model << ": " << data.points.size() << " points, " << data.nodeCount
                                           << " nodes";
    return testing::AssertionSuccess();
}

} // namespace

TEST_F(ShippedProgram, DxfDrawingsOfAFolderConvertWhileTheWindowStaysLive)
{
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
        Step("the start dialog");
        Click(FindById(&dialog, wxID_OK));
    });
    StartProgram();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    const Drawings drawings = MakeDrawings();
    const fs::path folder = Project("drawings");
    WriteFolder(folder, drawings);

    // The memory the program holds before the conversion, and its peak from here on.
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const long long before = KilobytesOf("VmRSS:");
    const SeenDialog chosen = AnswerFolderDialog(wxString(folder.wstring()));
    const SeenDialog said = WhenMessageBoxShows("file elaborati, 1 errori", wxID_OK,
                                                [](const wxRect&) { Step("the conversion ended"); });
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::DxfFolderToCollada)));
    EXPECT_TRUE(chosen->shown);
    wxTopLevelWindow* conversion = ShownTopLevel(kConversionTitle);
    ASSERT_NE(conversion, nullptr) << "no window of the conversion";
    Step("the conversion running");

    // While it runs, the main window answers the user: its status bar hidden and shown again from
    // the menu ("Visualizza > Barra di stato").
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::ViewStatusBar)));
    EXPECT_FALSE(bar->IsShown()) << "the menu command was not answered";
    EXPECT_NE(ShownTopLevel(kConversionTitle), nullptr) << "the conversion ended before the click: no test of it";
    Step("the status bar hidden while the conversion runs");
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::ViewStatusBar)));
    EXPECT_TRUE(bar->IsShown());

    ASSERT_TRUE(Pump([&] { return said->ended; }, 240000)) << "the conversion did not end";
    const long long peak = KilobytesOf("VmHWM:");
    const long long after = KilobytesOf("VmRSS:"); // before the models are read back whole below
    EXPECT_EQ(ShownTopLevel(kConversionTitle), nullptr);
    // Three models written, the drawing beyond the bound refused.
    EXPECT_NE(said->message.Find("3 file elaborati, 1 errori"), wxNOT_FOUND) << said->message;
    EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"arc.dae", "arc.dxf", "lines.dae", "lines.dxf",
                                                         "many_layers.dae", "many_layers.dxf", "two_arcs.dxf"}));
    EXPECT_TRUE(ReadsBackWhole(folder / "many_layers.dae", drawings.manyLayersPoints));
    EXPECT_TRUE(ReadsBackWhole(folder / "arc.dae", drawings.arcPoints));
    EXPECT_TRUE(ReadsBackWhole(folder / "lines.dae", drawings.linesPoints));
    std::ifstream logFile(fs::path(GetLogFilePath()), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("two_arcs.dxf, drawing too detailed: the ARC on layer \"0\" needs 188495 segments, beyond the "
                       "200000 a drawing may have"),
              std::string::npos);
    // The conversion's peak over what the program held before it: within twice the largest model.
    const long long model = static_cast<long long>(fs::file_size(folder / "many_layers.dae")) / 1024;
    std::printf("the conversion's peak: %lld kB over %lld kB before, %lld kB held once it ended; the model of "
                "50,000 layers: %lld kB\n",
                peak - before, before, after - before, model);
    EXPECT_LE(peak - before, 2 * model);

    // The same drawings in another folder: "Annulla" as soon as the conversion shows.
    const fs::path copy = Project("drawings copy");
    WriteFolder(copy, drawings);
    AnswerMessageBox("Usare la cartella", wxID_NO);
    AnswerFolderDialog(wxString(copy.wstring()));
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::DxfFolderToCollada)));
    conversion = ShownTopLevel(kConversionTitle);
    ASSERT_NE(conversion, nullptr);
    ASSERT_TRUE(Click(FindByLabel<wxButton>(conversion, "Annulla")));
    Step("Annulla clicked");
    ASSERT_TRUE(Pump([&] { return ShownTopLevel(kConversionTitle) == nullptr; }, 60000)) << "Annulla ended nothing";
    PumpFor(500);
    // No message; the drawings after the one converted when Annulla came are untouched, and no model
    // is half written: every model there reads back whole, nothing is left beside them.
    const std::vector<std::string> left = FilesOf(copy);
    EXPECT_EQ(std::count(left.begin(), left.end(), "many_layers.dae"), 0);
    for (const std::string& name : left)
        EXPECT_TRUE(name.size() > 4 && (name.substr(name.size() - 4) == ".dxf" || name == "arc.dae" ||
                                        name == "lines.dae"))
            << name;
    if (std::count(left.begin(), left.end(), "arc.dae")) {
        EXPECT_TRUE(ReadsBackWhole(copy / "arc.dae", drawings.arcPoints));
    }
    if (std::count(left.begin(), left.end(), "lines.dae")) {
        EXPECT_TRUE(ReadsBackWhole(copy / "lines.dae", drawings.linesPoints));
    }
    Step("the conversion cancelled");
}

} // namespace dxf_folder_scenario
