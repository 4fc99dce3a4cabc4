#pragma once
// Scattered-data interpolation over weather stations: a Delaunay triangulation (Bowyer-Watson with
// a sweep) in the plane of (y, z) = (latitude, longitude) in degrees, and inverse-distance
// weighting (power 1) of the twelve monthly values of the query place's neighbours in that mesh.
// The point's x (height) takes no part in the mesh or the weights.

#include "core/maths/InterpPoint.h"

#include <set>
#include <string>

// Point order of every container here: ascending y, then ascending z. Two points with equal y and
// z are the same key.
struct InterpPointLess {
    bool operator()(const InterpPoint& a, const InterpPoint& b) const
    {
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    }
};
using InterpPointSet = std::set<InterpPoint, InterpPointLess>;

// One triangle of the mesh. The vertices point into the point set the mesh was built from (the
// set must outlive the triangles). cx and cy are the circumcentre along y and along z, r the
// radius and r2 = r * r * 1.000001 (a slightly enlarged squared radius for the containment test).
struct MeshTriangle {
    const InterpPoint* v[3] = {nullptr, nullptr, nullptr};
    double cx = 0;
    double cy = 0;
    double r = 0;
    double r2 = 0;

    MeshTriangle() = default;
    // The triangle (a, b, c) with its circumcircle.
    MeshTriangle(const InterpPoint* a, const InterpPoint* b, const InterpPoint* c);
    // Computes cx, cy, r, r2 from the vertices in single precision. Three vertices of equal z give
    // the middle of two of their y values as the centre.
    void SetCircumCircle();
};

struct MeshTriangleLess {
    bool operator()(const MeshTriangle& a, const MeshTriangle& b) const
    {
        if (a.cx != b.cx)
            return a.cx < b.cx;
        return a.cy < b.cy;
    }
};
using MeshTriangleSet = std::multiset<MeshTriangle, MeshTriangleLess>;

// An edge between two points, the smaller point (in point order) first.
struct MeshEdge {
    const InterpPoint* a = nullptr;
    const InterpPoint* b = nullptr;

    MeshEdge(const InterpPoint* p, const InterpPoint* q);
};

struct MeshEdgeLess {
    bool operator()(const MeshEdge& e, const MeshEdge& f) const
    {
        InterpPointLess less;
        if (less(*e.a, *f.a))
            return true;
        if (less(*f.a, *e.a))
            return false;
        return less(*e.b, *f.b);
    }
};
using MeshEdgeSet = std::set<MeshEdge, MeshEdgeLess>;

// The rows the stations are read from (a query result seen as a cursor). Columns: 0 station id,
// 1 first plane coordinate (latitude), 2 second plane coordinate (longitude), 3 height, 4 the
// monthly values as a list text "(v1,v2,...)".
class StationRowSource
{
  public:
    virtual ~StationRowSource() = default;
    // Moves to the next row; false when there is none.
    virtual bool NextRow() = 0;
    // The text of column c in the current row.
    virtual std::wstring Value(unsigned c) = 0;
};

class StationInterpolator
{
  public:
    StationInterpolator() = default;
    StationInterpolator(const StationInterpolator&) = delete;
    StationInterpolator& operator=(const StationInterpolator&) = delete;

    // The source LoadStations reads (not owned; it must live until LoadStations returns).
    void Attach(StationRowSource* source) { m_source = source; }

    // Empties the points, the mesh and the neighbours, then reads every remaining row of the
    // attached source as one station. The values text is cut at '(', ',' and ')'; empty tokens
    // are skipped and a token that is no number gives 0. A station at the same (y, z) as one read
    // before is not added. Without a source nothing is read.
    void LoadStations();

    // The Delaunay triangulation of points into triangles (emptied first). Triangles touching the
    // enclosing vertices are left out, so the mesh covers the convex hull of the points. Needs at
    // least three points; fewer give no triangle.
    static void BuildMesh(const InterpPointSet& points, MeshTriangleSet& triangles);

    // The monthly values at the place (y = latitude, z = longitude in degrees, x = height; the
    // height is not used). values receives "(v1,...,v12)" (each "%f"), ids the neighbour station
    // ids "(id1,...,idn)" in point order. A place whose (y, z), as floats, equals a station's gets
    // that station's own values and its id alone. True on success; on failure both texts are
    // emptied and LastError tells why: fewer than three stations, no neighbour in the mesh, or a
    // station used that holds fewer than twelve values. The stations stay loaded, so the object
    // may be queried again.
    bool Interpolate(float y, float z, float x, std::wstring& values, std::wstring& ids);

    // As Interpolate, taking the neighbours from meshed where its last Interpolate found them in a
    // mesh at the same place over stations at the same places as this one's (the mesh would be the
    // same): the neighbours are then this object's stations at those places, and Triangles() and
    // Edges() stay empty. Otherwise exactly Interpolate.
    bool InterpolateAs(const StationInterpolator& meshed, float y, float z, float x, std::wstring& values,
                       std::wstring& ids);

    // Why the last Interpolate failed ("" after a success).
    const std::wstring& LastError() const { return m_lastError; }

    const InterpPointSet& Points() const { return m_points; }
    const InterpPointSet& Neighbours() const { return m_neighbours; }
    const MeshTriangleSet& Triangles() const { return m_triangles; }
    const MeshEdgeSet& Edges() const { return m_edges; }
    // The last query place; after a successful Interpolate its values are the twelve results.
    const InterpPoint& WorkPoint() const { return m_work; }

    static constexpr int kMonths = 12;

  private:
    // Every triangle's three edges into m_edges (shared edges once).
    void collectEdges();
    bool interpolate(const StationInterpolator* meshed, float y, float z, float x, std::wstring& values,
                     std::wstring& ids);
    // True when this object's stations and query place lie where meshed's do and meshed found its
    // neighbours in a mesh.
    bool sameMeshAs(const StationInterpolator& meshed) const;
    bool fail(const std::wstring& why, std::wstring& values, std::wstring& ids);

    StationRowSource* m_source = nullptr;
    InterpPointSet m_points;
    InterpPointSet m_neighbours;
    MeshTriangleSet m_triangles;
    MeshEdgeSet m_edges;
    InterpPoint m_work;
    bool m_hasWork = false; // m_work is in m_points (left there by the last query)
    bool m_meshed = false;  // m_neighbours are m_work's neighbours in the mesh of m_points
    std::wstring m_lastError;
};
