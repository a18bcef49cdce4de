/*
 * Draws the house-ad pictures in code and finds them by path. drawAdPicture matches the end of a
 * name to a drawing function, and the three pictures composed here start from the shared card and
 * lay fills over it, so the order of the fills is what puts shadows below and highlights on top.
 * The two labyrinth names share the app icon. A name added to adPictureNames needs a branch in
 * drawAdPicture as well, or it comes out as one transparent pixel.
 */
#include "tools/artgen/ad_pictures.hpp"

#include <algorithm>
#include <cmath>

#include "tools/artgen/pictures.hpp"

namespace artgen {
namespace {

// The card every campaign picture sits on: a rounded square with a vertical gradient.
Canvas card(Rgba top, Rgba bottom) {
    // A half size of 124 around the centre leaves a transparent margin of 4 pixels on each side.
    Canvas c(256, 256);
    c.fill(
        [](P p) {
            return sdf::box(p, {128, 128}, {124, 124}, 40);
        },
        linear({0, 0}, top, {0, 256}, bottom));
    return c;
}

Canvas crestPicks() {
    Canvas c = card({0.16f, 0.2f, 0.4f, 1}, {0.07f, 0.08f, 0.18f, 1});
    // A shield with a star: the house network's mark.
    auto shield = [](P p) {
        return sdf::polygon(p, {{68, 60}, {188, 60}, {188, 140}, {128, 204}, {68, 140}});
    };
    // Sampling the shape at p minus an offset moves it by that offset, here 6 pixels down. The
    // shadow has to be painted before the shield that covers it.
    c.fill([=](P p) { return shield(p - P{0, 6}); }, {0, 0, 0, 0.35f}, 8);
    c.fill(shield, linear({0, 60}, {1, 0.86f, 0.35f, 1}, {0, 204}, {0.9f, 0.56f, 0.08f, 1}));
    std::vector<P> star = sdf::starPoints({128, 122}, 38, 16, 5);
    c.fill([star](P p) { return sdf::polygon(p, star); }, {1, 1, 1, 0.95f});
    return c;
}

Canvas torreBloques() {
    Canvas c = card({0.98f, 0.62f, 0.3f, 1}, {0.8f, 0.3f, 0.12f, 1});
    const Rgba colors[] = {{0.2f, 0.55f, 0.95f, 1},
                           {0.3f, 0.8f, 0.45f, 1},
                           {0.97f, 0.85f, 0.2f, 1},
                           {0.85f, 0.25f, 0.5f, 1}};
    for (int i = 0; i < 4; ++i) {
        // Block 0 is the lowest, at (120, 196), and block 1 sits at (138, 158). Blocks are 32 high
        // and 38 apart, so a gap of 6 shows between them.
        P centre{128 + (i % 2 ? 10.0f : -8.0f), 196 - 38.0f * float(i)};
        c.fill([=](P p) { return sdf::box(p, centre + P{0, 5}, {54, 16}, 6); }, {0, 0, 0, 0.3f}, 5);
        c.fill([=](P p) { return sdf::box(p, centre, {54, 16}, 6); }, colors[i]);
        c.fill([=](P p) { return sdf::box(p, centre + P{0, -8}, {48, 4}, 3); }, {1, 1, 1, 0.3f});
    }
    return c;
}

Canvas carrerasMini() {
    Canvas c = card({0.35f, 0.78f, 0.55f, 1}, {0.12f, 0.45f, 0.3f, 1});
    c.fill(
        [](P p) {
            // A ring 52 wide around a centre near the bottom edge. Its top runs from y = 90 to y =
            // 142, where the car stands.
            return std::abs(sdf::length(p - P{128, 236}) - 120) - 26;
        },
        {0.22f, 0.23f, 0.27f, 1});
    c.fill([](P p) { return std::abs(sdf::length(p - P{128, 236}) - 120) - 2; }, {1, 1, 1, 0.8f});
    const P car{128, 112};
    c.fill([=](P p) { return sdf::box(p, car + P{0, 8}, {64, 26}, 14); }, {0, 0, 0, 0.3f}, 6);
    c.fill(
        [=](P p) {
            return sdf::box(p, car, {64, 24}, 14);
        },
        linear({0, 88}, {1, 0.35f, 0.3f, 1}, {0, 136}, {0.75f, 0.1f, 0.12f, 1}));
    c.fill(
        [=](P p) {
            return sdf::box(p, car + P{6, -26}, {34, 14}, 10);
        },
        {0.75f, 0.88f, 0.98f, 1});
    for (float dx : {-38.0f, 38.0f}) {
        // The wheel centres lie on the body's lower edge, at y = 136, and the hub goes over the
        // tyre.
        c.fill([=](P p) { return sdf::circle(p, car + P{dx, 24}, 15); }, {0.1f, 0.1f, 0.12f, 1});
        c.fill([=](P p) { return sdf::circle(p, car + P{dx, 24}, 6); }, {0.8f, 0.8f, 0.85f, 1});
    }
    return c;
}

}  // namespace

const std::vector<std::string>& adPictureNames() {
    static const std::vector<std::string> names = {
        "adserver/static/publi/img/crest_picks.png",
        "adserver/static/publi/img/torre_bloques.png",
        "adserver/static/publi/img/carreras_mini.png",
        "adserver/static/publi/img/laberinto_3d.png",
        "pages/laberinto_local.jpg",
    };
    return names;
}

Canvas drawAdPicture(const std::string& name) {
    // The slash makes the whole file name match, not just its ending.
    if (name.ends_with("/crest_picks.png")) return crestPicks();
    if (name.ends_with("/torre_bloques.png")) return torreBloques();
    if (name.ends_with("/carreras_mini.png")) return carrerasMini();
    if (name.ends_with("/laberinto_3d.png") || name.ends_with("/laberinto_local.jpg"))
        return drawPicture("app_icon");
    return Canvas(1, 1);
}

}  // namespace artgen
