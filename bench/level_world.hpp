#pragma once
// A level's physics world as the game has it, read from the engine's own Bullet bodies, and the
// same world rebuilt in bare Bullet. The physics benchmarks step that copy, so what they compare
// with the game is the game's world: its boxes, its ball, its materials, its push and its step.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace bench {

struct LevelWorld {
    struct Box {
        btVector3 halfExtents;
        btTransform pose;
        float friction = 0, restitution = 0, rollingFriction = 0;
        bool trigger = false;
    };
    struct Ball {
        float radius = 0, mass = 0;
        float linearDamping = 0, angularDamping = 0;
        float friction = 0, restitution = 0, rollingFriction = 0;
        btTransform pose;
        btVector3 linearVelocity, angularVelocity;
    };
    std::vector<Box> statics;
    Ball ball;
    btVector3 gravity;
    btVector3 spawn;  // where the benchmarks put the ball back after each second
    btVector3 push;   // the force the game applies each step with the joystick held
    float step = 0;   // the fixed step
};

// Boots the game into `level` and starts it as every level benchmark does (levels.hpp); the
// snapshot is taken there, so a copy starts where BM_GameSecond's timed frames start.
LevelWorld snapshotLevel(int level);

// How a bare world is set up.
struct BulletSetup {
    bool staticsAsleep = false;  // statics' bounds computed once, skipped by every step
    bool sphereBox = false;      // sphere-box pairs through Bullet's sphere-box algorithm
    bool prunePairs = false;     // pairs whose bounds parted leave the cache in the same step
    float boundsLead = 0;        // moving bounds stretched ahead, as a share of their size
    int poolSize = 4096;         // manifolds and algorithms preallocated
    static BulletSetup outOfTheBox() { return {}; }
    static BulletSetup best();
};

// A LevelWorld in bare Bullet.
class BareWorld {
  public:
    BareWorld(const LevelWorld& level, BulletSetup setup);
    ~BareWorld();
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;

    // One second of the game's play: the push, then a step, each fixed step.
    void playSecond();
    // Back to the spawn, as the game benchmark puts its ball back: the velocity is kept.
    void backToSpawn();
    btVector3 ballPosition() const { return ball_->getWorldTransform().getOrigin(); }

  private:
    const LevelWorld& level_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> createFuncs_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::unique_ptr<btRigidBody> ball_;
};

}  // namespace bench
