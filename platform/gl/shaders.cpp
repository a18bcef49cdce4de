/*
 * Holds the GLSL of three programs as strings: the lit scene, the gradient behind it and the flat
 * overlay. In each pair the vertex stage places the vertices and hands its outputs to the fragment
 * stage, so an out and its matching in must keep the same name and type. The scene and overlay
 * fragments are cut down by defines to the kind of surface or quad being drawn, while one vertex
 * body feeds all the variants. The surface kind numbers are repeated as constants in both scene
 * stages and have to agree.
 */
#include "platform/gl/shaders.hpp"

namespace gl::shaders {

// Positions arrive in world space, as only the view-projection is applied, and normals must have
// unit length since they are not normalised here. The kind is a float attribute: adding 0.5 before
// int() rounds it, so 1.9999 still gives 2. The sky factor runs from 0.72 for a face looking down,
// through 0.91 for an upright one, to 1.1 for one looking up; the fill light is zero on faces
// looking straight up. With EDGES, a vertex turned away gets z = 2 with w = 1, beyond the far
// plane, so its line is clipped.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aLocal;
layout(location = 4) in float aKind;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uCameraPosition;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLocal;
out vec3 vLight;
flat out int vKind;

const int kPlain = 0;
const int kWall = 2;

void main() {
    vWorld = aPosition;
    vNormal = aNormal;
    vColor = aColor;
    vLocal = aLocal;
    vKind = int(aKind + 0.5);
    // Flat faces under one directional light: their light is worked out here, once a vertex.
    vec3 n = aNormal;
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    // Ambient from the sky above, a little less from below.
    float sky = mix(0.72, 1.1, n.y * 0.5 + 0.5);
    vLight = vec3(uAmbient * sky) + (1.0 - uAmbient) * diffuse * uLightColor;
    // A weak fill from the viewer keeps wall faces turned from the sun from going muddy.
    if (vKind == kWall || vKind == kPlain) {
        vec3 toEye = normalize(uCameraPosition - aPosition);
        vLight += 0.28 * max(dot(n, toEye), 0.0) * (1.0 - max(n.y, 0.0)) * uLightColor;
    }
#ifdef EDGES
    // A face's outline drawn over the face: a hair nearer along the line of sight (the same
    // pixels, a little less depth) so the depth test keeps it. Faces turned away from the camera
    // draw none: their outlines go out of view.
    vec3 toCamera = uCameraPosition - aPosition;
    gl_Position = dot(aNormal, toCamera) > 0.0
                      ? uViewProjection * vec4(aPosition + toCamera * 0.003, 1.0)
                      : vec4(0.0, 0.0, 2.0, 1.0);
#else
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
#endif
}
)";

// Compiled for each part of the scene with the surfaces it holds defined: FLOOR, WALLS (walls
// and plain shapes), SHINY (the ball and the goal), SOFT (shadows and glows, alone); with EDGES
// (and FLOOR, WALLS) it draws the faces' smoothed outlines. A software renderer runs every
// branch of a shader for every pixel, so each program holds only what its part needs.
const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vLocal;
in vec3 vLight;
flat in int vKind;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uCameraPosition;
uniform float uTime;
out vec4 fragColor;

const int kFloor = 1;
const int kWall = 2;
const int kBall = 3;
const int kGoal = 4;
const int kShadow = 5;

// 1 on the lines of a one-metre grid, fading out over a pixel.
float gridLine(vec2 p) {
    vec2 w = max(fwidth(p), vec2(1e-4));
    vec2 g = abs(fract(p - 0.5) - 0.5) / w;
    return 1.0 - clamp(min(g.x, g.y), 0.0, 1.0);
}

void main() {
#ifdef SOFT
    float d = length(vLocal.xy);
    if (vKind == kShadow) {
        fragColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(0.3, 1.0, d)));
    } else {
        float g = pow(max(1.0 - d, 0.0), 2.0) * vColor.a;
        fragColor = vec4(mix(vColor.rgb, vec3(1.0, 0.97, 0.8), 0.4) * g * 0.85, 0.0);
    }
#else
    vec3 base = vColor.rgb;
#ifdef FLOOR
    if (vKind == kFloor) base *= 1.0 - 0.12 * gridLine(vWorld.xz);
#endif
#ifdef WALLS
    if (vKind == kWall) {
        // Darker toward the foot of the wall, brighter on top: the maze's depth reads at once.
        float h = clamp(vLocal.y + 0.5, 0.0, 1.0);
        base *= mix(0.7, 1.0, smoothstep(0.0, 0.7, h));
        if (vNormal.y > 0.5) base *= 1.08;
    }
#endif
    vec3 color = base * vLight;
#ifdef SHINY
    if (vKind == kBall || vKind == kGoal) {
        vec3 n = normalize(vNormal);
        vec3 toLight = -uLightDirection;
        vec3 toEye = normalize(uCameraPosition - vWorld);
        if (vKind == kBall) {
            // Round, so lit again here rather than from its vertices.
            float sky = mix(0.72, 1.1, n.y * 0.5 + 0.5);
            color = base * (vec3(uAmbient * sky) +
                            (1.0 - uAmbient) * max(dot(n, toLight), 0.0) * uLightColor);
            vec3 h = normalize(toEye + toLight);
            color += uLightColor * pow(max(dot(n, h), 0.0), 60.0) * 0.6;
            color += base * pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.3;
            // A faint band round the ball shows it rolling.
            color *= 1.0 - 0.2 * (1.0 - smoothstep(0.035, 0.06, abs(vLocal.y)));
        } else {
            float diffuse = max(dot(n, toLight), 0.0);
            float pulse = 0.9 + 0.1 * sin(uTime * 3.1);
            float facing = max(dot(n, toEye), 0.0);
            color = base * (0.8 + 0.45 * diffuse) * pulse +
                    vec3(1.0, 0.96, 0.75) * pow(facing, 6.0) * 0.3;
        }
    }
#endif
    fragColor = vec4(color, vColor.a);
#endif
}
)";

// One triangle covers the screen without vertex buffers: gl_VertexID 0, 1 and 2 give (-1, -1), (3,
// -1) and (-1, 3), and the square from -1 to 1 lies inside it. The height is 0 at the bottom edge
// of the screen and 1 at the top edge, reaching 2 only at the third corner, off screen. With z
// equal to w the depth comes out as 1, the same as a buffer cleared to 1, so the depth test has to
// be GL_LEQUAL; GL_LESS would reject those pixels.
const char* const kBackdropVertex = R"(
out float vHeight;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vHeight = p.y * 0.5 + 0.5;
    // On the far plane: drawn after the maze, only where nothing else is.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Mixes linearly by height, so the middle of the screen gets equal parts of both colours; the
// clamp keeps the result between them.
const char* const kBackdropFragment = R"(
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)), 1.0);
}
)";

// Mode, layer and corner are flat, one value for a whole triangle, while the offset from the
// centre is interpolated so that each pixel can work out its distance to the rounded edge. For a
// half size of 50 by 20 and a radius of 8, the centre gives q = (-42, -12) and a distance of -12 -
// 8 = -20, inside; the point (50, 0) gives q = (8, -12) and 8 - 8 = 0, on the edge. The layer
// stays a float because texture() takes it as the third coordinate.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aMode;   // mode, picture layer
layout(location = 4) in vec4 aShape;  // position in the rectangle from its centre, half size
layout(location = 5) in vec2 aCorner; // corner radius, edge softness
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
flat out float vLayer;
out vec4 vShape;
flat out vec2 vCorner;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = int(aMode.x + 0.5);
    vLayer = aMode.y;
    vShape = aShape;
    vCorner = aCorner;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Compiled once for each kind of quad, with LAYERED_PICTURE (a picture in the layered texture),
// PICTURE (one with a texture of its own), TEXT or ROUNDED defined: a software renderer would
// run the other kinds' texture reads for every pixel too.
const char* const kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
flat in float vLayer;
in vec4 vShape;
flat in vec2 vCorner;
uniform sampler2DArray uLayers;
uniform sampler2D uSingle;
uniform sampler2D uFont;
out vec4 fragColor;

void main() {
    // vColor is straight alpha; everything leaves premultiplied.
    vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
#if defined(LAYERED_PICTURE)
    fragColor = texture(uLayers, vec3(vUv, vLayer)) * tint;
#elif defined(PICTURE)
    fragColor = texture(uSingle, vUv) * tint;
#elif defined(TEXT)
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.01);
    float ink = smoothstep(0.5 - w, 0.5 + w, d);
    // A soft dark rim keeps letters readable over the maze as well as over panels.
    float rim = smoothstep(0.18, 0.5, d) * 0.45;
    float a = ink + rim * (1.0 - ink);
    fragColor = vec4(vColor.rgb * ink * vColor.a, a * vColor.a);
#else
    // Signed distance to a rounded rectangle, in overlay pixels.
    vec2 q = abs(vShape.xy) - vShape.zw + vCorner.x;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vCorner.x;
    float w = max(fwidth(dist) * 0.5, vCorner.y);
    fragColor = tint * (1.0 - smoothstep(-w, w, dist));
#endif
}
)";

}  // namespace gl::shaders
