#include "platform/gl/shader_program.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/gl/shaders.hpp"

namespace gl {
namespace {

// The float precision a stage's source declares ("" when it declares none).
std::string floatPrecision(const std::string& source) {
    std::smatch m;
    static const std::regex line(R"(precision (\w+) float;)");
    return std::regex_search(source, m, line) ? m[1].str() : "";
}

// GLES and WebGL2 refuse to link a program whose stages give a uniform they share different
// precisions (the scene's uAmbient, uLightColor and uCameraPosition are in both).
TEST(ShaderSource, BothStagesOfAnEsProgramDeclareOneFloatPrecision) {
    std::string vertex = shaderSource(true, false, shaders::kSceneVertex, "");
    std::string fragment = shaderSource(true, true, shaders::kSceneFragment, "#define WALLS\n");
    EXPECT_EQ(vertex.rfind("#version 300 es\n", 0), 0u);
    EXPECT_EQ(floatPrecision(vertex), "highp");
    EXPECT_EQ(floatPrecision(fragment), floatPrecision(vertex));
}

TEST(ShaderSource, DesktopSourcesCarryTheCoreVersionAndNoPrecisionLines) {
    for (bool fragment : {false, true}) {
        std::string s = shaderSource(false, fragment, "void main() {}\n", "#define TEXT\n");
        EXPECT_EQ(s, "#version 330 core\n#define TEXT\nvoid main() {}\n");
    }
}

}  // namespace
}  // namespace gl
