/*
 * Builds small worlds on a headless platform, gathers them into vertex batches and checks what
 * lands in each. The tests change objects between gathers, because batches and camera show the
 * world as it stood at the last gather. Static renderers go into a batch that is kept until their
 * set changes, moving ones into the opaque batch, glows and shadows into the blended one. The unit
 * mesh tests need no world: they check winding, normals and bounds, and how appendMesh transforms
 * them.
 */
#include "platform/gl/scene_geometry.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/gl/mesh_shapes.hpp"
#include "platform/headless/headless_platform.hpp"

namespace gl {
namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::Vec3;

// Holds one world and one scene per test. Objects made by add and camera take effect in the scene
// only at the next gather.
class SceneGeometryTest : public ::testing::Test {
  protected:
    MeshRenderer* add(const char* name, Vec3 at, bool isStatic, engine::MeshShape shape,
                      const char* material, Vec3 size = {1, 1, 1}) {
        GameObject* o = rt.world().createObject(name);
        o->setPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->isStatic = isStatic;
        r->shape = shape;
        r->material = material;
        r->size = size;
        return r;
    }
    engine::Camera* camera(const char* name, int depth) {
        GameObject* o = rt.world().createObject(name);
        o->setPosition({0, 10, -5});
        o->setRotation(engine::Quat::fromEulerDegrees(60, 0, 0));
        auto* c = o->addComponent<engine::Camera>();
        c->depth = depth;
        return c;
    }
    void gather(double time = 0) { scene.gather(rt.world(), {time, time, 0}, 9.0f / 16); }

    // Must stay declared before rt, which is built from its services and, as members are destroyed
    // in reverse order, goes away before it.
    headless::HeadlessPlatform platform;
    engine::Runtime rt{platform.services(), {}};
    SceneGeometry scene;
};

TEST_F(SceneGeometryTest, StaticBatchIsRebuiltOnlyWhenTheStaticSetChanges) {
    add("Floor", {0, -0.25f, 0}, true, engine::MeshShape::Box, "floor", {10, 0.5f, 10});
    MeshRenderer* wall = add("Wall", {2, 0.75f, 0}, true, engine::MeshShape::Box, "wall");
    MeshRenderer* ball = add("Ball", {0, 0.5f, 0}, false, engine::MeshShape::Sphere, "ball");
    gather();
    EXPECT_TRUE(scene.staticChanged());
    // Two boxes of 12 triangles each; the ball is not static and so is not counted here.
    EXPECT_EQ(scene.staticBatch().triangleCount(), 24u);
    // Counted from here on, so the rebuild made by the first gather does not matter to the steps.
    int rebuilds = scene.staticRebuilds();

    // The steps run in order on one world, each starting from what the last one left: the colour
    // step needs the "New" wall that an earlier step added.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    } steps[] = {
        {"nothing", [] {}, false},
        {"the ball rolls",
         [&] {
             ball->gameObject().setPosition({1, 0.5f, 0});
         },
         false},
        {"a wall moves",
         [&] {
             wall->gameObject().setPosition({3, 0.75f, 0});
         },
         true},
        {"a wall turns off", [&] { wall->setEnabled(false); }, true},
        {"a wall comes back", [&] { wall->setEnabled(true); }, true},
        {"a wall is added",
         [&] {
             add("New", {0, 0.75f, 3}, true, engine::MeshShape::Box, "wall");
         },
         true},
        {"a wall's object is deactivated", [&] { wall->gameObject().setActive(false); }, true},
        {"a wall changes colour",
         [&] {
             // Nothing moves here: a change of colour alone has to rebuild the batch.
             rt.world().find("New")->getComponent<MeshRenderer>()->color = {1, 0, 0, 1};
         },
         true},
    };
    for (const Step& s : steps) {
        s.change();
        gather();
        EXPECT_EQ(scene.staticChanged(), s.rebuilds) << s.what;
        if (s.rebuilds) ++rebuilds;
        // The flag tells about the last gather and the counter about all of them, so a step that
        // should not rebuild must leave the counter as it was.
        EXPECT_EQ(scene.staticRebuilds(), rebuilds) << s.what;
    }
    EXPECT_EQ(scene.staticBatch().triangleCount(), 24u);  // the floor and the new wall
}

// B, C and D are each hidden in a different way (component disabled, object inactive, alpha zero),
// which leaves the 12 triangles of A.
TEST_F(SceneGeometryTest, DrawsOnlyActiveEnabledVisibleRenderers) {
    MeshRenderer* a = add("A", {0, 0, 0}, false, engine::MeshShape::Box, "");
    MeshRenderer* b = add("B", {2, 0, 0}, false, engine::MeshShape::Box, "");
    MeshRenderer* c = add("C", {4, 0, 0}, false, engine::MeshShape::Box, "");
    MeshRenderer* d = add("D", {6, 0, 0}, false, engine::MeshShape::Box, "");
    b->setEnabled(false);
    c->gameObject().setActive(false);
    d->color.a = 0;
    gather();
    EXPECT_EQ(scene.opaqueBatch().triangleCount(), 12u);
    (void)a;
}

TEST_F(SceneGeometryTest, DrawsThroughTheEnabledCameraOfTheHighestDepth) {
    gather();
    // With no camera in the world the gather still works and reports that none is present.
    EXPECT_FALSE(scene.camera().present);
    engine::Camera* low = camera("Low", 0);
    engine::Camera* high = camera("High", 3);
    high->gameObject().setPosition({5, 5, 5});
    gather();
    ASSERT_TRUE(scene.camera().present);
    EXPECT_EQ(scene.camera().position, (Vec3{5, 5, 5}));
    // Disabling the winner must hand the view to the next camera by depth, not keep the old one.
    high->setEnabled(false);
    gather();
    EXPECT_EQ(scene.camera().position, low->gameObject().position());
}

TEST_F(SceneGeometryTest, GoalSpinsAndGlowsAndTheBallCastsAShadowOnTheFloor) {
    camera("Camera", 0);
    add("Floor", {0, -0.25f, 0}, true, engine::MeshShape::Box, "floor", {10, 0.5f, 10});
    add("Star", {2, 0.75f, 0}, false, engine::MeshShape::Star, "goal", {1.5f, 1.5f, 1.5f});
    MeshRenderer* ball = add("Ball", {0, 0.5f, 0}, false, engine::MeshShape::Sphere, "ball");
    gather(0);
    // A copy, because the next gather refills the batch; later can be a reference, as it is read
    // before any further gather.
    std::vector<SceneVertex> first = scene.opaqueBatch().vertices;
    gather(0.5);
    const auto& later = scene.opaqueBatch().vertices;
    ASSERT_EQ(first.size(), later.size());
    bool moved = false;
    // Vertices are compared index by index, which the equal sizes checked above allow. One goal
    // vertex that shifts in x by more than 0.05 is enough to show the spin.
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i].kind == float(int(SurfaceKind::Goal)) &&
            std::abs(first[i].position[0] - later[i].position[0]) > 0.05f)
            moved = true;
    EXPECT_TRUE(moved) << "the star stood still";

    // The kind is stored in each vertex as a float; small whole numbers are exact in a float, so
    // comparing with == is sound.
    auto count = [&](SurfaceKind k) {
        int n = 0;
        for (const SceneVertex& v : scene.blendedBatch().vertices) n += v.kind == float(int(k));
        return n;
    };
    // Four vertices make one quad: one glow for the star, and below one shadow for the ball.
    EXPECT_EQ(count(SurfaceKind::Glow), 4);
    EXPECT_EQ(count(SurfaceKind::Shadow), 4);
    for (const SceneVertex& v : scene.blendedBatch().vertices) {
        if (v.kind == float(int(SurfaceKind::Shadow))) {
            // The floor is centred at y = -0.25 and 0.5 high, so its top is at 0 and the shadow
            // lies 0.012 above it.
            EXPECT_NEAR(v.position[1], 0.012f, 1e-4);  // just above the floor's top
        }
    }

    // Off the floor, nothing to cast on.
    ball->gameObject().setPosition({20, 0.5f, 0});
    // The floor is 10 wide around the origin and ends at x = 5, so a ball at x = 20 has nothing
    // under it.
    gather(1);
    EXPECT_EQ(count(SurfaceKind::Shadow), 0);
}

TEST(UnitMeshes, TrianglesFaceTheirNormals) {
    // Back faces are culled, so a triangle wound against its normal would vanish on screen.
    for (engine::MeshShape shape :
         {engine::MeshShape::Box, engine::MeshShape::Sphere, engine::MeshShape::Star}) {
        const UnitMesh& m = unitMesh(shape);
        ASSERT_FALSE(m.indices.empty());
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3& a = m.positions[m.indices[i]];
            const Vec3& b = m.positions[m.indices[i + 1]];
            const Vec3& c = m.positions[m.indices[i + 2]];
            // The sum of the corner normals is left unnormalised, since only the sign of the dot
            // product below counts.
            Vec3 n =
                m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
            // The cross product follows the winding order; a positive dot product puts it on the
            // same side as the normals.
            EXPECT_GT((b - a).cross(c - a).dot(n), 0) << int(shape) << " triangle " << i / 3;
        }
        // Each mesh fits a cube of side 1 around the origin, so a scale of 10 gives an object at
        // most 10 wide. The slack absorbs rounding.
        for (const Vec3& p : m.positions) {
            EXPECT_LE(std::abs(p.x), 0.5f + 1e-5f);
            EXPECT_LE(std::abs(p.y), 0.5f + 1e-5f);
            EXPECT_LE(std::abs(p.z), 0.5f + 1e-5f);
        }
    }
}

// Covers uneven stretch, a mirror and a quarter turn. A negative scale on one axis reverses the
// winding, so the mirrored box passes only if its triangles are turned back while being appended.
TEST(UnitMeshes, NormalsStayPerpendicularUnderStretchAndMirror) {
    struct Case {
        Vec3 scale;
        float yaw;
    } cases[] = {{{4, 1, 0.5f}, 30}, {{-2, 1, 1}, 0}, {{1, 3, 1}, 90}};
    for (const Case& c : cases) {
        MeshBatch batch;
        Mat4 model = Mat4::trs({1, 2, 3}, engine::Quat::fromEulerDegrees(0, c.yaw, 0), c.scale);
        appendMesh(batch, unitBox(), model, {}, SurfaceKind::Wall);
        for (std::size_t i = 0; i < batch.indices.size(); i += 3) {
            auto pos = [&](std::size_t k) {
                const float* p = batch.vertices[batch.indices[i + k]].position;
                return Vec3{p[0], p[1], p[2]};
            };
            const float* n = batch.vertices[batch.indices[i]].normal;
            Vec3 normal{n[0], n[1], n[2]};
            Vec3 face = (pos(1) - pos(0)).cross(pos(2) - pos(0));
            // Scaling must not leak into the length of the normal, as it would if the model matrix
            // were applied to it without normalising.
            EXPECT_NEAR(normal.length(), 1, 1e-4);
            EXPECT_NEAR(face.normalized().dot(normal), 1, 1e-3);  // outward and still wound right
        }
    }
}

}  // namespace
}  // namespace gl
