#pragma once
// The read-back of a line model the DXF conversion wrote, before it is put in place: the file is
// read as it streams, one geometry at a time, and held to the rules the model reader applies to a
// line model (ReadDaeModel, document/model/ColladaReader.h), so that the memory it takes does not
// grow with the model (the reader's parse of a whole model took about 13 KB a layer, ten times the
// file).
//
// The streaming read follows the model as the conversion lays it out (DL_CreationClass::WriteCollada):
// the root COLLADA in the 1.5 namespace; its asset with the unit; the geometries, each a mesh of one
// position source (a float_array and its accessor's params), its vertices and lines elements whose
// references name elements of the same geometry; one visual_scene whose nodes each name one
// geometry, in the order the geometries were written; the scene naming that visual_scene. Every
// geometry's values are read as the model reader reads them: the array's count, the lines' indices
// within their points, the points (in metres) within kModelCoordinateLimit, a layer "line-N_<n>_..."
// as connection node n (1 to kDaeNodeSlots, its first segment), the nodes numbered 1, 2, 3 ...; the
// refusals say what the model reader says ("the COLLADA file <path>: no connection node") and log
// what it logs.
// A model laid out otherwise, or one whose ids could name two elements (a geometry id written twice,
// or one ending as the ids of a geometry's parts end: "-position", "-position-array", "-vertices",
// "-scene"), is read by the model reader itself (ReadDaeModel, DaeReader::XmlParse), whose parse
// holds it whole: the answer is the model reader's in every case.
//
// The parse is one of events, pulled from the file as it goes: it reads the model's texts in pieces
// and holds none whole (a layer of kDxfSegmentLimit segments writes a text beyond the 10,000,000
// bytes the XML library's own tree takes in one text); of a geometry it keeps its elements and the
// numbers of its lists, at most what the conversion writes in one geometry (eight numbers a segment
// of kDxfSegmentLimit). A geometry holding more, or a file holding a document type or any other
// markup declaration ("<!", which the conversion never writes), is the model reader's too.

#include "assembly/DxfImport.h"
#include "document/model/ColladaReader.h"

#include <cstddef>
#include <functional>
#include <string>

// What a model read back holds (nodes and points are filled when it is accepted).
struct LineModelSummary {
    int nodeCount = 0;      // connection nodes, numbered 1 to nodeCount
    size_t points = 0;      // end points of the plain layers' segments, two per segment
    bool streamed = false;  // accepted or refused as it streamed (false: by the model reader)
    bool cancelled = false; // the read stopped because cancelled said so
};

// Reads the model at path back as above. False with error (naming the file, as the model reader
// names it) when the model reader would refuse it. cancelled (when given) is asked before each
// geometry: once it says true the read ends, false, with summary.cancelled set.
bool ReadBackLineModel(const std::wstring& path, LineModelSummary& summary, std::wstring& error,
                       const std::function<bool()>& cancelled = {});
