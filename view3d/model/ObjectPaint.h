#pragma once
// How the design view paints a rigid object of the drawing case its state gives (Object::
// GetDrawStyle): in its model's own colours (lit and textured) with or without its outline, lit in
// one colour whatever colours its model sets (selected: the selection colour; collided: red),
// translucent, or not at all. The GL drawing follows it, object by object and in the batched runs
// of objects in their own colours.

#include "core/maths/Geometry.h"
#include "document/objects/Object.h"

struct ObjectPaint {
    enum class Kind {
        Nothing,     // no model to draw
        OwnColours,  // the model's colours, lit and textured
        OneColour,   // lit in colour, the model's colours ignored
        Translucent, // flat in colour with its alpha
    };
    Kind kind = Kind::Nothing;
    Vec4 colour{1, 1, 1, 1};
    bool outline = false; // the sharp and silhouette edges in blue after it
};

ObjectPaint PaintOf(const DrawStyle& style);

// Whether a frame (the rotation rows of a world matrix) mirrors: its axes are left-handed. An item
// joined to a point whose frame its model draws left-handed (a VRML marker drawn with one leg the
// other way) is placed mirrored; its faces then turn the other way round on the screen, and are
// drawn with the other winding as their front, so that it shows its outside, lit.
bool MirroredFrame(const Matrice& m);
