// Shared libraries loaded while the program runs (dlopen).

#include "platform/Libraries.h"

#include <dlfcn.h>

namespace platform {

void* LoadLibrary(const std::string& nameOrPath, std::string* why)
{
    void* library = dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && why) {
        const char* text = dlerror();
        *why = text ? text : "no reason given";
    }
    return library;
}

void* LibrarySymbol(void* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

}  // namespace platform
