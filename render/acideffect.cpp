/*
 * Keeps a picture that is rendered into itself over and over. An update first paints the music
 * into both textures, then runs as many steps as FeedbackSteps grants; a step renders
 * textures[current] through a shader into the other texture, scatters the queued points over the
 * result and flips current. Draw hands both textures to the background shader, with phase telling
 * how near the next step is. The order within a step matters: DrawPoints relies on the
 * framebuffer, viewport and identity matrices that FeedbackStep leaves behind. RunFeedbackUpdate
 * puts the caller's state back afterwards.
 */
#include "render/acideffect.h"

#include <cmath>

#include "audio/audio.h"
#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glstate.h"
#include "render/background.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scriptglobals.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "utils/mt19937.h"

namespace {

constexpr int kTriangleVertices = 300;
// Slightly above 1, so the divisors in ProjectPoint do not reach 0: a direction straight at a
// pole, z = 1, still gives 1 - 1.0001 = -0.0001.
constexpr double kPole = 1.0001;

// GL_PROJECTION stays the current matrix mode, so the quarter turn in DrawAudio goes into the
// projection matrix.
void LoadIdentities() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
}

}  // namespace

AcidEffect::AcidEffect(int width, int height) {
  VLOG("AcidEffect::AcidEffect");
  // The scene pass may be the first user, with its own framebuffer bound.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
  for (StrongPtr<TextureFramebuffer>& t : textures)
    t = new TextureFramebuffer(width, height, false, GL_RGB8, GL_RGB, GL_HALF_FLOAT);
  glPushAttrib(GL_VIEWPORT_BIT);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  for (StrongPtr<TextureFramebuffer>& t : textures) {
    t->BindFB();
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < kTriangleVertices; ++i) {
      // Drawn into named values first: C++ leaves the evaluation order of arguments open, so calls
      // inside the argument list could use up the random sequence differently from one compiler to
      // another.
      const double r1 = Random01(), r2 = Random01(), r3 = Random01();
      glColor3d(r3, r2, r1);
      const double s1 = Random01(), s2 = Random01();
      // For random values from 0 to 1 the vertices spread over -1.5 to 1.5, past the clip square,
      // so the triangles reach its edges too.
      glVertex2d((s2 - 0.5) * 3, (s1 - 0.5) * 3);
    }
    glEnd();
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

// With a frameskip of 4 and a phase of 1, four updates take the phase to 0.75, 0.5, 0.25 and 0;
// the first three return 0, the fourth runs one step and sets the phase back to 1. With a
// frameskip of 1 each update after the warm-up runs a step.
int FeedbackSteps(float& phase, int32_t& warm_up, int frameskip) {
  // A frame skip of 0 would make the phase infinite and the step loop endless.
  const int n = frameskip < 1 ? 1 : frameskip;
  phase = static_cast<float>(phase - 1.0 / n);
  if (warm_up >= 1) {
    --warm_up;
    // A phase of 0 makes the loop below run exactly once and leave 1, whatever the frame skip.
    phase = 0;
  } else if (phase > 0) {
    return 0;
  }
  int steps = 0;
  do {
    phase += 1;
    ++steps;
  } while (!(phase > 0));
  return steps;
}

// The point's distance drops out; its direction alone counts. For (3, 0, 0) the unit vector is (1,
// 0, 0), so from_north is about (-1.5, -1) and from_south about (-0.5, -1). The first lies outside
// the clip square and is not drawn.
PointProjections ProjectPoint(const math3::Vec3<float>& p) {
  const double length = std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                                  static_cast<double>(p.z) * p.z);
  // A bullet that expires at the player's own position has no direction.
  const double scale = length > 0 ? 1 / length : 0;
  const double x = p.x * scale, y = p.y * scale, z = p.z * scale;
  PointProjections out;
  out.from_north = {2 * (x * 0.25 / (z - kPole)) - 1, 2 * (y * 0.25 / (z - kPole)) - 1};
  out.from_south = {2 * (x * 0.25 / (z + kPole)) - 1, 2 * (y * 0.25 / (z + kPole)) - 1};
  return out;
}

void AcidEffect::Update(double) {
  UpdateAudio();
  for (int steps = FeedbackSteps(phase, warm_up, visual_cyc_chem_frameskip.Get()); steps > 0; --steps) {
    FeedbackStep();
    // Must follow FeedbackStep, whose quad covers the whole target and would paint over the
    // points, and come before the flip. The first step of an update empties the queue, so a
    // further one adds no points.
    DrawPoints();
    current ^= 1;
  }
}

void AcidEffect::UpdateAudio() {
  const AudioVisualizerOut out = ReadAudioVisualizerOut(*GetCoreLua());
  // Taken before the check for a stream, so the picture keeps drifting while no music plays.
  offset_x = static_cast<float>(out.background_offset_x);
  offset_y = static_cast<float>(out.background_offset_y);
  StrongPtr<AudioPlayerStream> stream = GetAudioManager()->GetCurrentStream();
  if (!stream || stream->channel_count == 0) return;
  // Both textures get the same music, since Draw shows both, even in an update without a feedback
  // step.
  textures[current]->BindFB();
  DrawAudio();
  textures[current ^ 1]->BindFB();
  DrawAudio();
}

void AcidEffect::DrawAudio() {
  AudioManager* audio = GetAudioManager();
  if (!audio->GetCurrentStream()) return;
  const int w = textures[current]->width, h = textures[current]->height;
  glViewport(0, 0, w, h);
  LoadIdentities();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const double e = audio->analyzer.GetEnergy();
  bool drew = false;
  // The script draws with the viewport and identity matrices set above; a true result means it has
  // drawn and the built-in bars are left out.
  GetCoreLua()->CallGlobal("draw_audio_onto_background", w, h) >> drew;
  if (drew) return;
  // The turn maps (x, y) to (-y, x): the bar's position runs up the texture, while its energy e
  // spreads to the left and right of the middle.
  glRotated(90, 0, 0, 1);
  const double x0 = 2.0 * bar_column / w - 1, x1 = 2.0 * (bar_column + 4) / w - 1;
  glBegin(GL_QUADS);
  for (double sign : {-1.0, 1.0}) {
    glColor3d(0, 1, 0);
    glVertex2d(x0, sign * e);
    glVertex2d(x0, sign * e / 2);
    glColor3d(1, 0, 0);
    glVertex2d(x1, sign * e / 2);
    glVertex2d(x1, sign * e);
  }
  glEnd();
  // Moves on with each call that draws bars, so twice in an UpdateAudio that uses them, and starts
  // over at w.
  bar_column = (bar_column + 1) % w;
}

void AcidEffect::FeedbackStep() {
  TextureFramebuffer& source = *textures[current];
  TextureFramebuffer& target = *textures[current ^ 1];
  // Takes a pending error flag off, so that it is not put down to the calls below.
  glGetError();
  glActiveTexture(GL_TEXTURE0);
  source.BindTexture();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  target.BindFB();
  glEnable(GL_TEXTURE_2D);
  const GLuint program = GetZibShader()->id;
  glUseProgram(program);
  CheckGLError("AcidEffect::Update bind", false);
  const float w = static_cast<float>(source.width), h = static_cast<float>(source.height);
  auto uniform = [program](const char* name) { return glGetUniformLocation(program, name); };
  // Half a texel towards each of four diagonals, in texture coordinates: 0.5 / 1024 on each axis
  // for the program-wide effect.
  glUniform2f(uniform("d0"), -0.5f / w, -0.5f / h);
  glUniform2f(uniform("d1"), 0.5f / w, -0.5f / h);
  glUniform2f(uniform("d2"), -0.5f / w, 0.5f / h);
  glUniform2f(uniform("d3"), 0.5f / w, 0.5f / h);
  // In c0 to c3 each channel adds up to 1: red 0.2 + 0.2 + 0.4 + 0.2, blue 1/6 + 1/6 + 1/3 + 1/3.
  // Keep the sums when changing one weight, because the result feeds the next step and a gain or
  // loss would build up.
  glUniform3f(uniform("c0"), 0.2f, 0.2f, 1.0f / 6);
  glUniform3f(uniform("c1"), 0.2f, 0.2f, 1.0f / 6);
  glUniform3f(uniform("c2"), 0.4f, 0.2f, 1.0f / 3);
  glUniform3f(uniform("c3"), 0.2f, 0.4f, 1.0f / 3);
  glUniform3f(uniform("c4"), 1.0f / 170, 1.0f / 170, 1.0f / 170);
  CheckGLError("AcidEffect::Update set parameters", false);
  glViewport(0, 0, source.width, source.height);
  LoadIdentities();
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The script's drift is in texels, texture coordinates run from 0 to 1: a drift of 2 on a width
  // of 1024 shifts the quad's coordinates by about 0.002.
  const double u = offset_x / static_cast<double>(source.width);
  const double v = offset_y / static_cast<double>(source.height);
  glBegin(GL_QUADS);
  glTexCoord2d(u, v);
  glVertex2d(-1, -1);
  glTexCoord2d(u, 1 + v);
  glVertex2d(-1, 1);
  glTexCoord2d(1 + u, 1 + v);
  glVertex2d(1, 1);
  glTexCoord2d(1 + u, v);
  glVertex2d(1, -1);
  glEnd();
  glUseProgram(0);
}

void AcidEffect::DrawPoints() {
  glBegin(GL_POINTS);
  for (const math3::Vec3<float>& p : points) {
    const double r1 = Random01(), r2 = Random01(), r3 = Random01();
    glColor3d(r3, r2, r1);
    const PointProjections at = ProjectPoint(p);
    glVertex2d(at.from_north.x, at.from_north.y);
    glVertex2d(at.from_south.x, at.from_south.y);
  }
  glEnd();
  points.clear();
}

void AcidEffect::Draw() {
  glGetError();
  glPushMatrix();
  LoadEyeCentredMatrix();
  ProgramObject* program = GetBackgroundZibShader();
  glUseProgram(program->id);
  glEnable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  textures[current]->BindTexture();
  glActiveTexture(GL_TEXTURE1);
  textures[current ^ 1]->BindTexture();
  CheckGLError("prepare for background drawing", false);
  auto uniform = [program](const char* name) { return glGetUniformLocation(program->id, name); };
  glUniform1i(uniform("texture"), 0);
  glUniform1i(uniform("texture_old"), 1);
  glUniform1f(uniform("power"), 16.0f);
  glUniform1f(uniform("brightness"), visual_background_brightness.Get() * 0.05f);
  glUniform1f(uniform("theta"), 1.00001f);
  // Runs from 0 just after a step, when phase is 1, towards 1 as the next step nears; a phase of
  // 0.25 gives 0.75.
  glUniform1f(uniform("interp_t"), 1 - phase);
  // The shader's "phase" is this value from the script, not the member phase, which goes in as
  // interp_t.
  const math3::Vec3<double> turn = ReadBackgroundPhase(*GetCoreLua());
  glUniform3f(uniform("phase"), static_cast<float>(turn.x), static_cast<float>(turn.y),
              static_cast<float>(turn.z));
  CheckGLError("set background shader parameters", false);
  DrawBackgroundCube();
  // Unit 1 is still active here; it is cleared first and unit 0 made active again, as later
  // drawing with a single texture expects.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopMatrix();
  glUseProgram(0);
  glDisable(GL_TEXTURE_2D);
}

void RunFeedbackUpdate(const std::function<void()>& update) {
  glPushAttrib(GL_VIEWPORT_BIT | GL_ENABLE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Catching the exception here lets the pops below run, so both matrix stacks and the attribute
  // stack stay balanced when an update fails halfway.
  try {
    update();
  } catch (const GLException&) {
    VLOG("AcidEffect::Update caught GLexception");
    gl_failed = true;
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  BindCurrentFramebuffer();
  // Last, so that the viewport saved at the start is the one that stands after the framebuffer has
  // been bound.
  glPopAttrib();
}

AcidEffect* GetAcidEffect() {
  static GlobalObjectHolder<AcidEffect> holder([]() { return new AcidEffect(1024, 1024); });
  return holder.Get();
}

ProgramObject* GetZibShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return new ProgramObject("$$data/zib_v.glsl", "$$data/zib_f.glsl", ""); });
  return holder.Get();
}

ProgramObject* GetBackgroundZibShader() {
  static GlobalObjectHolder<ProgramObject> holder(
      [] { return new ProgramObject("$$data/backgroundzib_v.glsl", "$$data/backgroundzib_f.glsl", ""); });
  return holder.Get();
}
