#include "ui/drawtools/DrawingToolCommands.h"

#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/UiServices.h"
#include "core/texts/ChooseDrawingsFolder.h"
#include "core/texts/ConversionOfDXFDrawings.h"
#include "core/texts/DXFExport.h"
#include "core/texts/ObjectsInTemplateOrder.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/UseFolder.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/frame/MainFrame.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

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
    const std::wstring folder = chooseFolder(L"lastPathDxfToDae", context.settings);
    if (folder.empty())
        return;
    FolderRun run;
    {
        wxBusyCursor wait;
        run = ConvertDxfFolder(folder, statusProgress);
    }
    Ui().MessageBox(run.Message(), GetLanguageString(txt::ConversionOfDXFDrawings), MB_OK | MB_ICONINFORMATION);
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
