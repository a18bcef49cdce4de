/*
 * Paints shapes into a float canvas and turns the result into bytes. A fill asks the shape for a
 * distance at each pixel centre in range, turns it into coverage, asks the paint for a colour
 * where coverage is above zero, and blends it over what is there, so the order of fills decides
 * what covers what. The sdf functions and paints supply those two callbacks, and rgba() converts
 * the stored premultiplied floats at the end.
 */
#include "tools/artgen/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace artgen {

Canvas::Canvas(int width, int height, float pixelsPerUnit)
    : width_(width),
      height_(height),
      pixelsPerUnit_(pixelsPerUnit),
      pixels_(std::size_t(width) * std::size_t(height) * 4, 0.0f) {}

void Canvas::fill(const Sdf& shape, const Paint& paint, float softness, const Box* bounds) {
    const float k = pixelsPerUnit_;
    int x0 = 0, y0 = 0, x1 = width_, y1 = height_;
    if (bounds) {
        // Bounds come in units and are rounded outward to pixels, then cut to the canvas. They
        // must leave room for the soft edge, or it is clipped.
        x0 = std::max(0, int(std::floor(bounds->x0 * k)));
        y0 = std::max(0, int(std::floor(bounds->y0 * k)));
        x1 = std::min(width_, int(std::ceil(bounds->x1 * k)));
        y1 = std::min(height_, int(std::ceil(bounds->y1 * k)));
    }
    // The floor of 0.01 keeps the division below away from zero; a blur is scaled with the drawing
    // but stays at least one pixel wide.
    const float soft = softness <= 1 ? std::max(softness, 0.01f) : std::max(softness * k, 1.0f);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            P p = P{float(x) + 0.5f, float(y) + 0.5f} * (1 / k);
            float d = shape(p) * k;
            // The edge is centred on distance 0: with soft 1, d = -0.5 gives full coverage, 0
            // gives half and 0.5 gives none.
            float coverage = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            Rgba c = paint(p);
            float a = std::clamp(c.a, 0.0f, 1.0f) * coverage;
            float* px = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
            px[0] = c.r * a + px[0] * (1 - a);
            px[1] = c.g * a + px[1] * (1 - a);
            px[2] = c.b * a + px[2] * (1 - a);
            px[3] = a + px[3] * (1 - a);
        }
}

void Canvas::fill(const Sdf& shape, Rgba color, float softness, const Box* bounds) {
    fill(shape, solid(color), softness, bounds);
}

std::vector<std::uint8_t> Canvas::rgba() const {
    std::vector<std::uint8_t> out(pixels_.size());
    auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        float a = pixels_[i + 3];
        // Stored colour is divided by its alpha to become straight again; an untouched pixel has
        // alpha 0 and is written as zeros.
        for (std::size_t k = 0; k < 3; ++k) out[i + k] = byte(a > 0 ? pixels_[i + k] / a : 0);
        out[i + 3] = byte(a);
    }
    return out;
}

namespace sdf {

float length(P p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

float circle(P p, P c, float r) {
    return length(p - c) - r;
}

float box(P p, P c, P half, float radius) {
    // Shrinking the box by the radius and subtracting it again rounds the corners: half 10, radius
    // 2 and a point 13 to the right give 5 - 2 = 3.
    P q{std::abs(p.x - c.x) - half.x + radius, std::abs(p.y - c.y) - half.y + radius};
    P outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float segment(P p, P a, P b, float halfWidth) {
    P pa = p - a, ba = b - a;
    float dd = ba.x * ba.x + ba.y * ba.y;
    // Coinciding ends have no direction, so h stays 0 and the shape is a disc.
    float h = dd > 0 ? std::clamp((pa.x * ba.x + pa.y * ba.y) / dd, 0.0f, 1.0f) : 0;
    return length(pa - ba * h) - halfWidth;
}

float polygon(P p, const std::vector<P>& v) {
    // The exact distance to a closed polygon, with the winding-number sign.
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        P e = v[j] - v[i], w = p - v[i];
        float ee = e.x * e.x + e.y * e.y;
        float h = ee > 0 ? std::clamp((w.x * e.x + w.y * e.y) / ee, 0.0f, 1.0f) : 0;
        P b = w - e * h;
        d = std::min(d, b.x * b.x + b.y * b.y);
        // The sign flips at each edge crossing the horizontal line on one side of p. The half-open
        // test counts a shared vertex once.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<P> starPoints(P c, float outer, float inner, int points, float turn) {
    std::vector<P> v;
    constexpr float kPi = 3.14159265358979f;
    for (int k = 0; k < points * 2; ++k) {
        // Starts straight up, since y grows downward; five points give ten vertices, 36 degrees
        // apart.
        float angle = -kPi / 2 + turn + kPi * float(k) / float(points);
        float r = (k % 2 == 0) ? outer : inner;
        v.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
    }
    return v;
}

P rotate(P p, P c, float radians) {
    float s = std::sin(radians), co = std::cos(radians);
    P d = p - c;
    return {c.x + d.x * co - d.y * s, c.y + d.x * s + d.y * co};
}

}  // namespace sdf

Paint solid(Rgba c) {
    return [c](P) { return c; };
}

static Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Paint linear(P from, Rgba a, P to, Rgba b) {
    P d = to - from;
    float dd = d.x * d.x + d.y * d.y;
    return [=](P p) {
        // Projects p onto the line between the two points; if they coincide, the paint is plain a.
        float t = dd > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / dd : 0;
        return mix(a, b, std::clamp(t, 0.0f, 1.0f));
    };
}

Paint radial(P c, float r, Rgba inner, Rgba outer) {
    return [=](P p) { return mix(inner, outer, std::clamp(sdf::length(p - c) / r, 0.0f, 1.0f)); };
}

}  // namespace artgen
