// A viewport's camera is moving while it changes from frame to frame less than 150 ms apart: those
// frames may show the navigation picture. The first change of a motion, a single jump and any
// frame after the camera has rested 150 ms are exact; after a navigation frame the exact picture
// is due when 150 ms have passed since the camera's last change, and not before.

#include "view3d/model/CameraRest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using Clock = CameraRest::Clock;

struct Step {
    int ms;          // the frame's time
    uint64_t camera; // its camera
    bool navigation; // the picture expected
    int dueInMs;     // when the exact picture is due after it; -1: not waited for
    int drawMs = 0;  // how long the frame takes to draw
};

struct RestCase {
    const char* name;
    std::vector<Step> frames;
};

class CameraRestFrames : public ::testing::TestWithParam<RestCase>
{
};

TEST_P(CameraRestFrames, NavigationWhileTheCameraMovesExactOnceItRests)
{
    CameraRest rest;
    const Clock::time_point start{};
    for (const Step& s : GetParam().frames) {
        SCOPED_TRACE(std::to_string(s.ms) + " ms");
        const Clock::time_point now = start + std::chrono::milliseconds(s.ms);
        EXPECT_EQ(rest.Frame(now, s.camera), s.navigation);
        const std::optional<Clock::duration> due = rest.ExactDueIn(now);
        if (s.dueInMs < 0) {
            EXPECT_FALSE(due.has_value());
        } else {
            ASSERT_TRUE(due.has_value());
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*due).count(), s.dueInMs);
        }
        rest.Drawn(now + std::chrono::milliseconds(s.drawMs));
    }
}

const RestCase kCases[] = {
    {"AStillCameraIsAlwaysExact", {{0, 7, false, -1}, {10, 7, false, -1}, {500, 7, false, -1}}},
    {"ASingleJumpIsExactAtOnce", {{0, 1, false, -1}, {400, 2, false, -1}, {410, 2, false, -1}, {900, 2, false, -1}}},
    {"ADragShowsTheNavigationPictureFromItsSecondFrame",
     {{0, 1, false, -1}, {100, 2, false, -1}, {120, 3, true, 150}, {140, 4, true, 150}, {160, 5, true, 150}}},
    // Frames of the same camera within the rest (a repaint, a kept picture shown again) keep the
    // navigation picture and the time the exact one is due.
    {"ARepaintBeforeTheRestKeepsTheNavigationPicture",
     {{0, 1, false, -1}, {10, 2, false, -1}, {30, 3, true, 150}, {100, 3, true, 80}, {179, 3, true, 1}}},
    {"TheFrameAfterTheRestIsExact",
     {{0, 1, false, -1}, {10, 2, false, -1}, {30, 3, true, 150}, {180, 3, false, -1}, {200, 3, false, -1}}},
    // Slow steps (a key pressed every 200 ms) never move the camera fast enough.
    {"StepsFartherApartThanTheRestAreEachExact",
     {{0, 1, false, -1}, {200, 2, false, -1}, {400, 3, false, -1}, {600, 4, false, -1}}},
    // A new motion after the rest starts exact again.
    {"AMotionAfterTheRestStartsExact",
     {{0, 1, false, -1},
      {10, 2, false, -1},
      {20, 3, true, 150},
      {300, 3, false, -1},
      {310, 4, false, -1},
      {330, 5, true, 150}}},
    // A motion that goes on longer than the rest stays in the navigation picture.
    {"ALongMotionStaysInTheNavigationPicture",
     {{0, 1, false, -1}, {100, 2, false, -1}, {200, 3, true, 150}, {300, 4, true, 150}, {440, 5, true, 150},
      {589, 5, true, 1}, {590, 5, false, -1}}},
    // Frames slower than the rest, each begun as the last one ends: the rest counts from the end
    // of the last frame that changed the camera, so the motion is one, and it rests 150 ms after
    // its last frame was drawn.
    {"AMotionOfFramesSlowerThanTheRestIsOne",
     {{0, 1, false, -1, 300},
      {300, 2, false, -1, 300},
      {600, 3, true, 150, 300},
      {900, 4, true, 150, 300},
      {1200, 4, true, 150, 300},
      {1500, 4, false, -1, 300}}},
};

INSTANTIATE_TEST_SUITE_P(Frames, CameraRestFrames, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

} // namespace
