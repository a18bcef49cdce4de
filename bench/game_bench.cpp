// Speed of the game's hot paths, headless: a second of play on the largest level against the
// same world's bare physics, loading a level, and booting to the level menu.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <fstream>
#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/resource_store.hpp"
#include "engine/store/template.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "game/maze/template_placement.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/headless/script.hpp"
#include "tests/support/harness.hpp"

namespace {

using testing_support::GameHarness;

std::string levelPath(int level) {
    return (GameHarness::assetsDir() / "resources/Prefabs/Niveles" /
            ("laberinto" + std::to_string(level) + ".txt"))
        .string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A level with the ball rolling: the joystick held diagonally keeps it moving and knocking.
void BM_GameSecond(benchmark::State& state) {
    GameHarness h({.persistent = false});
    h.bootLevel(int(state.range(0)));
    h.step(30);
    for (auto _ : state) {
        h.joystick(0.7f, 0.7f);
        h.step(60);
        state.PauseTiming();
        // Keep it rolling from the spawn so every second is the same kind of second.
        auto* player = h.world().findComponent<game::PlayerInteraction>();
        player->gameObject().setPosition(player->laberinto()->findChild("Spawn")->position());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameSecond)->Arg(105)->Unit(benchmark::kMicrosecond);

// The same static boxes and ball on Bullet alone, pushed the same way, 60 steps.
void BM_PhysicsSecond(benchmark::State& state) {
    auto root = engine::parseTemplate(readFile(levelPath(int(state.range(0))))).root;
    auto nodes = game::placeTemplate(*root);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    world.setForceUpdateAllAabbs(false);  // as the engine configures it
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (const auto& n : nodes) {
        if (!n.box) continue;
        auto shape = std::make_unique<btBoxShape>(
            btVector3(n.box->halfSize.x, n.box->halfSize.y, n.box->halfSize.z));
        auto obj = std::make_unique<btCollisionObject>();
        btTransform xf;
        xf.setIdentity();
        xf.setOrigin({n.box->center.x, n.box->center.y, n.box->center.z});
        obj->setWorldTransform(xf);
        obj->setCollisionShape(shape.get());
        int flags = obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        if (n.box->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj->setCollisionFlags(flags);
        world.addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        shapes.push_back(std::move(shape));
        statics.push_back(std::move(obj));
    }
    const auto* spawn = game::findByName(nodes, "Spawn");
    btSphereShape sphere(0.5f);
    btVector3 inertia;
    sphere.calculateLocalInertia(4, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(4, nullptr, &sphere, inertia);
    info.m_linearDamping = 0.6f;
    info.m_angularDamping = 0.3f;
    btRigidBody ball(info);
    ball.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&ball);
    btTransform start;
    start.setIdentity();
    start.setOrigin({spawn->position.x, spawn->position.y, spawn->position.z});
    ball.setWorldTransform(start);
    for (int i = 0; i < 30; ++i) world.stepSimulation(1.0f / 60, 0);
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            ball.applyCentralForce({0.7f * 37.5f, 0, 0.7f * 37.5f});
            world.stepSimulation(1.0f / 60, 0);
        }
        ball.setWorldTransform(start);
        ball.setLinearVelocity({0, 0, 0});
    }
    world.removeRigidBody(&ball);
    for (auto& o : statics) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_PhysicsSecond)->Arg(105)->Unit(benchmark::kMicrosecond);

// Read the template, instance it, create its bodies.
void BM_LevelLoad(benchmark::State& state) {
    headless::HeadlessPlatform platform;
    engine::Runtime rt(platform.services(), {{}, GameHarness::assetsDir()});
    const std::string path = levelPath(int(state.range(0)));
    for (auto _ : state) {
        auto parsed = engine::parseTemplate(readFile(path));
        engine::GameObject* level = rt.resources().instantiate(rt.world(), *parsed.root);
        rt.physics().buildPending();
        benchmark::DoNotOptimize(level);
        state.PauseTiming();
        rt.world().destroy(level);
        rt.world().flushDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->Arg(105)->Unit(benchmark::kMillisecond);

// From a new run in the first scene to a started level menu, through the play control.
void BM_BootToLevelMenu(benchmark::State& state) {
    for (auto _ : state) {
        headless::HeadlessPlatform platform;
        engine::Runtime rt(platform.services(), {{}, GameHarness::assetsDir()});
        game::registerScenes(rt);
        rt.loadSceneNow(game::scenes::First);
        rt.frame(1.0 / 60);  // the bootstrap opens the main menu
        headless::clickNamed(rt, "btnPlay");
        rt.frame(1.0 / 60);  // the level menu loads
        rt.frame(1.0 / 60);  // and starts: pages built
        benchmark::DoNotOptimize(rt.world().find("level1"));
    }
}
BENCHMARK(BM_BootToLevelMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
