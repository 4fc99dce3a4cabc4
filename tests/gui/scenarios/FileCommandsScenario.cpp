// The File menu's commands on the flue sample, as a designer uses them: "Nuovo" > "Disegno 2D" and
// "Progetto 3D" add the drawing chosen, and the drawing's commands (its DXF export and its
// conversion to 3-D) are offered while a 2-D drawing is the one shown, never on a 3-D design; "Salva
// con nome" writes the document to the new file, leaves the file it came from as it was, and the
// next "Salva" goes to the new file.

#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/FrameFixture.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"

#include <wx/notebook.h>

#include <algorithm>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace file_commands_scenario {

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// How many times a text holds what.
int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The sub-projects of doc named name (the models' "#1524", the 2-D drawing, and "#1523", the 3-D design).
int subProjectsNamed(TovraDoc& doc, const std::wstring& name)
{
    return static_cast<int>(std::count_if(doc.subProjects.begin(), doc.subProjects.end(),
                                          [&](const auto& sub) { return sub->subName == name; }));
}

// The caption of the document's tab: its title with " *" while it holds changes not saved.
std::string tabCaption(MainFrame* frame)
{
    auto* tabs = dynamic_cast<wxNotebook*>(FindWindowIf(frame, [](wxWindow* w) {
        auto* book = dynamic_cast<wxNotebook*>(w);
        return book && book->GetPageCount() > 0 && dynamic_cast<DocumentWindow*>(book->GetPage(0));
    }));
    return tabs ? tabs->GetPageText(0).utf8_string() : std::string();
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class FileCommands : public ShippedProgram
{
  protected:
    // Picks File > Nuovo > the entry of command; the sub-project it added (null when none).
    SolarDoc* AddFromMenu(TovraDoc& doc, int command, const std::string& what)
    {
        const size_t before = doc.subProjects.size();
        if (!PickMenuCommand(Frame(), MainFrame::WxId(command)))
            return nullptr;
        if (!Pump([&] { return doc.subProjects.size() == before + 1; }, 10000)) {
            ADD_FAILURE() << "File > Nuovo > " << what << " added nothing";
            return nullptr;
        }
        PumpFor(300);
        Step(what + " added");
        return doc.subProjects.back().get();
    }

    // The tab of sub-project sub at the foot of the document's window clicked, as a user brings a
    // drawing to the front; its caption (empty when it has no tab or the click did not show it).
    std::string ShowTabOf(TovraDoc& doc, SolarDoc* sub)
    {
        DocumentWindow* window = Frame()->WindowOf(&doc);
        SubProjectPage* page = window ? window->PageOf(sub) : nullptr;
        auto* tabs = page ? dynamic_cast<wxNotebook*>(page->GetParent()) : nullptr;
        if (!tabs) {
            ADD_FAILURE() << "no tab of the sub-project " << WideToUtf8(sub->subName);
            return {};
        }
        const wxString caption = tabs->GetPageText(static_cast<size_t>(tabs->FindPage(page)));
        if (!ClickTab(tabs, caption) || !Pump([&] { return page->IsShownOnScreen(); }, 5000))
            return {};
        PumpFor(300);
        Step("the tab " + caption.utf8_string());
        return caption.utf8_string();
    }
};

} // namespace

TEST_F(FileCommands, AddingDrawingsAndSaveAsKeepTheOriginalAndWriteTheNewFile)
{
    const fs::path original = Project("FlueSystemFull.tovra");
    const std::string originalText = ReadFileText(original);
    ASSERT_FALSE(originalText.empty());
    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    MainFrame* frame = Frame();
    Step("the flue sample open");
    // The sample is a 3-D project: nothing to export as a drawing or to convert to 3-D.
    EXPECT_FALSE(MenuEnabled(frame, cmd::ExportDxf));
    EXPECT_FALSE(MenuEnabled(frame, cmd::Convert2D3D));
    // The flue systems ship a 2-D drawing's, a 3-D design's and an element drawing's model.
    EXPECT_TRUE(MenuEnabled(frame, cmd::AddSub2D));
    EXPECT_TRUE(MenuEnabled(frame, cmd::AddSub3D));
    EXPECT_TRUE(MenuEnabled(frame, cmd::AddSubConfElements));

    // "Disegno 2D": the drawing's model, a 2-D sub-project of the flue system, shown in its place.
    SolarDoc* drawing = AddFromMenu(*doc, cmd::AddSub2D, "the 2-D drawing");
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->subName, L"#1524");
    EXPECT_EQ(drawing->viewKind, L"2d");
    EXPECT_EQ(drawing->typeKey, L"pyr-x");
    EXPECT_EQ(subProjectsNamed(*doc, L"#1523"), 0) << "a 3-D design came with the 2-D drawing";
    EXPECT_EQ(ShowTabOf(*doc, drawing), "Disegno 2D");
    ASSERT_EQ(doc->currentSubDoc, drawing) << "the drawing's tab does not show the drawing";
    // The document holds a change: its tab says so (and Close would ask).
    EXPECT_TRUE(doc->IsModified()) << "adding a drawing left the document unmodified";
    EXPECT_TRUE(endsWith(tabCaption(frame), " *")) << tabCaption(frame);
    EXPECT_TRUE(MenuEnabled(frame, cmd::ExportDxf)) << "no DXF export of the 2-D drawing";
    EXPECT_TRUE(MenuEnabled(frame, cmd::Convert2D3D));
    EXPECT_FALSE(MenuEnabled(frame, cmd::Convert3D2D));

    // "Salva con nome": the new name asked, the document written there with its drawing, the
    // sample's file as it was.
    const fs::path copy = Project("FlueSystemCopy.tovra");
    const SeenDialog asked = AnswerFileDialog(copy.string());
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSaveAs)));
    ASSERT_TRUE(Pump([&] { return fs::exists(copy) && !doc->IsModified(); }, 20000)) << "Save As wrote no new file";
    EXPECT_TRUE(asked->shown) << "Save As asked for no name";
    Step("saved as a copy");
    EXPECT_FALSE(endsWith(tabCaption(frame), " *")) << tabCaption(frame);
    EXPECT_EQ(ReadFileText(original), originalText) << "Save As wrote over the file the document came from";
    EXPECT_EQ(fs::path(doc->filePath), copy);
    std::string copyText = ReadFileText(copy);
    EXPECT_EQ(countOf(copyText, "subprjname=\"#1524\""), 1) << "the copy lacks the drawing";
    EXPECT_EQ(countOf(originalText, "subprjname=\"#1524\""), 0);

    // "Progetto 3D": the design's model; on the 3-D design the drawing's commands are not offered,
    // its conversion to a 2-D drawing is.
    SolarDoc* design = AddFromMenu(*doc, cmd::AddSub3D, "the 3-D design");
    ASSERT_NE(design, nullptr);
    EXPECT_TRUE(doc->IsModified()) << "adding a design left the document unmodified";
    EXPECT_EQ(design->subName, L"#1523");
    EXPECT_EQ(design->viewKind, L"3d");
    EXPECT_EQ(subProjectsNamed(*doc, L"#1524"), 1);
    EXPECT_EQ(ShowTabOf(*doc, design), "Progetto 3D");
    ASSERT_EQ(doc->currentSubDoc, design) << "the design's tab does not show the design";
    EXPECT_FALSE(MenuEnabled(frame, cmd::ExportDxf)) << "the DXF export offered on a 3-D design";
    EXPECT_FALSE(MenuEnabled(frame, cmd::Convert2D3D)) << "a 3-D design offered for conversion to 3-D";
    EXPECT_TRUE(MenuEnabled(frame, cmd::Convert3D2D));

    // "Salva" now writes the copy: the design is in it, the sample's file still as it was.
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved");
    copyText = ReadFileText(copy);
    EXPECT_EQ(countOf(copyText, "subprjname=\"#1523\""), 1) << "Save did not write the copy";
    EXPECT_EQ(countOf(copyText, "subprjname=\"#1524\""), 1);
    EXPECT_EQ(ReadFileText(original), originalText) << "Save wrote the file the document came from";

    // The copy opens again with the sample's system, its drawing and its design.
    TovraDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(copy.wstring())) << WideToUtf8(reread.lastError);
    ASSERT_EQ(reread.subProjects.size(), 3u);
    EXPECT_EQ(subProjectsNamed(reread, L"#1524"), 1);
    EXPECT_EQ(subProjectsNamed(reread, L"#1523"), 1);
    EXPECT_EQ(reread.subProjects.front()->items.size(), doc->subProjects.front()->items.size());
}

}  // namespace file_commands_scenario
