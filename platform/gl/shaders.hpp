#pragma once
// GLSL bodies of the renderer's programs. They use only what GLSL 3.30 and GLSL ES 3.00 share;
// ShaderProgram puts the right version line in front.

namespace gl::shaders {

// The maze: per-vertex world position, normal, colour, position in the unit shape and surface
// kind; one directional light with a sky-tinted ambient.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;

// A full-screen gradient behind the maze, from the camera's background colour.
extern const char* const kBackdropVertex;
extern const char* const kBackdropFragment;

// The overlay: pictures, distance-field text and rounded rectangles, premultiplied alpha; the
// fragment body is compiled with one of LAYERED_PICTURE, PICTURE, TEXT, ROUNDED.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace gl::shaders
