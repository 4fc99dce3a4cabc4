// TovraEq: the equation engine. Reads the input file named by its one argument, computes the
// representative day and writes the results into the same file (see engines/README.md).

#include "EquationFile.h"

#include <clocale>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // Numbers are read and written in the C conventions. The C++ global locale is the classic one
    // from the start, and the engine uses no C++ streams: their locale is never set up.
    std::setlocale(LC_ALL, "C");
    if (argc != 2) {
        std::fprintf(stderr, "usage: TovraEq <input file>\n");
        return toveq::kRunFileFailed;
    }
    std::string message;
    const toveq::RunStatus status = toveq::RunEquationFile(argv[1], message);
    if (status != toveq::kRunOk)
        std::fprintf(stderr, "TovraEq: %s\n", message.c_str());
    return status;
}
