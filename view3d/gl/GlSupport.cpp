/*
 * Holds the textures, display lists and shadow matrix that the views draw with, and the small
 * drawing, text and picking helpers built on them. InitOpenGL fills the GlStock that Gl() returns:
 * textures first, then the lists, because the ground list records a texture name while it is
 * compiled. The draw helpers then replay those lists under the caller's matrix. GlBeginSelect and
 * GlEndSelect bracket one picking pass, with the caller's drawing in between.
 */
#include "view3d/gl/GlSupport.h"

#include "core/Globals.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "view3d/model/TextureFile.h"
#include "view3d/model/ViewController.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

// Read only while PrepareContextState runs: a later change does not touch the light of a context
// already prepared.
int AmbientWhite = 0;
int DiffuseWhite = 1;

GlStock& Gl()
{
    static GlStock s;
    return s;
}

void PrepareContextState()
{
    const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_CULL_FACE);
    // Only the light is switched on here, not GL_LIGHTING: each drawing that wants light enables
    // lighting around itself.
    glEnable(GL_LIGHT0);
    // Ambient and diffuse follow the colour: the 3-D views light by the diffuse part (their
    // ambient light is black), the flat views by the ambient part (their diffuse light is black).
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, AmbientWhite ? white : black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, DiffuseWhite ? white : black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0);
    glMaterialfv(GL_FRONT, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    glEnable(GL_DEPTH_TEST);
    // LEQUAL rather than LESS, so that a second pass at the same depth, such as edges over their
    // own faces, still shows.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LINE_SMOOTH);
    // Items stretched along their axis keep unit normals, so their light does not change.
    glEnable(GL_NORMALIZE);
}

GLuint LoadTexture(const std::wstring& relativePath)
{
    WriteLog(L"Loading texture '{}'.", relativePath);
    TexturePicture pic;
    std::wstring why;
    if (!ReadTexturePicture(AppFolder() + relativePath, pic, why)) {
        WriteLog(L"Texture '{}' not loaded: {}.", relativePath, why);
        return 0;
    }
    // A depth other than 24 or 32 bits is uploaded as one grey byte per pixel.
    GLenum layout = GL_LUMINANCE;
    if (pic.bitsPerPixel == 24)
        layout = pic.rgb ? GL_RGB : GL_BGR;
    else if (pic.bitsPerPixel == 32)
        layout = GL_BGRA;
    // Errors left by earlier calls are drained first, so that the check after the upload speaks
    // for this texture alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are read without padding: a 24-bit row of 3 pixels is 9 bytes, which the default
    // alignment of 4 would step over as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, pic.width, pic.height, layout, GL_UNSIGNED_BYTE, pic.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

// Example with the light (-10, 10, 10): dot is 9.99, and the point (0, 1, 0) becomes (9.9, 0.09,
// -9.9, 9), which is (1.1, 0.01, -1.1) after the division by w. Here w is the light's height less
// the point's, so points must lie below the light.
void BuildShadowMatrix(double lx, double ly, double lz, double out[16])
{
    // M = (P . L) I - L P^T for the plane P = (0, 1, 0, -0.01) and the light L = (lx, ly, lz, 1),
    // stored column by column (the layout glMultMatrixd takes).
    const double P[4] = {0, 1, 0, -0.01};
    const double L[4] = {lx, ly, lz, 1};
    const double dot = P[0] * L[0] + P[1] * L[1] + P[2] * L[2] + P[3] * L[3];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            out[col * 4 + row] = (row == col ? dot : 0) - L[row] * P[col];
}

namespace
{
const GLfloat kShapeGrey[4] = {0.1f, 0.1f, 0.1f, 1};

// The arrow stands on the origin along +Y: a shaft of radius 1 up to y = 3, then a cone of radius
// 2 up to y = 5. ConnectionMarkerBox repeats these extents, so change both together.
void buildArrow()
{
    const double step = 6.28 / 8;
    glColor4fv(kShapeGrey);
    glEnable(GL_COLOR_MATERIAL);
    // Bottom disc facing down.
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, -1, 0);
    glVertex3d(0, 0, 0);
    for (int i = 8; i >= 0; --i)
        glVertex3d(std::cos(i * step), 0, std::sin(i * step));
    glEnd();
    // Shaft.
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= 8; ++i) {
        const double c = std::cos(i * step), s = std::sin(i * step);
        glNormal3d(c, 0, s);
        glVertex3d(c, 3, s);
        glVertex3d(c, 0, s);
    }
    glEnd();
    // Head base.
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, -1, 0);
    glVertex3d(0, 3, 0);
    for (int i = 8; i >= 0; --i)
        glVertex3d(2 * std::cos(i * step), 3, 2 * std::sin(i * step));
    glEnd();
    // Cone.
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, 1, 0);
    glVertex3d(0, 5, 0);
    for (int i = 0; i <= 8; ++i) {
        const double c = std::cos(i * step), s = std::sin(i * step);
        glNormal3d(c * 0.707, 0.707, s * 0.707);
        glVertex3d(2 * c, 3, 2 * s);
    }
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}

void buildMarker()
{
    glColor4fv(kShapeGrey);
    glEnable(GL_COLOR_MATERIAL);
    const double ring[5][3] = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, 1, 0);
    glVertex3d(0, 1, 0);
    for (int i = 0; i < 5; ++i)
        glVertex3dv(ring[i]);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, -1, 0);
    glVertex3d(0, -1, 0);
    // The ring is walked backwards for the lower half, so that its triangles also wind
    // counter-clockwise seen from outside and survive face culling.
    for (int i = 4; i >= 0; --i)
        glVertex3dv(ring[i]);
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}

void buildGround()
{
    // Read once, while the list is compiled: a later change of the setting does not reach the
    // slab, as InitOpenGL does not build it again.
    double P = PositiveSetting(L"dimensionePiano", 1.0f);
    // The list records the texture's name as it is now, so texLogo must be loaded before this
    // runs.
    glBindTexture(GL_TEXTURE_2D, Gl().texLogo);
    glBegin(GL_QUADS);
    // Top and bottom repeat the picture once per unit.
    glNormal3d(0, 1, 0);
    glTexCoord2d(-P, P), glVertex3d(-P, 0, P);
    glTexCoord2d(P, P), glVertex3d(P, 0, P);
    glTexCoord2d(P, -P), glVertex3d(P, 0, -P);
    glTexCoord2d(-P, -P), glVertex3d(-P, 0, -P);
    glNormal3d(0, -1, 0);
    glTexCoord2d(-P, -P), glVertex3d(-P, -1, -P);
    glTexCoord2d(P, -P), glVertex3d(P, -1, -P);
    glTexCoord2d(P, P), glVertex3d(P, -1, P);
    glTexCoord2d(-P, P), glVertex3d(-P, -1, P);
    // Sides span the picture once vertically.
    const double s[4][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (const auto& n : s) {
        // The outward direction turned by a quarter: n = (1, 0, 0) gives (0, 1), so that side lies
        // at x = P and runs from z = -P to z = P.
        const double ux = -n[2], uz = n[0]; // along the side
        glNormal3d(n[0], 0, n[2]);
        glTexCoord2d(0, 0), glVertex3d(P * (n[0] - ux), -1, P * (n[2] - uz));
        glTexCoord2d(1, 0), glVertex3d(P * (n[0] + ux), -1, P * (n[2] + uz));
        glTexCoord2d(1, 1), glVertex3d(P * (n[0] + ux), 0, P * (n[2] + uz));
        glTexCoord2d(0, 1), glVertex3d(P * (n[0] - ux), 0, P * (n[2] - uz));
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

// GL_COMPILE records the GL calls without drawing. Other code in build, such as reading a setting,
// runs this one time and is not replayed.
GLuint compile(void (*build)())
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    build();
    glEndList();
    return list;
}
} // namespace

// A texture that fails to load leaves its name at 0 and does not stop the rest; the result is true
// all the same.
bool InitOpenGL()
{
    GlStock& g = Gl();
    if (g.ready)
        return true;
    WriteLog(L"Inizializzazione OpenGL.");
    g.texReflection = LoadTexture(L"Data/Images/ReflectionMap.bmp");
    g.texLogo = LoadTexture(L"Data/Images/Logo.bmp");
    g.texWood = LoadTexture(L"Data/Images/Wood.bmp");
    g.texFire = LoadTexture(L"Data/Images/Fire.bmp");
    g.texMarble = LoadTexture(L"Data/Images/Marble1.bmp");
    WriteLog(L"Inizializzazione displaylist.");
    BuildShadowMatrix(-10, 10, 10, g.shadowMatrix);
    g.arrowList = compile(buildArrow);
    g.markerList = compile(buildMarker);
    g.groundList = compile(buildGround);
    WriteLog(L"Inizializzazione displaylist completata.");
    g.ready = true;
    WriteLog(L"Inizializzazione OpenGL completata.");
    return true;
}

size_t GlPrimitivesPerFlush = 16384;

namespace
{
size_t sentSinceFlush = 0; // primitives sent since GlSent last flushed (main thread only)
} // namespace

// The count restarts at zero and carries no excess: with the limit at 16,384, two calls of 10,000
// flush once, after the second.
void GlSent(size_t primitives)
{
    sentSinceFlush += primitives;
    if (sentSinceFlush >= GlPrimitivesPerFlush) {
        glFlush();
        sentSinceFlush = 0;
    }
}

void GlDrawLinesInParts(size_t first, size_t end)
{
    // Always an even number of points, so no segment is split between parts; the floor of 1 keeps
    // the loop advancing. With 16,384, the range 0 to 40,000 is drawn as 32,768 and then 7,232
    // points.
    const size_t partPoints = 2 * std::max<size_t>(GlPrimitivesPerFlush, 1);
    for (size_t part = first; part < end;) {
        const size_t points = std::min(partPoints, end - part);
        glDrawArrays(GL_LINES, static_cast<GLint>(part), static_cast<GLsizei>(points));
        GlSent(points / 2);
        part += points;
    }
}

void GlDrawMarker(const Vec3& p, double size)
{
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glScaled(size, size, size);
    glCallList(Gl().markerList);
    glPopMatrix();
}

void GlDrawSegment(const Vec3& a, const Vec3& b, double r)
{
    if (r <= 0) {
        // With r = 0 the line keeps the width the caller has set, which DrawModelEdges relies on;
        // a negative r leaves the width at 1 afterwards.
        if (r < 0)
            glLineWidth(static_cast<GLfloat>(-r));
        glBegin(GL_LINES);
        glVertex3d(b.x, b.y, b.z);
        glVertex3d(a.x, a.y, a.z);
        glEnd();
        if (r < 0)
            glLineWidth(1);
        return;
    }
    static GLUquadric* sphere = gluNewQuadric();
    static GLUquadric* cylinder = gluNewQuadric();
    const Vec3 v = a - b;
    const double length = Length(v);
    // Coinciding ends have no direction, and the division below would fail.
    if (length <= 0)
        return;
    const Vec3 d = v * (1.0 / length);
    // For d = (1, 0, 0) this gives yAxis (0, 1, 0) and xAxis (0, 0, -1), a right-handed frame
    // whose Z runs along the segment.
    Vec3 yAxis = Cross(d, Vec3(0, 0, -1));
    if (Length(yAxis) < 1e-9)
        yAxis = Vec3(0, 1, 0); // parallel to Z: any perpendicular will do
    yAxis = yAxis * (1.0 / Length(yAxis));
    Vec3 xAxis = Cross(yAxis, d);
    xAxis = xAxis * (1.0 / Length(xAxis));
    // Origin at b and Z towards a, because gluCylinder grows from the origin along +Z. The sphere
    // rounds off the b end only.
    const Matrice frame =
        Matrice::Set(xAxis.x, xAxis.y, xAxis.z, yAxis.x, yAxis.y, yAxis.z, d.x, d.y, d.z, b.x, b.y, b.z);
    glPushMatrix();
    glMultMatrixd(&frame.m[0][0]);
    gluSphere(sphere, r, 4, 4);
    gluCylinder(cylinder, r, r, length, 4, 4);
    glPopMatrix();
}

void EnsureGlut()
{
    static bool started = false;
    if (started)
        return;
    // A made-up command line, as glutInit insists on one; the guard above matters because freeglut
    // ends the process on a second glutInit.
    int argc = 1;
    char name[] = "Tovra3D";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    started = true;
}

void GlPrintBitmapText(double x, double y, double z, const std::wstring& text)
{
    EnsureGlut();
    // The raster position takes the current colour with it, so the colour must be set before the
    // call. When the point is clipped, none of the text appears.
    glRasterPos3d(x, y, z);
    for (wchar_t c : text)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, c > 0 && c < 256 ? static_cast<int>(c) : '?');
}

void GlPrintText3D(const std::wstring& wide)
{
    if (wide.empty())
        return;
    EnsureGlut();
    const std::string text = WideToUtf8(wide);
    // Stroke font metrics: every glyph is 119.05 units above the baseline at most.
    const double glyphHeight = 119.05;
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    // From millimetres to a scale on font units: a setting of 100 gives 0.1 / 119.05, and a line
    // pitch L of 0.11.
    const double s = ConfigVars().GetFloat(keys::kAltezzaTesto, 0) / 1000.0 / glyphHeight;
    const double L = s * 1.1 * glyphHeight;
    glPushMatrix();
    // Puts the first baseline so that the block is centred: one line starts at -L / 2, two lines
    // at 0 and -L.
    glTranslated(0, lines * L / 2 - L, 0);
    glScaled(s, s, s);
    size_t start = 0;
    // The comparison includes the end, so text ending in a line break gets an empty last line, as
    // counted in lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        double width = 0;
        for (unsigned char c : line)
            width += glutStrokeWidth(GLUT_STROKE_ROMAN, c);
        // Each stroke character moves the matrix on by its width; the push and pop bring it back
        // to the line's start.
        glPushMatrix();
        glTranslated(-width / 2, 0, 0);
        for (unsigned char c : line)
            glutStrokeCharacter(GLUT_STROKE_ROMAN, c);
        glPopMatrix();
        // The scale is already in the matrix, so the step is given in font units; a zero scale
        // must not be divided by.
        glTranslated(0, -L / (s > 0 ? s : 1), 0);
        start = end + 1;
    }
    glPopMatrix();
}

// The buffer has to be handed over before select mode starts, and the name stack works only in
// that mode. The pushed 0 gives later glLoadName calls an entry to replace.
void GlBeginSelect(GlSelectBuffer& s)
{
    s.buffer.resize(GlSelectBuffer::kSize);
    glSelectBuffer(GlSelectBuffer::kSize, s.buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    s.hits = 0;
}

void GlEndSelect(GlSelectBuffer& s)
{
    // Leaving select mode returns the hit count, or -1 on overflow, which therefore passes the
    // empty case and still has its records read.
    s.hits = glRenderMode(GL_RENDER);
    if (s.hits == 0) {
        s.names.clear();
        s.overflow = false;
        return;
    }
    s.names = NearestFirst(s.buffer.data(), GlSelectBuffer::kSize, s.hits, s.overflow);
    if (s.overflow)
        WriteLog(L"Pick: the selection buffer overflowed; {} hits read.", static_cast<int>(s.names.size()));
}
