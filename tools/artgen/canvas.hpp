#pragma once
// A small vector painter for the game's pictures: shapes given as signed distance functions
// (negative inside, in pixels), filled with a paint and antialiased over about a pixel, composed
// with "over" in premultiplied float colour. Deterministic: same calls, same bytes.

#include <cstdint>
#include <functional>
#include <vector>

namespace artgen {

struct P {
    float x = 0, y = 0;
    P operator+(P o) const { return {x + o.x, y + o.y}; }
    P operator-(P o) const { return {x - o.x, y - o.y}; }
    P operator*(float k) const { return {x * k, y * k}; }
};

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;  // straight alpha
};

using Sdf = std::function<float(P)>;
using Paint = std::function<Rgba(P)>;

struct Box {
    float x0, y0, x1, y1;  // the pixels a shape can touch
};

class Canvas {
  public:
    // `pixelsPerUnit` scales the drawing: shapes and paints are given in units, so one drawing
    // makes the same picture at any size (the app icon from 16 to 512 pixels).
    Canvas(int width, int height, float pixelsPerUnit = 1);
    int width() const { return width_; }
    int height() const { return height_; }

    // Paints `paint` where `sdf` is negative; `softness` widens the edge: up to 1 it is the
    // antialiasing, in pixels; more is a blur, in units.
    void fill(const Sdf& sdf, const Paint& paint, float softness = 1, const Box* bounds = nullptr);
    void fill(const Sdf& sdf, Rgba color, float softness = 1, const Box* bounds = nullptr);

    // 8-bit straight-alpha RGBA, top row first.
    std::vector<std::uint8_t> rgba() const;

  private:
    int width_, height_;
    float pixelsPerUnit_;
    std::vector<float> pixels_;  // premultiplied RGBA
};

// Distance functions.
namespace sdf {
float length(P p);
float circle(P p, P c, float r);
float box(P p, P c, P half, float radius);  // rounded rectangle
float segment(P p, P a, P b, float halfWidth);
float polygon(P p, const std::vector<P>& points);
std::vector<P> starPoints(P c, float outer, float inner, int points, float turnRadians = 0);
P rotate(P p, P c, float radians);  // p turned about c
}  // namespace sdf

// Paints.
Paint solid(Rgba c);
Paint linear(P from, Rgba a, P to, Rgba b);
Paint radial(P c, float r, Rgba inner, Rgba outer);

// A repeatable stream of numbers for patterns.
class Random {
  public:
    explicit Random(std::uint32_t seed) : s_(seed ? seed : 1) {}
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }

  private:
    std::uint32_t s_;
};

}  // namespace artgen
