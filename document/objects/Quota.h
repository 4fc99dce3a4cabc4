#pragma once
// Quota: a dimension line measuring the distance between its two connection points, drawn in the
// plane of the viewport in which it was placed: two extension lines, the dimension line with thick
// ends, and the length as text. Its world matrix is always a pure translation.

#include "document/objects/Object.h"

#include <array>
#include <string>

// The part of a viewport a dimension line keeps: the view matrix (world to viewport coordinates)
// and its inverse.
struct QuotaViewport {
    Matrice view;
    Matrice viewInverse;
};

class Quota : public Object
{
  public:
    // Owns a new empty model; geometry kind 3.
    Quota();

    QuotaViewport viewport;
    // p0 first measured point, p1 first extension corner, p2/p3 the dimension line, p4 second
    // extension corner, p5 second measured point; in the object's own frame.
    std::array<Vec3, 6> points{};
    double offset = 0.5; // added to the larger end depth before it is cut to whole snap steps
    int ix = 1;          // last drag in viewport x: 0 below both ends, 1 between, 2 above
    int iy = 1;          // the same in viewport y
    int iz = 1;          // kept and saved; always 1

    // Recomputes the six points from the two ends (horizontal or vertical by ix/iy, keeping the
    // distance of the dimension line from the first extension corner). Throws std::out_of_range
    // with fewer than two connection points.
    void ComputeFromEnds();
    // Places the dimension line through the world point (x, y, z). True.
    bool SnapPoint(float x, float y, float z);
    // Moves end 0 or 1 onto the target's translation. True.
    bool AttachEnd(int end, const Matrice& target);
    // ComputeFromEnds for modes -1, 0 and 1; other modes do nothing. True.
    bool RecomputeFromEnds(int mode);
    // The drawing data of the six points in the model: vertices p0..p5, then the two thick-end
    // points; lineIndices: the first extension line, the dimension line, the second extension line
    // and the two thick ends (a tenth of the length each). True.
    bool BuildDisplayList();
    // The length text "%.3f" of |p2 - p3|.
    std::wstring LabelText() const;
    // The depth added to the larger end depth: floor(offset / step) x step with step = setting
    // "snapQuotaRaggio" / 1000; offset itself when the step is not positive.
    double SnappedOffset() const;

    bool SaveJoints(XmlNode* parent) override;
    DrawStyle GetDrawStyle() const override;
    btCollisionShape* CollisionShape() override { return nullptr; }

  protected:
    // Recomputes the points from the ends current in the pass; names no other object.
    PoseStep poseStep(int step, std::vector<Object*>& follow) override;

  private:
    Vec3 toView(const Vec3& p) const;
    Vec3 fromView(const Vec3& p) const;
};
