// The text billboard under the display harness (measuring text needs the fonts' textures): its
// members as tables set them, the measured size and its log, the text members' Lua value kinds, its
// lifetime in the world, and pictures of its text facing the eye or turned with the object, fading,
// drawn with and without the letter program, and its HUD label.
#include "bots/textbillboard.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/gl/fontmanager.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/textdraw.h"
#include "render/drawer3d.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/luamachine.h"
#include "tests/render/drawer_camera.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "utils/pi.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace textbillboard_test {

using Vec3d = math3::Vec3<double>;
using Vec2d = math3::Vec2<double>;

constexpr double kStep = 1.0 / 70;
// Three full blocks of the built-in 8 x 14 font ("Û" is the block's place in its table): a solid
// 24 x 14 pixel text whose every pixel shows.
const std::string kBlocks = "\xC3\x9B\xC3\x9B\xC3\x9B";
const char* const kSans = "$$data/sans.ftli";

static std::string SizeLog(float w, float h) {
  std::ostringstream s;
  s << "(N:SetDataMembers) \n(N:SetDataMembers) text render size is " << w << " " << h << "\n";
  return s.str();
}

// A 64 x 64 black view from the eye at (0, 0, 10) looking down -z, 90 degrees wide: at the origin one
// world unit is 3.2 pixels. The world's player stands at the eye.
class TextBillboardTest : public worldtest::SceneDrawTest {
 protected:
  static void SetUpTestSuite() {
    SceneDrawTest::SetUpTestSuite();
    GlobGameObjectFactory()->PropagateInheritance();
  }

  void SetUp() override {
    SceneDrawTest::SetUp();
    {
      // The fonts' first loads log their textures; the tests read only what the billboard logs.
      testsupport::CaptureStreams quiet;
      w = GetWorld();
      for (const char* font : {"", kSans})
        for (int size : {16, 20}) {
          BeginText(font, size, 0);
          EndText();
        }
    }
    w->objects->Clear();
    w->player->pos = {0, 0, 10};
    drawer.player = w->player;
    drawer.interp_weight = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -10);
  }
  void TearDown() override {
    drawer.player = StrongPtr<Player>();
    w->objects->Clear();
    w->player->pos = {0, 0, 0};
  }

  lua_State* L() { return GetCoreLua()->State(); }
  // Pushes the value of a Lua expression.
  void Push(const std::string& expression) {
    ASSERT_TRUE(luatest::RunLua(L(), "pushed = " + expression));
    lua_getglobal(L(), "pushed");
  }
  // A billboard made from a table, as scripts make them.
  StrongPtr<TextBillboard> New(const std::string& table, std::string* log = nullptr) {
    Push(table);
    testsupport::CaptureStreams cap;
    PGameObject o = GlobGameObjectFactory()->NewFromLua(GetCoreLua());
    lua_pop(L(), 1);
    if (log) *log = luatest::WithoutLineNumbers(cap.Out());
    return StrongPtr<TextBillboard>(dynamic_cast<TextBillboard*>(o.get()));
  }
  // Applies a table; returns SetDataMembers' result and its log.
  bool Set(TextBillboard& b, const std::string& table, std::string* log) {
    Push(table);
    testsupport::CaptureStreams cap;
    const bool result = b.SetDataMembers(GetCoreLua());
    lua_pop(L(), 1);
    *log = luatest::WithoutLineNumbers(cap.Out());
    return result;
  }
  static Vec2d Measured(const std::string& font, int size, const std::string& text) {
    BeginText(font, size, 0);
    const Vec2d m = MeasureText(text);
    EndText();
    return m;
  }
  // The window point (GL's, y up) of a world point.
  static Vec2d Project(const Vec3d& p) {
    double model[16], projection[16], x, y, z;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z);
    return {x, y};
  }
  static std::vector<uint8_t> Pixel(const Vec2d& at) {
    return ReadPixels(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)), 1, 1);
  }
  static bool LitAt(const Vec2d& at) {
    const std::vector<uint8_t> p = Pixel(at);
    return p[0] || p[1] || p[2];
  }
  // Draws the billboard alone, checking GL errors and the matrix stack.
  void Draw(TextBillboard& b) {
    glClear(GL_COLOR_BUFFER_BIT);
    GLint before = 0, after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    b.Draw3D(&drawer);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(CheckGLError("billboard", false), static_cast<GLenum>(GL_NO_ERROR));
  }

  World* w = nullptr;
  Drawer3D drawer;
};

TEST_F(TextBillboardTest, SetDataMembersMeasuresTheTextAndLogsItsSize) {
  std::string log;
  StrongPtr<TextBillboard> b =
      New("{type = 'TextBillboard', text = 'Hi\\nthere', font = '$$data/sans.ftli', font_size = 20,"
          " scale = 0.5, pos = {1, 2, 3}, align = {0, 1}}",
          &log);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetClassName(), "TextBillboard");
  EXPECT_EQ(b->pos, Vec3d(1, 2, 3));
  EXPECT_EQ(b->align.y, 1.0f);
  const Vec2d m = Measured(kSans, 20, "Hi\nthere");
  ASSERT_GT(m.y, Measured(kSans, 20, "Hi").y);
  const math3::Vec2<float> size(static_cast<float>(m.x * 0.5), static_cast<float>(m.y * 0.5));
  EXPECT_EQ(b->text_render_size.x, size.x);
  EXPECT_EQ(b->text_render_size.y, size.y);
  EXPECT_EQ(log, SizeLog(size.x, size.y));

  // A key that names no member fails the whole, but the others apply and the text is measured anew.
  EXPECT_FALSE(Set(*b, "{text = 'abc', font = '', scale = 2, wings = 2}", &log));
  EXPECT_EQ(b->text, "abc");
  EXPECT_EQ(log, SizeLog(48, 28));
  EXPECT_TRUE(Set(*b, "{scale = 1}", &log));
  EXPECT_EQ(log, SizeLog(24, 14));

  // An empty text has no size at all.
  EXPECT_TRUE(Set(*b, "{text = ''}", &log));
  EXPECT_EQ(log, SizeLog(0, 0));
}

// The font cache keeps what it loads for the rest of the run: the fonts a script's billboards made it
// load (names that lead nowhere and sizes of a real one) count against the script's memory and are
// released when its state closes, so no level entered again and again makes the program keep more.
TEST_F(TextBillboardTest, FontsAScriptsBillboardsLoadAreReleasedWithItsState) {
  const size_t before = GetTTFontManager()->fonts.size();
  {
    testsupport::CaptureStreams quiet;
    LuaMachine level;
    for (int i = 0; i < 36; ++i) {
      ASSERT_TRUE(luatest::RunLua(level.State(), "pushed = {type = 'TextBillboard', text = 'x', font = '" +
                                                     std::string(kSans) +
                                                     "', font_size = " + std::to_string(40 + i) + "}"));
      lua_getglobal(level.State(), "pushed");
      ASSERT_TRUE(GlobGameObjectFactory()->NewFromLua(&level));
      lua_pop(level.State(), 1);
    }
    EXPECT_EQ(GetTTFontManager()->fonts.size(), before + 36);
    w->objects->Clear();
  }
  EXPECT_EQ(GetTTFontManager()->fonts.size(), before);
}

// A level reads files of the data folder only: a font named elsewhere, or nowhere, is not read, and the
// billboard gets the default font.
TEST_F(TextBillboardTest, AFontThatIsNoFileOfTheDataFolderIsNotRead) {
  const size_t before = GetTTFontManager()->fonts.size();
  for (const std::string font :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "$$data/../../../../../../../../usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "$$data/no_such_font.ttf"}) {
    SCOPED_TRACE(font);
    std::string log;
    StrongPtr<TextBillboard> b = New("{type = 'TextBillboard', text = 'x', font = '" + font + "'}", &log);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->font, "");
    const std::string line = "\n(N:SetDataMembers) TextBillboard font: '" + font +
                             "' names no file of the data folder, the default font is used\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(GetTTFontManager()->fonts.size(), before);
  }
  w->objects->Clear();
}

TEST_F(TextBillboardTest, AScriptWritingTheSizeReadsBackTheMeasuredOne) {
  ASSERT_TRUE(luatest::RunLua(L(), R"(
    local id = NewGameObject{type = 'TextBillboard', text = 'abcd', scale = 0.25}
    SetObjectState(id, {text_render_size = {5, 5}})
    local t = {text_render_size = 0, type = 0}
    GetObjectState(id, t)
    got = t.type .. ' ' .. t.text_render_size[1] .. ' ' .. t.text_render_size[2]
  )"));
  EXPECT_EQ(luatest::Eval(L(), "got"), "TextBillboard 8 3.5");
  luatest::RunLua(L(), "got = nil");
}

TEST_F(TextBillboardTest, TextAndFontTakeStringsAndNumbersOnly) {
  struct Case {
    const char* value;  // a Lua expression
    const char* result;
    const char* kind;  // of a value with no text form, which is reported
  } cases[] = {
      {"'Ärger'", "Ärger", nullptr}, {"12.5", "12.5", nullptr},     {"7", "7", nullptr},
      {"nil", "before", "nil"},      {"true", "before", "boolean"}, {"false", "before", "boolean"},
      {"{1}", "before", "table"},
  };
  StrongPtr<TextBillboard> b = New("{type = 'TextBillboard'}");
  for (const char* member : {"text", "font"}) {
    std::string& field = std::string(member) == "text" ? b->text : b->font;
    const DataMemberEntry& entry = TextBillboard::class_factory->members.at(member);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(member) + " = " + c.value);
      field = "before";
      Push(c.value);
      testsupport::CaptureStreams cap;
      entry.read(b.get(), L(), -1);
      lua_pop(L(), 1);
      EXPECT_EQ(field, c.result);
      const std::string report = c.kind ? std::string("(N:ReadTextValue) TextBillboard ") + member + ": a " +
                                              c.kind + " is no text, left unchanged\n"
                                        : "";
      EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()), report);
    }
  }
  // Through a table: the text stays and is measured.
  b->font = "";
  std::string log;
  EXPECT_TRUE(Set(*b, "{text = 'ab'}", &log));
  EXPECT_TRUE(Set(*b, "{text = {}, font = false}", &log));
  EXPECT_EQ(b->text, "ab");
  EXPECT_NE(log.find("text render size is 16 14\n"), std::string::npos) << log;
  Push("{text = 0}");
  lua_pushstring(L(), "text");
  TextBillboard::class_factory->members.at("text").push(b.get(), L());
  EXPECT_STREQ(lua_tostring(L(), -1), "ab");
  lua_pop(L(), 3);
}

TEST_F(TextBillboardTest, LivesForItsLifetimeAndTheWorldRemovesIt) {
  StrongPtr<TextBillboard> b = New("{type = 'TextBillboard', text = '', lifetime = 0.05}");
  b->pos = {1, 2, 3};
  b->old_orientation = {0, 1, 0, 0};
  const int32_t id = w->objects->Add(b);
  std::vector<bool> alive;
  {
    testsupport::CaptureStreams quiet;
    for (int i = 0; i < 5 && w->objects->Find(id); ++i) {
      alive.push_back(b->alive);
      w->objects->Update(w, kStep);
    }
  }
  // Four steps leave 0.05 - 4/70 < 0: dead after the fourth, erased in the fifth pass.
  EXPECT_EQ(alive, std::vector<bool>({true, true, true, true, false}));
  EXPECT_EQ(w->objects->Find(id), nullptr);
  float left = 0.05f;
  for (int i = 0; i < 4; ++i) left -= static_cast<float>(kStep);
  EXPECT_EQ(b->lifetime, left);
  EXPECT_EQ(b->old_pos, Vec3d(1, 2, 3));
  EXPECT_EQ(b->old_orientation.x, 1.0f);

  // Exactly 0 left still lives; not a number does not.
  struct Case {
    float lifetime;
    double dt;
    bool alive;
  } cases[] = {{0.5f, 0.5, true},
               {0.5f, 0.25, true},
               {0.0f, 0.001, false},
               {std::numeric_limits<float>::quiet_NaN(), 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifetime);
    StrongPtr<TextBillboard> o = New("{type = 'TextBillboard'}");
    o->lifetime = c.lifetime;
    o->Update(w, c.dt);
    EXPECT_EQ(o->alive, c.alive);
  }
}

// Where each case expects the text pixel (x, y) in the world, with the drawer's view axes and the
// billboard's members.
struct FacingCase {
  const char* name;
  const char* table;
  Vec3d right, up;
  std::function<Vec3d(double x, double y)> expected;
};

TEST_F(TextBillboardTest, FacesTheEyeOrTurnsWithTheObject) {
  const double s = 0.25;
  const double w24 = 24, h14 = 14;
  const Vec3d off(-8, 4, 0);
  // Facing from the eye (0, 0, 10) onto (-8, 4, 0): the view's up and right axes made perpendicular to
  // the line of sight.
  const Vec3d d = (off - Vec3d(0, 0, 10)).Normalized();
  const Vec3d u = (Vec3d(0, 1, 0) - d * Dot(Vec3d(0, 1, 0), d)).Normalized();
  const Vec3d r = (Vec3d(1, 0, 0) - d * Dot(Vec3d(1, 0, 0), d) - u * Dot(Vec3d(1, 0, 0), u)).Normalized();
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  const FacingCase cases[] = {
      {"origin on the position, text down and right",
       "{align = {0, 0}}",
       {1, 0, 0},
       {0, 1, 0},
       [&](double x, double y) { return Vec3d(x * s, -y * s, 0); }},
      {"the opposite corner on the position",
       "{align = {1, 1}}",
       {1, 0, 0},
       {0, 1, 0},
       [&](double x, double y) { return Vec3d((x - w24) * s, -(y - h14) * s, 0); }},
      {"centred",
       "{}",
       {1, 0, 0},
       {0, 1, 0},
       [&](double x, double y) { return Vec3d((x - w24 / 2) * s, -(y - h14 / 2) * s, 0); }},
      {"the view's own axes, rolled",
       "{align = {0, 0}}",
       {c30, s30, 0},
       {-s30, c30, 0},
       [&](double x, double y) { return Vec3d(x * s * c30 + y * s * s30, x * s * s30 - y * s * c30, 0); }},
      {"off the axis, turned to the eye",
       "{align = {0, 0}, pos = {-8, 4, 0}}",
       {1, 0, 0},
       {0, 1, 0},
       [&](double x, double y) { return off + r * (x * s) - u * (y * s); }},
      {"the object's orientation: a quarter turn about z",
       "{align = {0, 0}, align_to_view = false, orientation = {0.70710678, 0, 0, 0.70710678}}",
       {1, 0, 0},
       {0, 1, 0},
       [&](double x, double y) { return Vec3d(y * s, x * s, 0); }},
      {"the object's orientation, unturned",
       "{align = {1, 0}, align_to_view = false}",
       {0, 0, 1},
       {0, 1, 0},
       [&](double x, double y) { return Vec3d((x - w24) * s, -y * s, 0); }},
  };
  for (const FacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    StrongPtr<TextBillboard> b = New("{type = 'TextBillboard', text = '" + kBlocks + "', scale = 0.25}");
    std::string log;
    Set(*b, c.table, &log);
    b->old_pos = b->pos;
    b->old_orientation = b->orientation;
    drawer.billboard_right = c.right;
    drawer.billboard_up = c.up;
    Draw(*b);
    // Inside the block, well clear of its edges, and just as clear outside each edge.
    for (double fx : {0.15, 0.5, 0.85})
      for (double fy : {0.2, 0.5, 0.8})
        EXPECT_TRUE(LitAt(Project(c.expected(fx * w24, fy * h14)))) << fx << " " << fy;
    const double out[][2] = {{-0.15, 0.5}, {1.15, 0.5}, {0.5, -0.25}, {0.5, 1.25}};
    for (const auto& o : out)
      EXPECT_FALSE(LitAt(Project(c.expected(o[0] * w24, o[1] * h14)))) << o[0] << " " << o[1];
  }
}

TEST_F(TextBillboardTest, DrawsAtTheInterpolatedPosition) {
  StrongPtr<TextBillboard> b = New("{type = 'TextBillboard', text = '" + kBlocks + "', scale = 0.25}");
  b->old_pos = {-8, 0, 0};
  b->pos = {8, 0, 0};
  drawer.interp_weight = 0.25;
  Draw(*b);
  EXPECT_TRUE(LitAt(Project({-4, 0, 0})));
  EXPECT_FALSE(LitAt(Project({0, 0, 0})));
}

TEST_F(TextBillboardTest, FadesLinearlyOverItsLastSeconds) {
  struct Case {
    float lifetime, fadetime, fade;
  } cases[] = {
      {20, 2, 1}, {2, 2, 1}, {1.5f, 2, 0.75f}, {1, 2, 0.5f}, {0.5f, 2, 0.25f}, {0.1f, 0, 1}, {0.1f, -1, 1},
  };
  std::vector<uint8_t> full;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifetime);
    std::ostringstream table;
    table << "{type = 'TextBillboard', text = '" << kBlocks << "', scale = 0.5, color = {0.6, 0.3, 0.75},"
          << " pos = {0, 0, -9.5}, lifetime = " << c.lifetime << ", fadetime = " << c.fadetime << "}";
    StrongPtr<TextBillboard> b = New(table.str());
    b->old_pos = b->pos;
    Draw(*b);
    const std::vector<uint8_t> p = Pixel(Project({0, 0, -9.5}));
    if (full.empty()) full = p;
    ASSERT_GT(full[2], 100);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], full[k] * c.fade, 2) << k;
  }
}

// The letters glow without whitening the view: at most 0.8 in any channel, and dimmer the nearer they
// come to the eye within twelve units (down to a tenth), so that letters that fill the view stay dim.
// The text is small here, so all its corners are about as far from the eye, at z 10, as its middle.
TEST_F(TextBillboardTest, LettersStayBelowEightTenthsAndDimNearTheEye) {
  struct Case {
    const char* colour;
    double z;
    int at_least, at_most;
  } cases[] = {
      {"{2, 2, 2}", -9.5, 200, 206},
      {"{0.5, 0.5, 0.5}", -9.5, 120, 135},
      {"{0.5, 0.5, 0.5}", 4, 55, 72},
      {"{0.5, 0.5, 0.5}", 8.8, 5, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colour) + " at " + std::to_string(c.z));
    StrongPtr<TextBillboard> b =
        New("{type = 'TextBillboard', text = '" + kBlocks + "', scale = 0.05, color = " + c.colour +
            ", pos = {0, 0, " + std::to_string(c.z) + "}}");
    b->old_pos = b->pos;
    Draw(*b);
    const std::vector<uint8_t> p = Pixel(Project({0, 0, c.z}));
    EXPECT_GE(p[0], c.at_least);
    EXPECT_LE(p[0], c.at_most);
  }
}

TEST_F(TextBillboardTest, DrawsWithTheLetterProgramOrFixedFunction) {
  ProgramObject* program = GetAaLetterShader();
  ASSERT_TRUE(program->IsOk());
  const GLuint id = program->id;
  StrongPtr<TextBillboard> b = New("{type = 'TextBillboard', text = '" + kBlocks + "', scale = 0.5}");
  b->old_pos = b->pos;
  // The letter edge sits at coverage bias: above full coverage no letter shows, unless no program
  // draws them.
  struct Case {
    GLuint program;
    float bias;
    bool shows;
  } cases[] = {{id, 0.5f, true}, {id, 2.0f, false}, {0, 0.5f, true}, {0, 2.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.program) + " " + std::to_string(c.bias));
    program->id = c.program;
    b->bias = c.bias;
    Draw(*b);
    program->id = id;
    EXPECT_EQ(LitAt(Project({0, 0, 0})), c.shows);
    EXPECT_EQ(LitPixels() > 100, c.shows);
    GLint current = -1, source = 0, destination = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(current, 0);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE);
  }
}

TEST_F(TextBillboardTest, AnEmptyTextDrawsNothing) {
  std::string log;
  StrongPtr<TextBillboard> b = New("{type = 'TextBillboard', text = '', font = '$$data/sans.ftli'}", &log);
  EXPECT_EQ(log, SizeLog(0, 0));
  b->old_pos = b->pos;
  Draw(*b);
  EXPECT_EQ(LitPixels(), 0);
}

// The label and marker are the HUD's object label: the same picture as DrawHUDText's with the
// billboard's label at its current position, green in the pass before post-processing, else yellow.
TEST_F(TextBillboardTest, HUDLabelIsTheHUDsObjectLabel) {
  Drawer3D hud;
  worldtest::PrepareHUD(hud, kWidth, kHeight);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  StrongPtr<TextBillboard> b = New("{type = 'TextBillboard', text = 'x', hud_label = 'Hi'}");
  hud.interp_weight = 0;
  b->old_pos = {0, 0, -300};
  struct Case {
    bool draw_hud, post_pass;
    double distance;
    bool shows;
  } cases[] = {
      {true, true, 30, true}, {true, false, 30, true}, {true, true, 10, false}, {false, true, 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.draw_hud) + " " + std::to_string(c.post_pass) + " " +
                 std::to_string(c.distance));
    b->draw_HUD = c.draw_hud;
    b->pos = {3, 1, -c.distance};
    glClear(GL_COLOR_BUFFER_BIT);
    b->DrawHUD(&hud, c.post_pass);
    const std::vector<uint8_t> got = ReadPixels(0, 0, kWidth, kHeight);
    EXPECT_EQ(LitPixels() > 0, c.shows);
    glClear(GL_COLOR_BUFFER_BIT);
    if (c.shows) {
      glColor3f(c.post_pass ? 0 : 1, 1, 0);
      hud.DrawHUDText(b->pos, "Hi", "", {0, 0, 0}, false, 20, 32, true, {1, 1, 1}, false);
    }
    EXPECT_TRUE(got == ReadPixels(0, 0, kWidth, kHeight));
    bool red = false;
    for (size_t i = 0; i < got.size(); i += 4) red = red || got[i] != 0;
    EXPECT_EQ(red, c.shows && !c.post_pass);
  }
  glDisable(GL_BLEND);
}

}  // namespace textbillboard_test
