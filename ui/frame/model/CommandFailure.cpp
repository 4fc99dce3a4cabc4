#include "ui/frame/model/CommandFailure.h"

#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/texts/CommandStoppedOnError.h"
#include "core/texts/Error.h"
#include "core/texts/UnexpectedError.h"

std::wstring CommandFailureText(const std::wstring& what)
{
    return FormatLanguageString(txt::CommandStoppedOnError,
                                {what.empty() ? GetLanguageString(txt::UnexpectedError) : what});
}

void ReportCommandFailure(int command, std::exception_ptr failure)
{
    std::wstring what;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = Utf8ToWide(e.what());
    } catch (...) {
    }
    if (command != 0)
        WriteLog(L"ERROR - the command {} stopped on an exception: {}", command, what);
    else
        WriteLog(L"ERROR - a window event stopped on an exception: {}", what);
    Ui().MessageBox(CommandFailureText(what), GetLanguageString(txt::Error), MB_OK | MB_ICONERROR);
}
