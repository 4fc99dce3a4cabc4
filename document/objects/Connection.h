#pragma once
// Connection points of design objects and the joints between them.
//
// A Connection is a frame on an object's model where another object can be joined, with the
// catalogue's description of the point ("tipology", "diameter", "sex"). A Joint links two points of
// two objects and carries one matrix per side; the pose pass (Object::UpdatePoseFromJoints) follows
// joints to move joined objects together. Products below are in application order: "A then B"
// transforms a point by A first (ThenM(A, B)).

#include "core/Vars.h"
#include "core/maths/Geometry.h"

#include <cstdint>
#include <functional>

class Object;
class ObjectScene;
class XmlNode;
struct Joint;

// A then B: the matrix that takes a point through a first, then through b.
inline Matrice ThenM(const Matrice& a, const Matrice& b)
{
    return Matrice::Product(b, a);
}
// The position (row 3) and the axis (row 1) of a frame.
Vec3 FramePosition(const Matrice& m);
Vec3 FrameAxis(const Matrice& m);
// A point (w = 1) or a direction (w = 0) taken through m.
Vec3 TransformPoint(const Matrice& m, const Vec3& p);
Vec3 TransformDirection(const Matrice& m, const Vec3& d);

class Connection
{
  public:
    Matrice world;        // world matrix; row 1 the point's axis, row 3 its position
    Matrice local;        // frame relative to the owner object
    Matrice localInverse; // inverse of local
    int32_t flipped = 0;  // 1 once local has been turned by 180 degrees for an "XM"/"XF" point
    int32_t id = 0;       // number within the owner, from 1 (accessory: its group number, from 1)
    ObjectScene* scene = nullptr;
    Vars vars; // "tipology", "diameter" (mm, text), "sex" and further catalogue values
    Object* owner = nullptr;
    Joint* joint = nullptr;
    int32_t stamp = -1; // scene version of the last pose step that set world
    bool selected = false;
    int32_t writtenMark = 0; // 2 while a document is saved, once the joint has been written

    Connection() = default;
    // Takes local, localInverse, world, flipped, id, scene, owner and vars; the copy has no joint,
    // stamp -1, is not selected and has written mark 0.
    Connection(const Connection& source);
    Connection& operator=(const Connection&) = delete;
    // Deletes the point's joint (clearing the partner's side) so no partner keeps a stale pointer.
    ~Connection();

    // True when the point has a scene and its stamp equals the scene's version.
    bool IsStampCurrent() const;
    // stamp := the scene's version (nothing without a scene).
    void SetStampCurrent();
    // The other point of the joint, null without one.
    Connection* GetPartner() const;
    // The joint matrix of this point's side (matrix2 when it is the joint's second, else matrix1);
    // the identity without a joint.
    Matrice GetJointMatrix() const;

    // Scale of the point's marker: a quarter of the radius in metres (the "diameter" variable is in
    // millimetres), at least 0.01.
    double MarkerSize();

    // True when a may join b: b not null; a's "tipology" and "diameter" empty or equal to b's (text,
    // case-sensitive); a's "sex" not equal to b's when that is "M" or "F". Not symmetric. Missing
    // variables are added to both points with an empty value.
    static bool IsCompatible(Connection* a, Connection* b);
    // Deletes the joint when there is one, clearing the joint field of both its points.
    void DeleteJoint();
    // Deletes the joints of this point and of other, then makes a new joint (next serial, identity
    // matrices) with first := other, second := this.
    Joint* CreateJoint(Connection* other);

    // Joins a to b and moves a's object onto b (a flips once when both are "XM"/"XF"-compatible of
    // the same gender; a pipe's or dimension line's end is attached). Nothing when a is already
    // joined to b; b null only disconnects a. Compatibility is not tested; no collision test runs.
    static void Connect(Connection* a, Connection* b);
    // Moves c by (dx, dy, dz): the other side's joint matrix by (dx, dy, dz), c's own side's by
    // (dx, -dy, dz), c's world by (dx, dy, dz); then a pose pass from c, collision test and bounds.
    static void Move(Connection* c, float dx, float dy, float dz);
    // Turns c by angle degrees (step set: -10 or +10 by the angle's sign): through its joint when it
    // has one, else about its own axis through its position; then a pose pass from c, collision
    // test and bounds.
    static void Rotate(int step, Connection* c, float angle);
};

struct Joint {
    Connection* first = nullptr;
    Connection* second = nullptr;
    Matrice matrix1;    // the first point's side
    Matrice matrix2;    // the second point's side
    int32_t serial = 0; // from JointCounter()

    // The side matrix of point c (matrix2 when c is second, else matrix1).
    Matrice& SideMatrix(const Connection* c) { return c == second ? matrix2 : matrix1; }
    // Turns the joint about the Y axis: c's side by -angle, the other side by +angle (step set:
    // +-10 degrees); c.world := the other side's matrix then the partner's world.
    static void Rotate(Joint* j, Connection* c, float angle, int step);
};

// The process-wide joint counter (reset to 0 at start-up); each new joint takes counter + 1.
int32_t& JointCounter();

// What stopped the reading of joints: the bad joint's line and, when the joint names an item that
// is missing or a point (or accessory group) its item does not have, the item, the number and the
// item's count; kind Format for a joint that cannot be read at all; kind Number for a joint matrix
// that holds no such numbers (document/objects/PlacementNumbers.h), text then saying which and
// quoting it ("its matrix1 \"1,5 0 ...\" holds \"1,5\", which is not a number: ...").
struct JointReadProblem {
    enum class Kind { None, Format, MissingItem, PointOutside, GroupOutside, Number };
    Kind kind = Kind::None;
    int line = 0;
    int item = 0;
    int number = 0;
    int count = 0;
    std::wstring text;
};

// Finds the design object of a placed item by its id (the last item with that id); null when none.
using ObjectLookup = std::function<Object*(int placedItemId)>;

// Reads the children of "joints": each must be a "joint" with "object1"/"object2" = "%i,%i" naming
// existing items and connection points 1..count; each makes a joint with object1's point as first
// and reads "matrix1"/"matrix2". Stops at the first bad child with language text 856 and the
// child's line (the joints read before it stay) and returns false.
bool ReadJointsXml(const XmlNode* joints, const ObjectLookup& find, struct JointReadProblem* problem = nullptr);
// Reads the children of "accessories" in the same form, the numbers after the comma being group
// numbers 1..groups: makes the accessory connections and joins them (a dimension line's point is
// connected onto the accessory connection). Same failure rule.
bool ReadAccessoriesXml(const XmlNode* accessories, const ObjectLookup& find,
                        struct JointReadProblem* problem = nullptr);
// Clears the written marks of every connection point and accessory connection of the objects.
void ClearWrittenMarks(const std::vector<Object*>& objects);
