#include "game/maze/path_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace game {

using engine::Vec2;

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

engine::Result<Path> findPath(const OccupancyGrid& g, Vec2 start, Vec2 goal,
                              const PathOptions& options) {
    using Found = engine::Result<Path>;
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(goal.x) ||
        !std::isfinite(goal.y)) {
        return Found::failure("start or goal is not finite");
    }
    long s = nearestFree(g, start, options.snapDistance);
    if (s < 0) {
        return Found::failure("the start is inside a wall");
    }
    long t = nearestFree(g, goal, options.snapDistance);
    if (t < 0) {
        return Found::failure("the goal is inside a wall");
    }

    const int w = g.width();
    std::vector<int> cells = searchCells(g, static_cast<int>(s % w), static_cast<int>(s / w),
                                         static_cast<int>(t % w), static_cast<int>(t / w));
    if (cells.empty()) {
        return Found::failure("no way from the start to the goal");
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

    Path path;
    path.waypoints = std::move(pts);
    path.length = pathLength(path.waypoints);
    return Found::success(std::move(path));
}

}  // namespace game
