/*
 * Copies a batch into GL buffers and draws ranges of it. Triangle and edge indices share one index
 * buffer, triangles first, so count_ is both the limit for draw and the start of the lines in
 * drawEdges.
 */
#include "platform/gl/gpu_mesh.hpp"

#include <cstddef>

#include "platform/gl/gl_api.hpp"
#include "platform/gl/scene_geometry.hpp"

namespace gl {

GpuMesh::~GpuMesh() {
    // The table is null if GL was never loaded, and then there is nothing to delete.
    if (!gl.deleteBuffers) return;
    if (vbo_) gl.deleteBuffers(1, &vbo_);
    if (ibo_) gl.deleteBuffers(1, &ibo_);
    if (vao_) gl.deleteVertexArrays(1, &vao_);
}

void GpuMesh::create() {
    createVertexArray(vao_, vbo_, ibo_, GLsizei(sizeof(SceneVertex)),
                      {{0, 3, offsetof(SceneVertex, position)},
                       {1, 3, offsetof(SceneVertex, normal)},
                       {2, 4, offsetof(SceneVertex, color)},
                       {3, 3, offsetof(SceneVertex, local)},
                       {4, 1, offsetof(SceneVertex, kind)}});
}

void GpuMesh::upload(const MeshBatch& batch, bool stream) {
    // Created on first upload, so a GpuMesh can be constructed before a context exists.
    if (!vao_) create();
    GLenum usage = stream ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    gl.bindVertexArray(vao_);
    gl.bindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.vertices.size() * sizeof(SceneVertex)),
                  batch.vertices.empty() ? nullptr : batch.vertices.data(), usage);
    const std::vector<std::uint32_t>* indices = &batch.indices;
    if (!batch.edges.empty()) {
        // With 36 triangle indices and 48 edge indices, the lines start at byte 36 * 4 = 144. The
        // member vector keeps its capacity between uploads.
        indices_.assign(batch.indices.begin(), batch.indices.end());
        indices_.insert(indices_.end(), batch.edges.begin(), batch.edges.end());
        indices = &indices_;
    }
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices->size() * sizeof(std::uint32_t)),
                  indices->empty() ? nullptr : indices->data(), usage);
    gl.bindVertexArray(0);
    count_ = batch.indices.size();
    edges_ = batch.edges.size();
}

bool GpuMesh::draw(std::size_t first, std::size_t count) const {
    // A range reaching past the triangles is refused whole, since it would read edge indices as
    // triangles.
    if (!vao_ || count == 0 || first + count > count_) return false;
    gl.bindVertexArray(vao_);
    gl.drawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    gl.bindVertexArray(0);
    return true;
}

bool GpuMesh::drawEdges() const {
    if (!vao_ || edges_ == 0) return false;
    gl.bindVertexArray(vao_);
    gl.drawElements(GL_LINES, GLsizei(edges_), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(count_ * sizeof(std::uint32_t)));
    gl.bindVertexArray(0);
    return true;
}

}  // namespace gl
