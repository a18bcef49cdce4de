/*
 * Draws the game's pictures, one function for each kind, and picks among them by name. Each
 * function builds a canvas and layers fills from back to front, typically shadow, body, outline
 * and gloss, so moving a fill changes what it hides. Shapes are combined through their distances:
 * min joins two, max keeps their overlap, a negated one is cut out, and abs(d) - w is a line of
 * half-width w along the outline. Sampling a shape at p - offset moves it by offset. The names in
 * pictureNames() must match the comparisons in drawPicture(), which the generator calls with them.
 */
#include "tools/artgen/pictures.hpp"

#include "tools/artgen/letters.hpp"

#include <algorithm>
#include <cmath>

namespace artgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// The Top and Bottom colours are the two ends of vertical gradients. The On and Off pairs must
// stay opaque, as the tile body is painted with them over its own shadow.
const Rgba kOnTop{1.0f, 0.73f, 0.27f, 1}, kOnBottom{0.93f, 0.48f, 0.07f, 1};
const Rgba kOffTop{0.47f, 0.52f, 0.61f, 1}, kOffBottom{0.31f, 0.35f, 0.43f, 1};
const Rgba kWhite{1, 1, 1, 1};
// The alpha below 1 lets some of the tile's gradient through, which dims the glyph of a button
// that is off.
const Rgba kOffGlyph{0.86f, 0.89f, 0.94f, 0.85f};
const Rgba kShadow{0.02f, 0.03f, 0.08f, 0.35f};
const Rgba kGoldTop{1.0f, 0.88f, 0.35f, 1}, kGoldBottom{0.9f, 0.58f, 0.08f, 1};
const Rgba kGoldEdge{0.62f, 0.36f, 0.03f, 1};

// Works on a copy, so the palette constant keeps its own alpha. Colours are straight alpha, so the
// other channels need no rescaling.
Rgba withAlpha(Rgba c, float a) {
    c.a = a;
    return c;
}

// The rounded tile every icon button sits on: shadow, gradient body, a light rim, a top gloss.
void tile(Canvas& c, bool on) {
    // Measures are fractions of the width, and the tile is centred with it on both axes, so the
    // canvas has to be square. At 256 pixels the body reaches 112.64 from the middle.
    const float s = float(c.width());
    const P mid{s / 2, s / 2};
    const P half{s * 0.44f, s * 0.44f};
    const float r = s * 0.19f;
    c.fill([=](P p) { return sdf::box(p, mid + P{0, s * 0.025f}, half, r); }, kShadow, s * 0.04f);
    c.fill([=](P p) { return sdf::box(p, mid, half, r); },
           linear({0, mid.y - half.y}, on ? kOnTop : kOffTop, {0, mid.y + half.y},
                  on ? kOnBottom : kOffBottom));
    c.fill(
        [=](P p) {
            float body = sdf::box(p, mid, half, r);
            // Keeps the part of the body above a line slightly over the middle. The gradient would
            // reach zero at the middle itself, so at the cut, 85% of the way down, its alpha has
            // already fallen to about 0.03.
            return std::max(body, p.y - (mid.y - half.y * 0.15f));
        },
        linear({0, mid.y - half.y}, withAlpha(kWhite, 0.22f), {0, mid.y}, withAlpha(kWhite, 0.0f)));
    c.fill(
        [=](P p) {
            // Size and corner radius shrink by the same 2 pixels, which keeps the rim parallel to
            // the tile's edge around the corners.
            return std::abs(sdf::box(p, mid, half - P{2, 2}, r - 2)) - s * 0.009f;
        },
        withAlpha(kWhite, on ? 0.4f : 0.22f));
}

// Expects the tile to be painted already. The colour given as button is the tile's lower gradient
// colour, so the small disc on the base looks like a hole in the ink.
void joystickGlyph(Canvas& c, Rgba ink, Rgba button) {
    const float s = float(c.width());
    const P m{s / 2, s / 2};
    auto shape = [=](P p) {
        float base = sdf::box(p, m + P{0, s * 0.2f}, {s * 0.25f, s * 0.07f}, s * 0.07f);
        float stick = sdf::segment(p, m + P{0, s * 0.16f}, m + P{0, -s * 0.08f}, s * 0.04f);
        float top = sdf::circle(p, m + P{0, -s * 0.14f}, s * 0.12f);
        return std::min({base, stick, top});
    };
    // The dark copy is moved up, about 3 pixels at a width of 256, and is painted first, so it
    // shows as a soft line above the ink and makes the glyph look pressed into the tile.
    c.fill([=](P p) { return shape(p - P{0, -s * 0.012f}); }, withAlpha(kShadow, 0.25f), 3);
    c.fill(shape, ink);
    // A fire button on the base, in the tile's colour.
    c.fill([=](P p) { return sdf::circle(p, m + P{s * 0.16f, s * 0.2f}, s * 0.03f); }, button);
}

void phoneGlyph(Canvas& c, Rgba ink) {
    const float s = float(c.width());
    const P m{s / 2, s / 2 + s * 0.01f};
    const float turn = -0.32f;
    auto phone = [=](P p) {
        // Turning the sample point one way turns the drawing the other way: the phone leans about
        // 18 degrees anticlockwise, while its parts are still described upright.
        P q = sdf::rotate(p, m, -turn);
        float body = sdf::box(q, m, {s * 0.15f, s * 0.26f}, s * 0.05f);
        float screen = sdf::box(q, m + P{0, -s * 0.015f}, {s * 0.11f, s * 0.19f}, s * 0.015f);
        float button = sdf::circle(q, m + P{0, s * 0.215f}, s * 0.022f);
        // Screen and button are cut out of the body instead of painted, so the tile shows through
        // them.
        return std::max(body, -std::min(screen, button));
    };
    // Motion marks on both sides.
    auto waves = [=](P p) {
        // Starts far outside the shape so that the first arc replaces it in the min.
        float d = 1e9f;
        for (float r : {s * 0.3f, s * 0.37f}) {
            float ring = std::abs(sdf::length(p - m) - r) - s * 0.014f;
            float side = std::abs(p.x - m.x) - s * 0.12f;
            // The absolute x difference folds the left side onto the right, so one test serves
            // both. Angles are measured from the horizontal, and 0.42 radians leaves about 24
            // degrees above and below it.
            float angle = std::abs(std::atan2(p.y - m.y, std::abs(p.x - m.x)));
            // Multiplying by r turns the excess angle into a length along the arc, comparable with
            // the other distances, which are in pixels.
            float wedge = (angle - 0.42f) * r;
            d = std::min(d, std::max({ring, -side, wedge}));
        }
        return d;
    };
    c.fill([=](P p) { return phone(p - P{0, -s * 0.012f}); }, withAlpha(kShadow, 0.25f), 3);
    c.fill(phone, ink);
    // The waves take their alpha from the ink, so they fade along with a button that is off: 0.85
    // * 0.85 is about 0.72.
    c.fill(waves, withAlpha(ink, ink.a * 0.85f));
}

Canvas lock() {
    Canvas c(256, 256);
    const float s = 256;
    const P m{s / 2, s / 2};
    const P bodyCenter = m + P{0, s * 0.14f};
    const P bodyHalf{s * 0.3f, s * 0.23f};
    const P ring = m + P{0, -s * 0.1f};
    const float ringR = s * 0.17f, ringHalf = s * 0.055f;
    auto shackle = [=](P p) {
        // Only the upper half of the ring is used; below its centre the huge value leaves the
        // straight legs to win the min. At the height of the centre both give the same distance,
        // so the outline drawn later has no seam.
        float arc = p.y <= ring.y ? std::abs(sdf::length(p - ring) - ringR) - ringHalf : 1e9f;
        float l = sdf::segment(p, ring + P{-ringR, 0}, ring + P{-ringR, s * 0.18f}, ringHalf);
        float r = sdf::segment(p, ring + P{ringR, 0}, ring + P{ringR, s * 0.18f}, ringHalf);
        return std::min({arc, l, r});
    };
    auto body = [=](P p) { return sdf::box(p, bodyCenter, bodyHalf, s * 0.07f); };
    // Shackle and body share one shadow through min. Two separate translucent shadows would be
    // darker where they overlap.
    c.fill([=](P p) { return std::min(shackle(p - P{0, 6}), body(p - P{0, 6})); }, kShadow, 10);
    // The legs end at y of about 148 while the body starts at about 105, so the body has to be
    // painted afterwards to hide their ends.
    c.fill(shackle, linear({0, ring.y - ringR}, {0.93f, 0.95f, 0.98f, 1}, {0, ring.y + s * 0.18f},
                           {0.56f, 0.6f, 0.68f, 1}));
    c.fill([=](P p) { return std::abs(shackle(p)) - 1.2f; }, {0.3f, 0.33f, 0.4f, 0.8f});
    c.fill(body, linear({0, bodyCenter.y - bodyHalf.y}, kGoldTop, {0, bodyCenter.y + bodyHalf.y},
                        kGoldBottom));
    c.fill([=](P p) { return std::abs(body(p)) - 2.5f; }, kGoldEdge);
    // Adding 7 shrinks the gloss by 7 pixels, which keeps it clear of the gold edge that reaches
    // 2.5 pixels inward.
    c.fill([=](P p) { return std::max(body(p) + 7, p.y - (bodyCenter.y - bodyHalf.y * 0.3f)); },
           withAlpha(kWhite, 0.28f));
    auto keyhole = [=](P p) {
        return std::min(sdf::circle(p, bodyCenter + P{0, -s * 0.035f}, s * 0.05f),
                        sdf::segment(p, bodyCenter + P{0, -s * 0.02f}, bodyCenter + P{0, s * 0.1f},
                                     s * 0.022f));
    };
    c.fill(keyhole, {0.3f, 0.17f, 0.02f, 1});
    return c;
}

Canvas win() {
    Canvas c(512, 512);
    const float s = 512;
    const P m{s / 2, s / 2};
    // Rays of light behind the star, fading outward.
    for (int k = 0; k < 16; ++k) {
        // Sixteen rays stand 22.5 degrees apart, and the half step of 11.25 keeps them off the
        // axes. Each spans 0.085 radians on either side, nearly 10 degrees in all, which leaves
        // gaps between them.
        float a = float(k) * kPi / 8 + kPi / 16;
        float w = 0.085f;
        std::vector<P> ray = {m,
                              {m.x + std::cos(a - w) * s * 0.5f, m.y + std::sin(a - w) * s * 0.5f},
                              {m.x + std::cos(a + w) * s * 0.5f, m.y + std::sin(a + w) * s * 0.5f}};
        // The paint's alpha reaches zero at the same radius as the far corners of the triangle, so
        // the ray has no visible outer end.
        c.fill([ray](P p) { return sdf::polygon(p, ray); },
               radial(m, s * 0.5f, {1, 0.95f, 0.6f, 0.55f}, {1, 0.9f, 0.5f, 0.0f}), 2);
    }
    c.fill([=](P p) { return sdf::circle(p, m, s * 0.36f); },
           radial(m, s * 0.36f, {1, 0.96f, 0.7f, 0.55f}, {1, 0.9f, 0.5f, 0.0f}), 4);
    std::vector<P> star = sdf::starPoints(m + P{0, s * 0.02f}, s * 0.38f, s * 0.16f, 5);
    std::vector<P> starShadow = sdf::starPoints(m + P{0, s * 0.045f}, s * 0.38f, s * 0.16f, 5);
    c.fill([=](P p) { return sdf::polygon(p, starShadow); }, kShadow, 14);
    c.fill([=](P p) { return sdf::polygon(p, star); },
           linear({0, m.y - s * 0.36f}, kGoldTop, {0, m.y + s * 0.32f}, kGoldBottom));
    // The line lies half inside and half outside the star, so it must follow the body to cover its
    // edge.
    c.fill([=](P p) { return std::abs(sdf::polygon(p, star)) - 5; }, kGoldEdge);
    std::vector<P> inner = sdf::starPoints(m + P{0, s * 0.005f}, s * 0.27f, s * 0.11f, 5);
    // A smaller star cut off at the middle of the canvas: the gloss covers the upper part and ends
    // in a softened horizontal edge.
    c.fill([=](P p) { return std::max(sdf::polygon(p, inner), p.y - m.y); },
           withAlpha(kWhite, 0.3f), 3);
    // Sparkles.
    const P sparks[] = {
        {s * 0.16f, s * 0.2f}, {s * 0.84f, s * 0.26f}, {s * 0.8f, s * 0.8f}, {s * 0.2f, s * 0.78f}};
    for (std::size_t i = 0; i < 4; ++i) {
        // Even sparkles reach 25.6 pixels and odd ones about 19.5; the inner radius of a quarter
        // makes their four points thin.
        float size = (i % 2 == 0 ? 0.05f : 0.038f) * s;
        std::vector<P> sp = sdf::starPoints(sparks[i], size, size * 0.25f, 4);
        c.fill([sp](P p) { return sdf::polygon(p, sp); }, kWhite);
    }
    return c;
}

Canvas joystickBase() {
    Canvas c(256, 256);
    const P m{128, 128};
    c.fill([=](P p) { return sdf::circle(p, m, 122); }, {0.04f, 0.06f, 0.13f, 0.45f});
    // The ring covers radii 115.5 to 120.5 and so stays inside the disc of 122.
    c.fill([=](P p) { return std::abs(sdf::circle(p, m, 118)) - 2.5f; }, withAlpha(kWhite, 0.6f));
    c.fill([=](P p) { return std::abs(sdf::circle(p, m, 72)) - 1.2f; }, withAlpha(kWhite, 0.2f));
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * kPi / 2;
        // The side vector is dir turned by a quarter, so the same three corners serve all four
        // arrows: 18 pixels long and 24 wide at the base, pointing outward.
        P dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
        P tip = m + dir * 106, base = m + dir * 88;
        std::vector<P> tri = {tip, base + side * 12, base - side * 12};
        c.fill([tri](P p) { return sdf::polygon(p, tri); }, withAlpha(kWhite, 0.65f));
    }
    return c;
}

Canvas joystickKnob() {
    Canvas c(256, 256);
    const P m{128, 128};
    // The shadow just fits: its edge is at 128 + 8 + 114 = 250, and half the blur of 12 brings it
    // to 256, the bottom of the canvas. Moving or widening it further would cut it off.
    c.fill([=](P p) { return sdf::circle(p, m + P{0, 8}, 114); }, {0, 0, 0, 0.35f}, 12);
    // The gradient is centred up and to the left of the knob. The farthest point of the disc is
    // about 159 from there, short of 170, so the darkest colour is not quite reached.
    c.fill([=](P p) { return sdf::circle(p, m, 112); },
           radial(m + P{-30, -36}, 170, {1, 1, 1, 1}, {0.7f, 0.73f, 0.8f, 1}));
    c.fill([=](P p) { return std::abs(sdf::circle(p, m, 110)) - 2; }, {0.5f, 0.53f, 0.62f, 0.9f});
    c.fill([=](P p) { return std::abs(sdf::circle(p, m, 60)) - 1.5f; },
           {0.55f, 0.58f, 0.66f, 0.5f});
    c.fill([=](P p) { return sdf::circle(p, m + P{-34, -42}, 30); }, withAlpha(kWhite, 0.55f), 18);
    return c;
}

Canvas levelButton() {
    Canvas c(256, 256);
    const P m{128, 124};
    const P half{112, 110};
    c.fill([=](P p) { return sdf::box(p, m + P{0, 10}, half, 40); }, kShadow, 8);
    // The same box 6 pixels lower, in a darker grey; the strip left visible under the face gives
    // the button its thickness.
    c.fill([=](P p) { return sdf::box(p, m + P{0, 6}, half, 40); }, {0.62f, 0.62f, 0.62f, 1});
    c.fill([=](P p) { return sdf::box(p, m, half, 40); },
           linear({0, m.y - half.y}, {1, 1, 1, 1}, {0, m.y + half.y}, {0.82f, 0.82f, 0.82f, 1}));
    c.fill(
        [=](P p) {
            return std::abs(sdf::box(p, m, half - P{5, 5}, 35)) - 1.5f;
        },
        withAlpha(kWhite, 0.6f));
    return c;
}

// A faint maze across a soft vertical gradient, in greys for the scene's tint.
Canvas background(std::uint32_t seed, int cell) {
    const int w = 540, h = 960;
    Canvas c(w, h);
    // A constant negative distance counts as inside everywhere, so this fills the whole canvas.
    c.fill([](P) { return -1.0f; },
           linear({0, 0}, {0.92f, 0.92f, 0.92f, 1}, {0, float(h)}, {0.58f, 0.58f, 0.58f, 1}));
    c.fill(
        [=](P p) {
            return sdf::circle(p, {w * 0.5f, h * 0.22f}, w * 0.75f);
        },
        radial({w * 0.5f, h * 0.22f}, w * 0.75f, {1, 1, 1, 0.35f}, {1, 1, 1, 0}), 1);

    // A perfect maze by depth-first carving.
    const int cols = w / cell + 2, rows = h / cell + 2;
    std::vector<int> walls(std::size_t(cols * rows), 0b1111);  // N E S W
    std::vector<bool> seen(std::size_t(cols * rows), false);
    Random rnd(seed);
    std::vector<int> stack{0};
    seen[0] = true;
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    // The stack holds the path back to the first cell. A cell without unseen neighbours is popped,
    // and the loop ends once the first one is popped too, when the whole grid has been reached.
    while (!stack.empty()) {
        int at = stack.back(), x = at % cols, y = at / cols;
        int options[4], n = 0;
        for (int d = 0; d < 4; ++d) {
            int nx = x + dx[d], ny = y + dy[d];
            if (nx >= 0 && ny >= 0 && nx < cols && ny < rows && !seen[std::size_t(ny * cols + nx)])
                options[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        // One number is drawn for each cell carved, so the maze depends on the seed, the grid size
        // and the order in which directions are collected above.
        int d = options[rnd.below(n)];
        int next = (y + dy[d]) * cols + (x + dx[d]);
        walls[std::size_t(at)] &= ~(1 << d);
        // The wall between two cells is stored in both, so both bits are cleared: going east (1)
        // clears bit 1 here and bit 3, west, in the neighbour.
        walls[std::size_t(next)] &= ~(1 << ((d + 2) % 4));
        seen[std::size_t(next)] = true;
        stack.push_back(next);
    }
    const float ox = -float(cell) * 0.5f, oy = -float(cell) * 0.5f;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            int wall = walls[std::size_t(y * cols + x)];
            P a{ox + float(x * cell), oy + float(y * cell)};
            P corners[4] = {a, a + P{float(cell), 0}, a + P{float(cell), float(cell)},
                            a + P{0, float(cell)}};
            for (int d : {0, 3}) {  // north and west edges; the others belong to neighbours
                if (!(wall & (1 << d))) continue;
                P p0 = corners[d], p1 = corners[(d + 1) % 4];
                if (d == 3) std::swap(p0, p1);
                // Limits the fill to the wall's surroundings, since a pass over the full canvas
                // for each wall would be slow. The margin of 4 covers the half-width of 1.6 plus
                // half a pixel of soft edge.
                Box b{std::min(p0.x, p1.x) - 4, std::min(p0.y, p1.y) - 4, std::max(p0.x, p1.x) + 4,
                      std::max(p0.y, p1.y) + 4};
                c.fill([=](P p) { return sdf::segment(p, p0, p1, 1.6f); }, {1, 1, 1, 0.22f}, 1, &b);
            }
        }
    return c;
}

Canvas appIcon(int size) {
    // The drawing below is laid out in 256 units whatever the size: 512 pixels give 2 pixels per
    // unit, 16 pixels give 0.0625.
    Canvas c(size, size, size / 256.0f);
    const P m{128, 128};
    c.fill(
        [=](P p) {
            return sdf::box(p, m, {124, 124}, 54);
        },
        linear({0, 0}, {0.14f, 0.2f, 0.38f, 1}, {0, 256}, {0.06f, 0.08f, 0.17f, 1}));
    const P board{128, 134};
    c.fill([=](P p) { return sdf::box(p, board + P{0, 6}, {92, 88}, 16); }, {0, 0, 0, 0.35f}, 8);
    c.fill(
        [=](P p) {
            return sdf::box(p, board, {92, 88}, 16);
        },
        linear({0, 46}, {0.5f, 0.65f, 0.43f, 1}, {0, 222}, {0.36f, 0.48f, 0.3f, 1}));
    // A tiny maze: outer frame with two gaps, three inner walls.
    const P tl{44, 54};
    const float cell = 42;
    auto at = [&](float x, float y) { return tl + P{x * cell, y * cell}; };
    // Coordinates are in cells, 0 to 4. The way from the ball to the star goes down the first
    // column, up the second, down the third and across to the last cell, so a moved wall can close
    // it.
    const std::pair<P, P> walls[] = {
        {at(0, 0), at(4, 0)}, {at(4, 0), at(4, 3)}, {at(0, 4), at(4, 4)}, {at(0, 1), at(0, 4)},
        {at(1, 0), at(1, 3)}, {at(2, 1), at(2, 4)}, {at(3, 0), at(3, 2)}, {at(3, 3), at(4, 3)},
    };
    // The shadows get a loop of their own before the walls, so that no wall's shadow falls on top
    // of another wall.
    for (auto& [a, b] : walls)
        c.fill(
            [a = a, b = b](P p) {
                return sdf::segment(p, a + P{0, 4}, b + P{0, 4}, 6);
            },
            {0.35f, 0.27f, 0.16f, 0.8f}, 2);
    for (auto& [a, b] : walls)
        c.fill([a = a, b = b](P p) { return sdf::segment(p, a, b, 6); },
               linear({0, 40}, {0.93f, 0.83f, 0.64f, 1}, {0, 230}, {0.78f, 0.66f, 0.48f, 1}));
    // The cell is 42 units wide and the walls take 6 from each side, which leaves 30 for a ball 28
    // across.
    P ball = at(0.5f, 0.5f) + P{0, 2};
    c.fill([=](P p) { return sdf::circle(p, ball + P{3, 5}, 14); }, {0, 0, 0, 0.35f}, 5);
    c.fill([=](P p) { return sdf::circle(p, ball, 14); },
           radial(ball + P{-5, -6}, 22, {1, 0.55f, 0.55f, 1}, {0.78f, 0.12f, 0.16f, 1}));
    std::vector<P> star = sdf::starPoints(at(3.5f, 3.5f), 17, 7.5f, 5);
    c.fill([star](P p) { return sdf::polygon(p, star); }, {1, 0.86f, 0.15f, 1});
    c.fill([star](P p) { return std::abs(sdf::polygon(p, star)) - 1.5f; }, kGoldEdge);
    return c;
}

// The close button of full-screen pages: a white disc with a dark cross.
Canvas closeButton() {
    Canvas c(128, 128);
    const P m{64, 64};
    c.fill([=](P p) { return sdf::circle(p, m + P{0, 3}, 58); }, kShadow, 6);
    c.fill([=](P p) { return sdf::circle(p, m, 58); },
           linear({0, 6}, {1, 1, 1, 1}, {0, 122}, {0.88f, 0.9f, 0.94f, 1}));
    const Rgba ink{0.12f, 0.13f, 0.18f, 1};
    // The strokes reach about 37 from the middle, ends included, well within the disc of 58.
    c.fill([=](P p) { return sdf::segment(p, m + P{-22, -22}, m + P{22, 22}, 6); }, ink);
    c.fill([=](P p) { return sdf::segment(p, m + P{-22, 22}, m + P{22, -22}, 6); }, ink);
    return c;
}

Canvas modeButton(bool joystick, bool on) {
    Canvas c(256, 256);
    tile(c, on);
    // The glyph's ink and the tile must get the same on state; the ink for off is made to sit on
    // the grey tile.
    Rgba ink = on ? kWhite : kOffGlyph;
    if (joystick)
        joystickGlyph(c, ink, on ? kOnBottom : kOffBottom);
    else
        phoneGlyph(c, ink);
    return c;
}

// The map button: a folded map on an orange tile, a route across it to a pin.
Canvas mapButton() {
    Canvas c(256, 256);
    tile(c, true);
    const float s = 256;
    auto at = [s](float x, float y) { return P{x * s, y * s}; };
    const std::vector<std::vector<P>> panels = {
        {at(0.22f, 0.31f), at(0.4f, 0.25f), at(0.4f, 0.71f), at(0.22f, 0.77f)},
        {at(0.4f, 0.25f), at(0.6f, 0.31f), at(0.6f, 0.77f), at(0.4f, 0.71f)},
        {at(0.6f, 0.31f), at(0.78f, 0.25f), at(0.78f, 0.71f), at(0.6f, 0.77f)}};
    // Shadows of the three panels come first, so none darkens the neighbouring panel's paper.
    for (const auto& panel : panels) {
        std::vector<P> shadow;
        for (P q : panel) shadow.push_back(q + P{0, s * 0.015f});
        c.fill([shadow](P p) { return sdf::polygon(p, shadow); }, withAlpha(kShadow, 0.3f), 3);
    }
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // The middle panel slopes the other way and is a little darker, which makes the shared
        // edges read as folds.
        const Rgba paper = i == 1 ? Rgba{0.86f, 0.9f, 0.95f, 1} : kWhite;
        c.fill([poly = panels[i]](P p) { return sdf::polygon(p, poly); }, paper);
    }
    const P route[] = {at(0.27f, 0.66f), at(0.36f, 0.54f), at(0.47f, 0.6f), at(0.56f, 0.45f),
                       at(0.68f, 0.42f)};
    // Consecutive segments share an end and have round caps, so the bends close without gaps; the
    // colour is opaque, so the overlaps don't show.
    for (std::size_t i = 1; i < std::size(route); ++i)
        c.fill(
            [a = route[i - 1], b = route[i], s](P p) { return sdf::segment(p, a, b, s * 0.018f); },
            kOnBottom);
    const P pin = at(0.69f, 0.36f);
    // Painted after the route, whose last cap reaches under the edge of the pin.
    c.fill([=](P p) { return sdf::circle(p, pin, s * 0.055f); }, {0.86f, 0.16f, 0.2f, 1});
    c.fill([=](P p) { return sdf::circle(p, pin, s * 0.022f); }, kWhite);
    return c;
}

// A red sticker with a white word on it ("new", in the player's language), for the control that
// offers something new.
Canvas sticker(std::string_view word) {
    Canvas c(160, 80);
    const P m{80, 40};
    const P half{74, 32};
    c.fill([=](P p) { return sdf::box(p, m + P{0, 3}, half, 16); }, kShadow, 5);
    c.fill([=](P p) { return sdf::box(p, m, half, 16); },
           linear({0, m.y - half.y}, {0.95f, 0.26f, 0.24f, 1}, {0, m.y + half.y},
                  {0.74f, 0.1f, 0.14f, 1}));
    c.fill(
        [=](P p) {
            return std::abs(sdf::box(p, m, half - P{3, 3}, 13)) - 1.2f;
        },
        withAlpha(kWhite, 0.55f));
    // Longer words get smaller letters to fit the width: NEW! has four characters and NUEVO five,
    // so both are drawn 30 high.
    const float height = word.size() > 3 ? 30 : 34;
    c.fill([=](P p) { return wordDistance(p, word, m, height, 7); }, kWhite);
    return c;
}

}  // namespace

const std::vector<std::string>& pictureNames() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = {
        "joystick_on",
        "joystick_off",
        "phone_on",
        "phone_off",
        "lock",
        "win",
        "joystick_base",
        "joystick_knob",
        "level_button",
        "splash_background",
        "levels_background",
        "app_icon",
        "badge_new",
        "badge_nuevo",
        "map_button",
        "close",
    };
    return names;
}

// Gives other files access to the icon at a chosen size; drawPicture() fixes it at 256.
Canvas drawAppIcon(int size) {
    return appIcon(size);
}

Canvas drawPicture(const std::string& name) {
    if (name == "joystick_on") return modeButton(true, true);
    if (name == "joystick_off") return modeButton(true, false);
    if (name == "phone_on") return modeButton(false, true);
    if (name == "phone_off") return modeButton(false, false);
    if (name == "lock") return lock();
    if (name == "win") return win();
    if (name == "joystick_base") return joystickBase();
    if (name == "joystick_knob") return joystickKnob();
    if (name == "level_button") return levelButton();
    // The first number seeds the maze and the second is its cell size in pixels. Both are fixed so
    // that repeated runs give the same picture.
    if (name == "splash_background") return background(20231, 60);
    if (name == "levels_background") return background(777, 48);
    if (name == "app_icon") return appIcon(256);
    if (name == "badge_new") return sticker("NEW!");
    if (name == "badge_nuevo") return sticker("NUEVO");
    if (name == "map_button") return mapButton();
    if (name == "close") return closeButton();
    // An unknown name gives a single transparent pixel and no error, so a name listed without a
    // case here would still be written as a file.
    return Canvas(1, 1);
}

}  // namespace artgen
