#pragma once
// A vertex and index buffer pair with its vertex layout, for the scene's batches.

#include <cstddef>
#include <cstdint>

namespace desktop {

struct MeshBatch;

class GpuMesh {
  public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Replaces the contents; `stream` hints that it changes every frame.
    void upload(const MeshBatch& batch, bool stream);
    // One draw call; false when there is nothing to draw.
    bool draw() const;
    std::size_t indexCount() const { return count_; }

  private:
    void create();
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t count_ = 0;
};

}  // namespace desktop
