#pragma once
// Which edges of a model an outline shows seen from a point. The outline draws the sharp edges
// (border edges, and edges whose corners take different normals) whatever their faces, and the
// edges between a face turned towards the eye and one turned away (the silhouette). A sharp edge
// both of whose faces turn their back to the eye usually lies behind faces turned towards it: the
// drawing tests such an edge against what its faces cover (DepthCover) before it leaves it out.

#include "core/maths/Geometry.h"
#include "document/model/Model.h"

#include <vector>

// Which planes of the model clearly turn their back to the eye (1), as the GL culls faces: seen
// from eye (model coordinates) in a perspective view, along the direction towards the viewer back
// (model coordinates) in a parallel one. A plane seen nearly edge on (at an angle whose sine is
// below a thousandth) is not counted as turned away.
void PlanesTurnedAway(const Model& model, bool perspective, const Vec3& eye, const Vec3& back, std::vector<char>& away);

enum class EdgeSeen {
    Drawn,    // a sharp edge or an edge of the silhouette
    Unseen,   // not sharp, between two faces both turned towards the eye or both away
    BackEdge, // sharp, both its faces clearly turned away: drawn unless found hidden
};

// How the outline treats edge e: facing[p] tells whether the eye lies in front of plane p (the
// outline's own test, which picks the silhouette); away[p] whether plane p clearly turns its back
// to the eye (PlanesTurnedAway), or away is empty when no edge is to be called a back edge.
// Inline: the outlines ask it of every edge of every outlined object.
inline EdgeSeen SeenEdge(const Edge& e, const std::vector<char>& facing, const std::vector<char>& away)
{
    const int planes = static_cast<int>(facing.size());
    const bool twoFaces = e.face1Plane >= 0 && e.face1Plane < planes && e.face2Plane >= 0 && e.face2Plane < planes;
    if (e.sharp) {
        if (twoFaces && static_cast<int>(away.size()) == planes && away[e.face1Plane] && away[e.face2Plane])
            return EdgeSeen::BackEdge;
        return EdgeSeen::Drawn;
    }
    return twoFaces && facing[e.face1Plane] != facing[e.face2Plane] ? EdgeSeen::Drawn : EdgeSeen::Unseen;
}
