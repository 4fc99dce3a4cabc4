#pragma once
// Shared libraries loaded while the program runs, when what needs them is first used, instead of
// at its start: by the name the system finds a library by (libcurl.so.4) or by path. A library
// loaded stays loaded to the end of the process.

#include <string>

namespace platform {

// The library, with its own symbols kept to itself (not seen by the libraries loaded after it);
// null when it cannot be loaded, with the system's reason in why (when given).
void* LoadLibrary(const std::string& nameOrPath, std::string* why = nullptr);
// The address of the function (or object) named so in a loaded library; null when it has none.
void* LibrarySymbol(void* library, const char* name);

// Sets function to the library's function named so; false when the library has none.
template <typename Function> bool TakeFunction(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(LibrarySymbol(library, name));
    return function != nullptr;
}

}  // namespace platform
