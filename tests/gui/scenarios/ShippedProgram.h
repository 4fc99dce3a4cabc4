#pragma once
// The program as a user has it, for scenario tests: a fresh copy of the built program folder
// (build/app: Data with the built catalogue and models, the start page, the templates, the engine
// programs) with the samples in its Projects/ as the user's guide tells users to put them, started by the
// program's own start-up (CTovraApp::InitInstance with the parts and windows main.cpp installs).
// The only difference from the shipped program: the toolkit and its event loop are the test's, so
// the start returns once the main window (and the start dialog with what it chose) is done, and
// the test body goes on driving the frame with input events (gui/GuiDriver.h). The calculation
// library, a shared library, reads its velocity limits beside the running program, so the test
// program has a copy of that file beside it as the program has.

#include "gui/GuiDriver.h"

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <filesystem>
#include <string>
#include <vector>

class GridFormWindow;
class MainFrame;
class TovraDoc;

namespace guitest
{
// The grid position of a named cell of a form window; (-1, -1) when the form has no such cell.
wxGridCellCoords FormCell(GridFormWindow* form, const std::wstring& id);
// Types text into a named cell as a user does: a click on the cell, the text, Return. Fails the
// test when the form has no such cell.
bool TypeInFormCell(GridFormWindow* form, const std::wstring& id, const wxString& text);
// Opens a named choice cell's list and clicks entry in it; a cell still editing after the pick is left
// with Return. Fails the test when the form has no such cell or the cell opens no list.
bool ChooseInFormCell(GridFormWindow* form, const std::wstring& id, const wxString& entry);
// Brings the project panel's tab holding page to the front as a user does: a click on its tab, or
// on the tab strip's arrow (arrowAt pixels from the strip's end, back: towards the first tabs)
// while the tab is out of sight. True once page is on the screen.
bool ShowPanelPageOf(wxWindow* page, int arrowAt = 8, bool back = false);
} // namespace guitest

class ShippedProgram : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program without arguments, as a user does. The start dialog shows during the
    // start: say beforehand what the user does in it (guitest::WhenDialogShows<WelcomeDialog>),
    // and answer what that brings up (the file dialog of Open, the new-document dialog of New).
    // Returns once the start is over (the frame on the screen); fails the test when the program
    // could not start or said something while it started. args: the command line (argv[1..]),
    // "--open" and the documents, as the desktop's launcher gives it.
    void StartProgram(const std::vector<std::wstring>& args = {});
    // Starts the program as StartProgram does, where the start is to end before any window of the
    // program opens (another window program of the user runs); returns the start's status. What
    // the start shows is expected beforehand as with StartProgram.
    int StartRefused(const std::vector<std::wstring>& args = {});

    // Starts the program and opens the sample name of Projects/ through the start dialog's Open
    // and the file dialog; the document (null when none opened).
    TovraDoc* OpenFromStartDialog(const std::string& name);

    // Starts the program and makes a new document through the start dialog's New: the models'
    // group clicked in the new-document dialog's tree, the model double-clicked in its list; the
    // document (null when none was made).
    TovraDoc* NewFromStartDialog(const wxString& group, const wxString& model);

    // The main window (null before the start and after it closed).
    MainFrame* Frame() const;
    // The program folder, and a sample in the folder of the user's projects (the program folder's
    // Projects/ unless PlaceProgram puts them elsewhere).
    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path Project(const std::string& name) const { return m_projects / name; }
    // A file the window program's calculations exchange with the solar solver and the engines
    // ("solarCalc.in", "solarCalc_RISC_M0.xml"), in the user's state folder where it keeps them
    // (core/RunFolder.h), never in the program folder.
    std::filesystem::path ExchangeFile(const std::string& name) const;

    // Makes the program a user has in the fresh folder root (removed with all it holds when the
    // test ends) and names its folders with SetFolders: by default a copy of the built program
    // folder in root itself, with the samples in its Projects/.
    virtual void PlaceProgram(const std::filesystem::path& root);
    void SetFolders(const std::filesystem::path& program, const std::filesystem::path& projects);
    // Copies every sample of the source tree's Projects/ into folder (made when missing).
    static void CopySamples(const std::filesystem::path& folder);

  private:
    // Starts the program; the first open document once the start is over (null when none).
    TovraDoc* StartWithDocument();
    // The program's own start-up in the test's toolkit; its status.
    int runStart(const std::vector<std::wstring>& args);

    std::filesystem::path m_root, m_folder, m_projects;
    std::wstring m_savedAppFolder;
    bool m_started = false;
};
