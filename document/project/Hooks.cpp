// The slots of document/project/Hooks.h: what the layers above the document install at start-up
// (app/ProgramParts.cpp and app/wire/ fill them), each empty until then.

#include "document/project/Hooks.h"

#include <map>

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

CalcDriverFn& CalcDriverHook(int moduleBit)
{
    // One slot per module bit; a map keeps the slots stable while others are added.
    static std::map<int, CalcDriverFn> slots;
    return slots[moduleBit];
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
