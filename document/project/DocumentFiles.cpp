#include "document/project/DocumentFiles.h"

#include "core/FilePaths.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "platform/SystemInfo.h"

#include <cwchar>
#include <fmt/xchar.h>
#include <libxml/tree.h>
#include <stdexcept>

std::wstring SaveTargetPath(const std::wstring& path)
{
    const std::wstring normal = NormalizePath(path);
    return IsAbsolutePath(normal) ? normal : AppFolderPath(normal);
}

bool SaveXmlReplacing(XmlTree& tree, const std::wstring& path, std::wstring* error)
{
    if (path.empty())
        return false;
    // XmlTree::Save writes through a temporary file in the target's folder renamed over it.
    const std::wstring target = SaveTargetPath(path);
    std::wstring why;
    if (!tree.Save(target, &why)) {
        WriteLogText(L"ERROR - SaveXmlReplacing, " + why);
        if (error)
            *error = why;
        return false;
    }
    return true;
}

void ReadProjectListsOpen(XmlReadOnce& readOnce)
{
    readOnce.HandOutOpen({"projects", "project", "solarobjects", "joints", "accessories"});
}

long XmlLineOf(const XmlNode* node)
{
    return XmlLineNo(node);
}

bool ParseWholeInt(const std::wstring& text, int& out)
{
    const std::wstring t = Trim(text);
    if (t.empty())
        return false;
    wchar_t* end = nullptr;
    const long value = std::wcstol(t.c_str(), &end, 10);
    if (!end || *end != L'\0')
        return false;
    out = static_cast<int>(value);
    return true;
}

uint64_t& ProjectLoadMemoryLimit()
{
    static uint64_t limit = kProjectLoadMemoryByteLimit;
    return limit;
}

void LimitProjectFile(XmlTree& tree)
{
    tree.fileByteLimit = kProjectFileByteLimit;
    tree.textByteLimit = kProjectTextByteLimit;
    tree.memoryByteLimit = ProjectLoadMemoryLimit();
}

namespace
{
long long g_loadMemoryStops = 0;
}

long long ProjectLoadMemoryStops()
{
    return g_loadMemoryStops;
}

void CheckProjectLoadMemory(uint64_t heapAtStart)
{
    const uint64_t now = platform::HeapBytesInUse();
    if (now <= heapAtStart || now - heapAtStart <= ProjectLoadMemoryLimit())
        return;
    ++g_loadMemoryStops;
    throw std::length_error(WideToUtf8(fmt::format(L"reading the project takes more than the {} MB of memory a "
                                                   L"project may take",
                                                   ProjectLoadMemoryLimit() >> 20)));
}
