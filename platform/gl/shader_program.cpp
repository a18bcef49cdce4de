/*
 * Turns a pair of GLSL bodies into a linked program: build() has shaderSource() put the header and
 * defines before each body, compiles both stages, then links them. A stage that fails is logged
 * and comes back as 0, which ends the build before linking. The program held by the object changes
 * only after a successful link, so use() and uniform() belong after a build that returned true.
 */
#include "platform/gl/shader_program.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "platform/gl/gl_api.hpp"

namespace gl {
namespace {

unsigned compile(std::string_view name, GLenum kind, const std::string& source) {
    GLuint shader = gl.createShader(kind);
    const char* text = source.c_str();
    gl.shaderSource(shader, 1, &text, nullptr);
    gl.compileShader(shader);
    GLint ok = 0;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one char, zeroed by the vector, so the message is a valid empty string even
        // when the reported length is 0.
        std::vector<char> message(std::size_t(std::max(length, 1)));
        gl.getShaderInfoLog(shader, GLsizei(message.size()), nullptr, message.data());
        engine::Log::error("renderer: the " + std::string(name) +
                           (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                           " shader does not compile: " + message.data());
        gl.deleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::string shaderSource(bool es, bool fragment, std::string_view body, std::string_view defines) {
    std::string s = es ? "#version 300 es\n" : "#version 330 core\n";
    // A uniform both stages declare must have one precision in both, or GLES and WebGL2 refuse
    // to link the program; ES 3.0 guarantees highp floats in fragment shaders too.
    if (es) {
        s += "precision highp float;\n";
        if (fragment) s += "precision mediump sampler2DArray;\n";
    }
    s += defines;
    s += body;
    return s;
}

ShaderProgram::~ShaderProgram() {
    if (program_ && gl.deleteProgram) gl.deleteProgram(program_);
}

bool ShaderProgram::build(std::string_view name, std::string_view vertexBody,
                          std::string_view fragmentBody, std::string_view defines) {
    unsigned vs = compile(name, GL_VERTEX_SHADER, shaderSource(gl.es, false, vertexBody, defines));
    unsigned fs =
        compile(name, GL_FRAGMENT_SHADER, shaderSource(gl.es, true, fragmentBody, defines));
    // Both stages are compiled before this test, so one build logs the errors of both; a stage
    // that did compile is freed here.
    if (!vs || !fs) {
        if (vs) gl.deleteShader(vs);
        if (fs) gl.deleteShader(fs);
        return false;
    }
    GLuint program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    // Deleting an attached shader only marks it: GL keeps it until the program holding it goes.
    gl.deleteShader(vs);
    gl.deleteShader(fs);
    GLint ok = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> message(std::size_t(std::max(length, 1)));
        gl.getProgramInfoLog(program, GLsizei(message.size()), nullptr, message.data());
        engine::Log::error("renderer: the " + std::string(name) +
                           " shaders do not link: " + message.data());
        gl.deleteProgram(program);
        return false;
    }
    // The old program is replaced only now, so a failed rebuild leaves it in place. Uniform
    // locations taken from it do not carry over to the new one.
    if (program_) gl.deleteProgram(program_);
    program_ = program;
    return true;
}

void ShaderProgram::use() const {
    gl.useProgram(program_);
}

// Gives -1 for a name the linked program does not use, such as one its defines cut out; GL ignores
// glUniform calls at location -1.
int ShaderProgram::uniform(const char* name) const {
    return gl.getUniformLocation(program_, name);
}

}  // namespace gl
