// tovra-dxf2dae: converts DXF drawings into the COLLADA line models of the catalogue.
//   tovra-dxf2dae <in.dxf> <out.dae> [<in.dxf> <out.dae> ...]
//   tovra-dxf2dae --list <file>      (one "<in.dxf>\t<out.dae>" pair a line)
// Each model is written beside its target under a temporary name, read back as it streams by the
// model reader's rules (assembly/LineModelReadBack.h) and only then put in place: a failed
// conversion leaves no model of its own (and an earlier model at the target as it was). The first
// failure ends the run with status 1 and its message on standard error.

#include "assembly/DxfConversion.h"
#include "core/Strings.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Converted as the window's folder conversion converts (assembly/DxfConversion.h): the model
// reader's parse of the whole model took ten times the file's size.
bool convert(const std::string& dxfPath, const std::string& daePath)
{
    const DxfConversion done = ConvertDxfToCheckedModel(Utf8ToWide(dxfPath), Utf8ToWide(daePath));
    if (done.outcome == DxfConversion::Outcome::Converted)
        return true;
    std::fprintf(stderr, "%s\n", WideToUtf8(done.error).c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    std::vector<std::pair<std::string, std::string>> pairs;
    if (argc == 3 && std::string(argv[1]) == "--list") {
        std::ifstream list(argv[2]);
        if (!list) {
            std::fprintf(stderr, "tovra-dxf2dae: the list %s cannot be read\n", argv[2]);
            return 2;
        }
        for (std::string line; std::getline(list, line);) {
            if (line.empty())
                continue;
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) {
                std::fprintf(stderr, "tovra-dxf2dae: no tab in the list line '%s'\n", line.c_str());
                return 2;
            }
            pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
    } else if (argc >= 3 && (argc - 1) % 2 == 0) {
        for (int i = 1; i + 1 < argc; i += 2)
            pairs.emplace_back(argv[i], argv[i + 1]);
    } else {
        std::fprintf(stderr, "usage: tovra-dxf2dae <in.dxf> <out.dae> [...] | --list <file>\n");
        return 2;
    }
    for (const auto& [dxf, dae] : pairs)
        if (!convert(dxf, dae))
            return 1;
    return 0;
}
