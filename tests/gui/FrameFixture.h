#pragma once
// The program's main window in window tests: started as the interactive start makes it at the
// origin, its menus' enable state as a person sees it, and closed again without questions; and a
// fixture that gives the program a folder of its own.

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/UiServices.h"
#include "core/UserFolders.h"
#include "document/project/TovraDoc.h"
#include "gui/GuiTestSupport.h"
#include "ui/frame/AppImages.h"
#include "ui/frame/InteractiveStart.h"
#include "ui/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace guitest
{

// The main window as the interactive start makes it and shows it, placed at the origin at
// 1100 x 700 and painted; its documents get services (none unless a test gives them), its
// message boxes are the program's (SetUi) as in the program.
inline void StartFrame(MainFrame*& frame, const DocumentServices& services = {})
{
    bool shown = false;
    frame = StartMainWindow(FrameServices{services, &SetUi}, false, shown);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(shown);
    ShowAtOrigin(frame);
    frame->SetSize(0, 0, 1100, 700);
    PumpFor(150);
}

// The enable state a person sees: the idle update run, then the menu item's state.
inline bool MenuEnabled(MainFrame* frame, int id)
{
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuItem* item = frame->GetMenuBar()->FindItem(MainFrame::WxId(id));
    return item && item->IsEnabled();
}

// Closes the main window (when there is one) without asking to save its documents.
inline void CloseFrame(MainFrame*& frame)
{
    if (frame) {
        for (const auto& doc : frame->Documents().Documents())
            doc->SetModifiedFlag(false);
        CloseWindow(frame);
    }
    frame = nullptr;
    PumpFor(50);
}

// A program folder of its own, "tovra-<name>-<random>" under the temporary folder: filled by the
// fixture (FillFolder: at least the catalogue, Data/CommonDb.db), made the program folder with no
// settings and the log in it, its catalogue open with the Italian texts. At the end the main window
// is closed, the catalogue and the log too, and the folder removed.
class OwnProgramFolder : public ::testing::Test
{
  protected:
    explicit OwnProgramFolder(std::string name) : m_name(std::move(name)) {}

    virtual void FillFolder() = 0;

    void SetUp() override
    {
        // A user who never ran the program: no settings or window layout of a test run before this
        // one in the same process (each test program has a configuration folder of its own,
        // TestEnvironment.cpp).
        std::error_code gone;
        std::filesystem::remove_all(std::filesystem::path(UserConfigFolder()), gone);
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("tovra-" + m_name + "-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        FillFolder();
        savedFolder = AppFolder();
        AppFolder() = folder.wstring() + L"/";
        ConfigVars().RemoveAll();
        // With the log open, load errors are shown in message boxes as in the program.
        OpenLogFileNamed((folder / "test.log").wstring());
        const std::string catalogue = (folder / "Data/CommonDb.db").string();
        ASSERT_TRUE(TheCommonDb().Open(catalogue.c_str())) << catalogue;
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ITA"));
        AppImages::Get().Clear();
        CurrentDoc() = nullptr;
    }
    void TearDown() override
    {
        CloseFrame(frame);
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
        AppImages::Get().Clear();
        AppFolder() = savedFolder;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void start() { StartFrame(frame, documentServices); }
    bool menuEnabled(int id) { return MenuEnabled(frame, id); }

    std::filesystem::path folder;
    std::wstring savedFolder;
    MainFrame* frame = nullptr;
    // What the frame's documents call above the document (set before start()).
    DocumentServices documentServices;

  private:
    std::string m_name;
};

} // namespace guitest
