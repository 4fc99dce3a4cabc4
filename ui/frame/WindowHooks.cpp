#include "ui/frame/WindowHooks.h"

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

