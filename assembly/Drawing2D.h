#pragma once
// The 2-D drawing of a sub-project (an elevation of a flue system): the line segments of the
// placed items' models and the dimension lines, drawn into a drawing context in its logical units.
// A model point (x, y) in metres maps to (trunc(x * s), trunc(-y * s)) with s the sub-project's
// drawScale; z is ignored.

#include <string>

class DrawingContext;
class SolarDoc;
class Vars;

// Draws, with the pen selected on entry, the model segments of every placed item whose OBJ_TYPE is
// exactly type (case-sensitive), in list order: segment k joins the vertices of line indices 2k and
// 2k + 1 (an odd last entry is not drawn), each stretched in y by the item's elongation (when it
// is not 1) and moved by its world matrix. With numbers, each item's pose order number in "Arial"
// of the sub-project's drawTextHeight (tenths of a point), centred at the midpoint of its first
// two connection points, or at the centre of its moved model box when it has fewer.
void Disegna2D(SolarDoc& sub, const std::wstring& type, bool numbers, DrawingContext& context);

// Draws the dimension lines (OBJ_TYPE "QUOTE"): pass 0 the extension polyline P0-P4, pass 1 the
// horizontal or vertical dimension line from P2 to P3 (the points of a dimension line as the
// design view places it: P0 and P5 measured, P1 and P4 the extension corners) with filled black
// arrows (width arrowWidth, length arrowLength, model units), tails and the distance P2-P3 with two
// decimals. Slanted dimensions draw
// nothing in pass 1; any other pass draws nothing. Leaves the pen, brush and font as it found them
// and the text background opaque.
void DisegnaQuote2D(int pass, double arrowWidth, double arrowLength, DrawingContext& context, SolarDoc& sub);

// The 2-D drawing of sub into a metafile at path (Export2DMetafile, document/drawing/Export2D.h)
// with the two painters above: the documents' 2-D drawing (DocumentServices::export2DMetafile).
bool PrintDrawing2D(Vars* options, SolarDoc& sub, const std::wstring& path);
