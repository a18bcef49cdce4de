#pragma once
// A linked GL program built from GLSL bodies written for both desktop GL 3.3 core and GLES 3.0:
// the version header (and the ES precision lines) are put in front according to the context.

#include <string>
#include <string_view>

namespace gl {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure logs the driver's message under `name` and returns false.
    // `defines` ("#define NAME\n" lines) go in front of both bodies.
    bool build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
               std::string_view defines = {});
    void use() const;
    int uniform(const char* name) const;

  private:
    unsigned program_ = 0;
};

// "#version 330 core" or "#version 300 es" plus default precisions, the defines, then the body.
std::string shaderSource(bool es, bool fragment, std::string_view body,
                         std::string_view defines = {});

}  // namespace gl
