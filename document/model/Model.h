#pragma once
// Model: the 3-D shape of a catalogue item (triangle mesh or line segments), its connection-node
// frames, the planes and edges used for outlines, and the convex hull made into a collision shape.
//
// This is the data half of a model: readers fill the arrays, the geometry operations below derive
// planes, edges, normals, texture coordinates and the bounding box, and the hull operations make the
// collision shape through the outside hull program (qhull). Drawing belongs to the 3-D view; the
// display-list id is only kept here. Every length is in metres, model coordinates.

#include "core/maths/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class btConvexTriangleMeshShape;
class btTriangleIndexVertexArray;

// One edge of a triangle mesh: the planes of the (up to) two triangles that share it and its end
// vertices.
struct Edge {
    int face1Plane = 0;  // plane index of the first triangle having the edge
    int face2Plane = -1; // plane index of the second triangle, -1 while there is none
    int end1 = 0;        // vertex index of one end
    int end2 = 0;        // vertex index of the other end
    bool sharp = false;  // always drawn
};

// Named materials of the mesh readers.
enum MaterialKind : int {
    MaterialNone = 0,
    MaterialGlass = 1,
    MaterialWood = 2,
    MaterialFire = 3,
    MaterialCeramica = 4,
    MaterialNero = 5,
    MaterialMarmoVenatureNere = 6,
    // A plain colour of a COLLADA effect: lit, never textured.
    MaterialPlain = 7,
};

// Scale from model metres to the collision world's units (the hull vertices are stored times 100).
constexpr double kCollisionScale = 100.0;

// The largest coordinate (metres) a model may have: the 3-D view draws in single precision, and
// one coordinate beyond it blanks the whole view. The readers refuse a model that goes beyond.
constexpr double kModelCoordinateLimit = 3.4028234663852886e38;
// The largest extent (metres) a model may have in each axis, its largest minus its smallest
// coordinate: two coordinates each within kModelCoordinateLimit can still lie further apart than
// single precision holds (-3.3e38 and 3.3e38), which blanked the whole view. Every box the program
// widens over a model or a design starts from +-9999 m (ComputeBoundingBox, the scene's bounds): a
// design is taken to lie within that, and no building with its plant comes near. The readers'
// models, and the drawings converted into models, are refused beyond it.
constexpr double kModelExtentLimit = 9999.0;

class Model
{
  public:
    // An empty model without file, geometry or display list. lineColor comes from the setting
    // "colorLineStd" (default (0, 0, 0.8), stored in the settings when missing).
    Model();
    // Frees the arrays and the hull shape.
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    std::wstring path;        // full path of the model file in lower case; the cache key
    std::wstring sourcePath;  // the file actually read (its real spelling); empty when none
    unsigned displayList = 0; // compiled drawing, 0 when none (owned by the 3-D view)
    Vec3 bboxMin;             // bounding box of vertices; (0, 0, 0) until computed
    Vec3 bboxMax;
    Vec3 lineColor;         // colour of line segments, components 0..1
    unsigned faceCount = 0; // number of triangles
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> texCoords;
    std::vector<int> vertexIndices;    // three per triangle: triangle k at 3k, 3k+1, 3k+2
    std::vector<int> lineIndices;      // two per line segment
    std::vector<int> normalIndices;    // parallel to vertexIndices, or empty
    // The normals parallel to the vertices (a model its owner makes, a flexible pipe's tube): corner
    // i takes normal vertexIndices[i] and normalIndices stays empty rather than repeat the indices.
    bool normalPerVertex = false;
    std::vector<int> texCoordIndices;  // parallel to vertexIndices, or empty
    std::vector<int> faceMaterials;    // material index of every triangle
    std::vector<Matrice> nodes;        // frame of each connection node (rows 0-2 axes, row 3 origin)
    std::vector<Matrice> nodesInverse; // InverseRigid of each node frame, same order
    std::vector<Plane> planes;         // the distinct planes of the triangles
    std::vector<int> facePlanes;       // plane index of every triangle
    std::vector<char> facing;          // one flag per plane, scratch of the outline drawing
    std::vector<Vec4> materialColors;  // RGBA
    std::vector<int> materialKinds;    // MaterialKind of each material colour
    std::vector<Edge> edges;
    btConvexTriangleMeshShape* hullShape = nullptr; // convex hull collision shape; null without hull
    std::vector<int> hullIndices;                   // three vertex indices per hull triangle
    int hullIndexCount = 0;                         // 3 x hullTriangleCount
    int hullTriangleCount = 0;
    // A model read for its nodes and bounding box only (an unattended run, ReadColladaModelNodes)
    // holds the reader of the rest here until LoadGeometry reads it; null for a whole model.
    bool (*geometryReader)(Model& model, const std::wstring& path, std::wstring& error) = nullptr;
    // A model its owner makes (a flexible pipe's tube) whose faces an unattended run leaves until
    // something draws them or walks its vertices: LoadGeometry makes them through this, once.
    std::function<void(Model& model)> deferredFaces;

    // Reads the geometry of a model read in part: vertices, indices, normals, planes, edges,
    // materials and the bounding box from geometryReader over sourcePath (a fresh reading; the nodes
    // stay). Whatever draws a model or walks its vertices calls it first. A refusal is logged
    // ("ERROR - LoadModel, ..."); the model then keeps its nodes and box and has no geometry. Either
    // way geometryReader is null afterwards, so the file is read at most once. Deferred faces are
    // made (true). Nothing to do (true) for a whole model.
    bool LoadGeometry();

    // Appends a connection node frame and its inverse.
    void AddNode(const Matrice& frame);
    // The normal index of corner (a place in vertexIndices), -1 when the corner has none.
    int NormalIndexOf(size_t corner) const
    {
        if (corner < normalIndices.size())
            return normalIndices[corner];
        if (normalPerVertex && corner < vertexIndices.size())
            return vertexIndices[corner];
        return -1;
    }
    // Appends a triangle of three vertex indices (faceCount grows by one).
    void AddTriangle(int a, int b, int c);

    // bboxMin := (9999, 9999, 9999), bboxMax := (-9999, -9999, -9999), then widened by every vertex.
    void ComputeBoundingBox();
    // One plane per triangle (Plane::FromPoints over its corners in index order), looked up in
    // planes by exact equality and appended when new; facePlanes gets its index; facing one entry
    // per plane.
    void ComputePlanes();
    // The edge list after ComputePlanes: shared edges get their second plane and are removed when
    // both triangles lie in one plane; border edges and edges whose normals differ are sharp. End
    // indices are vertex indices at the end.
    void ComputeEdges();
    // Smooth vertex normals from the triangle planes (only when normals is empty).
    void ComputeNormals();
    // Box-projected texture coordinates (only when texCoords is empty; needs the normals).
    void ComputeTexCoords();

    // The hull file beside the model file: sourcePath (or path while no file was read) cut at its
    // last '.' plus ".hull"; "" when it has no '.'.
    std::wstring HullPath() const;
    // Where the hull of a model that cannot keep it beside itself is kept: the same path under the
    // user's cache folder, "<cache>/hulls/<full path of the model>.hull" (core/UserFolders.h); ""
    // without a hull path or a cache folder. Used when the program folder is an installation or
    // the model's folder cannot be written.
    std::wstring HullCachePath() const;
    // Reads the hull file, beside the model or else in the cache (creating it with CreateHull when
    // neither can be read) and makes hullShape.
    // False (no hull) when the path has no '.', the file cannot be had, or it is not a valid hull of
    // this model's vertices (a triangle count or an index out of range).
    bool LoadHull();
    // Writes the vertices to "qhull.in" in the side-files folder (core/RunFolder.h), runs the hull
    // program there with RunQhull, which writes "qhull.out", and moves that over the hull file in
    // one step: beside the model, or in the user's cache when the program folder is an installation
    // or the model's folder cannot be written (nothing is written into an installation). True when
    // the hull file exists afterwards.
    bool CreateHull();
    // Makes hullShape from hullIndices over the vertices (times kCollisionScale): a convex triangle
    // mesh with collision margin 0.001. False (shape null) without a complete, in-range hull.
    bool BuildHullShape();

  private:
    void releaseHull();
    std::vector<double> m_hullVertices; // vertices times kCollisionScale, x y z per vertex
    std::unique_ptr<btTriangleIndexVertexArray> m_hullMesh;
};
