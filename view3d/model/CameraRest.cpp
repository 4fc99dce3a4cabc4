#include "view3d/model/CameraRest.h"

#include <algorithm>

bool CameraRest::Frame(Clock::time_point now, uint64_t camera)
{
    const bool recent = m_changed && now - m_changedAt < kRest;
    m_changing = m_known && camera != m_camera;
    if (m_changing) {
        // A change soon after the last one: the camera is moving. The first change of a motion is
        // drawn exact, since nothing says more will follow.
        m_navigation = recent;
        m_changed = true;
        m_changedAt = now;
    } else {
        // The same camera: the navigation picture stays until the camera has rested.
        m_navigation = m_navigation && recent;
    }
    m_known = true;
    m_camera = camera;
    return m_navigation;
}

void CameraRest::Drawn(Clock::time_point now)
{
    if (m_changing)
        m_changedAt = now;
    m_changing = false;
}

std::optional<CameraRest::Clock::duration> CameraRest::ExactDueIn(Clock::time_point now) const
{
    if (!m_navigation)
        return std::nullopt;
    return std::max(Clock::duration::zero(), m_changedAt + kRest - now);
}
