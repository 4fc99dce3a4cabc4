#pragma once
// The readers of the manufacturers' model files. Each fills a Model from the file at path and
// returns true, or returns false with error naming the file and the fault. Every index read from a
// file is checked against its array before use; a file that breaks a rule is refused, never read
// past its end.

#include <string>

class Model;

// Wavefront OBJ: "v" x y z become (x, z, -y) / 2000, "vn" x y z become (x, z, -y), "vt" u v;
// faces of up to 16 corners (further corners ignored) become the fan triangles (c0, cf, cf-1).
// Indices are 1-based; negative indices count back from the end of the list read so far. One node
// at the origin. Normals (or texture coordinates) are computed when the file gives none, or when
// some corners lack them. Refused: an unreadable file, an index 0 or out of range.
bool ReadObjModel(Model& model, const std::wstring& path, std::wstring& error);

// VRML (a token scan of the fields the makers' files hold): one shape per "Transform" with coord,
// normal, color, coordIndex, normalIndex, colorIndex, material and transparency; marker
// tetrahedra become node frames. Texture coordinates of the file are not used (they are
// generated). Refused: an unreadable file, a list field without '[', data before the first
// "Transform", a face that is not a triangle, an index out of range, index lists of the wrong
// length.
bool ReadVrmlModel(Model& model, const std::wstring& path, std::wstring& error);

// COLLADA 1.5 line drawings and solids (see ColladaReader.h), read through the COLLADA library.
bool ReadColladaModelFile(Model& model, const std::wstring& path, std::wstring& error);
// The same file's connection nodes and bounding box only, from its XML parse (DaeReader::XmlParse):
// what an unattended run uses of a model until something draws it. The model keeps no vertices, its
// sourcePath is path and its geometryReader ReadColladaModelFile (Model::LoadGeometry). A file either reading
// refuses for its content is refused by both, apart from the library's own message limit.
bool ReadColladaModelNodes(Model& model, const std::wstring& path, std::wstring& error);
