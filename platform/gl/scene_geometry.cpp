/*
 * Works out on the CPU what the 3D part of a frame draws, with vertices already in world space.
 * gather() runs in a fixed order because later steps read what earlier ones left: a ball's shadow
 * needs light_ and staticBoxes_, and a goal's glow needs camera_. Static renderers are hashed in
 * each frame and their batch is kept while the hash stays the same; the opaque and blended batches
 * start empty in every gather. Poses of the camera and of moving objects come from motion_,
 * between its beginFrame() and endFrame().
 */
#include "platform/gl/scene_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "platform/gl/mesh_shapes.hpp"

namespace gl {
namespace {

using engine::Color;
using engine::MeshRenderer;
using engine::Quat;
using engine::Vec3;

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// FNV-1a over the bytes of plain values.
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Takes the raw bytes of the value, so it suits plain types without padding or pointers. Text
    // goes through bytes() with its characters.
    template <typename T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
};

// The unit shape of a renderer to the world.
Mat4 modelOf(const engine::GameObject& o, const MeshRenderer& r, const Pose& pose,
             const Quat& extraTurn = {}) {
    // Read from right to left: the unit shape is sized, turned, moved to the renderer's centre,
    // then placed with the object. The extra turn thus spins the shape about its own centre, even
    // when that lies away from the object's origin.
    return Mat4::trs(pose.position, pose.rotation, o.lossyScale()) * Mat4::translation(r.center) *
           Mat4::rotation(extraTurn) * Mat4::scaling(r.size);
}

// Normals go through the cofactor of the model's 3x3 part (the inverse transpose up to scale),
// which keeps them right under non-uniform scale.
struct NormalMatrix {
    float c[3][3];
    float det;
    // Cofactors need no division, so a model flattened to zero thickness gives no infinities. For
    // a scale of (2, 1, 1) the diagonal is 1, 2, 2: the normal (1, 1, 0) becomes (1, 2, 0) before
    // normalising, leaning away from the stretched axis.
    explicit NormalMatrix(const Mat4& m) {
        auto a = [&](int r, int col) { return m.at(r, col); };
        c[0][0] = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
        c[0][1] = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
        c[0][2] = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
        c[1][0] = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
        c[1][1] = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
        c[1][2] = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
        c[2][0] = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
        c[2][1] = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
        c[2][2] = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
        det = a(0, 0) * c[0][0] + a(0, 1) * c[0][1] + a(0, 2) * c[0][2];
    }
    Vec3 apply(const Vec3& n) const {
        // Row i of the cofactor matrix is column i of the inverse transpose (times det).
        Vec3 out{c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z,
                 c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z,
                 c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z};
        // A mirroring model has a negative determinant, which turns the cofactors' result around.
        // With a scale of (-1, 1, 1) the normal (1, 0, 0) comes out unchanged and is negated to
        // (-1, 0, 0), the side the face now looks to.
        return (det < 0 ? -out : out).normalized();
    }
};

void put(SceneVertex& v, const Vec3& p, const Vec3& n, const Color& c, const Vec3& local,
         SurfaceKind kind) {
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    v.color[0] = c.r;
    v.color[1] = c.g;
    v.color[2] = c.b;
    v.color[3] = c.a;
    v.local[0] = local.x;
    v.local[1] = local.y;
    v.local[2] = local.z;
    // Small whole numbers are exact in a float, and the vertices of one mesh share the same kind,
    // so interpolation does not alter it.
    v.kind = float(int(kind));
}

// `u` and `v` are half the quad's sides: it reaches from center - u - v to center + u + v. The
// corner factors double as the local coordinates, with 0 in the middle.
void appendQuad(MeshBatch& batch, const Vec3& center, const Vec3& u, const Vec3& v,
                const Vec3& normal, const Color& color, SurfaceKind kind) {
    auto base = std::uint32_t(batch.vertices.size());
    batch.kinds |= 1u << int(kind);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& k : corners) {
        SceneVertex vert;
        put(vert, center + u * k[0] + v * k[1], normal, color, {k[0], k[1], 0}, kind);
        batch.vertices.push_back(vert);
    }
    batch.indices.insert(batch.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A fully transparent renderer is left out altogether: it adds no vertices, no box for shadows to
// fall on, no shadow and no glow.
bool drawable(const MeshRenderer* r) {
    return r->isActiveAndEnabled() && r->color.a > 0;
}

}  // namespace

SurfaceKind surfaceKind(std::string_view material, engine::MeshShape shape) {
    if (material == "floor") return SurfaceKind::Floor;
    if (material == "wall") return SurfaceKind::Wall;
    if (material == "ball") return SurfaceKind::Ball;
    if (material == "goal") return SurfaceKind::Goal;
    // The material decides before the shape: a star without a material is a goal, but a star with
    // an unknown material is plain.
    if (material.empty() && shape == engine::MeshShape::Star) return SurfaceKind::Goal;
    return SurfaceKind::Plain;
}

void appendMesh(MeshBatch& batch, const UnitMesh& mesh, const Mat4& model, const Color& color,
                SurfaceKind kind) {
    NormalMatrix normals(model);
    auto base = std::uint32_t(batch.vertices.size());
    batch.kinds |= 1u << int(kind);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        SceneVertex v;
        put(v, model.transformPoint(mesh.positions[i]), normals.apply(mesh.normals[i]), color,
            mesh.positions[i], kind);
        batch.vertices.push_back(v);
    }
    // Mirroring reverses the winding, so two corners are swapped to keep the front faces in front.
    // With base 24, the triangle 0, 1, 2 becomes 24, 26, 25. Edges are plain pairs and need no
    // swap.
    bool mirrored = normals.det < 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (mirrored) std::swap(b, c);
        batch.indices.insert(batch.indices.end(), {base + a, base + b, base + c});
    }
    for (std::uint32_t e : mesh.edges) batch.edges.push_back(base + e);
}

namespace {

// The camera's pose turned by its lean around its pivot (see engine::Camera).
Pose leaned(Pose pose, const engine::Camera& cam) {
    if (cam.leanDegrees.x == 0 && cam.leanDegrees.y == 0) return pose;
    constexpr float kRadians = 3.14159265f / 180;
    // The pivot lies straight ahead of the camera at the given distance. Position and rotation get
    // the same turn about it, so the pivot stays in the middle of the view, equally far away.
    const Vec3 pivot = pose.position + pose.rotation.rotate({0, 0, 1}) * cam.leanPivotDistance;
    // Multiplied from the left, so the turns are about the world's axes: first about z by the x
    // lean, then about x by the negated y lean.
    const engine::Quat turn =
        engine::Quat::fromAxisAngle({1, 0, 0}, -cam.leanDegrees.y * kRadians) *
        engine::Quat::fromAxisAngle({0, 0, 1}, cam.leanDegrees.x * kRadians);
    return {pivot + turn.rotate(pose.position - pivot), turn * pose.rotation};
}

}  // namespace

void SceneGeometry::reset() {
    static_.clear();
    opaque_.clear();
    blended_.clear();
    staticBoxes_.clear();
    staticFloorFrom_ = 0;
    // Makes the next gather rebuild the static batch whatever its signature. The count of rebuilds
    // is kept.
    haveStatic_ = false;
    signature_ = 0;
    motion_.clear();
}

void SceneGeometry::gather(const engine::World& world, const Clock& clock, float aspect) {
    motion_.beginFrame(clock.fixedTime, clock.fixedStep);
    opaque_.clear();
    blended_.clear();

    // The light.
    light_ = SceneLight{};
    for (auto* l : world.findComponents<engine::DirectionalLight>())
        if (l->isActiveAndEnabled()) {
            Vec3 d = l->direction.normalized();
            // A normalised direction has length 1, so this turns away one too short to normalise,
            // and the default stays.
            if (d.length() > 0.5f) light_.direction = d;
            light_.color = l->color;
            light_.ambient = std::clamp(l->ambient, 0.0f, 1.0f);
            break;
        }
    // The default direction (-0.4, -1, 0.3) is about 1.12 long, so it needs this when no light has
    // replaced it.
    light_.direction = light_.direction.normalized();

    // The camera: the enabled one of the highest depth (the first of equals).
    camera_ = SceneCamera{};
    const engine::Camera* cam = nullptr;
    for (auto* c : world.findComponents<engine::Camera>())
        if (c->isActiveAndEnabled() && (!cam || c->depth > cam->depth)) cam = c;
    if (cam) {
        const engine::GameObject& o = cam->gameObject();
        // Blended between physics steps like the moving objects, so the two do not jitter against
        // each other. The lean is added afterwards and does not enter the history.
        Pose pose =
            leaned(motion_.pose(o.handle(), {o.position(), o.rotation()}, clock.blend), *cam);
        camera_.present = true;
        camera_.position = pose.position;
        camera_.right = pose.rotation.rotate({1, 0, 0});
        camera_.up = pose.rotation.rotate({0, 1, 0});
        camera_.forward = pose.rotation.rotate({0, 0, 1});
        camera_.background = cam->background;
        camera_.view = Mat4::view(pose.position, pose.rotation);
        // Keeps the two planes positive and apart, or the projection would divide by zero: near 0
        // and far 0 become 0.001 and 0.002.
        float nearPlane = std::max(cam->nearPlane, 0.001f);
        float farPlane = std::max(cam->farPlane, nearPlane * 2);
        camera_.projection = Mat4::perspective(cam->verticalFieldOfView(aspect > 0 ? aspect : 1),
                                               aspect > 0 ? aspect : 1, nearPlane, farPlane);
        camera_.viewProjection = camera_.projection * camera_.view;
    }

    std::vector<MeshRenderer*> renderers = world.findComponents<MeshRenderer>();

    // The static set, by signature.
    Hasher sig;
    // Whatever the static batch is built from must be hashed here, or a change to it would not
    // show. transformVersion() stands in for position, rotation and scale; the handle's generation
    // tells a new object from an old one with the same index. Switching a renderer on or off
    // changes the set and so the hash.
    for (MeshRenderer* r : renderers) {
        if (!r->isStatic || !drawable(r)) continue;
        const engine::GameObject& o = r->gameObject();
        sig.add(o.handle().index);
        sig.add(o.handle().generation);
        sig.add(o.transformVersion());
        sig.add(int(r->shape));
        sig.add(r->center);
        sig.add(r->size);
        sig.add(r->color);
        sig.bytes(r->material.data(), r->material.size());
    }
    staticChanged_ = !haveStatic_ || sig.h != signature_;
    if (staticChanged_) {
        haveStatic_ = true;
        signature_ = sig.h;
        ++rebuilds_;
        static_.clear();
        staticBoxes_.clear();
        // The floor goes last: the walls drawn before it hide its pixels from the depth test
        // before they are shaded, and each part is drawn with a program of its own.
        std::vector<MeshRenderer*> statics;
        for (MeshRenderer* r : renderers)
            if (r->isStatic && drawable(r)) statics.push_back(r);
        // Stable, so that apart from the floor moving last, the renderers keep the order the world
        // gave them.
        std::stable_partition(statics.begin(), statics.end(), [](const MeshRenderer* r) {
            return surfaceKind(r->material, r->shape) != SurfaceKind::Floor;
        });
        staticFloorFrom_ = 0;
        for (MeshRenderer* r : statics) {
            const engine::GameObject& o = r->gameObject();
            Mat4 model = modelOf(o, *r, {o.position(), o.rotation()});
            SurfaceKind kind = surfaceKind(r->material, r->shape);
            appendMesh(static_, unitMesh(r->shape), model, r->color, kind);
            // Moves to the end of the batch after each part that is not floor, so it stops where
            // the floor begins. Two walls of 36 indices and a floor of 36 give 72; without a floor
            // it equals the index count.
            if (kind != SurfaceKind::Floor) staticFloorFrom_ = static_.indices.size();
            if (r->shape == engine::MeshShape::Box) {
                // Starts inside out, so the first corner sets both ends.
                AxisBox box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
                // The three bits of k choose the sides in x, y and z: k = 5 is the corner (0.5,
                // -0.5, 0.5). A turned box gets the larger upright box around it, so its area for
                // shadows reaches a little past its real edges.
                for (int k = 0; k < 8; ++k) {
                    Vec3 p = model.transformPoint(
                        {k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f});
                    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y),
                               std::min(box.min.z, p.z)};
                    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y),
                               std::max(box.max.z, p.z)};
                }
                staticBoxes_.push_back(box);
            }
        }
    }

    // Everything that may move, every frame.
    for (MeshRenderer* r : renderers) {
        // Static goals and balls were dealt with above, so they neither spin nor get a glow or
        // shadow.
        if (r->isStatic || !drawable(r)) continue;
        const engine::GameObject& o = r->gameObject();
        Pose pose = motion_.pose(o.handle(), {o.position(), o.rotation()}, clock.blend);
        SurfaceKind kind = surfaceKind(r->material, r->shape);
        Quat turn;
        // The remainder is taken in double before narrowing to float, so the spin stays smooth
        // after a long run. At 10 seconds, 1100 degrees become 20.
        if (kind == SurfaceKind::Goal)
            turn = Quat::fromAxisAngle(
                {0, 1, 0},
                float(std::fmod(clock.time * kStarSpinDegreesPerSecond, 360.0)) * kDegToRad);
        Mat4 model = modelOf(o, *r, pose, turn);
        appendMesh(opaque_, unitMesh(r->shape), model, r->color, kind);

        Vec3 scale = o.lossyScale();
        if (kind == SurfaceKind::Ball && r->shape == engine::MeshShape::Sphere) {
            // The unit sphere has a diameter of 1. Only x is measured, so the ball is taken to be
            // evenly scaled.
            float radius = 0.5f * std::abs(r->size.x * scale.x);
            if (radius > 0.001f) addShadow(model.transformPoint({0, 0, 0}), radius);
        } else if (kind == SurfaceKind::Goal) {
            float extent = std::max({std::abs(r->size.x * scale.x), std::abs(r->size.y * scale.y),
                                     std::abs(r->size.z * scale.z)});
            // The extent is a full side but serves as half the glow's width, so the glow spans 1.9
            // times the star's largest side.
            if (extent > 0.001f)
                addGlow(model.transformPoint({0, 0, 0}), extent * 0.95f, r->color, clock.time);
        }
    }
    motion_.endFrame();
}

void SceneGeometry::addShadow(const Vec3& ball, float radius) {
    // The highest static top under the ball, not above its lowest point.
    float ground = -1e30f;
    for (const AxisBox& b : staticBoxes_) {
        if (ball.x < b.min.x || ball.x > b.max.x || ball.z < b.min.z || ball.z > b.max.z) continue;
        // Tops up to half a radius above the ball's lowest point still count, so a ball sunk a
        // little into the floor keeps its shadow. For a ball at y 0.5 with radius 0.5, the limit
        // is 0.25.
        if (b.max.y <= ball.y - radius * 0.5f) ground = std::max(ground, b.max.y);
    }
    // Nothing below the ball: it is over a hole or outside the static boxes, and gets no shadow.
    if (ground < -1e29f) return;
    float height = ball.y - ground;
    // 1 while the ball touches the ground, falling to 0 when its centre is 7 radii up. With radius
    // 0.5 and height 2 it is 1 - 1.5 / 3 = 0.5.
    float fade = std::clamp(1.0f - (height - radius) / (radius * 6), 0.0f, 1.0f);
    if (fade <= 0) return;
    // Cast a little along the light, so the shadow reads as the light's.
    Vec3 center{ball.x, ground + 0.012f, ball.z};
    const Vec3& d = light_.direction;
    // A nearly level light would throw the shadow far away, and a d.y near 0 would break the
    // division; the shadow then stays right below the ball.
    if (d.y < -0.2f) {
        // How far along the light to go to come down by the ball's height, at most 3 radii. With
        // the default light, radius 0.5 and height 0.5, t is about 0.56 and the shadow moves by
        // -0.2 in x and 0.15 in z.
        float t = std::min(height, radius * 3) / -d.y;
        center.x += d.x * t;
        center.z += d.z * t;
    }
    // Grows from 1.45 to 1.75 radii as it fades, like a shadow softening with height.
    float size = radius * (1.45f + 0.3f * (1 - fade));
    appendQuad(blended_, center, {size, 0, 0}, {0, 0, size}, {0, 1, 0}, {0, 0, 0, 0.6f * fade},
               SurfaceKind::Shadow);
}

void SceneGeometry::addGlow(const Vec3& center, float radius, const Color& color, double time) {
    if (!camera_.present) return;
    // Swings between 0.6 and 1 about every two seconds, and serves as the quad's alpha in place of
    // the colour's own.
    float pulse = 0.8f + 0.2f * float(std::sin(time * 3.1));
    // Pulled toward the camera so the floor and nearby walls cut less of it.
    Vec3 c = center - camera_.forward * (radius * 0.5f);
    // Spanned by the camera's right and up, so the quad faces the viewer from any angle; without a
    // camera there would be no such directions.
    appendQuad(blended_, c, camera_.right * radius, camera_.up * radius, -camera_.forward,
               {color.r, color.g, color.b, pulse}, SurfaceKind::Glow);
}

}  // namespace gl
