/*
 * Keeps a placed object's frame with the frames of its connection and accessory points, and
 * carries a pose through the joints to the objects joined to it. A change to world or to a point's
 * local frame spreads through Update, which raises scene->version, lets UpdatePoseFromJoints walk
 * the joints and then has the scene redo collisions and bounds. An object or point whose stamp
 * equals the scene's version is done in that pass. Saving and loading go through an "object"
 * element, and loading refuses numbers it cannot read.
 */
#include "document/objects/Object.h"

#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Xml.h"
#include "core/texts/FormatErrorInDocument.h"
#include "document/model/Model.h"
#include "document/objects/Flessibile.h"
#include "document/objects/ObjectScene.h"
#include "document/objects/PlacementNumbers.h"
#include "document/objects/Quota.h"

#include <btBulletCollisionCommon.h>
#include <libxml/tree.h>

#include <initializer_list>

#include <algorithm>
#include <cmath>
#include <fmt/xchar.h>
#include <stdexcept>

namespace
{

// OBJ_TYPE without adding it when missing (for const readers; "" when missing), valid until the
// object's variables change.
const std::wstring& objTypeOf(const Object* object)
{
    // One text for every look-up: a literal would make a text per name compared (a heap block
    // each, since it is too long to be kept inline), and the bounds of a scene look up every item.
    static const std::wstring kObjType = L"OBJ_TYPE";
    // Static as well, because the function returns a reference, which would dangle with a local
    // text.
    static const std::wstring kNone;
    const std::wstring* type = object->vars.Read().FindNoCase(kObjType);
    return type ? *type : kNone;
}

// With a step the size of the angle is dropped and its sign picks the turn: -3 gives -10, while 3
// and 0 both give 10.
float steppedAngle(float angle, int step)
{
    if (!step)
        return angle;
    return angle < 0 ? -10.0f : 10.0f;
}

// The sixteen values run row by row with the translation in the last row, so values[12] to
// values[14] land in m[3][0] to m[3][2], where frameOf puts a position too.
Matrice matrixFromValues(const double values[16])
{
    Matrice m;
    std::copy(values, values + 16, &m.m[0][0]);
    return m;
}

// The frame of a quaternion rotation placed at position.
Matrice frameOf(const Vec4& q, const Vec3& position)
{
    Matrice m = Matrice::FromQuaternion(q);
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    return m;
}

int lineOf(const XmlNode* node)
{
    return static_cast<int>(XmlLineNo(node));
}

// The placement's numbers (document/objects/PlacementNumbers.h): a child that is there holds its
// numbers or refuses the file at this item, the caller naming the file, the item and its line, with
// the child's text quoted as it stands; a child that is not there keeps what the object has.
// element and text: the file's element and the text it holds, as PlacementNumberError keeps them.
[[noreturn]] void refusePlacement(const std::wstring& what, const std::wstring& why, const std::wstring& element,
                                  const std::wstring& text)
{
    throw PlacementNumberError(WideToUtf8(L"its " + what + L" " + why), element, text);
}

bool readPlacementNumbers(const XmlNode* element, const wchar_t* name, double* out, int count,
                          const std::wstring& what)
{
    std::wstring why;
    const PlacementRead read = ReadPlacementNumbers(element, name, out, count, why);
    if (read == PlacementRead::Refused)
        refusePlacement(what, why, name, XmlNode::GetChildText(element, name));
    return read == PlacementRead::Read;
}

bool readPlacementNumber(const XmlNode* element, const wchar_t* name, double& out)
{
    std::wstring why;
    const PlacementRead read = ReadPlacementNumber(element, name, out, why);
    if (read == PlacementRead::Refused)
        refusePlacement(name, why, name, XmlNode::GetChildText(element, name));
    return read == PlacementRead::Read;
}

bool readPlacementWhole(const XmlNode* element, const wchar_t* name, int& out)
{
    std::wstring why;
    const PlacementRead read = ReadPlacementWhole(element, name, out, why);
    if (read == PlacementRead::Refused)
        refusePlacement(name, why, name, XmlNode::GetChildText(element, name));
    return read == PlacementRead::Read;
}

bool readPosition(const XmlNode* element, Vec3& out, const std::wstring& what)
{
    // Read into a local array first, so out changes only once all three numbers were read.
    double v[3];
    if (!readPlacementNumbers(element, L"position", v, 3, what))
        return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool readOrientation(const XmlNode* element, Vec4& out, const std::wstring& what)
{
    double v[4];
    if (!readPlacementNumbers(element, L"orientation", v, 4, what))
        return false;
    out = Vec4(v[0], v[1], v[2], v[3]);
    return true;
}

// Reports a fault in the element structure and gives false, so that LoadXml can return the call
// itself. Numbers that cannot be read take the other way out, the exception of refusePlacement.
bool loadError(const XmlNode* node, const std::wstring& why)
{
    WriteLog(L"ERROR - Object::LoadXml, line {}: {}", lineOf(node), why);
    ShowErrorById(txt::FormatErrorInDocument, lineOf(node));
    return false;
}

// The "connection" element children of connections, in order.
std::vector<XmlNode*> connectionChildren(const XmlNode* connections)
{
    std::vector<XmlNode*> out;
    for (XmlNode* c = XmlNode::FirstChild(connections); c; c = XmlNode::Next(c))
        if (XmlNode::IsElement(c) && XmlNode::GetName(c) == L"connection")
            out.push_back(c);
    return out;
}

// Writes the frame twice, as position with quaternion (x, y, z, w, the order readOrientation
// takes) and as the full matrix. LoadXml prefers the matrix for an object and for a dimension
// line's points, but uses position and orientation for a pipe's points.
void writeFrame(XmlNode* element, const Matrice& m)
{
    auto joined = [](std::initializer_list<double> values) {
        std::wstring text;
        for (double v : values) {
            if (!text.empty())
                text += L' ';
            AppendDoubleG(text, v, 15);
        }
        return text;
    };
    XmlNode::AddChildText(element, "position", joined({m.m[3][0], m.m[3][1], m.m[3][2]}));
    const Vec4 q = m.ToQuaternion();
    XmlNode::AddChildText(element, "orientation", joined({q.x, q.y, q.z, q.w}));
    XmlNode::AddChildMatrix(element, "matrix", &m.m[0][0]);
}

// c must have a joint, as its two matrices are read from there. An end without an owner is written
// as item 0; point 2 of item 7 becomes "7,2".
void writeJoint(XmlNode* parent, Connection* c, Connection* p)
{
    XmlNode* joint = XmlNode::AddChildUtf8(parent, "joint", nullptr);
    if (!joint)
        return;
    // "item,point" as "%i,%i" writes it.
    auto pair = [](int item, int point) {
        std::string text = std::to_string(item);
        text += ',';
        text += std::to_string(point);
        return text;
    };
    XmlNode::SetAttribute(joint, "object1", pair(c->owner ? c->owner->placedItemId : 0, c->id).c_str());
    XmlNode::SetAttribute(joint, "object2", pair(p->owner ? p->owner->placedItemId : 0, p->id).c_str());
    XmlNode::AddChildMatrix(joint, "matrix1", &c->joint->matrix1.m[0][0]);
    XmlNode::AddChildMatrix(joint, "matrix2", &c->joint->matrix2.m[0][0]);
}

} // namespace

std::wstring PointsToText(const std::vector<Vec3>& points)
{
    // Seventeen significant digits: a saved and reloaded point keeps every bit of its double.
    std::wstring text;
    // The point (1, 2.5, 0) becomes "1 2.5 0; ", and the separator stays after the last point too.
    for (const Vec3& p : points)
        text += fmt::format(L"{:.17g} {:.17g} {:.17g}; ", p.x, p.y, p.z);
    return text;
}

Object::Object() = default;

Object::Object(int32_t geometry) : Object()
{
    m_ownModel = std::make_unique<Model>();
    model = m_ownModel.get();
    geometryKind = geometry;
}

// The collision world keeps a bare pointer to the object, so it has to let go before
// collisionObject is destroyed. A broadphase handle shows that the object is in the world; Bullet
// clears it on removal, so a second call does nothing.
void Object::unregisterCollision()
{
    if (scene && collisionObject && collisionObject->getBroadphaseHandle() && scene->collisionWorld)
        scene->collisionWorld->removeCollisionObject(collisionObject.get());
}

// Joints go first, while the points at both their ends still exist. An accessory point of another
// object that was joined to one of ours is removed from its group and deleted with its joint; an
// ordinary connection point at the other end is in no group and stays.
Object::~Object()
{
    unregisterCollision();
    for (Connection& c : connections)
        c.DeleteJoint();
    for (auto& group : accessoryGroups) {
        for (Connection* c : group) {
            // The partner is reached through the joint, so it has to be fetched before the joint
            // is deleted.
            Connection* partner = c->GetPartner();
            c->DeleteJoint();
            // A partner belonging to this object is left alone here: it may sit in the very group
            // being walked, and the loop below deletes it anyway.
            if (partner && partner->owner && partner->owner != this) {
                for (auto& other : partner->owner->accessoryGroups) {
                    auto it = std::find(other.begin(), other.end(), partner);
                    if (it != other.end()) {
                        other.erase(it);
                        delete partner;
                        break;
                    }
                }
            }
        }
    }
    for (auto& group : accessoryGroups)
        for (Connection* c : group)
            delete c;
    accessoryGroups.clear();
}

std::wstring Object::ObjType()
{
    return vars.GetText(keys::kObjType);
}

// Appends a copy of point and an empty accessory group, so that accessoryGroups[i] goes with
// connections[i]. Ids start at 1. Growing the store moves the points, so a Connection pointer held
// from before the call may no longer be valid.
bool Object::AddConnection(const Connection& point)
{
    if (connections.size() >= static_cast<size_t>(kMaxConnections)) {
        WriteLog(L"ERROR - Object::AddConnection, item {} ({}): more than {} connection points", placedItemId,
                 vars.GetText(keys::kName), kMaxConnections);
        return false;
    }
    if (connections.size() == connections.capacity()) {
        // A larger store: the points are copied (a copy has no joint), then each joint moves to
        // the point's new place, so the old points' ends leave it be.
        std::vector<Connection> moved;
        // Room for the old points and the new one: neither the loop nor the emplace_back after the
        // swap may reallocate, or the joints would point at places already left. With 4 points, 5
        // are reserved.
        moved.reserve(connections.size() + 1);
        for (Connection& old : connections) {
            Connection& now = moved.emplace_back(old);
            if (Joint* joint = old.joint) {
                if (joint->first == &old)
                    joint->first = &now;
                if (joint->second == &old)
                    joint->second = &now;
                now.joint = joint;
                old.joint = nullptr;
            }
            now.stamp = old.stamp;
            now.selected = old.selected;
            now.writtenMark = old.writtenMark;
        }
        connections.swap(moved);
    }
    connections.emplace_back(point);
    Connection& c = connections.back();
    c.id = static_cast<int32_t>(connections.size());
    c.owner = this;
    c.scene = scene;
    accessoryGroups.emplace_back();
    return true;
}

// Makes a further point at the place of connection g (counted from 0), with the id of that
// connection, g + 1. It lives on the heap, so its address holds while the group grows; the object
// owns it and deletes it in its destructor. Null for an index out of range or a full group.
Connection* Object::AddAccessoryConnection(int g)
{
    if (g < 0 || g >= static_cast<int>(connections.size()) || g >= static_cast<int>(accessoryGroups.size()))
        return nullptr;
    if (accessoryGroups[g].size() >= static_cast<size_t>(kMaxConnections)) {
        WriteLog(L"ERROR - Object::AddAccessoryConnection, item {}: group {} already holds {} members", placedItemId,
                 g + 1, kMaxConnections);
        return nullptr;
    }
    const Connection& source = connections[g];
    auto* c = new Connection;
    c->local = source.local;
    c->localInverse = source.localInverse;
    c->world = ThenM(c->local, world);
    c->vars = source.vars;
    c->id = g + 1;
    c->owner = this;
    c->scene = scene;
    accessoryGroups[g].push_back(c);
    return c;
}

// Raising the version makes the stamps of the last pass stale at once, without visiting the
// objects. The counter restarts at 1, which becomes the passOrder of the object the pass starts
// from.
void Object::beginPass()
{
    if (!scene)
        return;
    ++scene->version;
    scene->passCounter = 1;
}

void Object::refreshScene()
{
    if (!scene)
        return;
    scene->TestCollisions();
    scene->UpdateBounds();
}

int Object::indexOf(const Connection* c) const
{
    for (size_t i = 0; i < connections.size(); ++i)
        if (&connections[i] == c)
            return static_cast<int>(i);
    return -1;
}

// Places each point not yet current from the object's world, then its partner through the joint,
// and names the partner's owner as next to visit. That owner finds its stamped point and derives
// its own frame from it. Points already current are skipped, as the pose arrived through them, so
// the walk does not turn back. Needs a scene, which poseStep checks first.
void Object::spreadThrough(const std::vector<Connection*>& points, std::vector<Object*>& follow)
{
    for (Connection* c : points) {
        if (c->IsStampCurrent())
            continue;
        c->stamp = scene->version;
        c->world = ThenM(c->local, world);
        if (Connection* p = c->GetPartner()) {
            if (p->scene)
                p->stamp = p->scene->version;
            p->world = ThenM(c->GetJointMatrix(), c->world);
            if (p->owner)
                follow.push_back(p->owner);
        }
    }
}

// Step 0 takes the frame from the points the pass has reached: world is the point's inverse local
// frame followed by its world frame. The object that starts the pass normally has no such point
// and keeps its world. With several current points the last one decides. The early return on a
// current stamp ends the walk in closed loops of joined objects.
Object::PoseStep Object::poseStep(int step, std::vector<Object*>& follow)
{
    if (!scene)
        return PoseStep::Failed;
    if (step == 0) {
        if (stamp == scene->version)
            return PoseStep::Done; // already posed in this pass
        passOrder = static_cast<uint32_t>(scene->passCounter++);
        stamp = scene->version;
        for (Connection& c : connections)
            if (c.IsStampCurrent())
                world = ThenM(c.localInverse, c.world);
        // Runs after the connections, so a current accessory point overrides the frame they gave.
        for (auto& group : accessoryGroups) {
            for (Connection* c : group) {
                if (!c->IsStampCurrent())
                    continue;
                world = ThenM(c->localInverse, c->world);
                if (Connection* p = c->GetPartner())
                    if (p->scene)
                        p->stamp = p->scene->version;
                break;
            }
        }
        inverseWorld = world.InverseRigid();
        std::vector<Connection*> points;
        points.reserve(connections.size());
        for (Connection& c : connections)
            points.push_back(&c);
        spreadThrough(points, follow);
        return accessoryGroups.empty() ? PoseStep::Done : PoseStep::More;
    }
    // Step g + 1 spreads through accessory group g, after the objects reached before have had
    // their turn (their passes may have made some of its members current).
    const size_t g = static_cast<size_t>(step - 1);
    if (g >= accessoryGroups.size())
        return PoseStep::Done;
    const std::vector<Connection*> members = accessoryGroups[g];
    spreadThrough(members, follow);
    // With two groups, step 0 and step 1 answer More and step 2, which handles group 1, answers
    // Done.
    return g + 1 < accessoryGroups.size() ? PoseStep::More : PoseStep::Done;
}

// Spreads this object's world to the objects reachable through joints. A pass must have been
// opened by beginPass, otherwise the stamps still count as current and nothing moves. The result
// is false when this object's own step fails; failures further along the chain are ignored.
bool Object::UpdatePoseFromJoints()
{
    // The turns are taken depth first, as calls from object to object would take them: an object
    // named by a step has its whole turn (and the turns of the objects it names) before the next
    // object named by the same step, and before the naming object's next step. The stack of turns
    // lives on the heap, so the depth of the chain costs memory, not stack.
    struct Turn {
        Object* object;
        int step;     // the next step to run
        size_t begin; // the objects named by the last step: follow[begin, end), next to visit at next
        size_t next;
        size_t end;
        bool more; // a further step is due once the named objects had their turn
    };
    // Works as a second stack beside turns. If A names B and C, follow is [B, C] and B's turn
    // begins at 2; when B names D it grows to [B, C, D]. Once D is finished, B cuts the list back
    // to 2 and ends, and A goes on with C.
    std::vector<Object*> follow;
    std::vector<Turn> turns;
    turns.push_back({this, 0, 0, 0, 0, true});
    bool posed = true;
    while (!turns.empty()) {
        Turn& turn = turns.back();
        if (turn.next < turn.end) {
            Object* next = follow[turn.next++];
            const size_t at = follow.size();
            turns.push_back({next, 0, at, at, at, true}); // turn is not used after this
            continue;
        }
        follow.resize(turn.begin);
        if (!turn.more) {
            turns.pop_back();
            continue;
        }
        const PoseStep result = turn.object->poseStep(turn.step++, follow);
        // A stack of one turn means the failing step is that of the object the call was made on.
        if (result == PoseStep::Failed && turns.size() == 1)
            posed = false;
        turn.next = turn.begin;
        turn.end = follow.size();
        turn.more = result == PoseStep::More;
    }
    return posed;
}

// Settles the states that outrank an object's normal look, hidden before selected before collided,
// and returns true when style is final. Without a model that is the untouched default style. On
// false the caller chooses the style itself.
bool Object::sharedDrawStyle(DrawStyle& style, const wchar_t* selectedColourKey, bool showsCollision) const
{
    if (!model)
        return true;
    if (hidden) {
        style.drawCase = DrawCase::Hidden;
        style.colour = Vec4(0, 0, 0.5, 0.3);
    } else if (selected) {
        style.drawCase = DrawCase::Selected;
        style.colour = GetConfigVec4(selectedColourKey);
    } else if (collided && showsCollision) {
        style.drawCase = DrawCase::Collided;
        style.colour = Vec4(1, 0, 0, 1);
    } else {
        return false;
    }
    return true;
}

DrawStyle Object::GetDrawStyle() const
{
    DrawStyle style;
    const wchar_t* selectedKey =
        selected && objTypeOf(this) == L"ACCESSORY" ? L"coloreAccessorioSelezionato" : L"coloreElementoSelezionato";
    if (sharedDrawStyle(style, selectedKey, true))
        return style;
    if (defined) {
        style.drawCase = DrawCase::Defined;
    } else {
        style.drawCase = DrawCase::Outlined;
        style.colour = Vec4(0, 0, 1, 1);
    }
    return style;
}

// Unstretched objects share the hull of their model. A stretched one keeps its own, rebuilt when
// the elongation or the model changes; rebuilding destroys the previous hull, so a pointer
// returned earlier must not be used after that.
btCollisionShape* Object::CollisionShape()
{
    if (!model || !model->hullShape)
        return nullptr;
    if (elongation == 1.0f)
        return model->hullShape;
    if (m_stretchedShape && m_stretchedFor == elongation && m_stretchedModel == model)
        return m_stretchedShape.get();
    // A stretched object gets a hull of its own: the model's hull points scaled in Y.
    auto shape = std::make_unique<btConvexHullShape>();
    // Hull indices can name the same vertex several times; the marks add each one once and indices
    // outside the vertex list are skipped.
    std::vector<char> used(model->vertices.size(), 0);
    for (int i = 0; i < model->hullIndexCount && i < static_cast<int>(model->hullIndices.size()); ++i) {
        const int v = model->hullIndices[i];
        if (v < 0 || v >= static_cast<int>(used.size()) || used[v])
            continue;
        used[v] = 1;
        const Vec3& p = model->vertices[v];
        shape->addPoint(btVector3(static_cast<btScalar>(p.x * kCollisionScale),
                                  static_cast<btScalar>(p.y * elongation * kCollisionScale),
                                  static_cast<btScalar>(p.z * kCollisionScale)),
                        false);
    }
    // The points were added with the box update switched off, so the box has to be computed here,
    // once for all of them.
    shape->recalcLocalAabb();
    shape->setMargin(0.001f);
    m_stretchedShape = std::move(shape);
    m_stretchedFor = elongation;
    m_stretchedModel = model;
    return m_stretchedShape.get();
}

// The order matters: the pass must be open before the walk compares stamps, and collisions and
// bounds need the new frames. Without a scene the plain object's walk fails at once and its points
// keep their old world frames.
void Object::Update()
{
    beginPass();
    UpdatePoseFromJoints();
    refreshScene();
}

void Object::SetPosition(float x, float y, float z)
{
    Matrice m = world.GetRotation();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    world = m;
    Update();
}

// Turns the object about its first connection point, or about its own origin if it has none, by
// shifting that centre to zero, rotating and shifting back. Only world changes here; the points
// and joined objects follow when the caller runs Update.
void Object::Rotate(float angle, float ax, float ay, float az, int step)
{
    angle = steppedAngle(angle, step);
    const Vec3 centre = connections.empty() ? FramePosition(world) : FramePosition(connections[0].world);
    Matrice m = ThenM(world, Matrice::Translation(-centre.x, -centre.y, -centre.z));
    m = ThenM(m, Matrice::RotationAxis(angle, ax, ay, az));
    world = ThenM(m, Matrice::Translation(centre.x, centre.y, centre.z));
}

// Picks the connection whose neighbour has the lowest passOrder, that is, the one reached earliest
// in its pass, and turns about it. Neighbours with orders 4 and 2 give the second; on a tie the
// first found stays. Without neighbours connection 0 is used.
void Object::FindRootConnection(float angle, int step)
{
    if (connections.empty())
        throw std::out_of_range("Object::FindRootConnection: the object has no connection points");
    size_t root = 0;
    bool found = false;
    uint32_t lowest = 0;
    for (size_t i = 0; i < connections.size(); ++i) {
        Connection* p = connections[i].GetPartner();
        if (!p || !p->owner)
            continue;
        if (!found || p->owner->passOrder < lowest) {
            root = i;
            lowest = p->owner->passOrder;
            found = true;
        }
    }
    Connection::Rotate(step, &connections[root], angle);
}

// An object counts as joined to itself. Only ordinary connections are searched, so a joint held by
// an accessory point of this object is not found.
bool Object::IsJoinedTo(const Object* other) const
{
    if (other == this)
        return true;
    for (const Connection& c : connections) {
        const Connection* p = c.GetPartner();
        if (p && p->owner == other)
            return true;
    }
    return false;
}

int Object::CountJoinedConnections() const
{
    int n = 0;
    for (const Connection& c : connections)
        if (c.joint)
            ++n;
    return n;
}

// The points already carry appliedElongation, so they are scaled by the ratio to it. Going from 1
// to 1.5 takes a point from y = 2 to 3; going on to 3 has the ratio 2 and gives 6, which is 2 x 3.
// e must not be 0, as the next call divides by it.
void Object::SetElongation(float e)
{
    elongation = e;
    const float r = e / appliedElongation;
    // Every point follows the stretched model, so the items joined at its ends (and at a side inlet
    // along it) stay where the drawing shows them.
    if (!connections.empty()) {
        for (int i = static_cast<int>(connections.size()) - 1; i >= 0; --i) {
            Connection& c = connections[static_cast<size_t>(i)];
            c.local.ScaleTranslationY(r);
            c.localInverse = c.local.InverseRigid();
        }
        // Recorded only when points were scaled, so that it keeps matching their local frames.
        appliedElongation = e;
    }
    Update();
}

// Takes back the old height and applies the new one: from 20 to 50 the first accessory point is
// moved by -20 and then by 50, 30 in all. Without such a point the value is just stored.
void Object::SetHeight(float h)
{
    const float old = height;
    height = h;
    if (!accessoryGroups.empty() && !accessoryGroups[0].empty()) {
        Connection* m = accessoryGroups[0][0];
        Connection::Move(m, 0, -old, 0);
        Connection::Move(m, 0, h, 0);
        Update();
    }
}

// x, y and z keep what the caller put in when no accessory joint is found; with several, the last
// one found is returned.
void Object::GetAccessoryJointPos(float& x, float& y, float& z)
{
    for (auto& group : accessoryGroups)
        for (Connection* c : group) {
            if (!c->owner || c->owner->ObjType() != L"ACCESSORY" || !c->joint)
                continue;
            const Connection* p = c->GetPartner();
            const Matrice other = p ? p->GetJointMatrix() : c->joint->matrix1;
            x = static_cast<float>(other.m[3][0]);
            y = static_cast<float>(other.m[3][1]);
            z = static_cast<float>(other.m[3][2]);
        }
}

void Object::MoveAccessoryJoints(float dx, float dy, float dz)
{
    for (auto& group : accessoryGroups) {
        const std::vector<Connection*> members = group;
        for (Connection* c : members)
            if (c->owner && c->owner->ObjType() == L"ACCESSORY")
                Connection::Move(c, dx, dy, dz);
    }
    Update();
}

// Widens min and max, which the caller must have initialised, by the object in world coordinates.
// A box with min above max on an axis counts as empty and adds just the origin. A dimension line
// adds its points 2 and 3 instead of its box.
void Object::GrowBounds(const Object* object, Vec3& min, Vec3& max)
{
    if (!object)
        return;
    auto widen = [&](const Vec3& p) {
        const Vec3 w = TransformPoint(object->world, p);
        min = Vec3Min(min, w);
        max = Vec3Max(max, w);
    };
    const bool emptyBox = object->model && (object->model->bboxMin.x > object->model->bboxMax.x ||
                                            object->model->bboxMin.y > object->model->bboxMax.y ||
                                            object->model->bboxMin.z > object->model->bboxMax.z);
    if (object->model && objTypeOf(object) != L"QUOTE" && !emptyBox) {
        Vec3 lo = object->model->bboxMin, hi = object->model->bboxMax;
        if (object->elongation != 1.0f) {
            lo.ScaleY(object->elongation);
            hi.ScaleY(object->elongation);
        }
        // All eight corners are needed, because after a rotation two opposite ones no longer span
        // the box. The bits of corner choose x, y and z: corner 5 is hi.x, lo.y, hi.z.
        for (int corner = 0; corner < 8; ++corner)
            widen(Vec3(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z));
    } else if (object->model && !emptyBox) {
        if (const auto* quote = dynamic_cast<const Quota*>(object)) {
            widen(quote->points[2]);
            widen(quote->points[3]);
        }
    } else {
        // No model, or one without a vertex (a drawing symbol): the object's origin.
        widen(Vec3());
    }
}

bool Object::SaveXml(XmlNode* parent)
{
    XmlNode* element = XmlNode::AddChildUtf8(parent, "object", nullptr);
    if (!element)
        return true;
    writeFrame(element, world);
    XmlNode::AddChildInt(element, "hidden", hidden ? 1 : 0);
    XmlNode::AddChildInt(element, "defined", defined ? 1 : 0);
    XmlNode::AddChildFloat(element, "elongation", elongation);
    XmlNode::AddChildFloat(element, "height", height);
    const std::wstring type = ObjType();
    if (type == L"FLEXIBLE") {
        if (auto* pipe = dynamic_cast<Flessibile*>(this))
            XmlNode::AddChildText(element, "points", PointsToText(pipe->points));
    } else if (type == L"QUOTE") {
        if (auto* quote = dynamic_cast<Quota*>(this)) {
            XmlNode::AddChildText(element, "points",
                                  PointsToText(std::vector<Vec3>(quote->points.begin(), quote->points.end())));
            XmlNode::AddChildInt(element, "ix", quote->ix);
            XmlNode::AddChildInt(element, "iy", quote->iy);
            XmlNode::AddChildInt(element, "iz", quote->iz);
            XmlNode::AddChildMatrix(element, "view", &quote->viewport.viewInverse.m[0][0]);
        }
    }
    if (XmlNode* varsNode = XmlNode::AddChildUtf8(element, "vars", nullptr))
        vars.WriteXml(varsNode);
    // These frames are written for every type, but LoadXml reads them back only for pipes and
    // dimension lines that have points; other objects keep the points they were made with and
    // stretch them again by the elongation.
    if (XmlNode* list = XmlNode::AddChildUtf8(element, "connections", nullptr)) {
        for (Connection& c : connections) {
            XmlNode* node = XmlNode::AddChildUtf8(list, "connection", nullptr);
            if (!node)
                continue;
            XmlNode::SetId(node, c.id);
            writeFrame(node, c.local);
            if (XmlNode* varsNode = XmlNode::AddChildUtf8(node, "vars", nullptr))
                c.vars.WriteXml(varsNode);
        }
    }
    return true;
}

// Marks both ends of each joint it writes, so SaveAccessoryJoints can skip a joint already written
// from an ordinary connection. That works only if this runs first.
bool Object::SaveJoints(XmlNode* parent)
{
    for (Connection& c : connections) {
        Connection* p = c.GetPartner();
        if (!p)
            continue;
        c.writtenMark = 2;
        p->writtenMark = 2;
        writeJoint(parent, &c, p);
    }
    return true;
}

bool Object::SaveAccessoryJoints(XmlNode* parent)
{
    for (auto& group : accessoryGroups)
        for (Connection* c : group) {
            Connection* p = c->GetPartner();
            if (!p || c->writtenMark == 2)
                continue;
            c->writtenMark = 2;
            p->writtenMark = 2;
            writeJoint(parent, c, p);
        }
    return true;
}

// Returns false when an element is missing or a list does not fit, and throws PlacementNumberError
// for a number that cannot be read. Members are set as the reading goes on, so after either the
// object may be partly changed. The "vars" element is not read here, yet the type decides how
// "points" is taken, so the variables must be in place beforehand.
bool Object::LoadXml(const XmlNode* parent)
{
    const XmlNode* element = XmlNode::FindChild(parent, L"object");
    if (!element)
        return loadError(parent, L"no \"object\" element");
    Vec3 position;
    Vec4 orientation(0, 0, 0, 1);
    readPosition(element, position, L"position");
    readOrientation(element, orientation, L"orientation");
    int flag = 0;
    if (readPlacementWhole(element, L"hidden", flag))
        hidden = flag != 0;
    if (readPlacementWhole(element, L"defined", flag))
        defined = flag != 0;
    // Without the child the item is not stretched and stands at no height of its own.
    double readElongation = 1.0, readHeight = 0.0;
    // The stretch of an item is a size: a negative one would be drawn and calculated as a size it
    // cannot have.
    if (readPlacementNumber(element, L"elongation", readElongation) && readElongation < 0.0)
        refusePlacement(L"elongation",
                        L"\"" + XmlNode::GetChildText(element, L"elongation") + L"\" is not a positive number",
                        L"elongation", XmlNode::GetChildText(element, L"elongation"));
    readPlacementNumber(element, L"height", readHeight);
    // 0 is taken as unstretched, which also keeps it out of the division in SetElongation.
    elongation = readElongation == 0.0 ? 1.0f : static_cast<float>(readElongation);
    // SetElongation below then scales by the whole factor: a stretch of 1.5 gives the ratio 1.5 /
    // 1.
    appliedElongation = 1.0f;
    double values[16];
    // The matrix wins over position and orientation, though these were read above and an
    // unreadable one refuses the item even when a matrix is there.
    if (readPlacementNumbers(element, L"matrix", values, 16, L"matrix"))
        world = matrixFromValues(values);
    else
        world = frameOf(orientation, position);
    inverseWorld = world.InverseRigid();

    const std::wstring pointsText = XmlNode::GetChildText(element, L"points");
    const std::wstring type = ObjType();
    const bool pipe = type == L"FLEXIBLE" && dynamic_cast<Flessibile*>(this);
    const bool quote = type == L"QUOTE" && dynamic_cast<Quota*>(this);
    // A flexible pipe is the curve through its control points: a "points" element without any is a
    // pipe of no point (refused as one of a single point is), not the shape it was made with.
    // (Without the element the pipe takes its shape from the items it joins.)
    const bool noPoint = pipe && Trim(pointsText).empty() && XmlNode::FindChild(element, L"points");
    if ((!pointsText.empty() || noPoint) && (pipe || quote)) {
        StringArray pointTexts;
        if (!noPoint && !SplitPointList(pointsText, pointTexts))
            return loadError(element, L"\"points\" is not a point list");
        // Each point three numbers read whole, as the placement's: "1,5" was read as 1, a missing
        // number as 0 and text after the third ignored.
        std::vector<Vec3> points;
        for (size_t k = 0; k < pointTexts.size(); ++k) {
            double v[3];
            std::wstring why;
            if (ReadPlacementNumbersText(Trim(pointTexts[k]), v, 3, why) != PlacementRead::Read)
                refusePlacement(fmt::format(L"{} {}", pipe ? L"control point" : L"point", static_cast<int>(k + 1)),
                                why, L"points", Trim(pointTexts[k]));
            points.emplace_back(v[0], v[1], v[2]);
        }
        // Checked here because the copy into quote->points further down does not compare sizes.
        if (quote && points.size() != 6)
            return loadError(element, fmt::format(L"\"points\" holds {} points, a dimension line has 6",
                                                  static_cast<int>(points.size())));
        const XmlNode* list = XmlNode::FindChild(element, L"connections");
        if (!list)
            return loadError(element, L"no \"connections\" element");
        const std::vector<XmlNode*> children = connectionChildren(list);
        // More children than points would index past the end of connections; with fewer, the
        // remaining points keep their frames.
        if (children.size() > connections.size())
            return loadError(list,
                             fmt::format(L"{} \"connection\" elements for {} connection points",
                                         static_cast<int>(children.size()), static_cast<int>(connections.size())));
        for (size_t k = 0; k < children.size(); ++k) {
            Connection& c = connections[k];
            Vec3 p;
            Vec4 q(0, 0, 0, 1);
            const std::wstring point = fmt::format(L"connection {}'s ", static_cast<int>(k + 1));
            readPosition(children[k], p, point + L"position");
            readOrientation(children[k], q, point + L"orientation");
            double m[16];
            // The matrix is read for a pipe too, so a bad one is refused, but only a dimension
            // line uses it.
            if (readPlacementNumbers(children[k], L"matrix", m, 16, point + L"matrix") && quote)
                c.local = matrixFromValues(m);
            else
                c.local = frameOf(q, p);
            c.localInverse = c.local.InverseRigid();
            c.world = ThenM(c.local, world);
        }
        if (pipe) {
            auto* flex = dynamic_cast<Flessibile*>(this);
            // The control points must be set before the reshape, which derives the end frames from
            // their curve.
            flex->points = points;
            flex->Reshape(-1); // which builds its mesh
        } else {
            auto* q = dynamic_cast<Quota*>(this);
            std::copy(points.begin(), points.end(), q->points.begin());
            readPlacementWhole(element, L"ix", q->ix);
            readPlacementWhole(element, L"iy", q->iy);
            readPlacementWhole(element, L"iz", q->iz);
            double view[16];
            if (readPlacementNumbers(element, L"view", view, 16, L"view")) {
                // The file holds only the inverse view, so the view itself is derived from it to
                // keep the two in step.
                q->viewport.viewInverse = matrixFromValues(view);
                q->viewport.view = q->viewport.viewInverse.InverseRigid();
            }
            q->BuildDisplayList();
        }
    }
    // Stretching comes after the points have their frames, as it scales those, and it runs a whole
    // pose pass.
    if (elongation != 1.0f)
        SetElongation(elongation);
    if (readHeight > 0.0f)
        SetHeight(readHeight);
    return true;
}
