#include "ui/quote/model/ShellOpen.h"

#include "core/FilePaths.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/Platform.h"

namespace quoteui
{

namespace
{

ShellOpenHook& Hook()
{
    static ShellOpenHook hook;
    return hook;
}

} // namespace

void SetShellOpenHook(ShellOpenHook hook)
{
    Hook() = std::move(hook);
}

namespace
{

// An address the desktop opens itself ("https://...", "mailto:..."), not a file of ours.
bool isAddress(const std::wstring& target)
{
    return target.find(L"://") != std::wstring::npos || target.rfind(L"mailto:", 0) == 0;
}

} // namespace

bool ShellOpen(const ShellOpenRequest& request)
{
    const bool address = isAddress(request.path);
    if (!address && !FileExists(request.path))
        return false;
    if (Hook())
        return Hook()(request);
    // The path goes to the opener as one argument: it is never read by a shell.
    const bool started =
        platform::StartDetached("xdg-open", {"xdg-open", address ? WideToUtf8(request.path) : ResolvePath(request.path)});
    if (!started)
        WriteLogText(L"Error Open file : " + request.path);
    return started;
}

} // namespace quoteui
