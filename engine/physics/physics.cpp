#include "engine/physics/physics.hpp"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {
namespace {

// Rolling contacts flicker around zero distance; a small threshold keeps them steady.
constexpr float kContactDistance = 0.01f;

// Bullet preallocates 4096 contact manifolds and as many pair algorithms (4.4 MB), sized for
// thousands of bodies. A ball touches the floor and a few walls at a time, so a few dozen cover
// any scene the game builds; past the pools Bullet takes memory from the heap, so they limit
// nothing.
constexpr int kPooledPairs = 64;

btDefaultCollisionConstructionInfo pooledPairs() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPooledPairs;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledPairs;
    return info;
}

btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat fromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

using Pair = std::pair<Collider*, Collider*>;

Pair ordered(Collider* a, Collider* b) {
    return a < b ? Pair{a, b} : Pair{b, a};
}

void sortUnique(std::vector<Pair>& pairs) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

// Raises `call` on the enabled components of both colliders' objects, for each pair. A callback
// may disable or destroy colliders, so each event checks its colliders still have bodies; it may
// add components too, which wait for the next event.
template <typename Call>
void raise(const std::vector<Pair>& pairs, const char* what, Call call) {
    for (auto [a, b] : pairs)
        for (auto [self, other] : {Pair{a, b}, Pair{b, a}}) {
            if (!self->body() || !other->body()) continue;
            Collider& with = *other;  // a lambda may not capture a structured binding
            const auto& components = self->gameObject().components();
            for (std::size_t i = 0, n = components.size(); i < n; ++i) {
                Component* comp = components[i].get();
                if (comp->isActiveAndEnabled())
                    World::guarded(comp, what, [&] { call(*comp, with); });
            }
        }
}

}  // namespace

PhysicsWorld& physicsOf(const Component& c) {
    return c.runtime().physics();
}

struct PhysicsWorld::Impl final : TransformListener {
    Impl();

    btDefaultCollisionConfiguration config{pooledPairs()};
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    struct Body {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
        Rigidbody* rigidbody = nullptr;
    };
    std::unordered_map<Collider*, Body> bodies;
    std::vector<Collider*> moving;   // colliders whose body is dynamic
    std::vector<Collider*> moved;    // colliders whose object game code moved since the last step
    bool pullingMoving = false;      // the step itself is placing moving bodies' objects
    std::vector<Collider*> pending;  // to build at the next step
    std::vector<Pair> contacts, triggers;  // touching after the last step, sorted
    // Each step's working sets, kept so that their room is reused.
    std::vector<Pair> nowContacts, nowTriggers, began, entered;

    void transformChanged(GameObject& object) override {
        if (pullingMoving) return;
        for (const auto& comp : object.components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->body_ && !c->moved_) {
                c->moved_ = true;
                moved.push_back(c);
            }
    }
};

PhysicsWorld::Impl::Impl() {
    // Bullet leaves its sphere-box algorithm out by default, so a ball against a box goes
    // through the general convex path (GJK, then EPA when they overlap): the closed form costs
    // a fraction of that.
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    // When bounds move, the broadphase checks only a tenth of its pairs for bounds that parted,
    // so a wall the ball has left stays a pair, tested by the narrowphase every step, for many
    // steps. Check them all: there are only as many as the ball has neighbours.
    broadphase.m_cupdates = 100;
    // A moving body's bounds reach half their size ahead, so the broadphase looks for new pairs
    // every few steps instead of every step; the few extra pairs cost less.
    broadphase.setVelocityPrediction(0.5f);
    world.setGravity({0, -9.81f, 0});
    // Statics sleep (see build), so only moving bodies have their bounds refreshed each step;
    // a static that game code moves is refreshed where it is placed again.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [collider, body] : impl_->bodies) {
        impl_->world.removeCollisionObject(body.object.get());
        collider->body_ = nullptr;
        collider->gameObject().setTransformListener(nullptr);
    }
}

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->world.setGravity(toBt(g));
}

void PhysicsWorld::remove(Collider& collider) {
    std::erase(impl_->pending, &collider);
    auto it = impl_->bodies.find(&collider);
    if (it == impl_->bodies.end()) return;
    impl_->world.removeCollisionObject(it->second.object.get());
    if (Rigidbody* rb = it->second.rigidbody) rb->collider_ = nullptr;
    impl_->bodies.erase(it);
    collider.body_ = nullptr;
    if (collider.moved_) {
        std::erase(impl_->moved, &collider);
        collider.moved_ = false;
    }
    std::erase(impl_->moving, &collider);
    auto dropPairs = [&](std::vector<Pair>& v) {
        v.erase(std::remove_if(
                    v.begin(), v.end(),
                    [&](const Pair& p) { return p.first == &collider || p.second == &collider; }),
                v.end());
    };
    dropPairs(impl_->contacts);
    dropPairs(impl_->triggers);
    // The object's last body gone, its moves no longer concern physics.
    GameObject& o = collider.gameObject();
    const bool bodyLeft = std::any_of(o.components().begin(), o.components().end(), [](auto& c) {
        auto* other = dynamic_cast<Collider*>(c.get());
        return other && other->body_;
    });
    if (!bodyLeft) o.setTransformListener(nullptr);
}

void PhysicsWorld::rebuild(Collider& collider) {
    remove(collider);
    impl_->pending.push_back(&collider);
}

void PhysicsWorld::buildPending() {
    if (impl_->pending.empty()) return;
    std::vector<Collider*> pending;
    pending.swap(impl_->pending);
    for (Collider* c : pending)
        if (c->isActiveAndEnabled() && !c->body_) build(*c);
}

btTransform PhysicsWorld::bodyTransform(const Collider& collider) {
    const GameObject& o = collider.gameObject();
    // The body sits on the collider's centre, which the object carries like a child point.
    const Transform world{o.position(), o.rotation(), o.lossyScale()};
    btTransform xf;
    xf.setIdentity();
    xf.setOrigin(toBt(world.apply(collider.localCenter())));
    xf.setRotation(toBt(world.rotation));
    return xf;
}

void PhysicsWorld::build(Collider& collider) {
    GameObject& o = collider.gameObject();
    Rigidbody* rb = o.getComponent<Rigidbody>();
    if (rb && !rb->isActiveAndEnabled()) rb = nullptr;

    Impl::Body body;
    body.shape = collider.makeShape();
    const btTransform xf = bodyTransform(collider);

    if (rb && !collider.isTrigger) {
        btVector3 inertia(0, 0, 0);
        body.shape->calculateLocalInertia(rb->mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(rb->mass, nullptr, body.shape.get(), inertia);
        info.m_startWorldTransform = xf;
        info.m_friction = collider.friction;
        info.m_restitution = collider.restitution;
        info.m_rollingFriction = rb->rollingFriction;
        info.m_linearDamping = std::clamp(rb->drag, 0.0f, 1.0f);
        info.m_angularDamping = std::clamp(rb->angularDrag, 0.0f, 1.0f);
        auto rigid = std::make_unique<btRigidBody>(info);
        // A sleeping body ignores forces; the ball must always answer the player.
        rigid->setActivationState(DISABLE_DEACTIVATION);
        if (rb->frozen_) rigid->setLinearFactor({0, 0, 0});
        impl_->world.addRigidBody(rigid.get());
        body.object = std::move(rigid);
        body.rigidbody = rb;
        rb->collider_ = &collider;
        impl_->moving.push_back(&collider);
    } else {
        body.object = std::make_unique<btCollisionObject>();
        body.object->setCollisionShape(body.shape.get());
        body.object->setWorldTransform(xf);
        body.object->setFriction(collider.friction);
        body.object->setRestitution(collider.restitution);
        int flags = body.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        if (collider.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.object->setCollisionFlags(flags);
        impl_->world.addCollisionObject(
            body.object.get(), btBroadphaseProxy::StaticFilter,
            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Adding it computed its bounds. Asleep, Bullet leaves them be: an active static has
        // them computed again every step, for every wall of the level.
        body.object->setActivationState(ISLAND_SLEEPING);
    }
    body.object->setUserPointer(&collider);
    collider.body_ = body.object.get();
    o.setTransformListener(impl_.get());
    impl_->bodies.emplace(&collider, std::move(body));
}

void PhysicsWorld::step(float dt) {
    buildPending();
    placeMoved();
    impl_->world.stepSimulation(dt, 0);
    pullMoving();
    dispatchEvents();
}

void PhysicsWorld::placeMoved() {
    for (Collider* c : impl_->moved) {
        c->moved_ = false;
        const btTransform xf = bodyTransform(*c);
        c->body_->setWorldTransform(xf);
        if (auto* rigid = btRigidBody::upcast(c->body_))
            rigid->setInterpolationWorldTransform(xf);
        else
            impl_->world.updateSingleAabb(c->body_);
    }
    impl_->moved.clear();
}

void PhysicsWorld::pullMoving() {
    impl_->pullingMoving = true;
    for (Collider* c : impl_->moving) {
        const btTransform& xf = c->body_->getWorldTransform();
        GameObject& o = c->gameObject();
        Quat rot = fromBt(xf.getRotation());
        o.setRotation(rot);
        o.setPosition(fromBt(xf.getOrigin()) - rot.rotate(c->localCenter().scaled(o.lossyScale())));
    }
    impl_->pullingMoving = false;
}

void PhysicsWorld::dispatchEvents() {
    Impl& im = *impl_;
    im.nowContacts.clear();
    im.nowTriggers.clear();
    for (int i = 0, n = im.dispatcher.getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
        auto* a = static_cast<Collider*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<Collider*>(m->getBody1()->getUserPointer());
        if (!a || !b) continue;
        bool trigger = a->isTrigger || b->isTrigger;
        float threshold = trigger ? 0.0f : kContactDistance;
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p)
            touching = m->getContactPoint(p).getDistance() <= threshold;
        if (touching) (trigger ? im.nowTriggers : im.nowContacts).push_back(ordered(a, b));
    }
    sortUnique(im.nowContacts);
    sortUnique(im.nowTriggers);

    im.began.clear();
    std::set_difference(im.nowContacts.begin(), im.nowContacts.end(), im.contacts.begin(),
                        im.contacts.end(), std::back_inserter(im.began));
    im.entered.clear();
    std::set_difference(im.nowTriggers.begin(), im.nowTriggers.end(), im.triggers.begin(),
                        im.triggers.end(), std::back_inserter(im.entered));
    im.contacts.swap(im.nowContacts);
    im.triggers.swap(im.nowTriggers);

    raise(im.began, "onContactBegan", [](Component& comp, Collider& other) {
        comp.onContactBegan(Contact{&other.gameObject(), &other});
    });
    raise(im.entered, "onTriggerEntered",
          [](Component& comp, Collider& other) { comp.onTriggerEntered(other); });
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape() const {
    Vec3 s = size.scaled(gameObject().lossyScale());
    return std::make_unique<btBoxShape>(
        btVector3(std::abs(s.x) / 2, std::abs(s.y) / 2, std::abs(s.z) / 2));
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape() const {
    Vec3 s = gameObject().lossyScale();
    float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    return std::make_unique<btSphereShape>(radius * scale);
}

void Collider::onEnable() {
    physicsOf(*this).rebuild(*this);
}
void Collider::onDisable() {
    physicsOf(*this).remove(*this);
}
void Collider::onDestroy() {
    physicsOf(*this).remove(*this);
}

btRigidBody* Rigidbody::body() const {
    if (!collider_) physicsOf(*this).buildPending();
    return collider_ ? btRigidBody::upcast(collider_->body()) : nullptr;
}

void Rigidbody::onEnable() {
    for (Collider* c : gameObject().getComponents<Collider>())
        if (c->isActiveAndEnabled()) physicsOf(*this).rebuild(*c);
}

void Rigidbody::onDisable() {
    for (Collider* c : gameObject().getComponents<Collider>())
        if (c->isActiveAndEnabled()) physicsOf(*this).rebuild(*c);
}

void Rigidbody::addForce(const Vec3& force) {
    if (auto* b = body()) b->applyCentralForce(toBt(force));
}

Vec3 Rigidbody::velocity() const {
    auto* b = body();
    return b ? fromBt(b->getLinearVelocity()) : Vec3{};
}

void Rigidbody::setVelocity(const Vec3& v) {
    if (auto* b = body()) b->setLinearVelocity(toBt(v));
}

void Rigidbody::setFreezePosition(bool frozen) {
    frozen_ = frozen;
    if (auto* b = body()) {
        b->setLinearFactor(frozen ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
        if (frozen) b->setLinearVelocity({0, 0, 0});
    }
}

}  // namespace engine
