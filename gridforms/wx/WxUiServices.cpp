#include "gridforms/wx/WxUiServices.h"

#include "core/Globals.h"
#include "core/texts/Cancel.h"
#include "core/texts/No.h"
#include "core/texts/OK.h"
#include "core/texts/Yes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

int WxUiServices::MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    long style = wxCENTRE;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        style |= wxOK | wxCANCEL;
        break;
    case MB_YESNOCANCEL:
        style |= wxYES_NO | wxCANCEL;
        break;
    case MB_YESNO:
        style |= wxYES_NO;
        break;
    default:
        style |= wxOK;
        break;
    }
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        style |= wxICON_ERROR;
        break;
    case MB_ICONQUESTION:
        style |= wxICON_QUESTION;
        break;
    case MB_ICONWARNING:
        style |= wxICON_WARNING;
        break;
    case MB_ICONINFORMATION:
        style |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxMessageDialog dialog(parent, text, caption, style);
    // The buttons speak the program's language, not the system's: Yes, No, Cancel and OK of the
    // language table (wxWidgets' own captions while the table lacks them).
    const auto label = [](int id, const wxMessageDialog::ButtonLabel& stock) {
        const auto& texts = LanguageStrings();
        return id < static_cast<int>(texts.size()) && !texts[static_cast<size_t>(id)].empty()
                   ? wxMessageDialog::ButtonLabel(wxString(texts[static_cast<size_t>(id)]))
                   : stock;
    };
    const wxMessageDialog::ButtonLabel yes = label(txt::Yes, wxID_YES), no = label(txt::No, wxID_NO),
                                       cancel = label(txt::Cancel, wxID_CANCEL), ok = label(txt::OK, wxID_OK);
    if ((style & wxYES_NO) && (style & wxCANCEL))
        dialog.SetYesNoCancelLabels(yes, no, cancel);
    else if (style & wxYES_NO)
        dialog.SetYesNoLabels(yes, no);
    else if (style & wxCANCEL)
        dialog.SetOKCancelLabels(ok, cancel);
    else
        dialog.SetOKLabel(ok);
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return IDYES;
    case wxID_NO:
        return IDNO;
    case wxID_CANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

void WxUiServices::StatusProgress(int, const std::wstring&, int)
{
    // Status text belongs to the main frame, which installs its own services.
}
