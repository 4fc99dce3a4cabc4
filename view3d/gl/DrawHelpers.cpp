// The small GL steps the drawings of the design's objects share (see DrawHelpers.h).
// Buffer objects (OpenGL 1.5) are called by name.
#define GL_GLEXT_PROTOTYPES
#include "view3d/gl/DrawHelpers.h"

#include "document/model/Model.h"
#include "document/objects/Object.h"
#include "view3d/gl/ModelDrawing.h"
#include "view3d/model/ObjectPaint.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace draw_helpers
{

// Sets up and carries out the small drawing steps through whatever GL context is current, keeping
// no data of its own. What these functions share is that context: current colour, front material,
// bound buffer, front face and matrix stack. A caller that starts flat drawing with beginFlat
// therefore has to end it with endFlat, and a buffer stays bound after bindBuffer or sendChanged.
// sendChanged falls back on bindBuffer when it cannot write a part, and drawModelAt holds a
// MirroredFront while the model is drawn.
void colour(const Vec4& c)
{
    glColor4d(c.x, c.y, c.z, c.w);
}

void white()
{
    glColor4d(1, 1, 1, 1);
}

void appendXyz(std::vector<GLfloat>& to, const Vec3& p)
{
    to.insert(to.end(), {static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z)});
}

void appendRgba(std::vector<GLfloat>& to, const Vec4& c)
{
    to.insert(to.end(), {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z),
                         static_cast<GLfloat>(c.w)});
}

void bindBuffer(GLenum target, GLuint& buffer, bool fill, std::initializer_list<std::pair<const void*, size_t>> parts)
{
    if (buffer == 0)
        glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    if (!fill)
        return;
    size_t total = 0;
    for (const auto& part : parts)
        total += part.second;
    // The store is made at its full size without data, then filled at running offsets: parts of 36
    // and 48 bytes give a store of 84, the first at 0, the second at 36.
    glBufferData(target, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    size_t at = 0;
    for (const auto& part : parts) {
        glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(part.second), part.first);
        at += part.second;
    }
}

void sendChanged(GLenum target, GLuint& buffer, std::pair<const void*, size_t> now,
                 std::pair<const void*, size_t> before, size_t unit)
{
    // Compared a block at a time from each end, then unit by unit within the block that differs.
    constexpr size_t kBlock = 4096;
    // A partial write needs a store of the same length and steps that land on unit bounds. Units
    // of 16 bytes divide a block of 4096; units of 12 leave 4 over, so the whole array is sent.
    if (buffer == 0 || !before.first || before.second != now.second || unit == 0 || now.second % unit != 0 ||
        kBlock % unit != 0) {
        bindBuffer(target, buffer, true, {now});
        return;
    }
    bindBuffer(target, buffer, false, {});
    const auto* a = static_cast<const unsigned char*>(now.first);
    const auto* b = static_cast<const unsigned char*>(before.first);
    size_t first = 0, end = now.second;
    while (first < end) {
        const size_t block = std::min(kBlock, end - first);
        if (std::memcmp(a + first, b + first, block) != 0)
            break;
        first += block;
    }
    if (first == end)
        return; // the same
    while (std::memcmp(a + first, b + first, unit) == 0)
        first += unit;
    // With 4-byte units, 10000 bytes and a change in bytes 5000 to 5003, first is 5000 here; one
    // equal block brings end to 5904, the unit steps bring it to 5004, and 4 bytes are written.
    while (end - first > kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0)
        end -= kBlock;
    // Ends without a bounds check because the unit at first is known to differ.
    while (std::memcmp(a + end - unit, b + end - unit, unit) == 0)
        end -= unit;
    glBufferSubData(target, static_cast<GLintptr>(first), static_cast<GLsizeiptr>(end - first), a + first);
}

MirroredFront::MirroredFront(bool mirrored) : m_mirrored(mirrored)
{
    if (m_mirrored)
        glFrontFace(GL_CW);
}

MirroredFront::~MirroredFront()
{
    if (m_mirrored)
        glFrontFace(GL_CCW);
}

void drawModelAt(Object& o, bool elongate, bool facesOnly)
{
    const MirroredFront front(MirroredFrame(o.world));
    glPushMatrix();
    glMultMatrixd(&o.world.m[0][0]);
    // Multiplied after the world matrix, so the stretch acts along the model's own Y before the
    // world places it.
    if (elongate && o.elongation != 1.0f)
        glScaled(1, o.elongation, 1);
    if (o.geometryKind != kGeometryModel)
        DrawModelImmediate(*o.model); // pipes and dimension lines rebuild their arrays
    else if (facesOnly)
        DrawModelFaces(*o.model);
    else
        DrawModel(*o.model);
    glPopMatrix();
}

Vec4 ownColour(const Model& m)
{
    if (!m.lineIndices.empty() && m.vertexIndices.empty())
        return Vec4(m.lineColor.x, m.lineColor.y, m.lineColor.z, 1);
    return Vec4(0.75, 0.75, 0.75, 1);
}

void beginFlat(const Vec4& c)
{
    const GLfloat emission[4] = {static_cast<GLfloat>(c.x), static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z), 1};
    const GLfloat diffuse[4] = {0, 0, 0, static_cast<GLfloat>(c.w)};
    // With colour material on, colours set by the model's drawing would overwrite the materials
    // set below.
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, diffuse);
}

void endFlat()
{
    const GLfloat black[4] = {0, 0, 0, 1};
    // Emission left in place would make later lit drawing glow in the flat colour.
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glDisable(GL_LIGHTING);
    white();
}

bool sameVec(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool sameMatrix(const Matrice& a, const Matrice& b)
{
    // Compares bytes, so 0.0 and -0.0 count as different.
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

Vec3 cameraBack(const GlViewport& vp)
{
    return Vec3(vp.camera.m[2][0], vp.camera.m[2][1], vp.camera.m[2][2]);
}

} // namespace draw_helpers
