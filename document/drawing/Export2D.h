#pragma once
// The 2-D drawing of a sub-project (an elevation of a flue system) written as an enhanced
// metafile: the Print command's "export2D.emf" and the numbered metafiles of the offer reports.
// The items and dimension lines themselves are drawn by the painters the caller gives (the 2-D
// drawing of the assembly layer, assembly/Drawing2D.h); this file sets up the scale, the pens and
// the options.

#include "document/drawing/DrawingContext.h"

#include <string>

class SolarDoc;
class Vars;

// Draws, with the pen the caller selected, every placed item whose design object's OBJ_TYPE is
// type, using the sub-project's drawScale and drawTextHeight; with numbers also the items'
// numbers.
using Draw2DItemsFn = void (*)(SolarDoc& sub, const std::wstring& type, bool numbers, DrawingContext& context);
// Draws the sub-project's dimension lines: pass 0 the extension lines, pass 1 the dimension lines,
// with arrows of the given width and height (logical units per model unit, settings / 2000).
using Draw2DDimensionsFn = void (*)(int pass, double arrowWidth, double arrowHeight, DrawingContext& context,
                                    SolarDoc& sub);
// What draws the items and the dimension lines; one left null draws nothing of its kind.
struct Drawing2DPainters {
    Draw2DItemsFn items = nullptr;
    Draw2DDimensionsFn dimensions = nullptr;
};

// Writes the 2-D drawing of sub into a new metafile at path. options (may be null): the keys
// "PRINT_ENABLE_NUM" (item numbers), "PRINT_ENABLE_ACC" (accessories), "PRINT_ENABLE_QUOTE"
// (dimension lines), each off only when its value is language text 106 (a missing key is added
// with text 105 and is on); without options everything is on. The optional key
// "PRINT_LABEL_SIZE" (tenths of a point, 1 to 1000) sets the size of the numbers and dimension
// texts in place of the one that follows from the scale. The optional key "PRINT_LABELS"
// ("itemId=text;itemId=text ...", placed item ids) numbers only those items, each with its text,
// where the drawing puts a number unless another item covers that place: then beside the drawing,
// right of it, with a line to the item (a report numbers what its sections describe). Sets sub's
// drawScale (700 / the larger extent of the scene box) and drawTextHeight (85 per whole 200 of
// scale, at least 85), draws accessories (grey), items and flexible pipes (black), dimension
// lines, and three white lines that make the picture a square around the drawing and its labels. False for an empty path (nothing touched) and when the
// metafile cannot be created: that is reported as "Unable to create MetaFile" (caption
// "Errore!") through the UI services, which never block an unattended run; sub is then unchanged.
bool Export2DMetafile(Vars* options, SolarDoc& sub, const std::wstring& path, const Drawing2DPainters& painters);
