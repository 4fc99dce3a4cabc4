#pragma once
// The GL half of a catalogue model: its display list (compiled once, in the context all views
// share) and its outline pass.

#include "core/maths/Geometry.h"

class Model;

// Compiles model's display list (a new list name; an empty list for a model without geometry).
// The name is the first of three: the whole drawing, then its faces, then its lines.
void BuildModelDisplayList(Model& model);
// Draws the triangles and lines of a model straight from its arrays (the pipes and dimension lines
// that rebuild their geometry; also a model whose list is not made yet).
void DrawModelImmediate(const Model& model);
// The model's list (compiled on first use when the model was read without a context current).
void DrawModel(Model& model);
// Only the model's faces (the list without its lines): DrawModel is DrawModelFaces and then the
// lines, unlit and two pixels wide, in the colour the faces leave current.
void DrawModelFaces(Model& model);
// The colour the model's lines take when its drawing starts in colour before: the last material's
// colour (each material sets its own), else before.
Vec4 ModelLineColour(const Model& model, const Vec4& before);
// Sharp and silhouette edges as seen from eye (model coordinates).
void DrawModelEdges(Model& model, const Vec3& eye);
// True when a GL context is current on this thread.
bool GlContextCurrent();
// Makes the 3-D view compile every model the loader reads from now on.
void InstallModelDisplayLists();
