#pragma once
// The COLLADA 1.5 reader of line drawings (mostly drawings converted from DXF, one geometry per
// drawing layer). The geometry id decides what its lines mean: "line-N_<n>_..." numbered
// connection node n (1..16), "node-..." an unnumbered node, "line-..." plain segments. A node is
// one segment: its first point is the node's origin, its direction the node's Y axis. A lines
// element holds its count of segments (each a pair of indices into its vertices' points); drawings
// converted from DXF hold one per layer, older ones one per segment.

#include "core/maths/Geometry.h"

#include <array>
#include <string>
#include <vector>

constexpr int kDaeNodeSlots = 16;
// Messages of the COLLADA library about one file that are logged; at the next one the file is
// refused (a malformed file can make the library repeat a message without end).
constexpr int kColladaMessageLimit = 50;

// One triangle of a solid: three corners, each an index into the mesh positions and one into the
// mesh normals (-1 when the file gives no normals), and its colour (index into colours, -1 none).
struct DaeTriangle {
    int position[3] = {0, 0, 0};
    int normal[3] = {-1, -1, -1};
    int colour = -1;
};

struct DaeModelData {
    std::vector<Vec3> points; // segment end points, two per segment, in metres
    // Solids: the triangles of every "triangles" element of the geometries (whatever their id),
    // positions in metres, unit normals, and the diffuse colours of their bound materials.
    std::vector<Vec3> meshPositions;
    std::vector<Vec3> meshNormals;
    std::vector<DaeTriangle> triangles;
    std::vector<Vec4> colours;
    std::array<Matrice, kDaeNodeSlots> nodeFrames{};
    std::array<bool, kDaeNodeSlots> nodeDefined{};
    int nodeCount = 0;
    int highestNode = 0;
};

// Which reader walks a document once it has been parsed as XML.
enum class DaeReader {
    Library,  // the COLLADA library reads the bytes again (the model's geometry for drawing)
    XmlParse, // the walk runs over the XML parse itself (an unattended run's nodes and extent)
};

// Reads the document at path into data. The bytes are first parsed as XML (libxml2, no entities,
// no network): a document that is not well-formed never reaches the COLLADA library, nor does one
// the library could not place whole (an element inside an element of text alone, such as a
// float_array inside a float_array, on which the library dereferences null), and the unit's meter
// is read from that parse as written. Then the COLLADA library reads the bytes from
// memory (so any path works), or with DaeReader::XmlParse the same walk runs over the XML parse
// (arrays read from their text; the library's own messages and its message limit do not apply). A geometry's "lines" are read as the drawing's segments and nodes
// (by the geometry's id); its "triangles" (inputs VERTEX and NORMAL) as a solid, coloured by the
// diffuse colour of the effect its material is bound to. An array's values end at the first one
// that is no finite number.
// False with error (naming the file) when the file cannot be read, is not well-formed XML (the
// line and the fault in the log), is not a COLLADA 1.5 document (root COLLADA in the 1.5
// namespace), lacks asset/unit, scene, instance_visual_scene or its visual_scene, has a unit whose
// meter is not a positive number as written, an array whose count attribute differs from its
// values, an accessor that reaches past its array, triangles whose count differs from their
// index list, an index outside its points or normals, a node number above 16 or more nodes than
// slots, a point (in metres) beyond kModelCoordinateLimit (Model.h), no node ("Error DXF->DAE : %s,
// nodo/i non trovati" in the log) or nodes not numbered
// 1, 2, 3 ... ("Error DXF->DAE : %s, layer nodi non validi" in the log), or makes the library
// report more than kColladaMessageLimit messages, or holds an element inside an array, an index
// list, a curve's origin or radius (both readers alike); and, read through the library, when the
// module that calls the library (ColladaReaderModule.h, beside the program) cannot be loaded (its
// path and the loader's message, in the log too). Warnings about ignored node layers go to the
// log; so do the library's own messages.
bool ReadDaeModel(const std::wstring& path, DaeModelData& data, std::wstring& error,
                  DaeReader reader = DaeReader::Library);
