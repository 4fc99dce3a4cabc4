#pragma once
// Object: the 3-D design object of one placed catalogue item: its world matrix, its model, its
// connection points and accessory connections, its variables and display flags. The pose pass
// (UpdatePoseFromJoints) carries joined objects along when one of them changes.
//
// Drawing belongs to the 3-D view; GetDrawStyle tells it which of the drawing cases applies and in
// which colour, so the choice is decided (and tested) here.

#include "core/SharedVars.h"
#include "core/Vars.h"
#include "core/maths/Geometry.h"
#include "document/objects/Connection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class Model;
class ObjectScene;

// A number of an "object" element (its position, rotation, matrix, stretch, height, flags, a
// connection's frame, a point of a pipe or dimension line) that is not read whole as every number
// of a file is: what() says which child and quotes its text as it stands ("its elongation \"3,5\"
// is not a number: ..."), for the log; element and text name the file's element and the text it
// holds (the point's, for a point of a list) for a sentence in the program's language.
struct PlacementNumberError : std::invalid_argument {
    PlacementNumberError(const std::string& what, std::wstring elementName, std::wstring heldText)
        : std::invalid_argument(what), element(std::move(elementName)), text(std::move(heldText))
    {
    }
    std::wstring element; // "elongation", "matrix", "points"
    std::wstring text;    // "3,5"
};
class XmlNode;
class btCollisionObject;
class btCollisionShape;

// Connection points per object and accessory connections per group that the pose pass can track.
constexpr int kMaxConnections = 16;

enum class DrawCase {
    None,     // nothing is drawn (no model)
    Hidden,   // translucent, colour (0, 0, 0.5, 0.3)
    Selected, // lit in the selection colour
    Collided, // lit in the collision colour
    Defined,  // lit and textured, no colour of its own
    Outlined, // as Defined, then the outline in blue
};

struct DrawStyle {
    DrawCase drawCase = DrawCase::None;
    Vec4 colour{1, 1, 1, 1};
};

// Geometry kinds.
constexpr int kGeometryModel = 0;
constexpr int kGeometryFlexible = 1;
constexpr int kGeometryQuote = 3;

class Object
{
  public:
    Object();
    // Deletes every joint of its points (clearing both ends), every accessory connection with its
    // partner's accessory connection, and its collision object. A shared model is not deleted, a
    // model of its own is.
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Matrice world;
    Matrice inverseWorld;
    int32_t placedItemId = 0;
    int32_t geometryKind = kGeometryModel;
    ObjectScene* scene = nullptr;
    float appliedElongation = 1.0f; // the elongation already applied to the connection points
    float elongation = 1.0f;
    float height = 0.0f;
    // The catalogue connection points in catalogue order, at most kMaxConnections. Joints point to
    // them: points are added through AddConnection, which keeps the joints when the storage moves
    // (the item's build reserves the catalogue's count first, so it does not move then).
    std::vector<Connection> connections;
    // One group per connection point; group g holds the accessory connections made at point g.
    std::vector<std::vector<Connection*>> accessoryGroups;
    // The catalogue item's variables, shared with the other items made from the same read of it
    // until one of them is given values of its own.
    SharedVars vars;
    Model* model = nullptr;
    // Made when the scene first places the object in its collision world (an unattended run, which
    // never tests collisions, makes none).
    std::unique_ptr<btCollisionObject> collisionObject;
    int32_t stamp = -1;
    uint32_t passOrder = 0;
    bool hidden = false;
    bool collided = false;
    bool defined = false;
    bool selected = false;

    // Appends the element "object" (pose, flags, elongation, height, pipe or dimension-line data,
    // variables, connection points) under parent. Always true.
    virtual bool SaveXml(XmlNode* parent);
    // One "joint" element per joined connection point (marks both points written). True.
    virtual bool SaveJoints(XmlNode* parent);
    // One "joint" element per joined accessory connection not written yet. True.
    virtual bool SaveAccessoryJoints(XmlNode* parent);
    // The pose pass from this object (see the .cpp). False when the object has no scene.
    bool UpdatePoseFromJoints();
    // The drawing case and colour.
    virtual DrawStyle GetDrawStyle() const;
    // The shape the collision world uses for this object in its current state (collision units),
    // null when it has none.
    virtual btCollisionShape* CollisionShape();

    // Applies a saved "object" element (the child of the placed item's element parent) to this
    // object, whose variables, model and catalogue connection points are in place. False, with a
    // log line and language text 856, when "object" is missing, the pipe's or dimension line's
    // connections are missing or malformed, its points are not a point list (a '(' without its
    // ')'), or the file holds more "connection" children than the object has connection points.
    // Throws PlacementNumberError when a child that is there holds no number where one is read, a
    // point of a pipe or dimension line is not three numbers read whole ("its control point 2
    // \"1,5 0 0\" holds \"1,5\", ..."), or a stretch is negative (a child that is not there keeps
    // the object's value), and std::invalid_argument when a pipe's points cannot make its curve.
    bool LoadXml(const XmlNode* parent);

    // Appends a catalogue connection point (id = its number from 1, owner and scene set, one
    // accessory group added). False
    // when the object already has kMaxConnections points.
    bool AddConnection(const Connection& point);
    // A new accessory connection in group g (0-based) copying connection point g: id g + 1, owner
    // this object. Null when g is out of range or the group already holds kMaxConnections members.
    Connection* AddAccessoryConnection(int g);

    // Starts a pose pass from this object, then the collision test and the bounds.
    void Update();
    // Keeps the rotation of world and puts the origin at (x, y, z); then as Update.
    void SetPosition(float x, float y, float z);
    // Turns world by angle degrees about (ax, ay, az) through connection point 0 (or the origin);
    // step set: -10 or +10 degrees by the angle's sign. No pose pass.
    void Rotate(float angle, float ax, float ay, float az, int step);
    // Rotates the root connection point (the joined point whose partner's owner was posed first).
    void FindRootConnection(float angle, int step);
    // True for this object itself or an owner of a partner of one of its connection points.
    bool IsJoinedTo(const Object* other) const;
    int CountJoinedConnections() const;
    // Scale along local Y; a two-point object moves its end points with it. Then as Update.
    void SetElongation(float e);
    // Moves the first accessory connection of group 0 vertically from the old to the new height.
    void SetHeight(float h);
    // Row 3 of the other side's joint matrix of the last joined accessory connection of an
    // "ACCESSORY" owner; outputs unchanged when there is none.
    void GetAccessoryJointPos(float& x, float& y, float& z);
    void MoveAccessoryJoints(float dx, float dy, float dz);
    // Grows (min, max) by the object in world coordinates.
    static void GrowBounds(const Object* object, Vec3& min, Vec3& max);

    // OBJ_TYPE of the variables (read with Vars::GetText: a missing one is added empty).
    std::wstring ObjType();

  protected:
    // An object that owns a model of its own, new and empty (a pipe, a dimension line: each builds
    // its own drawing data), with geometry kind geometry. The model goes with the object.
    explicit Object(int32_t geometry);
    // The drawing cases every kind shares, in this order: no model (None), hidden, selected (lit
    // in the colour of the setting selectedColourKey) and, where showsCollision, collided. False
    // when none applies: the object is at rest and the caller sets its own case.
    bool sharedDrawStyle(DrawStyle& style, const wchar_t* selectedColourKey, bool showsCollision) const;
    // Takes the collision object out of the scene's world (derived classes call it before their
    // own collision shapes go).
    void unregisterCollision();
    // scene version + 1, pass counter := 1 (nothing without a scene).
    void beginPass();
    // Collision test and bounds of the scene.
    void refreshScene();
    // What one step of an object's turn in a pose pass did.
    enum class PoseStep {
        Failed, // the object has no scene: nothing was done
        Done,   // the object's turn is over
        More,   // the object has a further step, once the objects it named have had their turn
    };
    // Step `step` (0 first) of this object's turn in a pose pass. Appends, in order, the objects
    // whose turn comes before the object's next step (the owners of the partners it moved).
    // UpdatePoseFromJoints calls it; derived objects that pose differently supply their own.
    virtual PoseStep poseStep(int step, std::vector<Object*>& follow);
    // The points of the list that are not current get their world matrix from the object's; their
    // partners' world matrices follow, and the partners' owners are appended to follow.
    void spreadThrough(const std::vector<Connection*>& points, std::vector<Object*>& follow);
    int indexOf(const Connection* c) const;

  private:
    std::unique_ptr<Model> m_ownModel;                  // set by the owning constructor; model points to it
    std::unique_ptr<btCollisionShape> m_stretchedShape; // hull scaled in Y by elongation
    std::vector<double> m_stretchedPoints;
    float m_stretchedFor = 1.0f;
    const Model* m_stretchedModel = nullptr;
};

// Control points as "x y z; " each, with seventeen significant digits (every bit of a double is kept;
// the point-list reader reads it back).
std::wstring PointsToText(const std::vector<Vec3>& points);

// Whether the scene version matches (a connection point is "current").
inline bool IsCurrent(const Connection& c)
{
    return c.IsStampCurrent();
}
