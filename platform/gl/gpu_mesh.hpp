#pragma once
// A vertex and index buffer pair with its vertex layout, for the scene's batches.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gl {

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
    bool draw() const { return draw(0, count_); }
    // The triangles of indices [first, first + count) only.
    bool draw(std::size_t first, std::size_t count) const;
    // The batch's edges as lines, one draw call; false when it has none.
    bool drawEdges() const;
    std::size_t indexCount() const { return count_; }
    std::size_t edgeCount() const { return edges_ / 2; }

  private:
    void create();
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t count_ = 0, edges_ = 0;  // the edges' indices follow the triangles'
    std::vector<std::uint32_t> indices_;
};

}  // namespace gl
