#pragma once
// ObjectScene: the design objects of one sub-project, the version and pass counters of the pose
// passes, the scene's bounding box and the collision world in which the objects are tested against
// each other.
//
// Every object that has a collision shape (a model with a convex hull, or a flexible pipe) is
// registered in the collision world and its transform follows its world matrix (lengths times
// kCollisionScale, like the hull vertices) before every test.

#include "core/SharedVars.h"
#include "core/Vars.h"
#include "core/maths/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Object;
class SolarDoc;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btCollisionWorld;
class btDefaultCollisionConfiguration;

// The process-wide collision configuration, made on first use (Bullet's default pools; contacts
// beyond them are taken from the heap).
btDefaultCollisionConfiguration& CollisionConfig();

// Loads the variables of catalogue item objid from the item table named ("objects", "elements");
// false when the query fails. The set may be one that other items read from the same answer share.
using ItemVarsLoader = bool (*)(const std::wstring& table, int objid, SharedVars& vars);
// The name of a sub-project; without it the name is "".
using DocumentNameGetter = std::wstring (*)(const SolarDoc* document);

class ObjectScene
{
  public:
    SolarDoc* document = nullptr;
    // How the scene reads a catalogue item and the name of its sub-project: given by the
    // sub-project that holds the scene (the catalogue's item variables, its own name).
    ItemVarsLoader loadItem = nullptr;
    DocumentNameGetter documentName = nullptr;
    int32_t version = 0;
    int32_t passCounter = 0;
    // The collision world, built by the first collision test or sync (EnsureCollisionWorld): a scene
    // that is only loaded and calculated never needs one.
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    // The pairs of objects whose boxes meet, kept in a tree of their boxes: what a test costs grows
    // with the objects a little faster than their number, not with its square.
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btCollisionWorld> collisionWorld;
    Vec3 boundsMin;
    Vec3 boundsMax;
    std::vector<Object*> objects; // creation order; the sub-project owns the objects
    // Set while a design is read: a flexible pipe's tube, remade as the pipe is made, joined and
    // posed, is left to be made as an unattended run leaves it (Model::deferredFaces), once, by
    // MakeWaitingTubes or whatever walks the tube's vertices first.
    bool tubesWait = false;

    ObjectScene();
    void EnsureCollisionWorld();
    // Takes every registered collision object out of the world; the objects are not deleted.
    ~ObjectScene();
    ObjectScene(const ObjectScene&) = delete;
    ObjectScene& operator=(const ObjectScene&) = delete;

    // Loads the item's variables (from "elements" first for the sub-projects "#1523", "#1524" and
    // "#1534", falling back to "objects") and makes its design object (Flessibile for OBJ_TYPE
    // "FLEXIBLE", Quota for "QUOTE", else Object). Null when no loader is installed, the load fails
    // or the item has no variables.
    Object* CreateObject(int objid);
    // Steps 5 and 6 of CreateObject for variables already loaded: the class by OBJ_TYPE, vars,
    // scene, appended to objects. Never null.
    Object* AddObject(const Vars& itemVars);
    // The same, taking the variables over.
    Object* AddObject(Vars&& itemVars);
    // The same, holding the set the variables are (shared with whoever holds it too).
    Object* AddObject(SharedVars itemVars);
    // Takes object out (optionally joining its two neighbours directly); false for null or a
    // refused bridge. The caller deletes the object.
    bool RemoveObject(Object* object, bool bridge);
    // A pose pass over every object not posed yet, then collision test and bounds.
    void UpdateAll();
    // Collision test and bounds.
    void Refresh();
    // With the setting "bShowCollisions" on: every object's collided flag := it touches an object
    // it is not joined to. With the setting off, or in an unattended run, nothing changes.
    void TestCollisions();
    // The box of every object plus 0.15 on each side; (-1,-1,-1)..(1,1,1) for an empty scene.
    void UpdateBounds();
    // Ends tubesWait and makes every tube left waiting (in an unattended run they keep waiting:
    // nothing draws them there).
    void MakeWaitingTubes();

    // Puts the object's collision object into the world (or takes it out when it has no shape) and
    // sets its transform from world.
    void SyncCollisionObject(Object* object);
    // True when the object's collision object is in the world.
    bool IsRegistered(const Object* object) const;
};
