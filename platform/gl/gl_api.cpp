/*
 * Resolves the shared function table through a caller-supplied lookup, and builds vertex arrays
 * with it. loadGl must succeed first, because createVertexArray calls straight through the table.
 */
#include "platform/gl/gl_api.hpp"

namespace gl {

GlApi gl;

bool loadGl(bool es, ProcLookup lookup, std::string& missing) {
    // Filled locally and copied to the global only once every lookup has succeeded, so a failed
    // load leaves the earlier table untouched.
    GlApi table;
    table.es = es;
#define MAZE_GL_LOAD(type, name, symbol)                  \
    table.name = reinterpret_cast<type>(lookup(#symbol)); \
    if (!table.name) {                                    \
        missing = #symbol;                                \
        return false;                                     \
    }
    MAZE_GL_FUNCTIONS(MAZE_GL_LOAD)
#undef MAZE_GL_LOAD
    gl = table;
    return true;
}

void createVertexArray(GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei stride,
                       std::initializer_list<FloatAttribute> attributes) {
    gl.genVertexArrays(1, &vao);
    gl.genBuffers(1, &vbo);
    gl.genBuffers(1, &ibo);
    gl.bindVertexArray(vao);
    gl.bindBuffer(GL_ARRAY_BUFFER, vbo);
    // The vertex array records this binding, so it has to be bound first.
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    for (const FloatAttribute& a : attributes) {
        gl.enableVertexAttribArray(a.index);
        gl.vertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(a.offset));
    }
    gl.bindVertexArray(0);
}

}  // namespace gl
