#include "view3d/model/SolidLevels.h"

#include "document/model/Model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

int SolidLevel::Coarsest(const std::vector<SolidLevel>& levels, double scale, double bound)
{
    for (size_t i = levels.size(); i-- > 0;)
        if (levels[i].error * scale <= bound)
            return static_cast<int>(i);
    return -1;
}

namespace
{

struct TriangleKey {
    int a, b, c, material;
    bool operator==(const TriangleKey&) const = default;
};

struct TriangleHash {
    size_t operator()(const TriangleKey& k) const
    {
        uint64_t h = static_cast<uint32_t>(k.a);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.b);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.c);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.material);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// The level of cells of side cell over the box from lo: points, moves and what is kept.
SolidLevel clusterAt(const Model& m, const std::vector<char>& used, const Vec3& lo, double cell, int64_t across)
{
    SolidLevel level;
    level.cell = cell;
    const size_t nv = m.vertices.size();
    level.pointOf.assign(nv, -1);
    std::unordered_map<int64_t, int> pointOfCell;
    std::vector<Vec3> least, most;
    auto index = [&](double d) {
        const int64_t i = static_cast<int64_t>(std::floor(d / cell));
        return std::clamp<int64_t>(i, 0, across - 1);
    };
    for (size_t v = 0; v < nv; ++v) {
        if (!used[v])
            continue;
        const Vec3& p = m.vertices[v];
        const int64_t key = (index(p.z - lo.z) * across + index(p.y - lo.y)) * across + index(p.x - lo.x);
        const auto [it, added] = pointOfCell.emplace(key, static_cast<int>(least.size()));
        if (added) {
            least.push_back(p);
            most.push_back(p);
        } else {
            least[static_cast<size_t>(it->second)] = Vec3Min(least[static_cast<size_t>(it->second)], p);
            most[static_cast<size_t>(it->second)] = Vec3Max(most[static_cast<size_t>(it->second)], p);
        }
        level.pointOf[v] = it->second;
    }
    level.points.resize(least.size());
    for (size_t i = 0; i < least.size(); ++i)
        level.points[i] = (least[i] + most[i]) * 0.5;
    for (size_t v = 0; v < nv; ++v)
        if (level.pointOf[v] >= 0) {
            const Vec3& point = level.points[static_cast<size_t>(level.pointOf[v])];
            level.error = std::max(level.error, Length(m.vertices[v] - point));
        }
    // Triangles over three distinct points, each three points in one turn and material once.
    std::unordered_set<TriangleKey, TriangleHash> seen;
    const size_t triangles = m.vertexIndices.size() / 3;
    for (size_t k = 0; k < triangles; ++k) {
        const int p[3] = {level.pointOf[static_cast<size_t>(m.vertexIndices[3 * k])],
                          level.pointOf[static_cast<size_t>(m.vertexIndices[3 * k + 1])],
                          level.pointOf[static_cast<size_t>(m.vertexIndices[3 * k + 2])]};
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            continue;
        // Turned so that the smallest point comes first: the same triangle gives the same key.
        const int first = p[0] < p[1] ? (p[0] < p[2] ? 0 : 2) : (p[1] < p[2] ? 1 : 2);
        const int material = k < m.faceMaterials.size() ? m.faceMaterials[k] : -1;
        if (!seen.insert(TriangleKey{p[first], p[(first + 1) % 3], p[(first + 2) % 3], material}).second)
            continue;
        level.triangles.push_back(k);
    }
    // Segments between two distinct points, each pair once.
    std::unordered_map<int64_t, int> segmentOfPair;
    level.segmentOf.assign(m.edges.size(), -1);
    for (size_t k = 0; k < m.edges.size(); ++k) {
        const int a = level.pointOf[static_cast<size_t>(m.edges[k].end1)];
        const int b = level.pointOf[static_cast<size_t>(m.edges[k].end2)];
        if (a == b)
            continue;
        const int64_t key = static_cast<int64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
        const auto [it, added] = segmentOfPair.emplace(key, static_cast<int>(level.segments.size()));
        if (added)
            level.segments.push_back({a, b});
        level.segmentOf[k] = it->second;
    }
    return level;
}

} // namespace

std::vector<SolidLevel> MakeSolidLevels(const Model& m, int finestPower, double keepShare, int stepsPerHalving)
{
    std::vector<SolidLevel> levels;
    const int nv = static_cast<int>(m.vertices.size());
    const size_t triangles = m.vertexIndices.size() / 3;
    if (triangles == 0)
        return levels;
    // The vertices the triangles and edges use, and their box.
    std::vector<char> used(m.vertices.size(), 0);
    for (size_t i = 0; i < 3 * triangles; ++i) {
        const int v = m.vertexIndices[i];
        if (v < 0 || v >= nv)
            return levels;
        used[static_cast<size_t>(v)] = 1;
    }
    for (const Edge& e : m.edges) {
        if (e.end1 < 0 || e.end1 >= nv || e.end2 < 0 || e.end2 >= nv)
            return levels;
        used[static_cast<size_t>(e.end1)] = used[static_cast<size_t>(e.end2)] = 1;
    }
    Vec3 lo, hi;
    bool first = true;
    for (int v = 0; v < nv; ++v)
        if (used[static_cast<size_t>(v)]) {
            lo = first ? m.vertices[v] : Vec3Min(lo, m.vertices[v]);
            hi = first ? m.vertices[v] : Vec3Max(hi, m.vertices[v]);
            first = false;
        }
    const double side = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!(side > 0) || !std::isfinite(side))
        return levels;
    size_t before = triangles;
    const int steps = std::max(1, stepsPerHalving);
    for (int k = finestPower * steps; k >= steps; --k) {
        const int64_t across = std::llround(std::pow(2.0, static_cast<double>(k) / steps));
        SolidLevel level = clusterAt(m, used, lo, side / static_cast<double>(across), across);
        const size_t kept = level.triangles.size();
        if (kept == 0 || static_cast<double>(kept) > keepShare * static_cast<double>(before))
            continue;
        before = kept;
        levels.push_back(std::move(level));
    }
    return levels;
}
