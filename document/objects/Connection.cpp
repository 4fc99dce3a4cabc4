#include "document/objects/Connection.h"
#include "document/objects/PlacementNumbers.h"

#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "core/texts/FormatErrorInDocument.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/ObjectScene.h"
#include "document/objects/Quota.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cwchar>
#include <tuple>

Vec3 FramePosition(const Matrice& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

Vec3 FrameAxis(const Matrice& m)
{
    return {m.m[1][0], m.m[1][1], m.m[1][2]};
}

Vec3 TransformPoint(const Matrice& m, const Vec3& p)
{
    const Vec4 r = m.Transform(Vec4(p.x, p.y, p.z, 1));
    return {r.x, r.y, r.z};
}

Vec3 TransformDirection(const Matrice& m, const Vec3& d)
{
    const Vec4 r = m.Transform(Vec4(d.x, d.y, d.z, 0));
    return {r.x, r.y, r.z};
}

int32_t& JointCounter()
{
    static int32_t counter = 0;
    return counter;
}

Connection::Connection(const Connection& source)
    : world(source.world), local(source.local), localInverse(source.localInverse), flipped(source.flipped),
      id(source.id), scene(source.scene), vars(source.vars), owner(source.owner)
{
}

Connection::~Connection()
{
    DeleteJoint();
}

bool Connection::IsStampCurrent() const
{
    return scene && stamp == scene->version;
}

void Connection::SetStampCurrent()
{
    if (scene)
        stamp = scene->version;
}

Connection* Connection::GetPartner() const
{
    if (!joint)
        return nullptr;
    return joint->first == this ? joint->second : joint->first;
}

Matrice Connection::GetJointMatrix() const
{
    if (!joint)
        return Matrice();
    return joint->second == this ? joint->matrix2 : joint->matrix1;
}

double Connection::MarkerSize()
{
    const double size = std::wcstod(vars.Get(keys::kDiameter, L"").c_str(), nullptr) * 0.5 * 0.001 * 0.25;
    return size < 0.01 ? 0.01 : size;
}

bool Connection::IsCompatible(Connection* a, Connection* b)
{
    if (!a || !b)
        return false;
    const std::wstring tipology = a->vars.Get(keys::ktipology, L"");
    if (!tipology.empty() && tipology != b->vars.Get(keys::ktipology, L""))
        return false;
    const std::wstring diameter = a->vars.Get(keys::kDiameter, L"");
    if (!diameter.empty() && diameter != b->vars.Get(keys::kDiameter, L""))
        return false;
    const std::wstring sex = a->vars.Get(keys::kSex, L"");
    if (!sex.empty() && sex == b->vars.Get(keys::kSex, L"") && (sex == L"M" || sex == L"F"))
        return false;
    return true;
}

void Connection::DeleteJoint()
{
    if (!joint)
        return;
    Joint* j = joint;
    if (j->first)
        j->first->joint = nullptr;
    if (j->second)
        j->second->joint = nullptr;
    delete j;
}

Joint* Connection::CreateJoint(Connection* other)
{
    DeleteJoint();
    // A point takes part in one joint at most: an earlier joint of other would otherwise keep a
    // pointer to it after other's field is overwritten (a malformed file can ask for this).
    if (other)
        other->DeleteJoint();
    Joint* j = new Joint;
    j->first = other;
    j->second = this;
    j->serial = ++JointCounter();
    joint = j;
    if (other)
        other->joint = j;
    return j;
}

void Connection::Connect(Connection* a, Connection* b)
{
    if (!a)
        return;
    if (a->joint && b && a->GetPartner() == b)
        return;
    a->DeleteJoint();
    if (!b)
        return;
    a->world = b->world;
    const std::wstring sexA = a->vars.Get(keys::kSex, L"");
    const std::wstring sexB = b->vars.Get(keys::kSex, L"");
    const bool flip =
        (sexA == L"XM" && (sexB == L"M" || sexB == L"XM")) || (sexA == L"XF" && (sexB == L"F" || sexB == L"XF"));
    if (flip && a->flipped == 0) {
        a->local.RotateX(180);
        a->local.Inverse(a->localInverse);
        a->flipped = 1;
    }
    b->CreateJoint(a);
    Object* owner = a->owner;
    if (owner) {
        int index = -1;
        for (size_t i = 0; i < owner->connections.size() && i < 2; ++i)
            if (&owner->connections[i] == a)
                index = static_cast<int>(i);
        if (index == 0 || index == 1) {
            const Matrice target = ThenM(b->GetJointMatrix(), b->world);
            const std::wstring type = owner->ObjType();
            if (type == L"FLEXIBLE") {
                if (auto* pipe = dynamic_cast<Flessibile*>(owner))
                    Flessibile::AttachEnd(pipe, index, target);
            } else if (type == L"QUOTE") {
                if (auto* quote = dynamic_cast<Quota*>(owner))
                    quote->AttachEnd(index, target);
            }
        }
    }
    ObjectScene* scene = a->scene;
    if (scene && owner) {
        ++scene->version;
        scene->passCounter = 1;
        a->SetStampCurrent();
        owner->UpdatePoseFromJoints();
    }
}

namespace
{

// Version + 1, the point stamped, its owner's pose pass, collision test and bounds.
void poseFrom(Connection* c)
{
    ObjectScene* scene = c->scene;
    if (!scene || !c->owner)
        return;
    ++scene->version;
    scene->passCounter = 1;
    c->SetStampCurrent();
    c->owner->UpdatePoseFromJoints();
    scene->TestCollisions();
    scene->UpdateBounds();
}

float steppedAngle(float angle, int step)
{
    if (!step)
        return angle;
    return angle < 0 ? -10.0f : 10.0f;
}

} // namespace

void Connection::Move(Connection* c, float dx, float dy, float dz)
{
    if (!c)
        return;
    if (c->joint) {
        Connection* partner = c->GetPartner();
        Matrice& other = c->joint->SideMatrix(partner);
        Matrice& own = c->joint->SideMatrix(c);
        other.Translate(dx, dy, dz);
        own.Translate(dx, -dy, dz);
    }
    c->world.Translate(dx, dy, dz);
    poseFrom(c);
}

void Joint::Rotate(Joint* j, Connection* c, float angle, int step)
{
    if (!j || !c)
        return;
    angle = steppedAngle(angle, step);
    Connection* partner = c->GetPartner();
    Matrice& own = j->SideMatrix(c);
    Matrice& other = j->SideMatrix(partner);
    own = ThenM(Matrice::RotationAxis(-angle, 0, 1, 0), own);
    other = ThenM(Matrice::RotationAxis(angle, 0, 1, 0), other);
    if (partner)
        c->world = ThenM(other, partner->world);
}

void Connection::Rotate(int step, Connection* c, float angle)
{
    if (!c)
        return;
    angle = steppedAngle(angle, step);
    if (c->joint) {
        Joint::Rotate(c->joint, c, angle, step);
    } else {
        const Vec3 o = FramePosition(c->world);
        const Vec3 axis = FrameAxis(c->world);
        Matrice turned = c->world;
        turned = ThenM(turned, Matrice::Translation(-o.x, -o.y, -o.z));
        turned = ThenM(turned, Matrice::RotationAxis(angle, axis.x, axis.y, axis.z));
        turned = ThenM(turned, Matrice::Translation(o.x, o.y, o.z));
        c->world = turned;
        if (c->owner) {
            const std::wstring type = c->owner->ObjType();
            if (type == L"ACCESSORY" || type == L"QUOTE")
                for (auto& group : c->owner->accessoryGroups)
                    for (Connection* member : group)
                        if (member->joint)
                            Joint::Rotate(member->joint, member, angle, 1);
        }
    }
    poseFrom(c);
}

namespace
{

int lineOf(const XmlNode* node)
{
    return static_cast<int>(XmlLineNo(node));
}

bool formatError(const XmlNode* child, const wchar_t* why, JointReadProblem* problem,
                 JointReadProblem::Kind kind = JointReadProblem::Kind::Format, int item = 0, int number = 0,
                 int count = 0)
{
    if (problem)
        *problem = {kind, lineOf(child), item, number, count, {}};
    WriteLog(L"ERROR - joint element at line {}: {}", lineOf(child), why);
    ShowErrorById(txt::FormatErrorInDocument, lineOf(child));
    return false;
}

// "%i,%i" of the attribute; false when it does not give two integers.
bool readPair(const XmlNode* element, const char* name, int& item, int& number)
{
    const std::wstring text = XmlNode::GetAttribute(element, name);
    return std::swscanf(text.c_str(), L"%i,%i", &item, &number) == 2;
}

// The joint's two matrices, each read whole as every number of a file (a matrix the joint lacks
// keeps the joint's own). False, with why naming the matrix and quoting it, when one holds no 16
// such numbers: "1,5" was read as 1, "0x3" as 0, and the joined items placed so.
bool readMatrices(const XmlNode* element, Joint* joint, std::wstring& why)
{
    for (const auto& [name, matrix] : {std::pair{L"matrix1", &joint->matrix1}, std::pair{L"matrix2", &joint->matrix2}}) {
        double values[16];
        std::wstring problem;
        const PlacementRead read = ReadPlacementNumbers(element, name, values, 16, problem);
        if (read == PlacementRead::Refused) {
            why = std::wstring(L"its ") + name + L" " + problem;
            return false;
        }
        if (read == PlacementRead::Read)
            std::copy(values, values + 16, &matrix->m[0][0]);
    }
    return true;
}

bool numberError(const XmlNode* child, const std::wstring& why, JointReadProblem* problem)
{
    formatError(child, why.c_str(), problem, JointReadProblem::Kind::Number);
    if (problem)
        problem->text = why;
    return false;
}

} // namespace

bool ReadJointsXml(const XmlNode* joints, const ObjectLookup& find, JointReadProblem* problem)
{
    for (XmlNode* child = XmlNode::FirstChild(joints); child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue; // blanks and comments between the joints
        if (XmlNode::GetName(child) != L"joint")
            return formatError(child, L"not a \"joint\" element", problem);
        int id1 = 0, n1 = 0, id2 = 0, n2 = 0;
        if (!readPair(child, "object1", id1, n1) || !readPair(child, "object2", id2, n2))
            return formatError(child, L"\"object1\" and \"object2\" must be \"item,point\"", problem);
        Object* o1 = find ? find(id1) : nullptr;
        Object* o2 = find ? find(id2) : nullptr;
        if (!o1 || !o2)
            return formatError(child, L"unknown item", problem, JointReadProblem::Kind::MissingItem, o1 ? id2 : id1);
        for (const auto& [o, id, n] : {std::tuple{o1, id1, n1}, std::tuple{o2, id2, n2}})
            if (n < 1 || n > static_cast<int>(o->connections.size()))
                return formatError(child, L"connection point number outside 1..count", problem,
                                   JointReadProblem::Kind::PointOutside, id, n,
                                   static_cast<int>(o->connections.size()));
        Joint* joint = o2->connections[n2 - 1].CreateJoint(&o1->connections[n1 - 1]);
        if (std::wstring why; !readMatrices(child, joint, why))
            return numberError(child, why, problem);
        XmlReadOnce::ReleaseRead(child);
    }
    return true;
}

bool ReadAccessoriesXml(const XmlNode* accessories, const ObjectLookup& find, JointReadProblem* problem)
{
    for (XmlNode* child = XmlNode::FirstChild(accessories); child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue;
        if (XmlNode::GetName(child) != L"joint")
            return formatError(child, L"not a \"joint\" element", problem);
        int id1 = 0, g1 = 0, id2 = 0, g2 = 0;
        if (!readPair(child, "object1", id1, g1) || !readPair(child, "object2", id2, g2))
            return formatError(child, L"\"object1\" and \"object2\" must be \"item,group\"", problem);
        Object* o1 = find ? find(id1) : nullptr;
        Object* o2 = find ? find(id2) : nullptr;
        if (!o1 || !o2)
            return formatError(child, L"unknown item", problem, JointReadProblem::Kind::MissingItem, o1 ? id2 : id1);
        for (const auto& [o, id, g] : {std::tuple{o1, id1, g1}, std::tuple{o2, id2, g2}})
            if (g < 1 || g > static_cast<int>(o->accessoryGroups.size()))
                return formatError(child, L"group number outside 1..groups", problem,
                                   JointReadProblem::Kind::GroupOutside, id, g,
                                   static_cast<int>(o->accessoryGroups.size()));
        Connection* m = o1->AddAccessoryConnection(g1 - 1);
        if (!m)
            return formatError(child, L"too many accessory connections in one group", problem);
        Joint* joint = nullptr;
        if (o2->ObjType() == L"QUOTE") {
            Connection* point = &o2->connections[g2 - 1];
            Connection::Connect(point, m);
            joint = point->joint;
        } else {
            Connection* n = o2->AddAccessoryConnection(g2 - 1);
            if (!n)
                return formatError(child, L"too many accessory connections in one group", problem);
            joint = n->CreateJoint(m); // M (object1's) is the joint's first
        }
        if (std::wstring why; joint && !readMatrices(child, joint, why))
            return numberError(child, why, problem);
        XmlReadOnce::ReleaseRead(child);
    }
    return true;
}

void ClearWrittenMarks(const std::vector<Object*>& objects)
{
    for (Object* o : objects) {
        if (!o)
            continue;
        for (Connection& c : o->connections)
            c.writtenMark = 0;
        for (auto& group : o->accessoryGroups)
            for (Connection* c : group)
                c->writtenMark = 0;
    }
}
