// The OBJ reader: vertices, texture coordinates, normals and fan-split faces of a Wavefront file,
// turned into the model space of the design view (the file's Y axis is the model's Z axis, the
// coordinates are divided by 2,000).

#include "core/FileUtils.h"
#include "core/Strings.h"
#include "document/model/Model.h"
#include "document/model/ModelReaders.h"

#include <cstdlib>
#include <fmt/xchar.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kMaxFaceCorners = 16;
constexpr double kObjScale = 2000.0;

// Numbers of a record in single precision; a word that is no number gives 0.
float number(const std::string& word)
{
    return std::strtof(word.c_str(), nullptr);
}

struct Corner {
    long long v = 0, t = 0, n = 0; // as written: 1-based, negative relative, 0 absent
};

Corner parseCorner(const std::string& word)
{
    Corner c;
    long long* slot[3] = {&c.v, &c.t, &c.n};
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t slash = word.find('/', start);
        const std::string part = word.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        *slot[k] = part.empty() ? 0 : std::strtoll(part.c_str(), nullptr, 10);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return c;
}

// 0-based index of a written index against a list of count entries read so far; -1 when absent
// (written as nothing); -2 when out of range (0, or beyond either end).
int resolve(long long written, size_t count, bool present)
{
    if (!present)
        return -1;
    long long index = written > 0 ? written - 1 : static_cast<long long>(count) + written;
    if (written == 0 || index < 0 || index >= static_cast<long long>(count))
        return -2;
    return static_cast<int>(index);
}

} // namespace

bool ReadObjModel(Model& model, const std::wstring& path, std::wstring& error)
{
    std::string text;
    if (!ReadFileToStringA(text, path)) {
        error = L"the OBJ file " + path + L" cannot be read";
        return false;
    }
    model.faceCount = 0;
    std::vector<int> vertexIndices, texIndices, normalIndices;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        for (char& ch : line)
            if (ch == '\r' || ch == '\t')
                ch = ' ';
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind))
            continue;
        std::vector<std::string> rest;
        for (std::string w; words >> w;)
            rest.push_back(w);
        rest.resize(std::max<size_t>(rest.size(), 3));
        if (kind == "v") {
            model.vertices.emplace_back(number(rest[0]) / kObjScale, number(rest[2]) / kObjScale,
                                        -number(rest[1]) / kObjScale);
        } else if (kind == "vt") {
            model.texCoords.push_back(Vec2{number(rest[0]), number(rest[1])});
        } else if (kind == "vn") {
            model.normals.emplace_back(number(rest[0]), number(rest[2]), -number(rest[1]));
        } else if (kind == "f") {
            std::vector<int> cv, ct, cn;
            for (size_t k = 0; k < rest.size() && static_cast<int>(cv.size()) < kMaxFaceCorners; ++k) {
                if (rest[k].empty())
                    break;
                const Corner c = parseCorner(rest[k]);
                const int v = resolve(c.v, model.vertices.size(), true);
                const int t = resolve(c.t, model.texCoords.size(), c.t != 0);
                const int n = resolve(c.n, model.normals.size(), c.n != 0);
                if (v < 0 || t == -2 || n == -2) {
                    error = fmt::format(L"the OBJ file {}, line {}: the corner {} has an index outside its list", path,
                                        lineNumber, Utf8ToWide(rest[k]));
                    return false;
                }
                cv.push_back(v);
                ct.push_back(t);
                cn.push_back(n);
            }
            for (size_t f = 2; f < cv.size(); ++f) {
                for (size_t corner : {size_t(0), f, f - 1}) {
                    vertexIndices.push_back(cv[corner]);
                    texIndices.push_back(ct[corner]);
                    normalIndices.push_back(cn[corner]);
                }
                ++model.faceCount;
            }
        }
    }
    model.vertexIndices = std::move(vertexIndices);
    model.texCoordIndices = std::move(texIndices);
    model.normalIndices = std::move(normalIndices);

    // Drawing needs a normal and a texture coordinate for every corner: a file that leaves some
    // corners without them gets computed ones for all.
    auto complete = [](const std::vector<int>& indices) {
        for (int i : indices)
            if (i < 0)
                return false;
        return true;
    };
    if (model.normals.empty() || !complete(model.normalIndices)) {
        model.normals.clear();
        model.normalIndices.clear();
    }
    if (model.texCoords.empty() || !complete(model.texCoordIndices)) {
        model.texCoords.clear();
        model.texCoordIndices.clear();
    }
    model.AddNode(Matrice());
    model.ComputeNormals();
    model.ComputeTexCoords();
    model.ComputeBoundingBox();
    return true;
}
