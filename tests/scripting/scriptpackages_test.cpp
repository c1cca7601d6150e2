// The math3 and textureframebuffer packages as scripts see them, under the display harness.
#include "scripting/packages/scriptpackages.h"

#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tolua++.h>

#include <fstream>
#include <iterator>
#include <string>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/texture.h"
#include "scripting/packages/scriptvectors.h"
#include "tests/scripting/script_fixture.h"

namespace {

using ::testing::HasSubstr;

// The vectors in these tests are made from C++, since scripts have no Vec3d.new, while the
// framebuffers are made by the scripts themselves.
class ScriptPackagesTest : public scripttest::ScriptGlTest {
 protected:
  // A collected object of the class under a global name, as the operators make them.
  template <class T>
  void SetGlobal(const char* name, T* object, const char* type) {
    // Registering the pushed value for collection hands the object to Lua, which deletes it when
    // it is collected or the state closes. Callers therefore pass a new object and do not delete
    // it. Setting the global pops the value, so the stack ends as it began.
    tolua_pushusertype(L, object, type);
    tolua_register_gc(L, lua_gettop(L));
    lua_setglobal(L, name);
  }
  // Sets a = (1, 2, 3), b = (10, 20, 30), c = (1, 2, 3, 4) and d = (10, 20, 30, 40). Different
  // components show up a mixed-up index: d - c must be 9 18 27 36.
  void SetVectors() {
    SetGlobal("a", new scriptmath::Vec3d(1, 2, 3), "Vec3d");
    SetGlobal("b", new scriptmath::Vec3d(10, 20, 30), "Vec3d");
    auto* c = new scriptmath::Vec4d;
    auto* d = new scriptmath::Vec4d;
    for (int i = 0; i < 4; ++i) {
      c->v[i] = i + 1;
      d->v[i] = 10 * (i + 1);
    }
    SetGlobal("c", c, "Vec4d");
    SetGlobal("d", d, "Vec4d");
  }
  static GLint Bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return name;
  }
  // Asks GL for the real width of level 0, independent of the object's own field. It leaves
  // texture 0 bound, so a 2D binding made before the call is lost.
  static GLint TextureWidth(GLuint texture) {
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    return width;
  }
  // Builds a Lua list such as "sum[1], sum[2], sum[3]", so the components are read through the
  // script's own index operator, which counts from 1.
  std::string Components(const char* v, int n) {
    std::string list;
    for (int i = 1; i <= n; ++i) list += std::string(i > 1 ? ", " : "") + v + "[" + std::to_string(i) + "]";
    return Eval(list);
  }
};

TEST_F(ScriptPackagesTest, Vec3dOperators) {
  SetVectors();
  ASSERT_EQ(Run("sum = a + b diff = b - a scaled = a * 2 half = b / 2"), "");
  EXPECT_EQ(Components("sum", 3), "11 22 33");
  EXPECT_EQ(Components("diff", 3), "9 18 27");
  EXPECT_EQ(Components("scaled", 3), "2 4 6");
  EXPECT_EQ(Components("half", 3), "5 10 15");
  lua_getglobal(L, "sum");
  tolua_typename(L, -1);
  EXPECT_STREQ(lua_tostring(L, -1), "Vec3d");
  // Two values to pop: the vector itself and the type name that tolua_typename pushed on top of
  // it.
  lua_pop(L, 2);
  ASSERT_EQ(Run("a[2] = 7.5"), "");
  // The 1 and 3 also show that the arithmetic above gave new vectors and left a as it was.
  EXPECT_EQ(Components("a", 3), "1 7.5 3");
}

TEST_F(ScriptPackagesTest, Vec4dOperatorsWithoutDivision) {
  SetVectors();
  ASSERT_EQ(Run("sum = c + d diff = d - c scaled = c * 3"), "");
  EXPECT_EQ(Components("sum", 4), "11 22 33 44");
  EXPECT_EQ(Components("diff", 4), "9 18 27 36");
  EXPECT_EQ(Components("scaled", 4), "3 6 9 12");
  ASSERT_EQ(Run("c[4] = -1"), "");
  EXPECT_EQ(Components("c", 4), "1 2 3 -1");
  // Division exists for Vec3d only; for a Vec4d the script must get an error.
  EXPECT_NE(Run("x = c / 2"), "");
}

// tolua turns the package's "#f" and "#v" messages into these texts and describes the argument.
TEST_F(ScriptPackagesTest, VectorErrors) {
  SetVectors();
  // Covers operands of the wrong kind, such as a Vec4d taken from a Vec3d or a product of two
  // vectors, and indexes just outside 1 to 3 and 1 to 4, for reading and for writing.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"x = a + 1", "error in function '.add'."},   {"x = a - c", "error in function '.sub'."},
      {"x = a * b", "error in function '.mul'."},   {"x = a / b", "error in function '.div'."},
      {"a[1] = 'x'", "error in function '.seti'."}, {"x = a[4]", "Vec3d index out of range"},
      {"x = a[0]", "Vec3d index out of range"},     {"a[4] = 1", "Vec3d index out of range"},
      {"x = c[5]", "Vec4d index out of range"},     {"c[0] = 1", "Vec4d index out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_THAT(Run(c.code), HasSubstr(c.message));
  }
  // The refused writes to a[1] and a[4] must not have changed any component.
  EXPECT_EQ(Components("a", 3), "1 2 3");
  EXPECT_EQ(Eval("Vec3d.new"), "nil");
}

TEST_F(ScriptPackagesTest, NewHasItsDefaultsAndFields) {
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(256, 256)"), "");
  EXPECT_EQ(Eval("fb.width, fb.height, fb.components, fb.type, fb.depthbuffer, fb.good, fb.filter"),
            "256 256 6407 5131 0 true 9729");
  // The default internal format comes from a global of the program, so the expected value is read
  // from there and not written as a number.
  EXPECT_EQ(Eval("fb.internal_format"), std::to_string(render_target_format));
  EXPECT_EQ(Eval("fb.fbo > 0, fb.texture > 0"), "true true");
  EXPECT_EQ(TextureWidth(static_cast<GLuint>(std::stoi(Eval("fb.texture")))), 256);

  // A fractional size is cut, not rounded: 32.9 gives 32. The third argument asks for a depth
  // buffer, whose name is then above 0, where the default object has 0.
  ASSERT_EQ(Run("deep = TextureFramebuffer:new(32.9, 16, true, 6408, 6408, 5121)"), "");
  EXPECT_EQ(
      Eval("deep.width, deep.height, deep.internal_format, deep.components, deep.type, deep.depthbuffer > 0"),
      "32 16 6408 6408 5121 true");
  ASSERT_EQ(Run("fb:delete() deep:delete()"), "");
}

TEST_F(ScriptPackagesTest, WritingAFieldDoesNotResizeResizeDoes) {
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(64, 32)"), "");
  const GLuint texture = static_cast<GLuint>(std::stoi(Eval("fb.texture")));
  // These fields can be written, but a write only stores the value; the texture keeps its size of
  // 64 until Resize is called.
  ASSERT_EQ(Run("fb.filter = 9728 fb.components = 6408 fb.type = 5121"), "");
  EXPECT_EQ(Eval("fb.filter, fb.components, fb.type, fb.width"), "9728 6408 5121 64");
  EXPECT_EQ(TextureWidth(texture), 64);
  ASSERT_EQ(Run("fb:Resize(16, 8)"), "");
  EXPECT_EQ(Eval("fb.width, fb.height, fb.good"), "16 8 true");
  // Asked through the name read before Resize, so the texture must keep its name when its size
  // changes.
  EXPECT_EQ(TextureWidth(texture), 16);
  // Destroy frees the GL objects but not the framebuffer object: its fields can still be read, now
  // as 0, and it still has to be deleted.
  ASSERT_EQ(Run("fb:Destroy()"), "");
  EXPECT_EQ(Eval("fb.fbo, fb.texture"), "0 0");
  EXPECT_FALSE(glIsTexture(texture));
  ASSERT_EQ(Run("fb:delete()"), "");
}

// The fields that size the native object, name its GL objects or let native code trust them.
TEST_F(ScriptPackagesTest, SizesNamesAndStateAreReadOnly) {
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(16, 8, true)"), "");
  const std::string before =
      Eval("fb.width, fb.height, fb.fbo, fb.texture, fb.depthbuffer, fb.internal_format, fb.good");
  // Each field is tried with a number and a boolean, because good is a boolean and the others are
  // numbers. The refusal must be the same for both types.
  for (const char* field : {"width", "height", "fbo", "texture", "depthbuffer", "internal_format", "good"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(Run(std::string("fb.") + field + " = 1"),
              std::string("TextureFramebuffer.") + field + " is read-only");
    EXPECT_EQ(Run(std::string("fb.") + field + " = true"),
              std::string("TextureFramebuffer.") + field + " is read-only");
  }
  EXPECT_EQ(Eval("fb.width, fb.height, fb.fbo, fb.texture, fb.depthbuffer, fb.internal_format, fb.good"),
            before);
  ASSERT_EQ(Run("fb:delete()"), "");
}

TEST_F(ScriptPackagesTest, BindingsAndTheScreen) {
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(16, 16) fb:BindFB()"), "");
  EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING_EXT), std::stoi(Eval("fb.fbo")));
  ASSERT_EQ(Run("BindScreenFB()"), "");
  // Framebuffer 0 is the window's own, so this is how a script gets back to drawing on the screen.
  EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING_EXT), 0);
  ASSERT_EQ(Run("fb:BindTexture()"), "");
  EXPECT_EQ(Bound(GL_TEXTURE_BINDING_2D), std::stoi(Eval("fb.texture")));
  glBindTexture(GL_TEXTURE_2D, 0);
  ASSERT_EQ(Run("fb:delete()"), "");
}

TEST_F(ScriptPackagesTest, SaveImageWritesOnlyIntoTheScriptsFolder) {
  // BindFB comes before the clear, so the red goes into the framebuffer and not onto the screen.
  // The second name carries the $$userdata prefix, yet its file is expected in script_images as
  // well.
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(8, 4, false, 6407, 6407, 5121) fb:BindFB() "
                "gl.ClearColor(1, 0, 0, 1) gl.Clear(gl.COLOR_BUFFER_BIT) "
                "fb:SaveImage('red.png') fb:SaveImage('$$userdata/other.png') BindScreenFB()"),
            "");
  for (const char* file : {"userdata/script_images/red.png", "userdata/script_images/other.png"}) {
    SCOPED_TRACE(file);
    std::ifstream in(dir.File(file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // These eight bytes open any PNG file. A file that was not written reads as an empty string
    // and fails the comparison.
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  // An absolute path, a parent folder, another $$ folder, a subfolder and an empty name: each must
  // be refused with the same message.
  for (const char* file : {"/tmp/red.png", "../red.png", "$$data/red.png", "levels/red.png", ""}) {
    SCOPED_TRACE(file);
    EXPECT_THAT(
        Run(std::string("fb:SaveImage('") + file + "')"),
        HasSubstr("SaveImage : the file must be a plain name; images go into $$userdata/script_images, "
                  "never through a link"));
  }
  // Neither the accepted saves nor the refused ones may leave an image in the data folder itself,
  // in screenshots or directly in userdata.
  for (const char* file : {"red.png", "screenshots/red.png", "userdata/other.png"}) {
    EXPECT_FALSE(std::ifstream(dir.File(file)).good()) << file;
  }
  ASSERT_EQ(Run("fb:delete()"), "");
}

TEST_F(ScriptPackagesTest, DeleteFreesAtOnceAndEmptiesTheObject) {
  // The texture's name is copied into a global first, because after delete the object's fields can
  // no longer be read.
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(16, 16) texture = fb.texture fb:delete()"), "");
  EXPECT_FALSE(glIsTexture(static_cast<GLuint>(std::stoi(Eval("texture")))));
  // After delete the script still holds its value, but there is no object behind it. Methods,
  // field reads and writes must all give a Lua error, and so must a second delete, which would
  // otherwise free the object twice.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"fb:BindFB()", "invalid 'self' in function 'BindFB'"},
      {"fb:Resize(8, 8)", "invalid 'self' in function 'Resize'"},
      {"fb:SaveImage('a.png')", "invalid 'self' in function 'SaveImage'"},
      {"fb:delete()", "invalid 'self' in function 'delete'"},
      {"x = fb.width", "invalid 'self' in accessing variable 'width'"},
      {"fb.filter = 9728", "invalid 'self' in accessing variable 'filter'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_THAT(Run(c.code), HasSubstr(c.message));
  }
}

TEST_F(ScriptPackagesTest, RebuildingTheStateFreesWhatScriptsKept) {
  // Four cases of ownership: an object the script still holds, one made by new and dropped at
  // once, one made by calling the class, and one already deleted, which the rebuild must not free
  // again.
  ASSERT_EQ(Run("kept = TextureFramebuffer:new(16, 16) TextureFramebuffer:new(16, 16) "
                "collected = TextureFramebuffer(16, 16) gone = TextureFramebuffer:new(16, 16) gone:delete()"),
            "");
  const GLuint kept = static_cast<GLuint>(std::stoi(Eval("kept.texture")));
  const GLuint collected = static_cast<GLuint>(std::stoi(Eval("collected.texture")));
  // No script variable refers to the dropped object, so its texture name is worked out: it was
  // made right after kept, and GL is taken to hand out names in sequence. If kept is 5, lost is 6.
  // The ASSERT below checks that such a texture exists.
  const GLuint lost = kept + 1;
  ASSERT_TRUE(glIsTexture(kept) && glIsTexture(lost) && glIsTexture(collected));
  // The textures must go together with the old Lua state, whether or not a script could still
  // reach them.
  lua->Reinit();
  EXPECT_FALSE(glIsTexture(kept));
  EXPECT_FALSE(glIsTexture(lost));
  EXPECT_FALSE(glIsTexture(collected));
}

TEST_F(ScriptPackagesTest, ArgumentErrors) {
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(16, 16)"), "");
  // Besides wrong types these cover missing arguments, surplus ones as in fb:Destroy(1), and a
  // wrong self, as when new is called with a dot instead of a colon.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"TextureFramebuffer:new('wide', 16)", "error in function 'new'."},
      {"TextureFramebuffer:new(16)", "error in function 'new'."},
      {"TextureFramebuffer.new(16, 16)", "error in function 'new'."},
      {"fb:Resize(8)", "error in function 'Resize'."},
      {"fb:Destroy(1)", "error in function 'Destroy'."},
      {"fb.BindFB(5)", "error in function 'BindFB'."},
      {"fb:BindTexture(fb)", "error in function 'BindTexture'."},
      {"fb:SaveImage()", "error in function 'SaveImage'."},
      {"fb.delete({})", "error in function 'delete'."},
      {"BindScreenFB(1)", "error in function 'BindScreenFB'."},
      {"fb.filter = 'near'", "invalid type in variable assignment."},
      {"fb.type = true", "invalid type in variable assignment."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_THAT(Run(c.code), HasSubstr(c.message));
  }
  // The two refused assignments must leave the defaults in place.
  EXPECT_EQ(Eval("fb.filter, fb.type"), "9729 5131");
  ASSERT_EQ(Run("fb:delete()"), "");
}

// A call tolua refuses gives back the memory counted for it: with the charges kept, these refusals alone
// would pass the script's memory limit and the last render target would be refused.
TEST_F(ScriptPackagesTest, RefusedCallsGiveBackTheirMemory) {
  // The class itself is argument 1, so the 'x' after the two sizes is number 4. The text is shared
  // because new, new_local and calling the class all report themselves as 'new'.
  const char* kNew = "error in function 'new'.\n     argument #4 is 'string'; 'boolean' expected.\n";
  // The sizes and repeat counts make kept charges add up: three refusals at 4096 by 4096 stand for
  // 50,331,648 pixels. SaveImage works on a smaller target, so it is repeated 100 times.
  struct Case {
    const char* name;
    const char* setup;
    const char* call;
    int times;
    const char* message;
  } cases[] = {
      {"new", "", "TextureFramebuffer.new, TextureFramebuffer, 4096, 4096, 'x'", 3, kNew},
      {"new_local", "", "TextureFramebuffer.new_local, TextureFramebuffer, 4096, 4096, 'x'", 3, kNew},
      {"call", "", "TextureFramebuffer, 4096, 4096, 'x'", 3, kNew},
      {"Resize", "fb = TextureFramebuffer:new(4, 4)", "fb.Resize, fb, 4096, 4096, 1", 3,
       "error in function 'Resize'.\n     argument #4 is 'number'; '[no object]' expected.\n"},
      {"SaveImage", "fb = TextureFramebuffer:new(2048, 2048)", "fb.SaveImage, fb, {}", 100,
       "error in function 'SaveImage'.\n     argument #2 is 'table'; 'string' expected.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run(c.setup), "");
    // pcall catches each refusal so that the loop goes on, and the assert stops the test if a call
    // is accepted after all. The last error stays in the global message.
    ASSERT_EQ(Run(std::string("for i = 1, ") + std::to_string(c.times) + " do ok, message = pcall(" + c.call +
                  ") assert(not ok) end"),
              "");
    EXPECT_EQ(Eval("message"), c.message);
    // The real check: a large render target must still fit within the limit after the refusals.
    EXPECT_EQ(Run("after = TextureFramebuffer:new(2048, 2048) after:delete()"), "");
    // Only some cases set fb, hence the test for nil. Clearing it keeps one case's framebuffer and
    // its memory from counting in the next.
    ASSERT_EQ(Run("if fb then fb:delete() fb = nil end"), "");
  }
}

// A GL failure throws in the texture code; the script sees a Lua error and the program goes on.
TEST_F(ScriptPackagesTest, GlFailuresAreLuaErrors) {
  // The failed creation can affect two globals of the program, this format and gl_failed. Both are
  // put back before the test goes on, so that the failure does not reach later render targets.
  const int saved_format = render_target_format;
  EXPECT_THAT(Run("fb = TextureFramebuffer:new(16, 16, false, 6402, 6402, 5126)"),
              HasSubstr("Uncaught opengl error."));
  EXPECT_TRUE(gl_failed);
  render_target_format = saved_format;
  gl_failed = false;
  // The error is raised before the assignment happens, so the script is not left with a half-made
  // object.
  EXPECT_EQ(Eval("fb"), "nil");
  // Creating a framebuffer works again in the same Lua state and GL context once the two globals
  // are restored.
  EXPECT_EQ(Run("fb = TextureFramebuffer:new(4, 4) fb:delete()"), "");
}

}  // namespace
