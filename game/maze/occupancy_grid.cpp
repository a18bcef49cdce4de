/*
 * Turns wall boxes into a grid of clearances on the floor plane. The build step reduces each
 * finite box to a rectangle, sizes the grid around the rectangles and the extra points, then
 * lowers cells near each rectangle to their signed distance from it, less the ball's radius and
 * margin. Point queries map a world position to its cell and read the stored value, so they do no
 * geometry of their own. Anything off the grid reads as blocked.
 */
#include "game/maze/occupancy_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

// A box's footprint on the floor plane: an oriented rectangle when the box stands upright,
// otherwise (a tilted box) the rectangle of its world bounds, which contains the real footprint.
struct Footprint {
    Vec2 center;
    Vec2 u{1, 0}, v{0, 1};  // unit axes on the plane
    // Half extents along u and v, not along the world axes.
    Vec2 half;
    float minX, maxX, minZ, maxZ;  // bounds of the rectangle

    // Signed distance to the rectangle: the point is projected on both axes and the half extents
    // subtracted. Outside, the positive overshoots combine as a straight line: 3 past one side and
    // 4 past the other gives 5. Inside, both are negative and the larger, the nearest edge,
    // counts: -0.5 and -1 give -0.5.
    float distance(float px, float pz) const {
        float dx = px - center.x, dz = pz - center.y;
        float lu = std::fabs(dx * u.x + dz * u.y) - half.x;
        float lv = std::fabs(dx * v.x + dz * v.y) - half.y;
        float ou = std::max(lu, 0.0f), ov = std::max(lv, 0.0f);
        float outside = std::sqrt(ou * ou + ov * ov);
        return outside + std::min(std::max(lu, lv), 0.0f);
    }
};

Footprint footprintOf(const WorldBox& box) {
    Footprint f;
    f.minX = box.min.x;
    f.maxX = box.max.x;
    f.minZ = box.min.z;
    f.maxZ = box.max.z;
    Vec3 up = box.rotation.rotate({0, 1, 0});
    // Accepts a lean of up to about 0.8 degrees; the absolute value lets an upside-down box count
    // as upright too.
    if (std::fabs(up.y) > 0.9999f) {
        Vec3 ax = box.rotation.rotate({1, 0, 0});
        Vec3 az = box.rotation.rotate({0, 0, 1});
        Vec2 u{ax.x, ax.z}, v{az.x, az.z};
        float lu = std::sqrt(u.x * u.x + u.y * u.y), lv = std::sqrt(v.x * v.x + v.y * v.y);
        if (lu > 1e-4f && lv > 1e-4f) {
            f.center = {box.center.x, box.center.z};
            f.u = {u.x / lu, u.y / lu};
            f.v = {v.x / lv, v.y / lv};
            f.half = {box.halfSize.x, box.halfSize.z};
            return f;
        }
    }
    // The axes u and v keep their world-aligned defaults here, which is what makes these half
    // extents match them.
    f.center = {(box.min.x + box.max.x) * 0.5f, (box.min.z + box.max.z) * 0.5f};
    f.half = {(box.max.x - box.min.x) * 0.5f, (box.max.z - box.min.z) * 0.5f};
    return f;
}

}  // namespace

engine::Result<OccupancyGrid> OccupancyGrid::build(std::span<const WorldBox> obstacles,
                                                   std::span<const Vec2> extraPoints,
                                                   const GridOptions& options) {
    auto fail = [](std::string message) {
        return engine::Result<OccupancyGrid>::failure(std::move(message));
    };
    // Written as a negated comparison so that NaN is refused as well; infinity needs the second
    // test.
    if (!(options.resolution > 1e-3f) || !std::isfinite(options.resolution))
        return fail("grid resolution must be positive");
    const float inflate = std::max(0.0f, options.ballRadius) + std::max(0.0f, options.margin);
    const float cap = std::max(options.preferredClearance, 1.0f);

    float minX = std::numeric_limits<float>::infinity(), minZ = minX;
    float maxX = -minX, maxZ = -minX;
    std::vector<Footprint> prints;
    prints.reserve(obstacles.size());
    for (const WorldBox& b : obstacles) {
        // A box that is not finite is skipped, while such a point below fails the whole build.
        if (!b.finite()) continue;
        prints.push_back(footprintOf(b));
        minX = std::min(minX, b.min.x);
        maxX = std::max(maxX, b.max.x);
        minZ = std::min(minZ, b.min.z);
        maxZ = std::max(maxZ, b.max.z);
    }
    for (const Vec2& p : extraPoints) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("a point is not finite");
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    if (!(minX <= maxX) || !(minZ <= maxZ)) {  // nothing at all: a small empty grid
        minX = minZ = 0;
        maxX = maxZ = 0;
    }
    // Cell centres fall on whole multiples of the resolution, so a corridor laid out on a round
    // grid (as the generated mazes are) has a row of cell centres down its middle.
    const float res = options.resolution;
    const float pad = inflate + 2 * res;
    // The half-cell shift puts centres on the multiples. With resolution 0.5, pad 1.55 and a
    // lowest x of 0, -3.1 floors to -4, the edge lands at -2.25 and the first centre at -2.0.
    minX = (std::floor((minX - pad) / res) - 0.5f) * res;
    minZ = (std::floor((minZ - pad) / res) - 0.5f) * res;
    maxX += pad;
    maxZ += pad;
    // Counted in double and checked against the limit before the casts to int below, so a huge
    // world is refused rather than overflowing.
    double cellsX = std::ceil((double(maxX) - minX) / options.resolution);
    double cellsZ = std::ceil((double(maxZ) - minZ) / options.resolution);
    if (!(cellsX * cellsZ <= double(options.maxCells)))
        return fail("the maze is too large for a grid of " + std::to_string(options.maxCells) +
                    " cells at this resolution");

    OccupancyGrid g;
    g.options_ = options;
    g.resolution_ = options.resolution;
    g.origin_ = {minX, minZ};
    g.width_ = std::max(1, static_cast<int>(cellsX));
    g.height_ = std::max(1, static_cast<int>(cellsZ));
    g.clearance_.assign(static_cast<std::size_t>(g.width_) * g.height_, cap);

    // Each obstacle only touches the cells near it: exact distances there, the cap elsewhere.
    const float reach = inflate + cap;
    for (const Footprint& f : prints) {
        // The cell lookup can return -1 or the width for positions off the grid, hence the
        // trimming to valid columns.
        int x0 = std::max(0, g.cellX(f.minX - reach)),
            x1 = std::min(g.width_ - 1, g.cellX(f.maxX + reach));
        int z0 = std::max(0, g.cellZ(f.minZ - reach)),
            z1 = std::min(g.height_ - 1, g.cellZ(f.maxZ + reach));
        for (int iz = z0; iz <= z1; ++iz) {
            float cz = g.origin_.y + (iz + 0.5f) * g.resolution_;
            float* row = &g.clearance_[g.index(0, iz)];
            for (int ix = x0; ix <= x1; ++ix) {
                float cx = g.origin_.x + (ix + 0.5f) * g.resolution_;
                float c = f.distance(cx, cz) - inflate;
                // Keeping the minimum makes the nearest obstacle win, whatever order overlapping
                // ones come in.
                if (c < row[ix]) row[ix] = c;
            }
        }
    }
    return engine::Result<OccupancyGrid>::success(std::move(g));
}

int OccupancyGrid::cellX(float x) const {
    // Floor, unlike truncation, sends a position just below the origin to -1 instead of cell 0.
    float c = std::floor((x - origin_.x) / resolution_);
    // Clamped while still a float, since casting an out-of-range value to int is undefined. Both
    // limits, -1 and the width, fail inside(), so far-off positions stay recognisable as outside.
    return static_cast<int>(std::clamp(c, -1.0f, float(width_)));
}

int OccupancyGrid::cellZ(float z) const {
    float c = std::floor((z - origin_.y) / resolution_);
    return static_cast<int>(std::clamp(c, -1.0f, float(height_)));
}

Vec2 OccupancyGrid::cellCenter(int ix, int iz) const {
    return {origin_.x + (ix + 0.5f) * resolution_, origin_.y + (iz + 0.5f) * resolution_};
}

bool OccupancyGrid::blockedAt(Vec2 p) const {
    return clearanceAt(p) <= 0;
}

float OccupancyGrid::clearanceAt(Vec2 p) const {
    // Checked first because NaN would pass through the clamp in the cell lookup and reach the
    // integer cast.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
    int ix = cellX(p.x), iz = cellZ(p.y);
    // The value belongs to the cell's centre, not to p itself, so it can be off by up to half a
    // cell diagonal, about 0.35 at resolution 0.5.
    return inside(ix, iz) ? clearance(ix, iz) : -1;
}

}  // namespace game
