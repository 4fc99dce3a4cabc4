#include "document/objects/ObjectScene.h"

#include "core/Globals.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "document/model/Model.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <numeric>

btDefaultCollisionConfiguration& CollisionConfig()
{
    // A scene with more contacts than the pools hold takes the rest from the heap, so the pools only
    // decide how much is reserved up front. Bullet writes its whole pools when it makes them (their
    // lists of free places): its own sizes, 4,096 contact sets and as many pair tests, write about
    // 4.4 MB at a window's first collision test, for pairs of items that touch without being joined
    // (joined ones are left out, LeaveOutJoinedPairs), which a design holds few of.
    static btDefaultCollisionConfiguration* config = [] {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return new btDefaultCollisionConfiguration(info);
    }();
    return *config;
}

namespace
{

// Two objects joined to each other never count as colliding (TestCollisions): the contacts between
// them (a chain of joined items touches all along) are never worked out. Their pair stays among
// the world's pairs, so that it counts again as soon as the joint is taken away, even if neither
// object moves.
void LeaveOutJoinedPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const auto* objectA = a ? static_cast<const Object*>(a->getUserPointer()) : nullptr;
    const auto* objectB = b ? static_cast<const Object*>(b->getUserPointer()) : nullptr;
    if (objectA && objectB && objectA->IsJoinedTo(objectB))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace

ObjectScene::ObjectScene() = default;

void ObjectScene::EnsureCollisionWorld()
{
    if (collisionWorld)
        return;
    dispatcher = std::make_unique<btCollisionDispatcher>(&CollisionConfig());
    dispatcher->setNearCallback(&LeaveOutJoinedPairs);
    broadphase = std::make_unique<btDbvtBroadphase>();
    collisionWorld = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), &CollisionConfig());
}

ObjectScene::~ObjectScene()
{
    for (Object* o : objects)
        if (o && IsRegistered(o))
            collisionWorld->removeCollisionObject(o->collisionObject.get());
    // The objects outlive the scene in their sub-project's hands only to be deleted: they must not
    // reach the world again.
    for (Object* o : objects)
        if (o && o->scene == this)
            o->scene = nullptr;
}

Object* ObjectScene::CreateObject(int objid)
{
    const ItemVarsLoader load = loadItem;
    if (!load)
        return nullptr;
    const std::wstring name = documentName ? documentName(document) : std::wstring();
    std::wstring table = L"objects";
    if (name == L"#1523" || name == L"#1524" || name == L"#1534")
        table = L"elements";
    SharedVars item;
    bool ok = load(table, objid, item);
    if (table == L"elements" && item.IsEmpty()) {
        item.RemoveAll();
        ok = load(L"objects", objid, item);
    }
    // An item without any variable does not exist: making an object of it would report success
    // for nothing.
    if (!ok || item.IsEmpty())
        return nullptr;
    return AddObject(std::move(item));
}

Object* ObjectScene::AddObject(const Vars& itemVars)
{
    return AddObject(SharedVars(itemVars));
}

Object* ObjectScene::AddObject(Vars&& itemVars)
{
    return AddObject(SharedVars(std::move(itemVars)));
}

Object* ObjectScene::AddObject(SharedVars itemVars)
{
    // OBJ_TYPE as Vars::GetText reads it (the first name equal ignoring case), without adding it.
    const Vars& read = itemVars.Read();
    const int typeAt = read.IndexOfNoCase(L"OBJ_TYPE");
    const std::wstring type = typeAt >= 0 ? read.values[static_cast<size_t>(typeAt)] : std::wstring();
    Object* object = nullptr;
    if (type == L"FLEXIBLE")
        object = new Flessibile;
    else if (type == L"QUOTE")
        object = new Quota;
    else
        object = new Object;
    // Every entry, empty names included, as Assign copies them.
    object->vars = std::move(itemVars);
    object->scene = this;
    objects.push_back(object);
    return object;
}

bool ObjectScene::RemoveObject(Object* object, bool bridge)
{
    if (!object)
        return false;
    if (bridge && object->CountJoinedConnections() == 2 && object->connections.size() >= 2) {
        Connection* c0 = &object->connections[0];
        Connection* c1 = &object->connections[1];
        if (!Connection::IsCompatible(c0, c1))
            return false;
        Connection* p0 = c0->GetPartner();
        Connection* p1 = c1->GetPartner();
        if (p0 && p1 && p0->owner && p1->owner) {
            if (p1->owner->passOrder <= p0->owner->passOrder)
                Connection::Connect(p0, p1);
            else
                Connection::Connect(p1, p0);
        }
    }
    for (Connection& c : object->connections)
        c.DeleteJoint();
    // Searched from the newest: a sub-project removes its objects from the last one back.
    auto it = std::find(objects.rbegin(), objects.rend(), object);
    if (it != objects.rend())
        objects.erase(std::next(it).base());
    if (IsRegistered(object))
        collisionWorld->removeCollisionObject(object->collisionObject.get());
    return true;
}

void ObjectScene::UpdateAll()
{
    ++version;
    passCounter = 1;
    for (Object* o : objects)
        if (o->stamp != version)
            o->UpdatePoseFromJoints();
    TestCollisions();
    UpdateBounds();
}

void ObjectScene::MakeWaitingTubes()
{
    tubesWait = false;
    if (BatchMode)
        return;
    for (Object* o : objects)
        if (o && o->geometryKind == kGeometryFlexible && o->model)
            o->model->LoadGeometry();
}

void ObjectScene::Refresh()
{
    TestCollisions();
    UpdateBounds();
}

bool ObjectScene::IsRegistered(const Object* object) const
{
    return object && object->collisionObject && object->collisionObject->getBroadphaseHandle() != nullptr;
}

void ObjectScene::SyncCollisionObject(Object* object)
{
    if (!object)
        return;
    if (!object->collisionObject)
        object->collisionObject = std::make_unique<btCollisionObject>();
    EnsureCollisionWorld();
    btCollisionObject* body = object->collisionObject.get();
    btCollisionShape* shape = object->CollisionShape();
    if (body->getCollisionShape() != shape && IsRegistered(object))
        collisionWorld->removeCollisionObject(body);
    if (!shape) {
        body->setCollisionShape(nullptr);
        return;
    }
    body->setCollisionShape(shape);
    body->setUserPointer(object);
    // Row-vector world matrix to Bullet's column-vector transform: the basis columns are the rows
    // of world; lengths are scaled like the hull vertices.
    const Matrice& w = object->world;
    const btMatrix3x3 basis(
        static_cast<btScalar>(w.m[0][0]), static_cast<btScalar>(w.m[1][0]), static_cast<btScalar>(w.m[2][0]),
        static_cast<btScalar>(w.m[0][1]), static_cast<btScalar>(w.m[1][1]), static_cast<btScalar>(w.m[2][1]),
        static_cast<btScalar>(w.m[0][2]), static_cast<btScalar>(w.m[1][2]), static_cast<btScalar>(w.m[2][2]));
    const btVector3 origin(static_cast<btScalar>(w.m[3][0] * kCollisionScale),
                           static_cast<btScalar>(w.m[3][1] * kCollisionScale),
                           static_cast<btScalar>(w.m[3][2] * kCollisionScale));
    body->setWorldTransform(btTransform(basis, origin));
    if (!IsRegistered(object))
        collisionWorld->addCollisionObject(body);
    else
        collisionWorld->updateSingleAabb(body);
}

void ObjectScene::TestCollisions()
{
    // The flags only colour the 3-D view, which an unattended run does not draw.
    if (BatchMode || std::wcstol(ConfigVars().Get(keys::kBShowCollisions, L"").c_str(), nullptr, 10) == 0)
        return;
    EnsureCollisionWorld();
    // The broadphase's box tree grows one leaf at a time beside the leaf nearest to it: objects
    // added in the order of a chain (each beside the one before, as a design is read) make a tree
    // as deep as the chain, and adding n of them costs n squared. Added in a scattered order the
    // tree stays shallow; which object is added when changes no pair found.
    const size_t n = objects.size();
    size_t stride = n > 2 ? static_cast<size_t>(static_cast<double>(n) * 0.6180339887) | 1u : 1u;
    while (n > 2 && std::gcd(stride, n) != 1)
        stride += 2;
    for (size_t i = 0, at = 0; i < n; ++i, at = (at + stride) % n)
        SyncCollisionObject(objects[at]);
    collisionWorld->performDiscreteCollisionDetection();
    for (Object* o : objects)
        o->collided = false;
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const auto* bodyA = static_cast<const btCollisionObject*>(manifold->getBody0());
        const auto* bodyB = static_cast<const btCollisionObject*>(manifold->getBody1());
        auto* a = static_cast<Object*>(bodyA->getUserPointer());
        auto* b = static_cast<Object*>(bodyB->getUserPointer());
        manifold->refreshContactPoints(bodyA->getWorldTransform(), bodyB->getWorldTransform());
        // A pair taken before its objects were joined is still in the world's pairs.
        if (a && b && !a->IsJoinedTo(b) && manifold->getNumContacts() > 0) {
            a->collided = true;
            b->collided = true;
        }
        manifold->clearManifold();
    }
}

void ObjectScene::UpdateBounds()
{
    boundsMin = Vec3(9999, 9999, 9999);
    boundsMax = Vec3(-9999, -9999, -9999);
    if (objects.empty()) {
        boundsMin = Vec3(-1, -1, -1);
        boundsMax = Vec3(1, 1, 1);
        return;
    }
    for (const Object* o : objects)
        Object::GrowBounds(o, boundsMin, boundsMax);
    boundsMin = boundsMin - Vec3(0.15, 0.15, 0.15);
    boundsMax = boundsMax + Vec3(0.15, 0.15, 0.15);
}
