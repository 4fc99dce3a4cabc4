#include "solver/api/LibraryFiles.h"

#include "core/Strings.h"
#include "platform/Platform.h"

namespace dravix
{

namespace
{

std::wstring folderOfProgram()
{
    const std::wstring path = Utf8ToWide(platform::ExecutablePath());
    const size_t slash = path.find_last_of(L'/');
    // Without a folder the library still loads; its files then go to the current folder.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace

std::wstring& HostFolder()
{
    static std::wstring folder = folderOfProgram();
    return folder;
}

std::wstring& PathPrefix()
{
    static std::wstring prefix;
    return prefix;
}

std::wstring HostPath(const std::wstring& name)
{
    return !name.empty() && name.front() == L'/' ? name : HostFolder() + name;
}

} // namespace dravix
