#include "document/model/Model.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/HullProgram.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UserFolders.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"

#include <btBulletCollisionCommon.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <deque>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <fmt/format.h>

namespace
{

// Exact-equality lookups of values in a list that only grows, with the index of the first equal
// entry (a linear search over a large mesh would take quadratic time). Values holding a NaN equal
// nothing, so they are always appended, as a search by == would do.
template <typename T, size_t N> class ExactIndex
{
  public:
    ExactIndex(std::vector<T>& list) : m_list(list)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (auto key = keyOf(list[i]))
                m_first.emplace(*key, static_cast<int>(i));
    }
    int FindOrAppend(const T& value)
    {
        const auto key = keyOf(value);
        if (key) {
            auto it = m_first.find(*key);
            if (it != m_first.end())
                return it->second;
        }
        m_list.push_back(value);
        const int index = static_cast<int>(m_list.size()) - 1;
        if (key)
            m_first.emplace(*key, index);
        return index;
    }

  private:
    using Key = std::array<uint64_t, N>;
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            uint64_t h = 1469598103934665603ull;
            for (uint64_t v : k)
                h = (h ^ v) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    // The bits of each component, -0 taken as 0 (they compare equal); none with a NaN.
    static std::optional<Key> keyOf(const T& value)
    {
        const std::array<double, N> parts = components(value);
        Key key{};
        for (size_t i = 0; i < N; ++i) {
            if (std::isnan(parts[i]))
                return std::nullopt;
            const double v = parts[i] == 0 ? 0.0 : parts[i];
            std::memcpy(&key[i], &v, sizeof v);
        }
        return key;
    }
    static std::array<double, 4> components(const Plane& p) { return {p.a, p.b, p.c, p.d}; }
    static std::array<double, 3> components(const Vec3& v) { return {v.x, v.y, v.z}; }
    static std::array<double, 2> components(const Vec2& v) { return {v.x, v.y}; }

    std::vector<T>& m_list;
    std::unordered_map<Key, int, KeyHash> m_first;
};

} // namespace

Model::Model()
{
    const Vec3 standard(0, 0, 0.8);
    lineColor = GetConfigVec3(L"colorLineStd", &standard, true);
}

Model::~Model()
{
    releaseHull();
}

void Model::releaseHull()
{
    delete hullShape;
    hullShape = nullptr;
    m_hullMesh.reset();
    m_hullVertices.clear();
}

bool Model::LoadGeometry()
{
    if (deferredFaces) {
        const auto make = std::move(deferredFaces);
        deferredFaces = nullptr;
        make(*this);
    }
    if (!geometryReader)
        return true;
    const auto reader = geometryReader;
    geometryReader = nullptr;
    Model whole;
    whole.path = path;
    whole.sourcePath = sourcePath;
    whole.lineColor = lineColor;
    std::wstring error;
    if (!reader(whole, sourcePath, error)) {
        WriteLogText(L"ERROR - LoadModel, " + error);
        return false;
    }
    bboxMin = whole.bboxMin;
    bboxMax = whole.bboxMax;
    faceCount = whole.faceCount;
    vertices = std::move(whole.vertices);
    normals = std::move(whole.normals);
    texCoords = std::move(whole.texCoords);
    vertexIndices = std::move(whole.vertexIndices);
    lineIndices = std::move(whole.lineIndices);
    normalIndices = std::move(whole.normalIndices);
    texCoordIndices = std::move(whole.texCoordIndices);
    faceMaterials = std::move(whole.faceMaterials);
    planes = std::move(whole.planes);
    facePlanes = std::move(whole.facePlanes);
    facing = std::move(whole.facing);
    materialColors = std::move(whole.materialColors);
    materialKinds = std::move(whole.materialKinds);
    edges = std::move(whole.edges);
    return true;
}

void Model::AddNode(const Matrice& frame)
{
    nodes.push_back(frame);
    nodesInverse.push_back(frame.InverseRigid());
}

void Model::AddTriangle(int a, int b, int c)
{
    vertexIndices.push_back(a);
    vertexIndices.push_back(b);
    vertexIndices.push_back(c);
    ++faceCount;
}

void Model::ComputeBoundingBox()
{
    bboxMin = Vec3(9999, 9999, 9999);
    bboxMax = Vec3(-9999, -9999, -9999);
    for (const Vec3& v : vertices) {
        bboxMin = Vec3Min(bboxMin, v);
        bboxMax = Vec3Max(bboxMax, v);
    }
}

void Model::ComputePlanes()
{
    facePlanes.clear();
    const size_t triangles = vertexIndices.size() / 3;
    ExactIndex<Plane, 4> planeIndex(planes);
    for (size_t k = 0; k < triangles; ++k) {
        const Plane p = Plane::FromPoints(vertices[vertexIndices[3 * k]], vertices[vertexIndices[3 * k + 1]],
                                          vertices[vertexIndices[3 * k + 2]]);
        facePlanes.push_back(planeIndex.FindOrAppend(p));
    }
    facing.assign(planes.size(), 0);
}

void Model::ComputeEdges()
{
    // While the list is built, end1/end2 hold corner positions (indexes into vertexIndices), so
    // the normals of the corners can be compared; they become vertex indices at the end.
    // A corner pair (c, d) matches the first edge in list order that runs from d's vertex to c's
    // (a neighbour's edge traversed the other way). The open edges are kept per (first vertex,
    // second vertex) in list order, so the match is found without searching the whole list.
    const bool haveNormals = normalIndices.size() == vertexIndices.size();
    const size_t triangles = vertexIndices.size() / 3;
    std::vector<Edge> built;
    std::vector<char> removed;
    std::unordered_map<uint64_t, std::deque<size_t>> byEnds;
    auto endsKey = [](int first, int second) {
        return static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32 | static_cast<uint32_t>(second);
    };
    for (const Edge& edge : edges) { // edges already listed (none after a fresh read)
        byEnds[endsKey(vertexIndices[edge.end1], vertexIndices[edge.end2])].push_back(built.size());
        built.push_back(edge);
        removed.push_back(0);
    }
    for (size_t k = 0; k < triangles; ++k) {
        for (int j = 0; j < 3; ++j) {
            const int c = static_cast<int>(3 * k) + j;
            const int d = static_cast<int>(3 * k) + (j + 1) % 3;
            auto it = byEnds.find(endsKey(vertexIndices[d], vertexIndices[c]));
            if (it != byEnds.end() && !it->second.empty()) {
                const size_t e = it->second.front();
                Edge& edge = built[e];
                edge.face2Plane = facePlanes[k];
                const bool smooth = !haveNormals || (normalIndices[edge.end2] == normalIndices[c] &&
                                                     normalIndices[edge.end1] == normalIndices[d]);
                edge.sharp = !smooth;
                if (edge.face1Plane == edge.face2Plane) {
                    removed[e] = 1;
                    it->second.pop_front();
                }
                continue;
            }
            byEnds[endsKey(vertexIndices[c], vertexIndices[d])].push_back(built.size());
            built.push_back(Edge{facePlanes[k], -1, c, d, false});
            removed.push_back(0);
        }
    }
    edges.clear();
    for (size_t e = 0; e < built.size(); ++e)
        if (!removed[e])
            edges.push_back(built[e]);
    for (Edge& edge : edges) {
        edge.end1 = vertexIndices[edge.end1];
        edge.end2 = vertexIndices[edge.end2];
        if (edge.face2Plane == -1)
            edge.sharp = true;
    }
}

void Model::ComputeNormals()
{
    if (!normals.empty())
        return;
    std::vector<Vec3> sums(vertices.size());
    normalIndices.clear();
    const size_t triangles = vertexIndices.size() / 3;
    for (size_t k = 0; k < triangles; ++k) {
        const Plane p = Plane::FromPoints(vertices[vertexIndices[3 * k]], vertices[vertexIndices[3 * k + 1]],
                                          vertices[vertexIndices[3 * k + 2]]);
        for (int j = 0; j < 3; ++j) {
            Vec3& s = sums[vertexIndices[3 * k + j]];
            s = s + Vec3(p.a, p.b, p.c);
        }
    }
    for (Vec3& s : sums)
        s.Normalize();
    ExactIndex<Vec3, 3> normalIndex(normals);
    for (int index : vertexIndices)
        normalIndices.push_back(normalIndex.FindOrAppend(sums[index]));
}

void Model::ComputeTexCoords()
{
    if (!texCoords.empty())
        return;
    Vec3 lo(9999, 9999, 9999), hi(-9999, -9999, -9999);
    for (const Vec3& v : vertices) {
        lo = Vec3Min(lo, v);
        hi = Vec3Max(hi, v);
    }
    const Vec3 centre = (lo + hi) * 0.5;
    const float s = static_cast<float>(1.0 / Length(hi - lo));
    texCoords.clear();
    texCoordIndices.clear();
    ExactIndex<Vec2, 2> texIndex(texCoords);
    for (size_t i = 0; i < vertexIndices.size() && i < normalIndices.size(); ++i) {
        Vec3 n = normals[normalIndices[i]];
        const Vec3 p = vertices[vertexIndices[i]];
        const Vec3 t = PerpendicularVector(n);
        const Vec3 b = Cross(n, t);
        Vec2 uv;
        uv.x = 3 * (0.5 + 0.5 * s * Dot(t, p - centre));
        uv.y = -3 * (0.5 + 0.5 * s * Dot(b, p - centre));
        texCoordIndices.push_back(texIndex.FindOrAppend(uv));
    }
}

std::wstring Model::HullPath() const
{
    // The lower-case key names no existing folder on a case-sensitive file system: the hull goes
    // beside the file that was read.
    const std::wstring& file = sourcePath.empty() ? path : sourcePath;
    const size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos || file.find(L'/', dot) != std::wstring::npos)
        return std::wstring();
    return file.substr(0, dot) + L".hull";
}

std::wstring Model::HullCachePath() const
{
    const std::wstring beside = HullPath();
    const std::wstring cache = UserCacheFolder();
    if (beside.empty() || cache.empty())
        return std::wstring();
    const std::wstring full = Utf8ToWide(ResolvePath(AbsolutePathFromCurrentFolder(beside)));
    return cache + L"hulls" + (full.empty() || full[0] != L'/' ? L"/" : L"") + full;
}

bool Model::LoadHull()
{
    std::wstring hullPath = HullPath();
    if (hullPath.empty())
        return false;
    std::string text;
    const auto readHull = [&]() {
        if (ReadFileToStringA(text, hullPath))
            return true;
        const std::wstring cached = HullCachePath();
        if (!cached.empty() && ReadFileToStringA(text, cached)) {
            hullPath = cached;
            return true;
        }
        return false;
    };
    if (!readHull() && (!CreateHull() || !readHull()))
        return false;
    WriteLog(L"Loading Hull...");
    // Any white space separates the numbers (the hull program ends its lines with a blank, so this
    // reads its files exactly as a split at blanks would, and also files without that blank).
    std::istringstream in(text);
    long long count = -1;
    if (!(in >> count) || count < 0 || count > 10000000) {
        WriteLog(L"ERROR - Model::LoadHull - {} : invalid triangle count", hullPath);
        return false;
    }
    std::vector<int> indices;
    indices.reserve(static_cast<size_t>(count) * 3);
    for (long long i = 0; i < count * 3; ++i) {
        long long index = -1;
        if (!(in >> index)) {
            WriteLog(L"ERROR - Model::LoadHull - {} : {} of {} indices read", hullPath, i, count * 3);
            return false;
        }
        if (index < 0 || index >= static_cast<long long>(vertices.size())) {
            // An index outside the vertices would make the collision shape read outside the mesh.
            WriteLog(L"ERROR - Model::LoadHull - {} : vertex index {} outside 0..{}", hullPath, index,
                     static_cast<int>(vertices.size()) - 1);
            return false;
        }
        indices.push_back(static_cast<int>(index));
    }
    hullIndices = std::move(indices);
    hullTriangleCount = static_cast<int>(count);
    hullIndexCount = hullTriangleCount * 3;
    return BuildHullShape();
}

bool Model::BuildHullShape()
{
    releaseHull();
    if (hullTriangleCount <= 0 || static_cast<int>(hullIndices.size()) < hullIndexCount)
        return false;
    for (int i = 0; i < hullIndexCount; ++i)
        if (hullIndices[i] < 0 || hullIndices[i] >= static_cast<int>(vertices.size()))
            return false;
    m_hullVertices.reserve(vertices.size() * 3);
    for (const Vec3& v : vertices) {
        m_hullVertices.push_back(v.x * kCollisionScale);
        m_hullVertices.push_back(v.y * kCollisionScale);
        m_hullVertices.push_back(v.z * kCollisionScale);
    }
    btIndexedMesh mesh;
    mesh.m_numTriangles = hullTriangleCount;
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(hullIndices.data());
    mesh.m_triangleIndexStride = 3 * sizeof(int);
    mesh.m_numVertices = static_cast<int>(vertices.size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(m_hullVertices.data());
    mesh.m_vertexStride = 3 * sizeof(double);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_DOUBLE;
    m_hullMesh = std::make_unique<btTriangleIndexVertexArray>();
    m_hullMesh->addIndexedMesh(mesh, PHY_INTEGER);
    hullShape = new btConvexTriangleMeshShape(m_hullMesh.get(), true);
    hullShape->setMargin(0.001f);
    hullShape->recalcLocalAabb();
    return true;
}

namespace
{

// True when every vertex lies in one plane (a drawing's line model): such a model has no volume, so
// it has no convex hull to compute.
bool isFlat(const std::vector<Vec3>& vertices)
{
    if (vertices.size() < 4)
        return true;
    auto sub = [](const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); };
    auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](const Vec3& a, const Vec3& b) {
        return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const Vec3& p0 = vertices.front();
    // The vertex farthest from the first, then the one farthest from the line through both.
    size_t i1 = 0;
    double far1 = 0;
    for (size_t i = 1; i < vertices.size(); ++i) {
        const Vec3 d = sub(vertices[i], p0);
        if (dot(d, d) > far1)
            far1 = dot(d, d), i1 = i;
    }
    if (far1 == 0)
        return true;
    const Vec3 axis = sub(vertices[i1], p0);
    Vec3 normal(0, 0, 0);
    double best = 0;
    for (const Vec3& v : vertices) {
        const Vec3 n = cross(axis, sub(v, p0));
        if (dot(n, n) > best)
            best = dot(n, n), normal = n;
    }
    if (best == 0)
        return true; // all on one line
    const double size = std::sqrt(far1);
    const double length = std::sqrt(best);
    for (const Vec3& v : vertices)
        if (std::fabs(dot(normal, sub(v, p0))) / length > 1e-9 * size)
            return false;
    return true;
}

} // namespace

bool Model::CreateHull()
{
    if (isFlat(vertices)) {
        WriteLog(L"Model {} : flat, no hull", path);
        return false;
    }
    WriteLog(L"Creating Hull...\n");
    std::string input = "3 " + std::to_string(vertices.size()) + "\n";
    for (const Vec3& v : vertices)
        fmt::format_to(std::back_inserter(input), "{:f} {:f} {:f}\n", v.x, v.y, v.z);
    const std::wstring side = SideFilesFolder();
    if (!WriteStringToFile(side + L"qhull.in", input))
        return false;
    std::wstring hullPath = HullPath();
    if (hullPath.empty())
        hullPath = path;
    WriteLog(L"Start 'qhull' process...");
    // The hull program writes beside its input; the finished file then replaces the hull file in
    // one step, so another run reading the hull file at the same time never sees a part of it.
    const std::wstring written = side + L"qhull.out";
    if (!RunQhull(written, side)) {
        WriteLog(L"ERROR: Process 'qhull' (ShellExecuteExWait) does not succesfully ended...");
        return false;
    }
    // Beside the model where that is the program's to write, else in the user's cache.
    std::string to = WriteTargetPath(hullPath);
    const std::string modelFolder = std::filesystem::path(to).parent_path().string();
    if (ProgramFolderIsInstalled() || !platform::MayWriteInFolder(modelFolder)) {
        const std::wstring cached = HullCachePath();
        std::wstring why;
        if (cached.empty() || !MakeUserFolder(cached.substr(0, cached.find_last_of(L'/') + 1), &why)) {
            WriteLog(L"WARNING - Model {} : the hull cannot be kept ({})", path, why);
            return false;
        }
        hullPath = cached;
        to = ResolvePath(cached);
    }
    if (FileExists(written)) {
        std::error_code ec;
        const std::string from = ResolvePath(written);
        std::filesystem::rename(from, to, ec);
        if (ec) {
            // Another file system: a copy under a temporary name renamed into place.
            const std::string partial = to + ".partial." + std::to_string(platform::ProcessId());
            std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec)
                std::filesystem::rename(partial, to, ec);
            if (ec)
                std::filesystem::remove(partial, ec);
        }
    }
    if (FileExists(hullPath)) {
        WriteLog(L"Process 'qhull' succesfully ended...");
        return true;
    }
    WriteLog(L"Error: Process 'qhull' does not succesfully ended...");
    return false;
}
