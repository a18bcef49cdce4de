#include "game/maze/maze_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace maze {

using engine::Quat;
using engine::TemplateNode;
using engine::Vec2;
using engine::Vec3;

namespace {

Quat normalized(const Quat& q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(len > 1e-6f) || !std::isfinite(len)) return {};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Vec3 absVec(const Vec3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

WorldBox placeBox(const engine::TemplateBox& box, const Vec3& position, const Quat& rotation,
                  const Vec3& scale) {
    WorldBox out;
    out.center = position + rotation.rotate(scale.scaled(box.center));
    out.rotation = rotation;
    out.halfSize = absVec(scale.scaled(box.size)) * 0.5f;
    out.isTrigger = box.isTrigger;
    Vec3 ax = rotation.rotate({1, 0, 0}), ay = rotation.rotate({0, 1, 0}),
         az = rotation.rotate({0, 0, 1});
    Vec3 extent =
        absVec(ax) * out.halfSize.x + absVec(ay) * out.halfSize.y + absVec(az) * out.halfSize.z;
    out.min = out.center - extent;
    out.max = out.center + extent;
    return out;
}

// A box's footprint on the floor plane: an oriented rectangle when the box stands upright,
// otherwise (a tilted box) the rectangle of its world bounds, which contains the real footprint.
struct Footprint {
    Vec2 center;
    Vec2 u{1, 0}, v{0, 1};  // unit axes on the plane
    Vec2 half;
    float minX, maxX, minZ, maxZ;  // bounds of the rectangle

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
    f.center = {(box.min.x + box.max.x) * 0.5f, (box.min.z + box.max.z) * 0.5f};
    f.half = {(box.max.x - box.min.x) * 0.5f, (box.max.z - box.min.z) * 0.5f};
    return f;
}

bool finiteBox(const WorldBox& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

}  // namespace

std::vector<WorldNode> placeTemplate(const TemplateNode& root) {
    std::vector<WorldNode> out;
    struct Pending {
        const TemplateNode* node;
        int parent;
    };
    std::vector<Pending> stack{{&root, -1}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        WorldNode w;
        w.node = p.node;
        w.parent = p.parent;
        if (p.parent < 0) {
            w.position = p.node->position;
            w.rotation = normalized(p.node->rotation);
            w.scale = p.node->scale;
        } else {
            const WorldNode& parent = out[static_cast<std::size_t>(p.parent)];
            w.depth = parent.depth + 1;
            w.position =
                parent.position + parent.rotation.rotate(parent.scale.scaled(p.node->position));
            w.rotation = normalized(parent.rotation * normalized(p.node->rotation));
            w.scale = parent.scale.scaled(p.node->scale);
        }
        if (p.node->box) w.box = placeBox(*p.node->box, w.position, w.rotation, w.scale);
        int index = static_cast<int>(out.size());
        out.push_back(w);
        // Reversed, so the first child comes off the stack first: pre-order in child order.
        for (auto it = p.node->children.rbegin(); it != p.node->children.rend(); ++it)
            stack.push_back({&*it, index});
    }
    return out;
}

const WorldNode* findByName(std::span<const WorldNode> nodes, std::string_view name) {
    for (const WorldNode& n : nodes)
        if (n.node->name == name) return &n;
    return nullptr;
}

const WorldNode* findByTag(std::span<const WorldNode> nodes, std::string_view tag) {
    for (const WorldNode& n : nodes)
        if (n.node->tag == tag) return &n;
    return nullptr;
}

const WorldNode* findChild(std::span<const WorldNode> nodes, int parentIndex,
                           std::string_view name) {
    for (const WorldNode& n : nodes)
        if (n.parent == parentIndex && n.node->name == name) return &n;
    return nullptr;
}

float findFloorTop(std::span<const WorldNode> nodes) {
    float bestArea = -1, top = 0;
    for (const WorldNode& n : nodes) {
        if (!n.box || n.box->isTrigger || !finiteBox(*n.box)) continue;
        float area = (n.box->max.x - n.box->min.x) * (n.box->max.z - n.box->min.z);
        if (area > bestArea) {
            bestArea = area;
            top = n.box->max.y;
        }
    }
    return top;
}

std::vector<WorldBox> obstacleBoxes(std::span<const WorldNode> nodes, float floorTop,
                                    float ballRadius) {
    std::vector<WorldBox> out;
    for (const WorldNode& n : nodes) {
        if (!n.box || n.box->isTrigger || !finiteBox(*n.box)) continue;
        if (n.box->max.y <= floorTop + 1e-3f) continue;           // the floor, or flush with it
        if (n.box->min.y >= floorTop + 2 * ballRadius) continue;  // overhead: the ball rolls under
        out.push_back(*n.box);
    }
    return out;
}

// --- grid ---

std::optional<OccupancyGrid> OccupancyGrid::build(std::span<const WorldBox> obstacles,
                                                  std::span<const Vec2> extraPoints,
                                                  const GridOptions& options, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<OccupancyGrid> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!(options.resolution > 1e-3f) || !std::isfinite(options.resolution))
        return fail("grid resolution must be positive");
    const float inflate = std::max(0.0f, options.ballRadius) + std::max(0.0f, options.margin);
    const float cap = std::max(options.preferredClearance, 1.0f);

    float minX = std::numeric_limits<float>::infinity(), minZ = minX;
    float maxX = -minX, maxZ = -minX;
    std::vector<Footprint> prints;
    prints.reserve(obstacles.size());
    for (const WorldBox& b : obstacles) {
        if (!finiteBox(b)) continue;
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
    minX = (std::floor((minX - pad) / res) - 0.5f) * res;
    minZ = (std::floor((minZ - pad) / res) - 0.5f) * res;
    maxX += pad;
    maxZ += pad;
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
                if (c < row[ix]) row[ix] = c;
            }
        }
    }
    return g;
}

int OccupancyGrid::cellX(float x) const {
    float c = std::floor((x - origin_.x) / resolution_);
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
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
    int ix = cellX(p.x), iz = cellZ(p.y);
    return inside(ix, iz) ? clearance(ix, iz) : -1;
}

// --- paths ---

float pathLength(std::span<const Vec2> points) {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        float dx = points[i].x - points[i - 1].x, dz = points[i].y - points[i - 1].y;
        total += std::sqrt(dx * dx + dz * dz);
    }
    return total;
}

namespace {

// The free cell nearest to p within `distance`, or -1.
long nearestFree(const OccupancyGrid& g, Vec2 p, float distance) {
    int cx = g.cellX(p.x), cz = g.cellZ(p.y);
    if (g.inside(cx, cz) && !g.blocked(cx, cz)) return static_cast<long>(g.index(cx, cz));
    int r = static_cast<int>(std::ceil(distance / g.resolution()));
    long best = -1;
    float bestD = std::numeric_limits<float>::infinity();
    r = std::min(r, std::max(g.width(), g.height()));
    int z0 = std::max(0, cz - r), z1 = std::min(g.height() - 1, cz + r);
    int x0 = std::max(0, cx - r), x1 = std::min(g.width() - 1, cx + r);
    for (int iz = z0; iz <= z1; ++iz) {
        for (int ix = x0; ix <= x1; ++ix) {
            if (g.blocked(ix, iz)) continue;
            Vec2 c = g.cellCenter(ix, iz);
            float d = std::hypot(c.x - p.x, c.y - p.y);
            if (d <= distance && d < bestD) {
                bestD = d;
                best = static_cast<long>(g.index(ix, iz));
            }
        }
    }
    return best;
}

// Whether the straight way from a to b keeps `wanted` clearance. Near an end that has less (a
// start beside a wall) less is asked, growing with the distance from that end, since clearance
// can change no faster than the distance moved.
bool lineOfSight(const OccupancyGrid& g, Vec2 a, Vec2 b, float wanted) {
    const float ca = g.clearanceAt(a), cb = g.clearanceAt(b);
    if (ca <= 0 || cb <= 0) return false;  // an end inside a wall: keep the grid's own route
    float dx = b.x - a.x, dz = b.y - a.y;
    float len = std::sqrt(dx * dx + dz * dz);
    int steps = std::max(1, static_cast<int>(std::ceil(len / (g.resolution() * 0.5f))));
    for (int s = 1; s < steps; ++s) {
        float t = float(s) / steps;
        float need = std::min({wanted, ca + t * len, cb + (1 - t) * len});
        if (g.clearanceAt({a.x + dx * t, a.y + dz * t}) < need) return false;
    }
    return true;
}

void dropCollinear(std::vector<Vec2>& pts) {
    if (pts.size() < 3) return;
    std::vector<Vec2> out{pts.front()};
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        const Vec2& p = out.back();
        const Vec2& c = pts[i];
        const Vec2& n = pts[i + 1];
        float ax = c.x - p.x, az = c.y - p.y, bx = n.x - c.x, bz = n.y - c.y;
        float cross = ax * bz - az * bx;
        float dot = ax * bx + az * bz;
        float scale = std::sqrt((ax * ax + az * az) * (bx * bx + bz * bz));
        if (std::fabs(cross) <= 1e-4f * scale && dot > 0) continue;
        out.push_back(c);
    }
    out.push_back(pts.back());
    pts = std::move(out);
}

// A* from cell (sx, sz) to cell (tx, tz): the cells of the cheapest way, or none.
std::vector<int> searchCells(const OccupancyGrid& g, int sx, int sz, int tx, int tz) {
    const int w = g.width(), h = g.height();
    const float res = g.resolution();
    const float pc = std::max(g.options().preferredClearance, 1e-3f);
    const float weight = std::max(0.0f, g.options().wallCostWeight);
    const float inf = std::numeric_limits<float>::infinity();
    const float diag = std::sqrt(2.0f);

    // The search runs on a copy with a ring of blocked cells around it, so neighbours need no
    // bounds checks. Everything a step reads of a cell sits together in one record.
    struct Node {
        float enter;     // cost of stepping onto the cell straight (infinite: blocked)
        float estimate;  // octile distance to the goal
        float cost;      // best cost found so far
        float expanded;  // the cost it was last expanded at
        int from;
    };
    const int pw = w + 2, ph = h + 2;
    std::vector<Node> nodes(static_cast<std::size_t>(pw) * ph);
    const int ptx = tx + 1, ptz = tz + 1;
    for (int z = 0; z < ph; ++z) {
        for (int x = 0; x < pw; ++x) {
            Node& nd = nodes[static_cast<std::size_t>(z) * pw + x];
            float c =
                (x == 0 || z == 0 || x == pw - 1 || z == ph - 1) ? 0 : g.clearance(x - 1, z - 1);
            nd.enter = c > 0 ? res * (1 + weight * std::max(0.0f, pc - c) / pc) : inf;
            float dx = std::fabs(float(x - ptx)), dz = std::fabs(float(z - ptz));
            nd.estimate = res * (std::max(dx, dz) + (diag - 1) * std::min(dx, dz));
            nd.cost = inf;
            nd.expanded = inf;
            nd.from = -1;
        }
    }
    const int ps = (sz + 1) * pw + sx + 1, pt = ptz * pw + ptx;

    // Dial's bucket queue instead of a binary heap: the heap's unpredictable branches cost more
    // than everything else in the search. Priorities are quantised to a quarter of a straight
    // step at the lowest cost, so a popped cell's cost is within that quantum of the best, and
    // a cell reached more cheaply later is simply expanded again.
    const float quantum = res * 0.25f;
    const float maxStep = diag * res * (1 + weight);
    // f grows by at most a step plus the heuristic's change (another step) from cell to cell.
    // The ring is a power of two, so wrapping is a mask rather than a division.
    std::size_t ring = 1;
    while (ring < static_cast<std::size_t>(std::ceil(2 * maxStep / quantum)) + 2) ring *= 2;
    const std::size_t mask = ring - 1;
    const float perQuantum = 1 / quantum;
    std::vector<std::vector<int>> buckets(ring);
    std::size_t current = static_cast<std::size_t>(nodes[ps].estimate * perQuantum);
    std::size_t queued = 0;
    auto relax = [&](int next, float c, int cur) {
        Node& nd = nodes[static_cast<std::size_t>(next)];
        if (!(c < nd.cost)) return;
        nd.cost = c;
        nd.from = cur;
        std::size_t b = static_cast<std::size_t>((c + nd.estimate) * perQuantum);
        b = std::clamp(b, current, current + mask);
        buckets[b & mask].push_back(next);
        ++queued;
    };
    nodes[ps].cost = 0;
    buckets[current & mask].push_back(ps);
    queued = 1;
    const int straight[4] = {1, -1, pw, -pw};
    bool reached = false;
    while (queued > 0) {
        std::vector<int>& bucket = buckets[current & mask];
        if (bucket.empty()) {
            ++current;
            continue;
        }
        const int cur = bucket.back();
        bucket.pop_back();
        --queued;
        Node& here = nodes[static_cast<std::size_t>(cur)];
        if (here.expanded <= here.cost) continue;  // already expanded at this cost: stale
        here.expanded = here.cost;
        if (cur == pt) {
            reached = true;
            break;
        }
        const float base = here.cost;
        bool open[4];
        for (int k = 0; k < 4; ++k) {
            int next = cur + straight[k];
            float e = nodes[static_cast<std::size_t>(next)].enter;
            open[k] = e != inf;
            if (open[k]) relax(next, base + e, cur);
        }
        // A diagonal step needs both cells beside it free: no squeezing past a corner.
        for (int kx = 0; kx < 2; ++kx) {
            for (int kz = 2; kz < 4; ++kz) {
                if (!open[kx] || !open[kz]) continue;
                int next = cur + straight[kx] + straight[kz];
                float e = nodes[static_cast<std::size_t>(next)].enter;
                if (e != inf) relax(next, base + diag * e, cur);
            }
        }
    }
    std::vector<int> cells;
    if (!reached) return cells;
    for (int c = pt; c >= 0; c = nodes[static_cast<std::size_t>(c)].from)
        cells.push_back((c / pw - 1) * w + (c % pw - 1));
    std::reverse(cells.begin(), cells.end());
    return cells;
}

}  // namespace

Path findPath(const OccupancyGrid& g, Vec2 start, Vec2 goal, const PathOptions& options) {
    Path path;
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(goal.x) ||
        !std::isfinite(goal.y)) {
        path.error = "start or goal is not finite";
        return path;
    }
    long s = nearestFree(g, start, options.snapDistance);
    if (s < 0) {
        path.error = "the start is inside a wall";
        return path;
    }
    long t = nearestFree(g, goal, options.snapDistance);
    if (t < 0) {
        path.error = "the goal is inside a wall";
        return path;
    }

    const int w = g.width();
    std::vector<int> cells = searchCells(g, static_cast<int>(s % w), static_cast<int>(s / w),
                                         static_cast<int>(t % w), static_cast<int>(t / w));
    if (cells.empty()) {
        path.error = "no way from the start to the goal";
        return path;
    }

    std::vector<Vec2> pts{start};
    auto cellOf = [&](Vec2 p) {
        int ix = g.cellX(p.x), iz = g.cellZ(p.y);
        return g.inside(ix, iz) ? static_cast<long>(g.index(ix, iz)) : -1L;
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The exact start and goal stand in for the cells they are in.
        if (i == 0 && cellOf(start) == cells[i]) continue;
        if (i + 1 == cells.size() && cellOf(goal) == cells[i]) continue;
        pts.push_back(g.cellCenter(cells[i] % w, cells[i] / w));
    }
    pts.push_back(goal);
    dropCollinear(pts);

    if (options.smooth && pts.size() > 2) {
        std::vector<Vec2> out{pts.front()};
        std::size_t i = 0;
        // From each kept point, the farthest of the next few corners that can be seen: looking
        // past the first one that cannot finds the shortcuts round a wall's end.
        constexpr std::size_t kLookAhead = 8;
        while (i + 1 < pts.size()) {
            std::size_t j = i + 1;
            for (std::size_t k = i + 2; k < pts.size() && k <= i + kLookAhead; ++k)
                if (lineOfSight(g, pts[i], pts[k], options.smoothingClearance)) j = k;
            out.push_back(pts[j]);
            i = j;
        }
        pts = std::move(out);
    }

    path.found = true;
    path.waypoints = std::move(pts);
    path.length = pathLength(path.waypoints);
    return path;
}

LevelPlan planLevel(const TemplateNode& root, const GridOptions& gridOptions,
                    const PathOptions& pathOptions) {
    LevelPlan plan;
    std::vector<WorldNode> nodes = placeTemplate(root);
    const WorldNode* spawn = findChild(nodes, 0, "Spawn");
    if (!spawn) {
        plan.error = "the root has no child named 'Spawn'";
        return plan;
    }
    const WorldNode* star = findByTag(nodes, "star");
    if (!star) {
        plan.error = "no object is tagged 'star'";
        return plan;
    }
    plan.spawn = spawn->position;
    plan.goal = star->position;
    float floorTop = gridOptions.floorTop ? *gridOptions.floorTop : findFloorTop(nodes);
    std::vector<WorldBox> walls = obstacleBoxes(nodes, floorTop, gridOptions.ballRadius);
    Vec2 ends[2] = {{plan.spawn.x, plan.spawn.z}, {plan.goal.x, plan.goal.z}};
    std::string error;
    auto grid = OccupancyGrid::build(walls, ends, gridOptions, &error);
    if (!grid) {
        plan.error = error;
        return plan;
    }
    plan.path = findPath(*grid, ends[0], ends[1], pathOptions);
    // A coarse grid can miss a passage only a little wider than the ball: look again, finer.
    GridOptions finer = gridOptions;
    for (int retry = 0; retry < 2 && !plan.path.found; ++retry) {
        finer.resolution *= 0.5f;
        auto fine = OccupancyGrid::build(walls, ends, finer, &error);
        if (!fine) break;
        plan.path = findPath(*fine, ends[0], ends[1], pathOptions);
    }
    plan.ok = plan.path.found;
    if (!plan.ok) plan.error = plan.path.error;
    return plan;
}

}  // namespace maze
