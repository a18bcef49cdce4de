#pragma once
// Rigid bodies and colliders on Bullet. A collider alone is static (a wall, the floor) or a
// trigger volume; a collider with a Rigidbody on the same object is a moving body. After each
// physics step, new contacts raise onContactBegan and new trigger overlaps raise
// onTriggerEntered on the components of both objects.

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

class btCollisionObject;
class btCollisionShape;
class btRigidBody;
class btTransform;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
  public:
    bool isTrigger = false;
    float friction = 0.5f;
    float restitution = 0.1f;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    btCollisionObject* body() const { return body_; }

  protected:
    friend class PhysicsWorld;
    // The shape at the object's current world scale.
    virtual std::unique_ptr<btCollisionShape> makeShape() const = 0;
    virtual Vec3 localCenter() const { return {}; }

  private:
    btCollisionObject* body_ = nullptr;
    bool moved_ = false;  // game code moved the object since the last step
};

class BoxCollider : public Collider {
  public:
    Vec3 center;
    Vec3 size{1, 1, 1};

    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<BoxCollider>(*this);
    }

  protected:
    std::unique_ptr<btCollisionShape> makeShape() const override;
    Vec3 localCenter() const override { return center; }
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<SphereCollider>(*this);
    }

  protected:
    std::unique_ptr<btCollisionShape> makeShape() const override;
};

class Rigidbody : public Component {
  public:
    float mass = 1;
    float drag = 0;  // linear damping, 0..1 per second
    float angularDrag = 0.05f;
    float rollingFriction = 0.0f;

    void onEnable() override;
    void onDisable() override;

    // A continuous force for the coming physics step (scaled by the step, divided by the mass).
    void addForce(const Vec3& force);
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    // Freezing the position on all axes: the body no longer moves, its rotation stays free.
    void setFreezePosition(bool frozen);
    bool positionFrozen() const { return frozen_; }

  private:
    friend class PhysicsWorld;
    btRigidBody* body() const;
    bool frozen_ = false;
    Collider* collider_ = nullptr;  // the collider whose body this is, once built
};

// The simulation; one per runtime, reached by colliders and bodies through their runtime.
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void setGravity(const Vec3& g);
    // One step of `dt` seconds: places the bodies whose objects game code moved, steps, pulls
    // moving bodies out, then raises the contact and trigger callbacks. Bodies that neither
    // moved nor move are not visited.
    void step(float dt);

    // Called by colliders and rigidbodies when an object's body must be (re)built or removed.
    // Building waits for the next step, so settings made right after adding a component count.
    void rebuild(Collider& collider);
    void buildPending();
    void remove(Collider& collider);

  private:
    struct Impl;
    // Where a collider's body belongs: its object's pose, the shape's centre carried along.
    static btTransform bodyTransform(const Collider& collider);
    void build(Collider& collider);
    void placeMoved();
    void pullMoving();
    void dispatchEvents();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
