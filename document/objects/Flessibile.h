#pragma once
// Flessibile: a flexible (optionally corrugated) pipe drawn as a tube along a quadratic clamped
// B-spline through its control points. Its ends follow the connection points they are joined to
// and the curve between them bends; the pipe builds its own model (the tube mesh).
//
// The pipe's frame is based on its start: after a reshape world equals connection point 0's world
// matrix, point 0's local frame is the identity and control point 0 lies at the origin.

#include "document/objects/Object.h"

#include <memory>
#include <vector>

class btCompoundShape;
class btConvexPointCloudShape;
class btVector3;

// Knots of the clamped uniform quadratic B-spline over n + 1 control points: n + 4 integers,
// 0 for i <= 2, i - 2 for 3 <= i <= n, n - 1 for i > n.
std::vector<int> BSplineKnots(int n);
// Cox-de Boor basis N(i, k, t) in single precision; a term with a zero denominator is left out.
float BSplineBasis(int i, int k, const std::vector<int>& knots, float t);
// C(t) = sum of N(i, 3, t) * P[i], i = 0..n.
Vec3 BSplinePoint(const std::vector<Vec3>& ctrl, const std::vector<int>& knots, int n, float t);
// m samples (m >= 2) of the curve through ctrl[0..n]: t from 0 by (n - 1) / (m - 1); the last
// sample is ctrl[n] exactly. Two control points (n = 1) give their straight segment, one gives
// that point.
std::vector<Vec3> BSplineSample(int n, const std::vector<Vec3>& ctrl, int m);

// Ring directions and points per tube sample.
constexpr int kTubeSides = 8;

// How often a pipe has been entered in the current pose pass (shared by all pipes).
int& FlexPassVisits();

class Flessibile : public Object
{
  public:
    // Owns a new empty model; geometry kind 1.
    Flessibile();
    // Takes its collision object out of the world before its hulls go (the rest as ~Object).
    ~Flessibile() override;

    std::vector<Vec3> points;     // control points in the pipe's frame
    std::vector<Vec3> centreline; // samples of the last mesh build
    float outerDiameter = 0;      // mm: EXT_DIAMETER x 1000, set by every mesh build
    Vec4 colour{1, 1, 1, 1};      // tube colour of the last mesh build (from "COLOR")

    // Samples the curve, sets the model's box to the control points' box and rebuilds the tube
    // (model vertices: kTubeSides ring points per sample; normals; triangles of the quad strips).
    // An unattended run draws no tube: there the tube is left to Model::LoadGeometry, which
    // whatever draws the model or walks its vertices calls first; so it is while the pipe's scene
    // is read (ObjectScene::tubesWait). False without control points.
    // Throws std::out_of_range with fewer than two connection points.
    bool BuildMesh();
    // Re-derives the end frames from the curve (mode 1: the end only; -1, 0: both, and re-bases the
    // pipe on its start), then rebuilds the tube (BuildMesh). Other modes do nothing.
    void Reshape(int mode);
    // After control point index changed (-1: all): the matching reshape, then a pose pass,
    // collision test and bounds.
    void PointsChanged(int index);
    // Puts end 0 or 1 onto the target frame (called when a pipe end is connected).
    static void AttachEnd(Flessibile* pipe, int end, const Matrice& target);
    // Moves control point index to target (pipe frame); held ends stay, the points next to held
    // ends slide along the end axis keeping at least 0.1 from the end.
    static void MovePoint(Flessibile* pipe, int index, const Vec3& target);

    DrawStyle GetDrawStyle() const override;
    btCollisionShape* CollisionShape() override;

  protected:
    // Follows the ends current in the pass, or carries the partners of both ends along.
    PoseStep poseStep(int step, std::vector<Object*>& follow) override;

  private:
    // The tube's rings around the centreline, the first and last turned to the end directions
    // axis0 and axis1, into model's vertices, normals and triangles.
    void makeTube(Model& into, const Vec3& axis0, const Vec3& axis1, double r, double ri) const;
    // Reshape without the tube: the end frames (and the pipe's frame) only.
    void reframe(int mode);
    // The mesh changed: the hulls go (the collision world lets go of them first) and are made
    // again by CollisionShape when it is next asked for.
    void dropCollisionShape();
    void buildCollisionShape();
    bool m_shapeStale = true;
    std::unique_ptr<btCompoundShape> m_shape;
    // The tube's ring points in collision units, held once: each segment's hull is the convex hull
    // of the sixteen points of its two rings, which lie next to each other here.
    std::vector<btVector3> m_hullPoints;
    // The segments' hulls, one block for the whole pipe.
    std::unique_ptr<btConvexPointCloudShape[]> m_segments;
    int m_segmentCount = 0;
};
