#pragma once
// The velocity map of a micro-perforated duct without a window: the plot area fitted to the room,
// the evaluation grid sized from it, the iso-line levels and lines, the read-outs under the mouse,
// and the picture export (drawn with cairo, written as JPEG) that unattended runs use.

#include "core/maths/Geometry.h"

#include <string>
#include <vector>

class CSolverVeltar;

// The plot rectangle in client pixels.
struct PlotRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The largest rectangle of the given width/height aspect inside (l, t, r, b) that keeps its
// top-left corner; coordinates truncated.
PlotRect FitPlotRect(int l, int t, int r, int b, float aspect);

// The display settings the map's creator gives (the results dialog uses the defaults).
struct IsoMapSettings {
    int scale = 1;            // scale of the plot's extent
    int depth = 100;          // half depth of the orthographic volume
    int cellPixels = 2;       // plot pixels per grid cell
    float gridSpacing = 1.0f; // reference grid, metres
    int decimals = 2;         // decimals of the colour-scale labels
    bool showIsoLines = false;
    bool showColourMap = true;
};

// The settings the results window gives the map of a result button or picture cell: the defaults,
// with iso-lines and no colour map for a name holding "_IdIsocurve", and the colour map without
// iso-lines for one holding "_IdOnlymesh" (tested second).
IsoMapSettings IsoSettingsFor(const std::wstring& name);

// Levels between lowest and highest: step (highest - lowest) / 10; ten levels from one step when
// lowest is 0, else eleven from lowest; each the previous plus the step in single precision.
std::vector<float> IsoLevels(float lowest, float highest, float& step);

// Sizes the solver's grid to the plot: columns = width / cellPixels, rows = height / cellPixels,
// step = room length / columns. False (no grid) for an empty plot or a grid the solver refuses.
bool SetupIsoGrid(CSolverVeltar& s, const PlotRect& plot, int cellPixels);
// Recomputes the field and the iso-lines (logs a failed field and goes on).
void ComputeIsoLines(CSolverVeltar& s);
// Reads the two range texts as a person types them (core/TypedFields.h: "0,5" in Italian); with
// lowest < highest stores them and recomputes (true), else nothing. A text that is no number
// changes nothing either, and refusal (when given) receives the sentence naming its field (the
// "Lowest" or "Highest" text) and quoting it; "" for any other outcome.
bool ApplyIsoRange(CSolverVeltar& s, const std::wstring& lowest, const std::wstring& highest,
                   std::wstring* refusal = nullptr);
// Colour of a value on the scale (ValueToColor of its place between lowest and highest).
Vec3 ScaleColour(const CSolverVeltar& s, float value);

// What the mouse at client pixel (x, y) of the plot shows.
struct IsoReadout {
    float x = 0; // metres
    float y = 0;
    float velocity = 0;    // at the nearest grid node
    float distance = 0;    // to the nearest hole row
    int highlight = 0;     // the level closest within 10 %, or the number of levels for none
    std::wstring texts[4]; // "x: ... m", "y: ... m", "... m/s", "... m"
};
IsoReadout ReadIso(const CSolverVeltar& s, int x, int y, int plotHeight, int cellPixels);

// Scale of the exported picture: f units per metre, the font basis z and its height, and the white
// background's size.
struct IsoExportGeometry {
    double f = 1;
    int z = 10;
    int fontHeight = 3;
    int width = 0;
    int height = 0;
};
IsoExportGeometry IsoExportScale(float roomLength, float roomHeight, int scale);

// Writes base + ".jpeg" (quality 100) of the map: background, colour map, reference grid with
// labels, iso-lines, duct outline, hole rows, colour scale and its title. No window is needed.
// False when the picture cannot be drawn or written (logged); the time taken is logged.
bool ExportIsoImage(const CSolverVeltar& s, const IsoMapSettings& settings, const std::wstring& base);

// The picture of the map without any window, as the dialog's export mode makes it: the plot fitted
// into the dialog's plot area at the usual dialog font (1156 x 844 pixels from (14, 12)), the grid
// sized from it, the field and the lines computed, base + ".jpeg" written and the grid freed.
// False when the grid cannot be made or the picture not written.
bool ExportIsoMap(CSolverVeltar& s, IsoMapSettings settings, const std::wstring& base);
// The plot area of the export: the dialog's placeholder in export mode, fitted to the room.
PlotRect IsoExportPlot(const CSolverVeltar& s);
