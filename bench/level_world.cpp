/*
 * Copies a level out of the running game into plain values and plays it again in a Bullet world
 * with no engine around it. snapshotLevel boots the game, reads the statics and the ball from its
 * Bullet bodies and catches one push through a probe component. BareWorld rebuilds those values
 * under a chosen BulletSetup, then playSecond and backToSpawn alternate to run it. BareWorld keeps
 * a reference to its LevelWorld and reads the push, step and spawn from it during play, so the
 * snapshot must outlive it.
 */
#include "bench/level_world.hpp"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "bench/levels.hpp"
#include "engine/physics/physics.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/maze/player_interaction.hpp"
#include "tests/support/harness.hpp"

namespace bench {
namespace {

// Reads the force on the ball after every fixed update of the game: its components run before
// this one, so this is the push the game hands the next physics step.
struct PushProbe : engine::Component {
    // Null until snapshotLevel has found the rigid body, so the settling frames record nothing.
    btRigidBody* ball = nullptr;
    btVector3 last{0, 0, 0};
    void fixedUpdate() override {
        // Copied here because Bullet clears the accumulated force once it has stepped.
        if (ball) last = ball->getTotalForce();
    }
};

}  // namespace

LevelWorld snapshotLevel(int level) {
    testing_support::GameHarness game({.persistent = false});
    game.bootLevel(level);
    auto* player = game.world().findComponent<game::PlayerInteraction>();
    if (!player) throw std::runtime_error("level " + std::to_string(level) + " has no ball");
    auto* probe = player->gameObject().addComponent<PushProbe>();
    game.step(kSettleFrames);
    game.joystick(kPushH, kPushV);

    LevelWorld out;
    for (engine::Collider* c : game.world().findComponents<engine::Collider>()) {
        btCollisionObject* body = c->body();
        if (!body) continue;
        // Statics are plain collision objects, for which upcast gives null; a rigid body is taken
        // to be the ball.
        if (auto* rigid = btRigidBody::upcast(body)) {
            probe->ball = rigid;
            continue;
        }
        auto* box = dynamic_cast<btBoxShape*>(body->getCollisionShape());
        if (!box) throw std::runtime_error("a static body that is not a box");
        // The margin is included because btBoxShape's constructor takes full half extents and
        // subtracts the margin itself; without it the rebuilt boxes would be smaller than the
        // game's.
        out.statics.push_back({box->getHalfExtentsWithMargin(), body->getWorldTransform(),
                               float(body->getFriction()), float(body->getRestitution()),
                               float(body->getRollingFriction()), !body->hasContactResponse()});
    }
    if (!probe->ball) throw std::runtime_error("the ball has no body");
    game.step(1);  // the first frame with the joystick held: the probe sees the push

    const btRigidBody& ball = *probe->ball;
    auto* sphere = static_cast<const btSphereShape*>(ball.getCollisionShape());
    out.ball = {.radius = float(sphere->getRadius()),
                .mass = float(1 / ball.getInvMass()),
                .linearDamping = float(ball.getLinearDamping()),
                .angularDamping = float(ball.getAngularDamping()),
                .friction = float(ball.getFriction()),
                .restitution = float(ball.getRestitution()),
                .rollingFriction = float(ball.getRollingFriction()),
                .pose = ball.getWorldTransform(),
                .linearVelocity = ball.getLinearVelocity(),
                .angularVelocity = ball.getAngularVelocity()};
    out.gravity = ball.getGravity();
    const engine::Vec3 spawn = player->laberinto()->findChild("Spawn")->position();
    out.spawn = {spawn.x, spawn.y, spawn.z};
    out.push = probe->last;
    out.step = float(game.rt().time().fixedDeltaTime);
    // Holds values only, no pointers into Bullet, since the game and its bodies are destroyed on
    // return.
    return out;
}

BulletSetup BulletSetup::best() {
    return {.staticsAsleep = true,
            .sphereBox = true,
            .prunePairs = true,
            .boundsLead = 0.5f,
            .poolSize = 64};
}

BareWorld::BareWorld(const LevelWorld& level, BulletSetup setup) : level_(level) {
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = setup.poolSize;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = setup.poolSize;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    // Bullet looks algorithms up by the ordered pair of shape types, so both orders are
    // registered, and m_swapped tells the second that the box comes first. The dispatcher keeps
    // raw pointers; createFuncs_ owns the objects.
    if (setup.sphereBox) {
        auto sphereBox = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
        auto boxSphere = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
        boxSphere->m_swapped = true;
        dispatcher_->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                                 sphereBox.get());
        dispatcher_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                                 boxSphere.get());
        createFuncs_.push_back(std::move(sphereBox));
        createFuncs_.push_back(std::move(boxSphere));
    }
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    // A percentage of the pair cache checked for parted bounds in each pass: with 50 cached pairs,
    // 100 checks all 50.
    if (setup.prunePairs) broadphase_->m_cupdates = 100;
    broadphase_->setVelocityPrediction(setup.boundsLead);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(level.gravity);
    // Works together with ISLAND_SLEEPING below: Bullet then refreshes bounds only for active
    // objects, so both settings are needed to skip the statics.
    if (setup.staticsAsleep) world_->setForceUpdateAllAabbs(false);

    for (const LevelWorld::Box& b : level.statics) {
        auto shape = std::make_unique<btBoxShape>(b.halfExtents);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(b.pose);
        object->setFriction(b.friction);
        object->setRestitution(b.restitution);
        object->setRollingFriction(b.rollingFriction);
        int flags = object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        // The mask is every group but the static one, so boxes never pair with each other, only
        // with the ball.
        world_->addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        if (setup.staticsAsleep) object->setActivationState(ISLAND_SLEEPING);
        shapes_.push_back(std::move(shape));
        statics_.push_back(std::move(object));
    }

    const LevelWorld::Ball& b = level.ball;
    auto sphere = std::make_unique<btSphereShape>(b.radius);
    btVector3 inertia(0, 0, 0);
    // Derived from mass and radius, not copied: mass 1 and radius 0.5 give 0.4 * 1 * 0.25 = 0.1
    // per axis. Left at zero, the ball could not be made to spin by contacts.
    sphere->calculateLocalInertia(b.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, sphere.get(), inertia);
    info.m_startWorldTransform = b.pose;
    info.m_friction = b.friction;
    info.m_restitution = b.restitution;
    info.m_rollingFriction = b.rollingFriction;
    info.m_linearDamping = b.linearDamping;
    info.m_angularDamping = b.angularDamping;
    ball_ = std::make_unique<btRigidBody>(info);
    // A sleeping ball would ignore the push, and its steps would cost almost nothing.
    ball_->setActivationState(DISABLE_DEACTIVATION);
    world_->addRigidBody(ball_.get());
    // The construction info has no velocities, so the ball's motion is restored separately.
    ball_->setLinearVelocity(b.linearVelocity);
    ball_->setAngularVelocity(b.angularVelocity);
    shapes_.push_back(std::move(sphere));
}

BareWorld::~BareWorld() {
    // Members are destroyed in reverse order, so ball_ and statics_ go before world_; taking them
    // out first keeps the world from reaching freed objects.
    world_->removeRigidBody(ball_.get());
    for (auto& o : statics_) world_->removeCollisionObject(o.get());
}

void BareWorld::playSecond() {
    // Rounded, not truncated, so a quotient just under a whole number does not lose a step: 0.02
    // gives 50.
    const int steps = int(std::lround(1 / level_.step));
    for (int i = 0; i < steps; ++i) {
        // Applied before each step because Bullet clears forces at the end of stepSimulation. Zero
        // as the maximum of substeps makes it advance once by exactly the given time, with no
        // accumulator or interpolation.
        ball_->applyCentralForce(level_.push);
        world_->stepSimulation(level_.step, 0);
    }
}

void BareWorld::backToSpawn() {
    // Starts from the current pose so that the rotation is kept as well; only the origin changes.
    btTransform pose = ball_->getWorldTransform();
    pose.setOrigin(level_.spawn);
    ball_->setWorldTransform(pose);
    // Bullet stores this pose apart from the body's own, and setWorldTransform leaves it at the
    // old place.
    ball_->setInterpolationWorldTransform(pose);
}

}  // namespace bench
