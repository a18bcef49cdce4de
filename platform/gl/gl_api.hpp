/*
 * One macro list names the GL entry points, and both the members of GlApi and the lookups in
 * loadGl are expanded from it, so the two cannot drift apart. A caller makes a context current,
 * passes loadGl a lookup function, and afterwards calls GL through the global table, as in
 * gl.clear(mask). Until that load succeeds the pointers are null. The table is shared state:
 * loading again replaces it for every user at once. FloatAttribute and createVertexArray sit on
 * top of it, describing interleaved float vertices.
 */
#pragma once
// The OpenGL functions the renderer uses, looked up once a context exists (through SDL in the
// window, through the browser's WebGL2 context in a page). Only calls that OpenGL 3.3 core,
// OpenGL ES 3.0 and WebGL2 share are listed, so the same renderer runs in all three.

#include <GL/glcorearb.h>

#include <cstddef>
#include <initializer_list>
#include <string>

namespace gl {

#define MAZE_GL_FUNCTIONS(X)                                                                \
    X(PFNGLGETSTRINGPROC, getString, glGetString)                                           \
    X(PFNGLGETINTEGERVPROC, getIntegerv, glGetIntegerv)                                     \
    X(PFNGLGETERRORPROC, getError, glGetError)                                              \
    X(PFNGLVIEWPORTPROC, viewport, glViewport)                                              \
    X(PFNGLCLEARCOLORPROC, clearColor, glClearColor)                                        \
    X(PFNGLCLEARPROC, clear, glClear)                                                       \
    X(PFNGLENABLEPROC, enable, glEnable)                                                    \
    X(PFNGLDISABLEPROC, disable, glDisable)                                                 \
    X(PFNGLBLENDFUNCPROC, blendFunc, glBlendFunc)                                           \
    X(PFNGLDEPTHMASKPROC, depthMask, glDepthMask)                                           \
    X(PFNGLDEPTHFUNCPROC, depthFunc, glDepthFunc)                                           \
    X(PFNGLCULLFACEPROC, cullFace, glCullFace)                                              \
    X(PFNGLFRONTFACEPROC, frontFace, glFrontFace)                                           \
    X(PFNGLCREATESHADERPROC, createShader, glCreateShader)                                  \
    X(PFNGLSHADERSOURCEPROC, shaderSource, glShaderSource)                                  \
    X(PFNGLCOMPILESHADERPROC, compileShader, glCompileShader)                               \
    X(PFNGLGETSHADERIVPROC, getShaderiv, glGetShaderiv)                                     \
    X(PFNGLGETSHADERINFOLOGPROC, getShaderInfoLog, glGetShaderInfoLog)                      \
    X(PFNGLDELETESHADERPROC, deleteShader, glDeleteShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, createProgram, glCreateProgram)                               \
    X(PFNGLATTACHSHADERPROC, attachShader, glAttachShader)                                  \
    X(PFNGLLINKPROGRAMPROC, linkProgram, glLinkProgram)                                     \
    X(PFNGLGETPROGRAMIVPROC, getProgramiv, glGetProgramiv)                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, getProgramInfoLog, glGetProgramInfoLog)                   \
    X(PFNGLUSEPROGRAMPROC, useProgram, glUseProgram)                                        \
    X(PFNGLDELETEPROGRAMPROC, deleteProgram, glDeleteProgram)                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, getUniformLocation, glGetUniformLocation)                \
    X(PFNGLUNIFORM1IPROC, uniform1i, glUniform1i)                                           \
    X(PFNGLUNIFORM1FPROC, uniform1f, glUniform1f)                                           \
    X(PFNGLUNIFORM3FPROC, uniform3f, glUniform3f)                                           \
    X(PFNGLUNIFORM4FPROC, uniform4f, glUniform4f)                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, uniformMatrix4fv, glUniformMatrix4fv)                      \
    X(PFNGLGENBUFFERSPROC, genBuffers, glGenBuffers)                                        \
    X(PFNGLDELETEBUFFERSPROC, deleteBuffers, glDeleteBuffers)                               \
    X(PFNGLBINDBUFFERPROC, bindBuffer, glBindBuffer)                                        \
    X(PFNGLBUFFERDATAPROC, bufferData, glBufferData)                                        \
    X(PFNGLBUFFERSUBDATAPROC, bufferSubData, glBufferSubData)                               \
    X(PFNGLGENVERTEXARRAYSPROC, genVertexArrays, glGenVertexArrays)                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, deleteVertexArrays, glDeleteVertexArrays)                \
    X(PFNGLBINDVERTEXARRAYPROC, bindVertexArray, glBindVertexArray)                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, enableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, vertexAttribPointer, glVertexAttribPointer)             \
    X(PFNGLDRAWELEMENTSPROC, drawElements, glDrawElements)                                  \
    X(PFNGLDRAWARRAYSPROC, drawArrays, glDrawArrays)                                        \
    X(PFNGLGENTEXTURESPROC, genTextures, glGenTextures)                                     \
    X(PFNGLDELETETEXTURESPROC, deleteTextures, glDeleteTextures)                            \
    X(PFNGLBINDTEXTUREPROC, bindTexture, glBindTexture)                                     \
    X(PFNGLACTIVETEXTUREPROC, activeTexture, glActiveTexture)                               \
    X(PFNGLTEXIMAGE2DPROC, texImage2D, glTexImage2D)                                        \
    X(PFNGLTEXSUBIMAGE2DPROC, texSubImage2D, glTexSubImage2D)                               \
    X(PFNGLTEXIMAGE3DPROC, texImage3D, glTexImage3D)                                        \
    X(PFNGLTEXSUBIMAGE3DPROC, texSubImage3D, glTexSubImage3D)                               \
    X(PFNGLTEXPARAMETERIPROC, texParameteri, glTexParameteri)                               \
    X(PFNGLGENERATEMIPMAPPROC, generateMipmap, glGenerateMipmap)                            \
    X(PFNGLPIXELSTOREIPROC, pixelStorei, glPixelStorei)                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, genFramebuffers, glGenFramebuffers)                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, deleteFramebuffers, glDeleteFramebuffers)                \
    X(PFNGLBINDFRAMEBUFFERPROC, bindFramebuffer, glBindFramebuffer)                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, framebufferRenderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, checkFramebufferStatus, glCheckFramebufferStatus)    \
    X(PFNGLGENRENDERBUFFERSPROC, genRenderbuffers, glGenRenderbuffers)                      \
    X(PFNGLDELETERENDERBUFFERSPROC, deleteRenderbuffers, glDeleteRenderbuffers)             \
    X(PFNGLBINDRENDERBUFFERPROC, bindRenderbuffer, glBindRenderbuffer)                      \
    X(PFNGLRENDERBUFFERSTORAGEPROC, renderbufferStorage, glRenderbufferStorage)             \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, renderbufferStorageMultisample,              \
      glRenderbufferStorageMultisample)                                                     \
    X(PFNGLBLITFRAMEBUFFERPROC, blitFramebuffer, glBlitFramebuffer)                         \
    X(PFNGLREADPIXELSPROC, readPixels, glReadPixels)                                        \
    X(PFNGLREADBUFFERPROC, readBuffer, glReadBuffer)                                        \
    X(PFNGLFINISHPROC, finish, glFinish)

// A plain struct of function pointers and one flag, so loadGl can fill a local copy and publish it
// with a single assignment. Inside namespace gl the name gl followed by a dot finds the global
// variable, which is why calls read gl.bindBuffer(...); code outside the namespace has to write
// gl::gl.
struct GlApi {
// The null default lets code tell whether a table was ever loaded: ~GpuMesh tests deleteBuffers
// and makes no GL call when it is null. The symbol argument goes unused in this expansion, but has
// to be accepted because the list passes three arguments to whichever macro it is given.
#define MAZE_GL_MEMBER(type, name, symbol) type name = nullptr;
    // Expands to one pointer member per entry, in list order. The helper macro is undefined
    // straight afterwards so that it does not leak into files that include this header.
    MAZE_GL_FUNCTIONS(MAZE_GL_MEMBER)
#undef MAZE_GL_MEMBER
    bool es = false;  // an OpenGL ES context: shaders get the ES header
};

// The table of the current context.
extern GlApi gl;

// How the context names its functions: SDL_GL_GetProcAddress, emscripten_webgl_get_proc_address.
using ProcLookup = void* (*)(const char* name);

// Fills `gl` from the current context through `lookup`; false (with the missing name in
// `missing`) when the driver lacks one of them.
bool loadGl(bool es, ProcLookup lookup, std::string& missing);

// One float attribute of an interleaved vertex: its location, component count and byte offset.
struct FloatAttribute {
    // The attribute location, which must equal the one the vertex shader declares for the same
    // input. createVertexArray both enables it and points it at the buffer; GpuMesh, for instance,
    // uses locations 0 to 4.
    GLuint index;
    // Number of floats, from 1 to 4 as glVertexAttribPointer requires. The component type is fixed
    // to GL_FLOAT without normalisation, so integer or packed byte data cannot be described this
    // way.
    GLint size;
    // Counted in bytes from the start of the vertex, normally taken from offsetof so that it
    // follows the struct when its fields change. It reaches GL cast to a pointer, since with an
    // array buffer bound that argument is read as an offset into the buffer.
    std::size_t offset;
};
// A vertex array with its own vertex and index buffers, laid out as `attributes` every
// `stride` bytes. Leaves no vertex array bound.
void createVertexArray(GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei stride,
                       std::initializer_list<FloatAttribute> attributes);

}  // namespace gl
