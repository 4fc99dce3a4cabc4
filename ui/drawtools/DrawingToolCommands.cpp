#include "ui/drawtools/DrawingToolCommands.h"

#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/UiServices.h"
#include "core/texts/Cancel.h"
#include "core/texts/ChooseDrawingsFolder.h"
#include "core/texts/ConversionOfDXFDrawings.h"
#include "core/texts/DXFExport.h"
#include "core/texts/ObjectsInTemplateOrder.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/UseFolder.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/Translate.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <memory>

namespace drawtoolsui
{

namespace
{

std::wstring chooseDxfFile(const std::wstring& folder, const std::wstring& name)
{
    wxFileDialog dialog(MainFrame::Instance(), wxEmptyString, wxString(folder), wxString(name + L".dxf"),
                        "DXF R12 (*.dxf)|*.dxf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return L"";
    std::wstring path = dialog.GetPath().ToStdWstring();
    // The GTK chooser reports a path given to it before it was shown only as folder and name.
    if (path.empty() && !dialog.GetFilename().empty())
        path = (dialog.GetDirectory() + "/" + dialog.GetFilename()).ToStdWstring();
    if (!path.empty() && wxFileName(path).GetExt().empty())
        path += L".dxf";
    return path;
}

std::wstring chooseFolder(const std::wstring& settingKey, Vars& settings)
{
    return ChooseToolFolder(
        settingKey,
        [](const std::wstring& last) {
            return Ui().MessageBox(FormatLanguageString(txt::UseFolder, {last}), GetLanguageString(txt::Tovra3D),
                                   MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES;
        },
        [] {
            wxDirDialog dialog(MainFrame::Instance(), GetLanguageString(txt::ChooseDrawingsFolder), wxEmptyString,
                               wxDD_DEFAULT_STYLE);
            return dialog.ShowModal() == wxID_OK ? dialog.GetPath().ToStdWstring() : std::wstring();
        },
        settings);
}

// Progress of the folder tools on the frame's status bar; -1 ends it ("Ready").
void statusProgress(const std::wstring& text, int percent)
{
    if (percent < 0)
        SetStatusProgress(2, L"", 0);
    else
        SetStatusProgress(3, text, static_cast<float>(percent));
}

// The folder conversion running, in a small window of its own: the status text and percentage the
// status bar shows, and "Annulla". The window is modeless and the conversion runs on a thread of
// its own (DxfFolderConversion), so the main window stays live meanwhile (it repaints, its menus
// open); the conversion's progress and end come back here through the event loop. One runs at a
// time; the window closed (or the main window with it) cancels the run and waits for its end.
class DxfConversionWindow : public wxDialog
{
  public:
    static DxfConversionWindow*& Running()
    {
        static DxfConversionWindow* running = nullptr;
        return running;
    }

    DxfConversionWindow(wxWindow* parent, const std::wstring& folder)
        : wxDialog(parent, wxID_ANY, wxString(GetLanguageString(txt::ConversionOfDXFDrawings)))
    {
        Running() = this;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_text = new wxStaticText(this, wxID_ANY, wxString(GetLanguageString(txt::ConversionOfDXFDrawings)));
        m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(360, -1));
        // No stock button: GTK would caption it in the desktop's language.
        m_cancel = new wxButton(this, wxID_CANCEL, wxString(GetLanguageString(txt::Cancel)));
        TranslateStockButtons(m_cancel);
        sizer->Add(m_text, 0, wxEXPAND | wxALL, 8);
        sizer->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        sizer->Add(m_cancel, 0, wxALIGN_RIGHT | wxALL, 8);
        SetSizerAndFit(sizer);
        m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancel(); });
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            // Closed by its frame's button: cancelled; it goes once the run has ended.
            if (event.CanVeto()) {
                cancel();
                event.Veto();
            } else {
                event.Skip();
            }
        });
        CentreOnParent();
        m_conversion = std::make_unique<DxfFolderConversion>(
            folder,
            [this](const std::wstring& text, int percent) {
                statusProgress(text, percent);
                if (percent >= 0)
                    CallAfter([this, text, percent] { showProgress(text, percent); });
            },
            [this] { CallAfter([this] { ended(); }); });
    }

    ~DxfConversionWindow() override
    {
        if (Running() == this)
            Running() = nullptr;
        // Cancels a run still going and waits for it.
        m_conversion.reset();
    }

  private:
    void showProgress(const std::wstring& text, int percent)
    {
        m_text->SetLabel(wxString(text));
        m_gauge->SetValue(percent);
    }
    void cancel()
    {
        if (m_conversion)
            m_conversion->Cancel();
        m_cancel->Disable();
    }
    void ended()
    {
        if (!m_conversion)
            return;
        const FolderRun run = m_conversion->Wait();
        m_conversion.reset();
        Running() = nullptr;
        Destroy();
        // A run cancelled by the user ends without a word.
        if (!run.cancelled)
            Ui().MessageBox(run.Message(), GetLanguageString(txt::ConversionOfDXFDrawings), MB_OK | MB_ICONINFORMATION);
    }

    wxStaticText* m_text = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_cancel = nullptr;
    std::unique_ptr<DxfFolderConversion> m_conversion;
};

} // namespace

void ExportDxf(const AskFormPage& askPage, const RunContext& context)
{
    TovraDoc* doc = context.document;
    if (!doc)
        return;
    DxfExportHooks hooks;
    hooks.runOptions = [&askPage](SolarDoc& sub, const std::wstring& page) {
        return askPage(sub, nullptr, sub.projectVars, page, GetLanguageString(txt::DXFExport)) == FormPageEnd::Finished;
    };
    hooks.chooseFile = chooseDxfFile;
    const ToolNotice notice = DxfExportNotice(ExportDrawing(*doc, hooks, context.appFolder));
    if (!notice.text.empty())
        Ui().MessageBox(notice.text, GetLanguageString(notice.captionId), notice.flags);
    else if (notice.textId != 0)
        Ui().MessageBox(GetLanguageString(notice.textId), GetLanguageString(notice.captionId), notice.flags);
}

void DxfFolderToCollada(const RunContext& context)
{
    // One conversion at a time: the one running is shown again.
    if (DxfConversionWindow* running = DxfConversionWindow::Running()) {
        running->Raise();
        return;
    }
    const std::wstring folder = chooseFolder(L"lastPathDxfToDae", context.settings);
    if (folder.empty())
        return;
    auto* window = new DxfConversionWindow(MainFrame::Instance(), folder);
    window->Show();
}

void OrderTemplateFolder(const RunContext& context)
{
    MainFrame* frame = MainFrame::Instance();
    if (!frame)
        return;
    const std::wstring folder = chooseFolder(L"lastPathOrderTemplate", context.settings);
    if (folder.empty())
        return;
    TemplateHooks hooks;
    hooks.open = [frame](const std::wstring& path) -> TovraDoc* {
        // A template the user has open in a window is the user's to save: the run leaves it be
        // rather than order it, save it and close the user's window.
        if (frame->Documents().FindByFile(path)) {
            WriteLogText(L"WARNING - the template is open in a window and was not ordered: " + path);
            return nullptr;
        }
        return frame->OpenWithPreview(0x01, path) ? CurrentDoc() : nullptr;
    };
    hooks.close = [frame](TovraDoc* doc) { frame->CloseDocument(doc, false); };
    FolderRun run;
    {
        wxBusyCursor wait;
        run = OrderTemplates(folder, hooks, statusProgress);
    }
    Ui().MessageBox(run.Message(), GetLanguageString(txt::ObjectsInTemplateOrder), MB_OK | MB_ICONINFORMATION);
}

void RunModelCheck(const std::function<ModelCheckHooks(SolarDoc&)>& viewOf, const RunContext& context)
{
    TovraDoc* doc = context.document;
    SolarDoc* sub = doc ? doc->currentSubDoc : nullptr;
    if (!sub)
        return;
    const ModelCheckHooks hooks = viewOf ? viewOf(*sub) : ModelCheckHooks{};
    FolderRun run;
    {
        wxBusyCursor wait;
        run = CheckModels(*sub, hooks, statusProgress, context.db);
    }
    Ui().MessageBox(run.Message(), GetLanguageString(txt::ConversionOfDXFDrawings), MB_OK | MB_ICONINFORMATION);
}

} // namespace drawtoolsui
