#pragma once
// Loading the manufacturers' models: the process-wide model cache, the choice of reader by file
// extension and the fall-back folder. Headless: the unattended runs load models for the 2-D drawing
// and the assembly generation; the 3-D view installs a display-list builder that compiles each
// model once it is read.
//
// A model file name comes from the catalogue, relative to "Data/Manufacturers/" under the program
// folder. The cache key is that full path in lower case; the file opened is the real one (each
// path component matched without regard to case where the exact spelling does not exist).

#include "core/maths/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class Model;

// What the 3-D view does with a model once it is read (compiling its display list). Without a
// builder installed (unattended runs, tests) a model keeps displayList 0.
class ModelDisplayListBuilder
{
  public:
    virtual ~ModelDisplayListBuilder() = default;
    virtual void BuildDisplayList(Model& model) = 0;
};
// The installed builder, or null. Not owned.
ModelDisplayListBuilder*& ModelDisplayBuilder();

// The loaded models in load order. Models are appended and never removed during a run.
std::vector<std::unique_ptr<Model>>& ModelCache();

// A model reader: fills model from the file at path (a real, absolute path). False with error set
// to a sentence naming the file and the fault; a refused file leaves the model half-filled, and the
// caller discards it.
using ModelReaderFn = bool (*)(Model& model, const std::wstring& path, std::wstring& error);

// The shared model of file (relative to the manufacturers' folder, '\' or '/' separators) with the
// given line colour, or null:
// - an empty name: the warning "WARNING - LoadModel, ..." in the log while QuietModelLoad() is set,
//   otherwise error text 845;
// - a name ending in ".dxf" (any case) stands for the converted ".dae" of the same name;
// - a model already in the cache is returned unchanged (a later colour is ignored);
// - ".a2d": a model without geometry; ".wrl", ".obj", ".dae": read by their readers, first from the
//   manufacturer's file, then from the fall-back folder (language text 1236) "/Vrml/", "/Obj/" or
//   "/Dae/" followed by the name; the model keeps the manufacturer key;
// - ".a3d", any other extension, a name leading out of the manufacturers' folder ("..", an absolute
//   path) or a file refused by its reader: null, nothing cached; text 845 with the key is shown (or
//   logged while QuietModelLoad() is set) and the reader's reason is logged.
// A loaded model gets its display list from the installed builder and, except in an unattended
// run (BatchMode), its hull (Model::LoadHull, whose failure does not matter) and is appended to the
// cache.
Model* LoadModel(const std::wstring& file, const Vec3& lineColour);

// While one lives, a model file that did not load is not looked for again: each later ask for the
// same key gives null with the same report as the first (the same log line, or text 845 shown),
// without a look at the disk. Made around the read of one project, whose items of one catalogue
// entry all ask for the same file; a model installed meanwhile is found by the next read. Scopes
// nest; the outermost one forgets the failures when it ends.
class ModelFailureScope
{
  public:
    ModelFailureScope();
    ~ModelFailureScope();
    ModelFailureScope(const ModelFailureScope&) = delete;
    ModelFailureScope& operator=(const ModelFailureScope&) = delete;
};

// The cache key of file: AppFolder + "data/manufacturers/" + file, '/' separators, lower case, a
// final ".dxf" made ".dae".
std::wstring ModelCacheKey(const std::wstring& file);

// The stand-in drawn for an item whose model file is missing or cannot be read: the twelve edges of
// a box size.x wide, size.y high and size.z deep (metres; centred on the item's axis in x and z,
// from its origin up in y), as line segments in lineColour, without connection nodes or hull. Its
// path is the cache key of file. One model per key and size, kept for the rest of the run apart
// from the cache (the file itself did not load and is tried again by LoadModel); it gets its display
// list from the installed builder. A size component not above 0 is taken as 0.5 m.
Model* BoundingBoxModel(const std::wstring& file, Vec3 size, const Vec3& lineColour);
// The stand-ins made so far.
std::vector<std::unique_ptr<Model>>& BoundingBoxModels();
// Whether model is one of those stand-ins (the item's own model did not load).
bool IsBoundingBoxModel(const Model* model);
