#pragma once
// The small GL steps the drawings of the design's objects share: the current colour, the flat
// (unshaded) material state, one object's model under its world matrix, the object's own colour,
// arrays of floats handed to the GL and the buffer objects that keep them, and the exact
// comparisons of the values a kept drawing is checked against.

#include "core/maths/Geometry.h"
#include "view3d/model/GlViewport.h"

#include <GL/gl.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

class Model;
class Object;

namespace draw_helpers
{

void colour(const Vec4& c);
void white();

// A point's x y z, a colour's r g b a, appended to an array the GL reads as floats.
void appendXyz(std::vector<GLfloat>& to, const Vec3& p);
void appendRgba(std::vector<GLfloat>& to, const Vec4& c);

// Binds buffer to target, made the first time; when fill, its contents become the parts (start,
// bytes) one after the other.
void bindBuffer(GLenum target, GLuint& buffer, bool fill, std::initializer_list<std::pair<const void*, size_t>> parts);

template <class T> std::pair<const void*, size_t> bytesOf(const std::vector<T>& v)
{
    return {v.data(), v.size() * sizeof(T)};
}

// Binds buffer to target (made the first time) holding now (bytes), where it held before (null:
// not known): when both are as long, only the range between the first and the last unit of
// bytes that differ is written, else all of it.
void sendChanged(GLenum target, GLuint& buffer, std::pair<const void*, size_t> now,
                 std::pair<const void*, size_t> before, size_t unit);
template <class T>
void sendChanged(GLenum target, GLuint& buffer, const std::vector<T>& now, const std::vector<T>* before)
{
    sendChanged(target, buffer, bytesOf(now), before ? bytesOf(*before) : std::pair<const void*, size_t>{nullptr, 0},
                sizeof(T));
}

// The model's drawing under the world matrix (scaled along Y by the elongation); only its faces
// when facesOnly (a catalogue model's lines then drawn by the caller). A mirrored world
// (MirroredFrame) draws with the faces' other winding as their front.
void drawModelAt(Object& o, bool elongate, bool facesOnly = false);

// While it lives, faces wound clockwise are the front ones when mirrored (then back to the
// counter-clockwise front): the faces of a model under a mirroring matrix.
class MirroredFront
{
  public:
    explicit MirroredFront(bool mirrored);
    ~MirroredFront();
    MirroredFront(const MirroredFront&) = delete;
    MirroredFront& operator=(const MirroredFront&) = delete;

  private:
    bool m_mirrored;
};

// The colour an object shows when nothing else is asked: the model's own colours for a solid with
// materials (set by its drawing), its line colour for a line drawing, a light grey for a mesh
// without colours.
Vec4 ownColour(const Model& m);

// Flat in c with its alpha, unshaded, whatever colours the model's drawing sets: the light adds
// nothing (diffuse black), the material emits c. endFlat puts the state back.
void beginFlat(const Vec4& c);
void endFlat();

// Bit for bit the same.
bool sameVec(const Vec3& a, const Vec3& b);
bool sameMatrix(const Matrice& a, const Matrice& b);

// The direction the viewport's camera looks away from (its back), in the world.
Vec3 cameraBack(const GlViewport& vp);

} // namespace draw_helpers
