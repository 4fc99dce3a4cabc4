// Every test program keeps what the runs it makes (its own and those of the programs it starts)
// write for the user in folders of its own, as a user with an empty home would: the settings,
// window layout and persons register ($XDG_CONFIG_HOME), the logs and run folders of a program
// folder that is not written ($XDG_STATE_HOME), the hulls of the models ($XDG_CACHE_HOME). The
// tester's real ~/.config, ~/.local and ~/.cache are never read or written, and tests that run at
// the same time never see each other's files. The folders are made when the process starts and
// removed when it ends; a test that wants another user's folders sets the variables itself. (The
// software GL's shader cache, which would be in the user's cache folder, is one of the build's:
// CTest names it, MESA_SHADER_CACHE_DIR.)

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <unistd.h>

namespace
{

class OwnUserFolders
{
  public:
    OwnUserFolders()
    {
        std::random_device rd;
        // Named as TestSupport.h names the test folders, so that a folder a killed test program
        // left behind is removed by the next one.
        m_folder = std::filesystem::temp_directory_path() /
                   ("tovra-test-p" + std::to_string(::getpid()) + "-user-" + std::to_string(rd()));
        std::error_code ec;
        for (const auto& [variable, below] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_STATE_HOME", "state"},
                                              std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_DATA_HOME", "data"}}) {
            std::filesystem::create_directories(m_folder / below, ec);
            ::setenv(variable, (m_folder / below).c_str(), 1);
        }
    }
    ~OwnUserFolders()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

  private:
    std::filesystem::path m_folder;
};

const OwnUserFolders ownUserFolders;

} // namespace
