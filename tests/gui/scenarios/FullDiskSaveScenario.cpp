// A designer saves a project on a disk that has just filled up: File > Save fails. The program says
// why in its language, naming the file (before, the message read in English that the file "could not
// be saved", without the cause); the file on the disk stays as it was, nothing is left beside it, and
// the project stays open, so that it can be saved once there is room again (that a failed save keeps
// the document's changes marked is TovraDocReadTest's).

#include "core/LanguageText.h"
#include "core/texts/DiskIsFull.h"
#include "core/texts/ProjectFileCouldNot.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/WriteFaults.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The disk of the project's folder is full: every write of a file there stores part of its bytes,
// then fails as a full disk does.
bool projectsDiskIsFull(const std::string& path, platform::WriteStep step)
{
    return step == platform::WriteStep::Write && path.find("/Projects/") != std::string::npos;
}

} // namespace

class SaveOnAFullDisk : public ShippedProgram
{
  protected:
    void TearDown() override
    {
        platform::SetWriteFaultHook(nullptr);
        ShippedProgram::TearDown();
    }
};

TEST_F(SaveOnAFullDisk, SaysTheDiskIsFullAndKeepsTheFile)
{
    const fs::path file = Project("FlueSystemFull.tovra");
    const std::string before = read(file);
    ASSERT_NO_FATAL_FAILURE(StartProgram({L"--open", file.wstring()}));
    ASSERT_EQ(Frame()->Documents().Documents().size(), 1u);
    const TovraDoc* doc = Frame()->Documents().Documents().front().get();
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        beside.insert(entry.path().filename().string());
    Step("the project open");

    platform::SetWriteFaultHook(projectsDiskIsFull);
    const std::wstring expected = FormatLanguageString(
        txt::ProjectFileCouldNot, {file.wstring(), GetLanguageString(txt::DiskIsFull)});
    const SeenDialog said = WhenMessageBoxShows(wxString(expected), wxID_OK,
                                                [](const wxRect&) { Step("the save says the disk is full"); });
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return said->ended; }, 10000)) << "no message said why the save failed";
    platform::SetWriteFaultHook(nullptr);
    EXPECT_EQ(said->message, wxString(expected));

    EXPECT_TRUE(read(file) == before) << "the file on the disk changed";
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        after.insert(entry.path().filename().string());
    EXPECT_EQ(after, beside) << "a file was left beside the project";
    ASSERT_EQ(Frame()->Documents().Documents().size(), 1u);
    EXPECT_EQ(Frame()->Documents().Documents().front().get(), doc);

    // Room again: the same File > Save stores the project, without a word.
    const int pending = PendingDialogs();
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    PumpFor(500);
    EXPECT_EQ(PendingDialogs(), pending);
    EXPECT_NE(read(file).find("<document"), std::string::npos);
    Step("saved once there is room");
}
