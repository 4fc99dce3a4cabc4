#pragma once
// FramePictures: pictures of a view's frame kept in the GL from one frame to the next, so that a
// frame whose first viewports show nothing new starts from a copy instead of drawing them again.
// Each slot holds the whole window as it was at one point of a frame (colour, depth and stencil
// of the back buffer, in a framebuffer object of the window's size) together with the GL state
// the drawing had left there (GlStateRecord), under the key the caller gave it. Restoring a slot
// puts back both, so that what is drawn next meets the same pixels and the same state as when
// the frame was drawn in full. Colours and stencil are copied exactly; Mesa's software GL copies
// a depth through a floating-point number, which may move it by one unit of the 24-bit depth
// buffer each way (the cleared depth, 1, comes back exactly): drawing after a restore that tests depths
// against the restored ones (a mark in the scene, which the caller then draws in full) could
// tell; the frame, axes and rubber band test none.
// Needs framebuffer objects with blits (OpenGL 3.0, or the extension of that name): Supported()
// says whether the current context has them; without them nothing is kept and Keep and Restore
// answer false. The GL context must be current for every call but Has and Forget.

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The parts of the GL state that the design view's drawing sets and leaves for what comes after
// it: switches, current colour, normal and texture point, widths, depth, blending, polygon
// offset, materials and colour material, bound texture and buffer, texture environment and
// generation, the arrays switched on, matrices, viewport and scissor box.
struct GlStateRecord {
    std::vector<GLboolean> enabled; // per entry of the switches' list
    std::vector<GLboolean> clientArrays;
    GLfloat colour[4] = {}, normal[3] = {}, texPoint[4] = {};
    GLfloat lineWidth = 1, pointSize = 1, offsetFactor = 0, offsetUnits = 0;
    GLint shadeModel = 0, depthFunc = 0, blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    GLint materialFace = 0, materialMode = 0, texture2d = 0, arrayBuffer = 0, matrixMode = 0;
    GLint texEnvMode = 0, texGenS = 0, texGenT = 0, unpackAlignment = 4;
    GLboolean depthMask = GL_TRUE;
    GLfloat material[2][5][4] = {}; // front, back: ambient, diffuse, specular, emission, shininess
    GLdouble modelview[16] = {}, projection[16] = {};
    GLint viewport[4] = {}, scissor[4] = {};

    void Read();
    void Apply() const;
    // A digest of every part (FrameKey).
    uint64_t Digest() const;
    // True when every part but the scissor test's switch and box is the same as other's.
    bool SameApartFromScissor(const GlStateRecord& other) const;
};

class FramePictures
{
  public:
    static constexpr size_t kSlots = 4;

    FramePictures() = default;
    FramePictures(const FramePictures&) = delete;
    FramePictures& operator=(const FramePictures&) = delete;
    // Frees the framebuffers when the context is current (else they go with the context).
    ~FramePictures();

    // True when the current context can keep pictures (asked once per process).
    static bool Supported();
    // True when slot holds a picture kept under key.
    bool Has(size_t slot, uint64_t key) const;
    // Copies the back buffer's lower-left width x height pixels (colours, and with depths also
    // depth and stencil) and the GL state into slot under key; false (the slot emptied) when the
    // GL could not.
    bool Keep(size_t slot, uint64_t key, int width, int height, bool depths);
    // As Keep, for a back buffer that differs from the picture slot from holds (kept of this
    // frame, of the same size, with depths when they are asked for) only inside rects (x y width
    // height of the window, from its lower left): that picture is copied, then the back buffer's
    // pixels inside rects. A copy between two kept pictures costs the software GL much less than
    // one from the window's back buffer. Without such a picture in from, the same as Keep.
    bool KeepChanged(size_t slot, size_t from, uint64_t key, int width, int height, bool depths,
                     const std::vector<std::array<int, 4>>& rects);
    // As Keep, for a back buffer that holds what clear (a glClear of the whole window with every
    // bit written: colour, depth and stencil values) left there everywhere but inside rects: the
    // picture is cleared the same way, then the back buffer's pixels inside rects are copied.
    struct Clear {
        GLfloat colour[4] = {};
        GLdouble depth = 1;
        GLint stencil = 0;
    };
    bool KeepCleared(size_t slot, uint64_t key, int width, int height, bool depths, const Clear& clear,
                     const std::vector<std::array<int, 4>>& rects);
    // Copies the slot's picture into the back buffer (colours, and with depths also depth and
    // stencil, which the slot must hold) and sets the state it holds; false (nothing changed)
    // when the slot is empty, holds no depths that were asked for, or the copy failed. Without
    // depths, what the back buffer held of them stays: for a frame that draws nothing more that
    // tests or writes depths. With depthsWithin (x y width height of the window, from its lower
    // left), depth and stencil are copied only inside that rectangle: for a frame whose drawing
    // after the picture tests depths there alone, and that keeps no picture of the depths after it.
    bool Restore(size_t slot, bool depths, const int* depthsWithin = nullptr);
    // Copies the back buffer's pixels inside rect (x y width height of the window, from its lower
    // left) into the picture slot holds (colours, and depth and stencil when it holds them), which
    // then stands under key; the GL state it holds stays. For a frame that drew again only that
    // part of what the picture shows. False (the slot emptied) when the slot is empty or the copy
    // failed.
    bool KeepPart(size_t slot, uint64_t key, const int* rect);
    // Copies the pixels inside rect from the picture slot from holds into the one slot holds
    // (colours, and depth and stencil when slot holds them, which from must then hold too), which
    // then stands under key; the GL state it holds stays. For a part that is the same in both
    // pictures: a copy between two kept pictures costs the software GL much less than one from the
    // window's back buffer. False (every slot emptied) when either slot is empty or the copy failed.
    bool CopyPart(size_t from, size_t slot, uint64_t key, const int* rect);
    // The GL state slot holds, null when it is empty.
    const GlStateRecord* StateOf(size_t slot) const;
    // Empties every slot (their framebuffers are kept for the next pictures).
    void Forget();

  private:
    struct Slot {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        int width = 0, height = 0;
        bool valid = false;
        bool depths = false; // depth and stencil kept too
        uint64_t key = 0;
        GlStateRecord state;
    };
    // The slot's framebuffer for pictures of width x height, with room for depth and stencil when
    // depths; false (the slot released) when the GL could not make it.
    bool prepare(Slot& slot, int width, int height, bool depths);
    void release(Slot& slot);
    // Copies the part rect of the picture in readFramebuffer (0: the window's back buffer) into
    // slot s, with depths when s holds them, and gives s the key; false (every picture forgotten)
    // when the GL refused the copy.
    bool copyPartInto(Slot& s, GLuint readFramebuffer, uint64_t key, const int* rect);
    // Copies the back buffer's pixels inside rects into slot s's framebuffer (depth and stencil
    // too with depths); false when the GL refused a copy.
    static bool copyRectsFromBack(const Slot& s, bool depths, const std::vector<std::array<int, 4>>& rects);
    // Keeps a picture in slot: its framebuffer prepared and the GL state recorded, then fill()
    // draws the picture into it (true when the GL took every copy); false (every picture forgotten)
    // when the framebuffer could not be made or a copy was refused.
    template <typename Fill> bool keepWith(size_t slot, uint64_t key, int width, int height, bool depths, Fill fill);
    std::array<Slot, kSlots> m_slots;
    bool m_failed = false; // the GL refused a copy once: nothing more is kept
};
