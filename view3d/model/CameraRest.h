#pragma once
// CameraRest: whether one viewport's camera is moving, and when its exact picture is due again.
// The view tells it, frame by frame, the frame's time and a digest of the viewport's camera. A
// camera that changes from one frame to the next within kRest of its last change is moving: its
// viewport may be drawn with the navigation picture (PictureDetail::Navigation). A single change
// (a standard view chosen, a zoom-all) is drawn exact at once. Once the camera has rested for
// kRest, the frame is exact again; ExactDueIn says how long the view has to wait before drawing it.

#include <chrono>
#include <cstdint>
#include <optional>

class CameraRest
{
  public:
    using Clock = std::chrono::steady_clock;
    // How long a camera must stay where it is before its exact picture is drawn again.
    static constexpr std::chrono::milliseconds kRest{150};

    // A frame drawn at now with the camera whose digest is camera: true when it shows the
    // navigation picture. The first frame, and a frame after the camera rested for kRest, are
    // exact.
    bool Frame(Clock::time_point now, uint64_t camera);
    // After a frame that showed the navigation picture: how long until the exact picture is due
    // (zero when it is due now); nothing after an exact frame.
    std::optional<Clock::duration> ExactDueIn(Clock::time_point now) const;
    // The frame begun by the last Frame has been drawn at now. A motion's rest counts from the end
    // of its last frame, not its start: frames slower than the rest (a large design on a busy
    // machine) would otherwise make every change of a motion its first, drawn exact.
    void Drawn(Clock::time_point now);

  private:
    bool m_known = false;   // a frame was seen
    uint64_t m_camera = 0;  // the camera of the last frame
    bool m_changed = false; // the camera changed at m_changedAt
    Clock::time_point m_changedAt{};
    bool m_navigation = false; // the last frame showed the navigation picture
    bool m_changing = false;   // the frame being drawn is one the camera changed for
};
