#pragma once
// What every OpenGL window of the program shares: the context state each new context gets, the
// stock textures, the stock display lists (connection arrow, marker, ground slab), the planar
// shadow matrix, text in the scene, and the two halves of a selection pick. The contexts
// themselves are the canvases' (GlView); all of this runs on the main thread with a context
// current. Display lists and textures live in the one context all views share.

#include "core/maths/Geometry.h"

#include <GL/gl.h>

#include <cstddef>
#include <string>
#include <vector>

struct GlStock {
    GLuint texReflection = 0, texLogo = 0, texWood = 0, texFire = 0, texMarble = 0;
    GLuint arrowList = 0, markerList = 0, groundList = 0;
    double shadowMatrix[16] = {};
    bool ready = false; // InitOpenGL ran
};
GlStock& Gl();

// Light colours contexts prepared afterwards take: a flat (2-D) view sets ambient white and diffuse
// black; 3-D views ambient black and diffuse white.
extern int AmbientWhite;
extern int DiffuseWhite;

// The state of a freshly made current context: line smoothing hint, face culling, light 0, colour
// material on the diffuse component, black specular and ambient material, depth test LEQUAL.
void PrepareContextState();
// Once per process (the shared context current): textures from "Data/Images", the stock lists and
// the shadow matrix. Logs its steps; true when done before or now.
bool InitOpenGL();
// One texture from a ".tga" or ".bmp" file under the program folder; 0 when it cannot be had
// (logged).
GLuint LoadTexture(const std::wstring& relativePath);
// Shadow projection for a light at (lx, ly, lz) onto the plane y = 0.01.
void BuildShadowMatrix(double lx, double ly, double lz, double out[16]);

void GlDrawMarker(const Vec3& point, double size);
// r = 0: a line from b to a; r < 0: the line -r pixels wide; r > 0: a four-sided tube of radius r.
void GlDrawSegment(const Vec3& a, const Vec3& b, double r);
// Text centred line by line on the model-view origin, drawn with the stroke font scaled to the
// setting "altezzaTesto" (millimetres).
void GlPrintText3D(const std::wstring& text);
// Bitmap text at a raster position (10-point Helvetica bitmap font, Latin-1 characters; others show
// as '?'). GLUT is started on first use.
void GlPrintBitmapText(double x, double y, double z, const std::wstring& text);
// Starts GLUT once (its bitmap fonts end the process when used before).
void EnsureGlut();

// A software GL keeps every primitive sent since its last flush, binned by screen tile, until it
// draws them: a viewport of a thousand items held some 25 MB that way at the top of its frame. The
// drawings of many items tell what they send, in parts of at most GlPrimitivesPerFlush, and the
// GL is flushed whenever that many are waiting: it draws them and frees their bins. What it draws
// is the same: it draws the primitives in the order they were sent either way. Each flush costs
// the driver a pass of its drawing threads: at 4,096 a frame of 2,000 items took a third longer
// than unflushed; at 16,384 it takes no longer and holds some 6 MB more than at 4,096.
extern size_t GlPrimitivesPerFlush; // 16,384 (at least 1)
void GlSent(size_t primitives);
// Draws the line segments of the bound vertex arrays from point first to point end (two points a
// segment) in parts of at most GlPrimitivesPerFlush segments, each told to GlSent.
void GlDrawLinesInParts(size_t first, size_t end);

// A selection buffer and the names of its last pick, nearest first. Its megabyte is taken at the
// first pick (GlBeginSelect): a view that is only looked at never writes it.
struct GlSelectBuffer {
    static constexpr int kSize = 262144;
    std::vector<GLuint> buffer;
    std::vector<unsigned> names;
    int hits = 0;
    bool overflow = false;
};
void GlBeginSelect(GlSelectBuffer& s);
// Back to rendering; the names ordered nearest first. An overflowed buffer is logged and gives the
// records read completely.
void GlEndSelect(GlSelectBuffer& s);
