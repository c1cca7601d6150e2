// Shader programs used from Lua: the program is built in C++, used and fed uniforms from the script.
#include <gtest/gtest.h>

#include <string>

#include "tests/scripting/gl_fixture.h"

namespace {

using gltest::GlScriptTest;

const char* kVertex =
    "#version 120\nuniform mat4 transform;\nvoid main() { gl_Position = transform * gl_Vertex; }\n";
// The unused3 term adds zero to the colour; it makes the shader refer to a mat3 that the script
// can set.
const char* kFragment =
    "#version 120\nuniform vec3 tint;\nuniform float alpha;\nuniform mat3 unused3;\n"
    "void main() { gl_FragColor = vec4(tint + unused3[0] * 0.0, alpha); }\n";

class GlShaderCalls : public GlScriptTest {
 protected:
  void SetUp() override {
    GlScriptTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // OpenGL calls below would still run.
    if (HasFatalFailure()) return;
    program = glCreateProgram();
    for (auto [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertex},
                                std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, kFragment}}) {
      GLuint shader = glCreateShader(type);
      glShaderSource(shader, 1, &source, nullptr);
      glCompileShader(shader);
      glAttachShader(program, shader);
      // The attached shader is only marked here and goes when the program does.
      glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    lua_pushnumber(L, program);
    lua_setglobal(L, "program");
    // Not a 1.1 constant, so scripts pass its number.
    lua_pushnumber(L, GL_CURRENT_PROGRAM);
    lua_setglobal(L, "current_program");
  }
  void TearDown() override {
    // A program in use would outlive glDeleteProgram, so it is unbound first.
    glUseProgram(0);
    glDeleteProgram(program);
    GlScriptTest::TearDown();
  }
  GLuint program = 0;
};

TEST_F(GlShaderCalls, UniformsDriveTheDrawing) {
  // Three numbers fill the vec3, and tables of 1, 9 and 16 values the float, mat3 and mat4.
  // Matrices are listed column by column, so the last four values of transform are its
  // translation.
  EXPECT_EQ(Run("gl.UseProgram(program) "
                "gl.Uniform(gl.GetUniformLocation(program, 'tint'), 0, 1, 0) "
                "gl.Uniform(gl.GetUniformLocation(program, 'alpha'), {1}) "
                "gl.Uniform(gl.GetUniformLocation(program, 'unused3'), {1, 0, 0, 0, 1, 0, 0, 0, 1}) "
                "gl.Uniform(gl.GetUniformLocation(program, 'transform'), {0.5,0,0,0, 0,0.5,0,0, 0,0,1,0, "
                "0.5,0.5,0,1}) "
                "gl.ClearColor(0, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT') gl.Rect(-1, -1, 1, 1)"),
            "");
  EXPECT_EQ(Eval("gl.Get(current_program)"), std::to_string(program));
  // The transform halves the square and moves it into the upper right quarter.
  std::vector<uint8_t> inside = ReadPixels(40, 40, 1, 1);
  // The square's edges move from -1 and 1 to -0.5 + 0.5 = 0 and 0.5 + 0.5 = 1, so pixel 10 lies
  // outside it.
  std::vector<uint8_t> outside = ReadPixels(10, 10, 1, 1);
  EXPECT_EQ(inside[1], 255);
  EXPECT_EQ(outside[1], 0);
  GLfloat matrix[16] = {};
  glGetUniformfv(program, glGetUniformLocation(program, "transform"), matrix);
  // Index 12 starts the fourth column; a transposed upload would put this 0.5 at index 3.
  EXPECT_FLOAT_EQ(matrix[12], 0.5f);
  EXPECT_FLOAT_EQ(matrix[0], 0.5f);
  EXPECT_EQ(Eval("gl.GetUniformLocation(program, 'missing')"), "-1");
  EXPECT_EQ(Run("gl.UseProgram(0)"), "");
  EXPECT_EQ(Eval("gl.Get(current_program)"), "0");
}

}  // namespace
