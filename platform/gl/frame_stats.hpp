#pragma once
// What drawing one frame cost, counted by the renderer as it issues GL calls.

#include <cstddef>

namespace gl {

struct FrameStats {
    int drawCalls = 0;
    std::size_t triangles = 0;
    std::size_t smoothedEdges = 0;  // outlines drawn as smoothed lines (software rasterisers)
    int samples = 1;                // per pixel of the frame
    int staticRebuilds = 0;         // times the static batch has been rebuilt so far
};

}  // namespace gl
