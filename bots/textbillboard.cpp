#include "bots/textbillboard.h"

#include <GL/glew.h>

#include <lua.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bots/objectpattern.h"
#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/fontmanager.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/textdraw.h"
#include "scripting/limits/filepaths.h"
#include "scripting/limits/luaprotected.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/luamachine.h"
#include "scripting/lua/scriptlog.h"
#include "world/objectview.h"
#include "world/player.h"

GAME_OBJECT_CLASS_VALUES(TextBillboard);

namespace {

using Vec3f = math3::Vec3<float>;

// Strings and numbers (as their decimal text) are taken; any other value is reported and leaves the
// member as it was, so a script's mistake never blanks the text.
void ReadTextValue(lua_State* L, int index, std::string& field, const char* name) {
  size_t size = 0;
  const char* text = LuaTextOf(L, index, &size);
  if (!text) {
    WriteScriptLine(__FUNCTION__, "TextBillboard",
                    std::string("TextBillboard ") + name + ": a " + luaL_typename(L, index) +
                        " is no text, left unchanged");
    return;
  }
  field = text;
}

void ReadText(GameObject* object, lua_State* L, int index) {
  ReadTextValue(L, index, static_cast<TextBillboard*>(object)->text, "text");
}

void ReadFont(GameObject* object, lua_State* L, int index) {
  ReadTextValue(L, index, static_cast<TextBillboard*>(object)->font, "font");
}

// The font cache keeps every name and size it is asked for until the program ends: a font a script's
// billboard made it load counts against the script's memory (its name and its texture's texels, or
// kFontEntryBytes for a failure) and is released when the script's state closes.
constexpr size_t kFontEntryBytes = 1024;

struct ScriptFont {
  void* account;
  std::string name;
  int size;
};

std::vector<ScriptFont>& ScriptFonts() {
  static std::vector<ScriptFont> fonts;
  return fonts;
}

void NothingAtCallEnd() {}

void ReleaseScriptFonts(lua_State* L) {
  void* account = ScriptMemoryAccount(L);
  std::vector<ScriptFont>& fonts = ScriptFonts();
  TTFontManager* manager;
  try {
    manager = GetTTFontManager();
  } catch (const GlobalDestroyedError&) {
    fonts.clear();
    return;  // shut down: the fonts are gone with the manager
  }
  for (auto it = fonts.begin(); it != fonts.end();) {
    if (it->account == account) {
      manager->ReleaseFont(it->name, it->size, 0);
      it = fonts.erase(it);
    } else {
      ++it;
    }
  }
}

// Called once the font of the key was loaded for the script's table: charges it, or releases it and
// gives the billboard the default font when the script's memory is full.
void ChargeNewFont(lua_State* L, std::string& font, int size) {
  RegisterScriptCleanup({NothingAtCallEnd, ReleaseScriptFonts});
  const std::string key = FontKey(font, size, 0);
  size_t bytes = key.size() + kFontEntryBytes;
  auto entry = GetTTFontManager()->fonts.find(key);
  if (entry != GetTTFontManager()->fonts.end() && entry->second)
    bytes += static_cast<size_t>(entry->second->texture_width) *
             static_cast<size_t>(entry->second->texture_height);
  if (ChargeScriptMemory(L, bytes)) {
    ScriptFonts().push_back({ScriptMemoryAccount(L), font, size});
    return;
  }
  GetTTFontManager()->ReleaseFont(font, size, 0);
  WriteScriptLine(__FUNCTION__, "TextBillboard",
                  "TextBillboard font: memory limit exceeded, the default font is used");
  font.clear();
}

// Width and height in pixels in the current font; an empty text has no size, not even a line's height.
math3::Vec2<double> TextSize(const std::string& text) {
  return text.empty() ? math3::Vec2<double>() : MeasureText(text);
}

// Text x along the view's right axis, text y along its down axis, the text plane facing the eye at
// `eye`, scaled and placed at p.
void MultFacingMatrix(const ObjectView& view, const Vec3f& eye, const Vec3f& p, float scale) {
  const Vec3f d = (p - eye).Normalized();
  const Vec3f up(view.billboard_up);
  const Vec3f right(view.billboard_right);
  const Vec3f u = (up - d * Dot(up, d)).Normalized();
  const Vec3f r = (right - d * Dot(right, d) - u * Dot(right, u)).Normalized();
  const GLfloat m[16] = {
      r.x * scale, r.y * scale, r.z * scale, 0, -u.x * scale, -u.y * scale, -u.z * scale, 0,
      d.x * scale, d.y * scale, d.z * scale, 0, p.x,          p.y,          p.z,          1};
  glMultMatrixf(m);
}

}  // namespace

ProgramObject* GetAaLetterShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return new ProgramObject("$$data/aa_letter_v.glsl", "$$data/aa_letter_f.glsl", ""); });
  return holder.Get();
}

bool TextBillboard::SetDataMembers(LuaMachine* table) {
  // A script sets these fields as often as it likes: its log lines are rated (scriptlog.h).
  WriteScriptLine(__FUNCTION__, "TextBillboard", "");
  const bool result = GameObject::SetDataMembers(table);
  // A level reads files of the data folder only, its fonts too.
  if (!font.empty() && ScriptDataName(font).empty()) {
    WriteScriptLine(__FUNCTION__, "TextBillboard",
                    "TextBillboard font: '" + CutScriptText(font.data(), font.size()) +
                        "' names no file of the data folder, the default font is used");
    font.clear();
  }
  const bool loaded = font.empty() || GetTTFontManager()->fonts.count(FontKey(font, font_size, 0)) != 0;
  if (!loaded) {
    BeginText(font, font_size, 0);
    EndText();
    ChargeNewFont(table->State(), font, font_size);
  }
  BeginText(font, font_size, 0);
  const math3::Vec2<double> size = TextSize(text);
  EndText();
  text_render_size = {static_cast<float>(size.x * scale), static_cast<float>(size.y * scale)};
  std::ostringstream line;
  line << "text render size is " << text_render_size.x << " " << text_render_size.y;
  WriteScriptLine(__FUNCTION__, "TextBillboard", line.str());
  return result;
}

void TextBillboard::Update(World*, double dt) {
  old_pos = pos;
  lifetime -= static_cast<float>(dt);
  // Not a number counts as run out too.
  if (!(lifetime >= 0)) alive = false;
}

void TextBillboard::Draw3D(ObjectView* drawer) {
  glUseProgram(0);
  const float fade = fadetime > 0 && fadetime > lifetime ? lifetime / fadetime : 1.0f;
  glColor3f(color.r * fade, color.g * fade, color.b * fade);
  const Vec3f p(InterpolatedPosition(*this, *drawer));
  glPushMatrix();
  if (align_to_view) {
    const Vec3f eye = drawer->player ? Vec3f(drawer->player->pos) : Vec3f();
    MultFacingMatrix(*drawer, eye, p, scale);
  } else {
    MultMatrixPosOri(GetDrawPose(drawer));
    glScalef(scale, -scale, scale);
  }

  BeginText(font, font_size, 0);
  glAlphaFunc(GL_GREATER, 0.01f);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

  // Without a working program the letters go through the fixed-function pipeline.
  ProgramObject* program = GetAaLetterShader();
  const GLuint letters = program->IsOk() ? program->id : 0;
  glUseProgram(letters);
  if (letters != 0) {
    glUniform1f(glGetUniformLocation(letters, "blur"), blur);
    glUniform1f(glGetUniformLocation(letters, "bias"), bias);
  }

  const math3::Vec2<double> size = TextSize(text);
  glTranslated(-align.x * size.x, -align.y * size.y, 0);
  DrawText(text, true);
  EndText();

  glUseProgram(0);
  glDisable(GL_ALPHA_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glPopMatrix();
}

void TextBillboard::DrawHUD(ObjectView* drawer, bool flag) {
  // The plain object's label and marker at the current position.
  if (draw_HUD) GameObject::DrawHUD(drawer, flag);
}

void RegisterTextBillboard(GameObjectFactoryList* list) {
  GameObjectFactoryAbstract* f =
      RegisterGameObjectClass<TextBillboard>(list, "TextBillboard", "RotatableObject");
  ADD_DATA_MEMBER(f, TextBillboard, align_to_view, "align_to_view");
  ADD_DATA_MEMBER(f, TextBillboard, align, "align");
  ADD_DATA_MEMBER(f, TextBillboard, lifetime, "lifetime");
  ADD_DATA_MEMBER(f, TextBillboard, fadetime, "fadetime");
  f->AddDataMember("text", typeid(std::string), &PushMember<TextBillboard, &TextBillboard::text>, &ReadText);
  f->AddDataMember("font", typeid(std::string), &PushMember<TextBillboard, &TextBillboard::font>, &ReadFont);
  ADD_DATA_MEMBER(f, TextBillboard, font_size, "font_size");
  ADD_DATA_MEMBER(f, TextBillboard, scale, "scale");
  ADD_DATA_MEMBER(f, TextBillboard, color, "color");
  ADD_DATA_MEMBER(f, TextBillboard, draw_HUD, "draw_HUD");
  ADD_DATA_MEMBER(f, TextBillboard, blur, "blur");
  ADD_DATA_MEMBER(f, TextBillboard, bias, "bias");
  ADD_DATA_MEMBER(f, TextBillboard, text_render_size, "text_render_size");
}
