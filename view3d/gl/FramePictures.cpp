// Framebuffer objects (OpenGL 3.0) are called by name.
#define GL_GLEXT_PROTOTYPES
#include "view3d/gl/FramePictures.h"

#include "view3d/gl/ModelDrawing.h"
#include "view3d/model/FrameKey.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The switches the drawing turns on and off.
constexpr GLenum kSwitches[] = {
    GL_LIGHTING,      GL_COLOR_MATERIAL,      GL_DEPTH_TEST,          GL_TEXTURE_2D,           GL_TEXTURE_GEN_S,
    GL_TEXTURE_GEN_T, GL_LINE_SMOOTH,         GL_POINT_SMOOTH,        GL_POLYGON_SMOOTH,       GL_BLEND,
    GL_SCISSOR_TEST,  GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_POINT, GL_NORMALIZE,
    GL_LIGHT0,        GL_CULL_FACE,           GL_ALPHA_TEST,          GL_STENCIL_TEST,         GL_LINE_STIPPLE,
    GL_FOG,
};
// Read stores one answer per entry in this order and Apply matches them by position, so both must
// go through the same list.
constexpr GLenum kClientArrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
// The order is that of the second index of GlStateRecord::material. Shininess is a single number:
// it fills the first of its four floats and the others stay 0. The loops in Read and Apply count
// to 5 and the array is sized to match, so a new part needs all three changed.
constexpr GLenum kMaterialParts[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION, GL_SHININESS};
constexpr GLenum kFaces[] = {GL_FRONT, GL_BACK};

void setSwitch(GLenum which, bool on)
{
    if (on)
        glEnable(which);
    else
        glDisable(which);
}
} // namespace

// Asks the GL for each value and overwrites the record, so one record can serve picture after
// picture. Whatever is not asked for here is not put back by Apply.
void GlStateRecord::Read()
{
    // Emptied first, since the answers are appended: a second Read would otherwise leave the old
    // ones at the front, where Apply looks.
    enabled.clear();
    for (GLenum s : kSwitches)
        enabled.push_back(glIsEnabled(s));
    clientArrays.clear();
    for (GLenum a : kClientArrays)
        clientArrays.push_back(glIsEnabled(a));
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texPoint);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offsetUnits);
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &materialFace);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &materialMode);
    for (int f = 0; f < 2; ++f)
        for (int p = 0; p < 5; ++p)
            glGetMaterialfv(kFaces[f], kMaterialParts[p], material[f][p]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2d);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &texEnvMode);
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &texGenS);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &texGenT);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
}

void GlStateRecord::Apply() const
{
    // Colour material off while the materials are set: switched on again below, it takes the
    // current colour, as it had while it was on.
    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(static_cast<GLenum>(materialFace), static_cast<GLenum>(materialMode));
    for (int f = 0; f < 2; ++f)
        for (int p = 0; p < 5; ++p)
            glMaterialfv(kFaces[f], kMaterialParts[p], material[f][p]);
    // Has to come before the switches below, which may turn colour material on: from that moment
    // the tracked material parts take the current colour.
    glColor4fv(colour);
    glNormal3fv(normal);
    glTexCoord4fv(texPoint);
    // A record that was never read has empty lists, and the bound on their size then leaves these
    // switches alone.
    for (size_t i = 0; i < enabled.size() && i < std::size(kSwitches); ++i)
        setSwitch(kSwitches[i], enabled[i] != GL_FALSE);
    for (size_t i = 0; i < clientArrays.size() && i < std::size(kClientArrays); ++i)
        if (clientArrays[i])
            glEnableClientState(kClientArrays[i]);
        else
            glDisableClientState(kClientArrays[i]);
    glLineWidth(lineWidth);
    glPointSize(pointSize);
    glPolygonOffset(offsetFactor, offsetUnits);
    glShadeModel(static_cast<GLenum>(shadeModel));
    glDepthFunc(static_cast<GLenum>(depthFunc));
    glDepthMask(depthMask);
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                        static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2d));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texEnvMode);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, texGenS);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, texGenT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    // glLoadMatrixd writes to the stack the matrix mode selects, so both matrices are loaded first
    // and the recorded mode is chosen last.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelview);
    glMatrixMode(static_cast<GLenum>(matrixMode));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
}

// Adds the fields one by one, as the lists keep their contents outside the record and its raw
// bytes would not show them. SameApartFromScissor relies on this value, so a field added to the
// record but not here could differ without being noticed.
uint64_t GlStateRecord::Digest() const
{
    FrameKey key;
    key.AddBytes(enabled.data(), enabled.size()).AddBytes(clientArrays.data(), clientArrays.size());
    key.AddBytes(colour, sizeof colour).AddBytes(normal, sizeof normal).AddBytes(texPoint, sizeof texPoint);
    key.Add(lineWidth).Add(pointSize).Add(offsetFactor).Add(offsetUnits).Add(shadeModel).Add(depthFunc);
    key.Add(blendSrcRgb).Add(blendDstRgb).Add(blendSrcAlpha).Add(blendDstAlpha).Add(materialFace).Add(materialMode);
    key.Add(texture2d).Add(arrayBuffer).Add(matrixMode).Add(texEnvMode).Add(texGenS).Add(texGenT);
    key.Add(unpackAlignment).Add(depthMask);
    key.AddBytes(material, sizeof material).AddBytes(modelview, sizeof modelview);
    key.AddBytes(projection, sizeof projection).AddBytes(viewport, sizeof viewport).AddBytes(scissor, sizeof scissor);
    return key.Value();
}

bool GlStateRecord::SameApartFromScissor(const GlStateRecord& other) const
{
    // Guards the index into other's list below, and tells a record that was never read from one
    // that was.
    if (enabled.size() != other.enabled.size())
        return false;
    // Works on a copy that is given other's scissor switch and box, so that whatever still differs
    // in the digests lies elsewhere.
    GlStateRecord like = *this;
    const size_t scissorTest = static_cast<size_t>(std::find(std::begin(kSwitches), std::end(kSwitches), GL_SCISSOR_TEST) -
                                                   std::begin(kSwitches));
    if (scissorTest < like.enabled.size())
        like.enabled[scissorTest] = other.enabled[scissorTest];
    std::copy(std::begin(other.scissor), std::end(other.scissor), like.scissor);
    return like.Digest() == other.Digest();
}

FramePictures::~FramePictures()
{
    if (!GlContextCurrent())
        return;
    for (Slot& s : m_slots)
        release(s);
}

bool FramePictures::Supported()
{
    // The first call settles the answer for the rest of the process, so it has to be made with a
    // context current. The version text is expected to begin with its major number: "3.1" reads as
    // 3 and is enough, while "2.1" goes on to look for the extension.
    static const bool supported = [] {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        int major = 0;
        if (version && std::sscanf(version, "%d", &major) == 1 && major >= 3)
            return true;
        const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return extensions && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
    }();
    return supported;
}

bool FramePictures::Has(size_t slot, uint64_t key) const
{
    // The valid flag has to be tested as well as the key, because Forget leaves the old key in the
    // slot.
    return slot < kSlots && m_slots[slot].valid && m_slots[slot].key == key;
}

void FramePictures::Forget()
{
    for (Slot& s : m_slots)
        s.valid = false;
}

void FramePictures::release(Slot& s)
{
    if (s.framebuffer)
        glDeleteFramebuffers(1, &s.framebuffer);
    if (s.colour)
        glDeleteRenderbuffers(1, &s.colour);
    if (s.depth)
        glDeleteRenderbuffers(1, &s.depth);
    // Back to a fresh slot: the deleted names become 0, so a second release deletes nothing, and
    // the size no longer matches a picture.
    s = Slot();
}

bool FramePictures::prepare(Slot& s, int width, int height, bool depths)
{
    // A slot kept without depths takes no room for them (the GL fills each buffer it makes): it is
    // given it when first kept with them.
    const bool made = s.framebuffer && s.width == width && s.height == height;
    // A framebuffer that has a depth buffer also serves a picture without depths; Slot::depths,
    // set by keepWith, tells what the picture itself holds.
    if (made && (s.depth || !depths))
        return true;
    // Another size means starting over: the old depth buffer goes too, even when the new picture
    // asks for none.
    if (!made) {
        release(s);
        glGenFramebuffers(1, &s.framebuffer);
        glGenRenderbuffers(1, &s.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    }
    // s.depth is 0 whenever this is reached, either just released or not made so far, so no
    // earlier buffer is lost by overwriting its name.
    if (depths) {
        // The window's depth buffer has 24 bits and a stencil of 8 (GlView asks for them): a blit
        // of depth and stencil needs the same format on both sides.
        glGenRenderbuffers(1, &s.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    if (!made)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    if (depths)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        release(s);
        return false;
    }
    // Recorded after the completeness check, so that the size stands for a framebuffer that can be
    // used.
    s.width = width;
    s.height = height;
    return true;
}

namespace
{
// The part of rect (x y width height) within a width x height picture, as x0 y0 x1 y1; false
// when nothing of it is.
bool partWithin(const int* rect, int width, int height, int box[4])
{
    // Both corners are clamped, not the size. In a 100 x 80 picture, x -5, y 10, width 20, height
    // 30 becomes 0, 10, 15, 40; a rectangle starting at x 120 gets 100 for both x values and
    // counts as empty.
    box[0] = std::clamp(rect[0], 0, width);
    box[1] = std::clamp(rect[1], 0, height);
    box[2] = std::clamp(rect[0] + rect[2], 0, width);
    box[3] = std::clamp(rect[1] + rect[3], 0, height);
    return box[2] > box[0] && box[3] > box[1];
}

// Runs copy (blits between the bound read and draw framebuffers) with the scissor test off, which
// would cut a blit; false when the GL refused it.
template <typename Copy> bool blitting(Copy copy)
{
    // Errors left by earlier drawing are cleared first, so that the check at the end speaks of
    // this copy alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    copy();
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    return glGetError() == GL_NO_ERROR;
}

// One copy of the whole rectangle between the bound read and draw framebuffers (depth and stencil
// only within depthsWithin, x y width height, when given); false when the GL refused it.
bool blit(int width, int height, bool depths, const int* depthsWithin = nullptr)
{
    return blitting([&] {
        // With a rectangle for the depths the work takes two blits: colours over the whole
        // picture, then depth and stencil inside the rectangle. If nothing of the rectangle lies
        // within the picture, the second is left out and the copy still counts as done.
        const bool whole = depths && !depthsWithin;
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height,
                          GL_COLOR_BUFFER_BIT | (whole ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0), GL_NEAREST);
        int b[4];
        if (depths && depthsWithin && partWithin(depthsWithin, width, height, b))
            glBlitFramebuffer(b[0], b[1], b[2], b[3], b[0], b[1], b[2], b[3], GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                              GL_NEAREST);
    });
}
} // namespace

template <typename Fill>
bool FramePictures::keepWith(size_t slot, uint64_t key, int width, int height, bool depths, Fill fill)
{
    Slot& s = m_slots[slot];
    // Emptied before anything can fail, so that a picture half written over is not found under its
    // old key.
    s.valid = false;
    if (!prepare(s, width, height, depths)) {
        m_failed = true;
        return false;
    }
    // prepare changes framebuffer and renderbuffer bindings, which the record does not hold, so
    // this still reads the state the drawing left. It has to come before fill, which changes state
    // while it works.
    s.state.Read();
    const bool copied = fill(s);
    // Done before the result is looked at, so that drawing goes to the window again after a
    // refused copy too.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!copied) {
        m_failed = true;
        return false;
    }
    // Taken from what was asked for, not from whether a depth buffer exists: one made for an
    // earlier picture would still hold that picture's depths.
    s.depths = depths;
    s.key = key;
    s.valid = true;
    return true;
}

bool FramePictures::Keep(size_t slot, uint64_t key, int width, int height, bool depths)
{
    if (slot >= kSlots || m_failed || width <= 0 || height <= 0 || !Supported())
        return false;
    return keepWith(slot, key, width, height, depths, [&](const Slot& s) {
        // Framebuffer 0 is the window's own; its back buffer is the one the frame has been drawn
        // into.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
        return blit(width, height, depths);
    });
}

bool FramePictures::KeepChanged(size_t slot, size_t from, uint64_t key, int width, int height, bool depths,
                                const std::vector<std::array<int, 4>>& rects)
{
    // The same slot for both is refused: keepWith empties its target before the copy, and the blit
    // would read and write one framebuffer.
    if (slot >= kSlots || from >= kSlots || from == slot || m_failed || width <= 0 || height <= 0 || !Supported())
        return false;
    const Slot& in = m_slots[from];
    // Checks size and depths but not the key of the picture in from: that it belongs to this frame
    // is for the caller to ensure, since pixels outside rects are taken from it unseen.
    if (!in.valid || in.width != width || in.height != height || (depths && !in.depths))
        return Keep(slot, key, width, height, depths);
    return keepWith(slot, key, width, height, depths, [&](const Slot& s) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, in.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
        // The order matters: the whole older picture goes in first, then the changed rectangles
        // over it. The other way round, the old pixels would cover the new ones.
        return blit(width, height, depths) && copyRectsFromBack(s, depths, rects);
    });
}

bool FramePictures::KeepCleared(size_t slot, uint64_t key, int width, int height, bool depths, const Clear& clear,
                                const std::vector<std::array<int, 4>>& rects)
{
    if (slot >= kSlots || m_failed || width <= 0 || height <= 0 || !Supported())
        return false;
    return keepWith(slot, key, width, height, depths, [&](const Slot& s) {
        // Cleared as the window was, every bit written, whatever the state the drawing left.
        GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}, depthMask = GL_TRUE;
        // The masks are read as signed numbers, where -1 has every bit set; the cast back to
        // GLuint further down gives the same bits again.
        GLint stencilMask = -1, stencilBackMask = -1, stencilClear = 0;
        GLfloat colourClear[4] = {};
        GLdouble depthClear = 1;
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &stencilBackMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colourClear);
        glGetDoublev(GL_DEPTH_CLEAR_VALUE, &depthClear);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClear);
        // glClear obeys the scissor box, which would leave part of the picture with its former
        // contents.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        // Sets the mask for front and back faces together, which is why the two were read
        // separately and are put back separately.
        glStencilMask(~0u);
        glClearColor(clear.colour[0], clear.colour[1], clear.colour[2], clear.colour[3]);
        glClearDepth(clear.depth);
        glClearStencil(clear.stencil);
        glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        // Without depths the slot's depth buffer, if it has one, keeps old values; the slot is
        // then marked as holding none, so Restore refuses to hand them out.
        glClear(GL_COLOR_BUFFER_BIT | (depths ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
        // These masks and clear values have to be put back by hand: apart from the depth mask they
        // are not part of GlStateRecord, and the drawing that follows in the window still counts
        // on them.
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        glDepthMask(depthMask);
        glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilMask));
        glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(stencilBackMask));
        glClearColor(colourClear[0], colourClear[1], colourClear[2], colourClear[3]);
        glClearDepth(depthClear);
        glClearStencil(stencilClear);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        return copyRectsFromBack(s, depths, rects);
    });
}

bool FramePictures::copyRectsFromBack(const Slot& s, bool depths, const std::vector<std::array<int, 4>>& rects)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
    bool copied = true;
    // Rectangles that overlap copy the same pixels twice, which changes nothing, and those outside
    // the picture are passed over. After a refused copy the remaining ones are skipped; an empty
    // list succeeds.
    for (const std::array<int, 4>& rect : rects) {
        int b[4];
        if (copied && partWithin(rect.data(), s.width, s.height, b))
            copied = blitting([&] {
                glBlitFramebuffer(b[0], b[1], b[2], b[3], b[0], b[1], b[2], b[3],
                                  GL_COLOR_BUFFER_BIT | (depths ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0),
                                  GL_NEAREST);
            });
    }
    return copied;
}

bool FramePictures::KeepPart(size_t slot, uint64_t key, const int* rect)
{
    if (slot >= kSlots || !m_slots[slot].valid || m_failed)
        return false;
    // Framebuffer 0 makes the window's back buffer the source.
    return copyPartInto(m_slots[slot], 0, key, rect);
}

bool FramePictures::CopyPart(size_t from, size_t slot, uint64_t key, const int* rect)
{
    if (from >= kSlots || slot >= kSlots || from == slot || !m_slots[from].valid || !m_slots[slot].valid ||
        m_failed)
        return false;
    const Slot& in = m_slots[from];
    Slot& s = m_slots[slot];
    // Equal sizes let one rectangle name the same pixels in both pictures. Depths in from that
    // slot does not hold are no obstacle; they are simply not copied.
    if ((s.depths && !in.depths) || in.width != s.width || in.height != s.height)
        return false;
    return copyPartInto(s, in.framebuffer, key, rect);
}

bool FramePictures::copyPartInto(Slot& s, GLuint readFramebuffer, uint64_t key, const int* rect)
{
    int b[4];
    bool copied = true;
    // When nothing of rect lies within the picture there is nothing to copy, yet the slot still
    // takes the new key below: its pixels are then taken to be right for it already.
    if (partWithin(rect, s.width, s.height, b)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
        // GL_BACK names a buffer of the window and is an error for a framebuffer object, which
        // reads from its first colour attachment unless told otherwise.
        if (readFramebuffer == 0)
            glReadBuffer(GL_BACK);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
        copied = blitting([&] {
            glBlitFramebuffer(b[0], b[1], b[2], b[3], b[0], b[1], b[2], b[3],
                              GL_COLOR_BUFFER_BIT | (s.depths ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0),
                              GL_NEAREST);
        });
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!copied) {
        m_failed = true;
        // The target may hold a mixture of old and new pixels by now, so its picture must not be
        // found again under the old key.
        Forget();
        return false;
    }
    s.key = key;
    return true;
}

const GlStateRecord* FramePictures::StateOf(size_t slot) const
{
    // Points into the slot itself: the next picture kept there rewrites the record, so the pointer
    // is for use at once, not for holding across a Keep.
    return slot < kSlots && m_slots[slot].valid ? &m_slots[slot].state : nullptr;
}

bool FramePictures::Restore(size_t slot, bool depths, const int* depthsWithin)
{
    // A picture without depths can still be restored when the caller asks for colours alone.
    if (slot >= kSlots || !m_slots[slot].valid || m_failed || (depths && !m_slots[slot].depths))
        return false;
    Slot& s = m_slots[slot];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    const bool copied = blit(s.width, s.height, depths, depthsWithin);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!copied) {
        m_failed = true;
        Forget();
        return false;
    }
    // Comes after the copy has succeeded, so that a refused one leaves the recorded state
    // unapplied and the caller can draw the frame in full.
    s.state.Apply();
    // A frame drawn in full starts with a clear, which makes the software GL settle how it draws
    // what follows: without one, smoothed lines drawn without blending could come out as their
    // whole smoothing band (the axes' mark some pixels wide, after an item was dragged). A clear of
    // no pixel at all (a scissor box of nothing) settles it the same way.
    GLint box[4] = {};
    // Read after Apply, so the box and switch put back below are those recorded with the picture,
    // and the state ends as it was when the picture was kept.
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
    return true;
}
