// The flue driver's view of the calculation library.

#include "calc/drivers/FlueLibrary.h"

#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "platform/Platform.h"
#include "solver/api/Dravix.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

namespace
{

class DravixLibrary : public FlueCalcLibrary
{
  public:
    int SetXmlTree(XmlTree* tree) override { return Drvx_AP::CDravix_AP::SetXmlTree(tree); }
    int SetSolutore() override { return Drvx_AP::CDravix_AP::SetSolutore(); }
    int AllocSolver(const std::wstring& yesText) override { return Drvx_AP::CDravix_AP::AllocSolver(yesText); }
    int ExecuteSolver(Vars* results, CaseMap* objectResults) override
    {
        return Drvx_AP::CDravix_AP::ExecuteSolver(results, objectResults);
    }

    void BeginCall() override
    {
        m_offset = 0;
        m_path = logPath(m_appFolder, m_offset);
    }

    std::wstring FailureReason() override
    {
        // Only what the library appended during the call is read, at most 64 KiB of it.
        const std::string added = readFrom(m_path, m_offset, 65536);
        std::wstring reason;
        size_t start = 0;
        while (start < added.size()) {
            size_t end = added.find('\n', start);
            if (end == std::string::npos)
                end = added.size();
            std::string line = added.substr(start, end - start);
            start = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (line.rfind("\tERROR", 0) == 0) {
                if (!reason.empty())
                    reason += L"; ";
                reason += Trim(AnsiToWide(line));
            }
        }
        return reason;
    }

  private:
    // The library names its log after the prefix it was started with: the program's log title in
    // the folder of the calculations' exchange files (core/RunFolder.h; a full path), or, started
    // with a bare title, in the folder of the running program; when it could not create it there,
    // it used the prefix as given. Of the candidates the one written last is the open log (a stale one may remain); size
    // is its length now (0 when there is none), from the same look at it.
    static std::string logPath(const std::wstring& appFolder, long& size)
    {
        // The running program's folder, looked up once.
        static const std::string folder = [] {
            const std::string exe = platform::ExecutablePath();
            const size_t slash = exe.find_last_of('/');
            return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
        }();
        const std::string name = WideToUtf8(GetLogFileName()) + "_Export_Dravix_100.txt";
        const std::string candidates[] = {
            WideToUtf8(ExchangeFolder()) + name,
            folder + WideToUtf8(RunFolderName()) + name,
            WideToUtf8(appFolder + RunFolderName()) + name,
        };
        std::string newest = candidates[0];
        uint64_t newestTime = 0;
        bool found = false;
        size = 0;
        for (size_t c = 0; c < std::size(candidates); ++c) {
            const std::string& candidate = candidates[c];
            // A path named twice (the side files in the program's folder) is looked at once: its
            // second look could not make it newer.
            if (std::find(candidates, candidates + c, candidate) != candidates + c)
                continue;
            const platform::FileInfo info = platform::Stat(candidate);
            if (info.exists && (!found || info.lastWriteTime > newestTime)) {
                newest = candidate, newestTime = info.lastWriteTime, found = true;
                size = static_cast<long>(info.size);
            }
        }
        return newest;
    }
    static std::string readFrom(const std::string& path, long offset, size_t limit)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return std::string();
        std::string bytes;
        if (std::fseek(f, offset, SEEK_SET) == 0) {
            bytes.resize(limit);
            bytes.resize(std::fread(bytes.data(), 1, limit, f));
        }
        std::fclose(f);
        return bytes;
    }

  public:
    std::wstring m_appFolder;

  private:
    std::string m_path;
    long m_offset = 0;
};

} // namespace

FlueCalcLibrary& DravixFlueLibrary(const std::wstring& appFolder)
{
    static DravixLibrary library;
    library.m_appFolder = appFolder;
    return library;
}

FlueCalcLibrary*& CurrentFlueLibrary()
{
    static FlueCalcLibrary* current = nullptr;
    return current;
}
