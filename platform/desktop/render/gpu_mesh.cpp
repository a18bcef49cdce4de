/*
 * Holds one batch on the GPU: upload makes the GL objects on first use and replaces both buffers,
 * and draw issues the indices of the last upload.
 */
#include "platform/desktop/render/gpu_mesh.hpp"

#include <cstddef>

#include "platform/desktop/render/gl_api.hpp"
#include "platform/desktop/render/scene_geometry.hpp"

namespace desktop {

GpuMesh::~GpuMesh() {
    // Without a loaded GL table the function pointers are null and there is nothing to delete.
    if (!gl.deleteBuffers) return;
    if (vbo_) gl.deleteBuffers(1, &vbo_);
    if (ibo_) gl.deleteBuffers(1, &ibo_);
    if (vao_) gl.deleteVertexArrays(1, &vao_);
}

void GpuMesh::create() {
    // Each entry is an attribute location, its number of components and its offset in SceneVertex;
    // the locations must agree with the scene's vertex shader.
    createVertexArray(vao_, vbo_, ibo_, GLsizei(sizeof(SceneVertex)),
                      {{0, 3, offsetof(SceneVertex, position)},
                       {1, 3, offsetof(SceneVertex, normal)},
                       {2, 4, offsetof(SceneVertex, color)},
                       {3, 3, offsetof(SceneVertex, local)},
                       {4, 1, offsetof(SceneVertex, kind)}});
}

void GpuMesh::upload(const MeshBatch& batch, bool stream) {
    if (!vao_) create();
    GLenum usage = stream ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    gl.bindVertexArray(vao_);
    gl.bindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.vertices.size() * sizeof(SceneVertex)),
                  batch.vertices.empty() ? nullptr : batch.vertices.data(), usage);
    // No bind here: the index buffer binding belongs to the vertex array, unlike GL_ARRAY_BUFFER.
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batch.indices.size() * sizeof(std::uint32_t)),
                  batch.indices.empty() ? nullptr : batch.indices.data(), usage);
    gl.bindVertexArray(0);
    count_ = batch.indices.size();
}

bool GpuMesh::draw() const {
    if (!vao_ || count_ == 0) return false;
    gl.bindVertexArray(vao_);
    gl.drawElements(GL_TRIANGLES, GLsizei(count_), GL_UNSIGNED_INT, nullptr);
    gl.bindVertexArray(0);
    return true;
}

}  // namespace desktop
