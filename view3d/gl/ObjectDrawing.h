#pragma once
// The GL drawing of one design object: rigid catalogue objects, flexible pipes and dimension lines,
// their outlines and their connection markers, in the cases GetDrawStyle decides. An object whose
// model could not be loaded is drawn as the wire box around its origin and connection points (once
// logged), so the item stays visible and can be found. The design's objects together, as a view
// draws them every frame, are DesignObjectsDrawing's (DesignObjectsDrawing.h).

#include "view3d/model/GlViewport.h"

class Connection;
class Object;

// The object's own drawing for the viewport being drawn (Flessibile and Quota by their kind).
void DrawObject(Object& object, const GlViewport& viewport);
// Only hidden, unselected objects are drawn (translucent); the rest draws nothing.
void DrawObjectPlain(Object& object, const GlViewport& viewport);
// Sharp and silhouette edges of the object's model seen from the viewport.
void DrawObjectOutline(Object& object, const GlViewport& viewport);
// Markers of the object's connection points (none for accessories and dimension lines).
void DrawObjectConnections(Object& object);
// One connection marker in the current colour.
void DrawConnection(Connection& c);
// The world box of the marker DrawConnection draws for c were the connection's world matrix world
// (the marker's size comes from the connection's values).
void ConnectionMarkerBox(const Connection& c, const Matrice& world, Vec3& min, Vec3& max);
// The model (or the fall-back box) under the object's world matrix, without colours: the picking
// pass draws this.
void DrawObjectShape(Object& object);
// The model flat in one colour (the shadow pass, under its shadow matrix).
void DrawObjectShadow(Object& object, const Vec4& colour);
// The world box used for an object without a model: its origin and connection points grown by
// 0.05 m.
void FallbackBox(const Object& object, Vec3& min, Vec3& max);

// The world box an object takes on the screen when drawn or picked: its model's box under its
// world matrix (grown along Y by its elongation) for a catalogue model, the fall-back box for an
// object without a model. False for pipes and dimension lines, whose drawing is not bounded by it.
bool DrawnBox(const Object& object, Vec3& min, Vec3& max);
// The drawn box the object, drawn by its model, would have under the world matrix world; false
// when it has none that way (no model, or not drawn by one).
bool DrawnBoxAt(const Object& object, const Matrice& world, Vec3& min, Vec3& max);
