// The slots of document/project/Hooks.h: what the layers above the document install at start-up
// (app/ProgramParts.cpp and app/wire/ fill them), each empty until then.

#include "document/project/Hooks.h"

ModelLoaderFn& DocumentModelLoader()
{
    static ModelLoaderFn loader = nullptr;
    return loader;
}

int& QuietModelLoad()
{
    static int quiet = 0;
    return quiet;
}

std::wstring& LoadErrorText()
{
    static std::wstring text;
    return text;
}

CalcWizardFn& CalcWizardHook()
{
    static CalcWizardFn hook = nullptr;
    return hook;
}

Export2DMetafileFn& Export2DMetafileHook()
{
    static Export2DMetafileFn hook = nullptr;
    return hook;
}

FlueAssemblyFn& FlueAssemblyHook()
{
    static FlueAssemblyFn hook = nullptr;
    return hook;
}

FlueDesignElementsFn& FlueDesignElementsHook()
{
    static FlueDesignElementsFn hook = nullptr;
    return hook;
}
