// The program as a designer starts it: the frame with everything the interactive start installs
// (the catalogue's model loader, the drawings and assembly generation, the design windows and the
// dialogs), and the flue sample opened through the frame's open path. The sample opens and its
// chimney's parts are drawn one above the other in the design view.

#include "app/wire/DesignWiring.h"
#include "app/wire/DialogWiring.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/DesignViewPoints.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/CalculatingProgram.h"
#include "ui/frame/MainFrame.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <optional>
#include <set>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace program_sample_window_test {

namespace fs = std::filesystem;

namespace
{

bool IsWhite(const wxColour& c)
{
    return c.Red() > 245 && c.Green() > 245 && c.Blue() > 245;
}

// Keeps every modal dialog from showing, noting the message boxes' texts.
class NoteDialogs : public wxModalDialogHook
{
  public:
    std::vector<wxString> texts;

  protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        texts.push_back(box ? box->GetMessage() : dialog->GetTitle());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// A copy of the built program's Data folder (texts, catalogue and the catalogue's line models) as
// the program folder, the Italian texts, and everything the interactive start installs.
class ProgramSample : public apptest::CalculatingProgram
{
  protected:
    ProgramSample() : CalculatingProgram("program") {}

    void FillFolder() override
    {
        fs::create_directories(folder / "Projects");
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data", folder / "Data", fs::copy_options::recursive);
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra",
                      folder / "Projects/FlueSystemFull.tovra");
    }
    void SetUp() override
    {
        CalculatingProgram::SetUp();
        if (HasFatalFailure())
            return;
        ConfigVars().Set(L"fullscreenView", L"-1");
        documentServices.modelLoader = &LoadModel;
        WireDesignWindows();
        WireDialogs();
    }
};

TEST_F(ProgramSample, TheFlueSampleOpensWithTheModelsAndDrawsTheChimneyPartsApart)
{
    ASSERT_NO_FATAL_FAILURE(start());

    const fs::path project = folder / "Projects/FlueSystemFull.tovra";
    NoteDialogs dialogs;
    dialogs.Register();
    const bool opened = frame->OpenDocumentFile(project.wstring());
    dialogs.Unregister();
    ASSERT_TRUE(opened);
    for (const wxString& text : dialogs.texts)
        ADD_FAILURE() << "dialog on opening: " << text.utf8_string();
    TovraDoc* doc = CurrentDoc();
    ASSERT_NE(doc, nullptr);
    SolarDoc* sub = doc->subProjects.at(0).get();
    ASSERT_FALSE(sub->items.empty());

    DesignViewEditor* editor = DesignEditorOf(sub);
    ASSERT_NE(editor, nullptr);
    SolarGlView* view = &editor->view;
    ASSERT_TRUE(guitest::Pump([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 100; }));
    view->ZoomAllNow(true);
    view->Refresh(false);
    guitest::PumpFor(300);
    guitest::TakeShot(frame, "program-sample");

    // Every item has its design object with a model (its own, or the box drawn in its place), and
    // the centre of each in the front viewport is drawn. The chimney rises: its parts' centres lie
    // at several distinct heights on the screen.
    const GlViewport& front = view->controller.viewports[0];
    std::set<int> rows;
    int drawn = 0, placed = 0;
    for (SolarObject* item : sub->items) {
        ASSERT_NE(item->object, nullptr) << WideToUtf8(item->keyType);
        EXPECT_NE(item->object->model, nullptr) << WideToUtf8(item->keyType);
        const std::optional<Vec3> middle = guitest::BoundsMiddle(item->object);
        if (!middle)
            continue;
        ++placed;
        const wxPoint at = guitest::WindowPointOf(view, 0, *middle);
        if (at.x < front.x || at.x >= front.x + front.width)
            continue;
        rows.insert(at.y / 8);
        if (!IsWhite(view->ReadPixel(at.x, at.y)))
            ++drawn;
    }
    EXPECT_GE(placed, 3);
    EXPECT_GE(rows.size(), 3u);
    EXPECT_GE(drawn * 2, placed);
}

} // namespace

}  // namespace program_sample_window_test
