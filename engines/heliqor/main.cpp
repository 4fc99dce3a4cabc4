// heliqor <input file> <results file>: the solar solver. Reads the input, computes the monthly
// balance and writes the results through a temporary file renamed at the end. Exit status 0 on
// success; 2 wrong arguments, 3 input unreadable, 4 input refused, 5 results not written. On any
// failure no results file is left (an old one is removed first), and the reason goes to stderr; a
// run that succeeds writes its warnings there as "heliqor: warning: <text>" lines.

#include "engines/heliqor/HeliqorModel.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "heliqor: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc != 3)
        return fail(2, "usage: heliqor <input file> <results file>");
    const std::string inPath = argv[1];
    const std::string outPath = argv[2];
    std::remove(outPath.c_str());

    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return fail(3, "cannot read the input file " + inPath);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return fail(3, "cannot read the input file " + inPath);

    std::string text;
    std::vector<std::string> warnings;
    try {
        const heliqor::SolverInput input = heliqor::ParseInput(buffer.str());
        text = heliqor::FormatRows(heliqor::Solve(input, &warnings));
    } catch (const heliqor::InputError& e) {
        // A refusal of a value of the plant says it again in a code the driver reads ("[range;...]").
        return fail(4, inPath + ": " + (e.code.empty() ? e.message : "[" + e.code + "] " + e.message));
    }
    // Where the input leaves the method's range: said on standard error, one line each.
    for (const std::string& w : warnings)
        std::fprintf(stderr, "heliqor: warning: %s\n", w.c_str());

    const std::string temp = outPath + ".tmp";
    {
        std::FILE* out = std::fopen(temp.c_str(), "wb");
        int err = out ? 0 : errno;
        bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (out && !written)
            err = errno;
        if (out && std::fclose(out) != 0 && written) {
            written = false;
            err = errno;
        }
        if (!written) {
            std::remove(temp.c_str());
            // The results file and the system's reason (a full disk): the driver tells a fault of
            // the machine by them.
            return fail(5, "cannot write " + outPath + ": " + std::strerror(err ? err : EIO));
        }
    }
    if (std::rename(temp.c_str(), outPath.c_str()) != 0) {
        std::remove(temp.c_str());
        return fail(5, "cannot rename " + temp + " to " + outPath);
    }
    return 0;
}
