#include "ui/frame/WindowHooks.h"

#include "core/Log.h"
#include "core/Strings.h"

#include <wx/utils.h>

#include <map>

namespace
{

SubProjectWindowFactory& designView()
{
    static SubProjectWindowFactory factory;
    return factory;
}

std::map<PanelSlot, SubProjectWindowFactory>& panelFactories()
{
    static std::map<PanelSlot, SubProjectWindowFactory> factories;
    return factories;
}

bool xdgOpen(const std::wstring& path)
{
    const std::string target = WideToUtf8(path);
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    const long pid = wxExecute(argv, wxEXEC_ASYNC);
    if (pid <= 0) {
        WriteLog(L"ERROR - xdg-open : %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace

DesignPictureFn& DesignPictureHook()
{
    static DesignPictureFn hook;
    return hook;
}

void SetDesignViewFactory(SubProjectWindowFactory factory)
{
    designView() = std::move(factory);
}

const SubProjectWindowFactory& DesignViewFactory()
{
    return designView();
}

void SetProjectPanelFactory(PanelSlot slot, SubProjectWindowFactory factory)
{
    panelFactories()[slot] = std::move(factory);
}

const SubProjectWindowFactory& ProjectPanelFactory(PanelSlot slot)
{
    return panelFactories()[slot];
}

ShellOpenFn& ShellOpenHook()
{
    static ShellOpenFn hook = xdgOpen;
    return hook;
}
