// Cost of measuring a paragraph and laying it out character by character (caret and selection positions),
// which widgets and the HUD do every frame, in the built-in font and in a TrueType font; measuring beside
// FreeType asked for each advance; and drawing a frame of 1,000 labels beside drawing the same glyphs one
// draw call each.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "glhelper/gl/fontfiles.h"
#include "glhelper/gl/fontmanager.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// About 600 bytes: mostly ASCII with accented Latin, Greek and Cyrillic, which the glyph cache holds.
std::string MixedParagraph() {
  std::string line =
      "Score 12,345 \xe2\x80\x94 na\xc3\xafve caf\xc3\xa9 Gr\xc3\xbc\xc3\x9f"
      "e; "
      "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac and "
      "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9 text, then plain words.\n";
  std::string paragraph;
  while (paragraph.size() < 600) paragraph += line;
  return paragraph;
}

// The same with CJK characters, which no face of the font has: every one asks FreeType again.
std::string ParagraphWithMissingGlyphs() {
  return MixedParagraph() + "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe5\xad\x97";
}

// A hidden window gives the GL context that TrueType fonts upload their glyphs into.
bool SelectFont(const char* name) {
  glfw27::SetHiddenWindows(true);
  if (!glfw27::Window() && !GetContextWrapper()->OpenWindow()) return false;
  BeginText(name, 16, 0);
  EndText();
  return true;
}

const char* FontName(int64_t index) {
  return index == 0 ? "" : kSans;
}

void BM_MeasureText(benchmark::State& state) {
  if (!SelectFont(FontName(state.range(0)))) return state.SkipWithError("no window: run under xvfb-run");
  const std::string text = state.range(1) ? ParagraphWithMissingGlyphs() : MixedParagraph();
  for (auto _ : state) benchmark::DoNotOptimize(MeasureText(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MeasureText)->ArgNames({"ttf", "missing"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

void BM_MeasureTextPositions(benchmark::State& state) {
  if (!SelectFont(FontName(state.range(0)))) return state.SkipWithError("no window: run under xvfb-run");
  const std::string text = state.range(1) ? ParagraphWithMissingGlyphs() : MixedParagraph();
  std::vector<math3::Vec2<float>> positions;
  positions.reserve(text.size());
  for (auto _ : state) {
    positions.clear();
    MeasureTextPositions(text, positions, true);
    benchmark::DoNotOptimize(positions.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MeasureTextPositions)->ArgNames({"ttf", "missing"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

// The reference: the same advances summed from FreeType, glyph index and glyph loaded for every character.
void BM_FreeTypeMeasure(benchmark::State& state) {
  FT_Face face = nullptr;
  if (FT_New_Face(GetFreeTypeLibrary(), kSans, 0, &face) || FT_Set_Pixel_Sizes(face, 0, 16))
    return state.SkipWithError("cannot open the DejaVu font");
  const std::wstring codes = Utf8ToWide(MixedParagraph());
  for (auto _ : state) {
    long width = 0, x = 0;
    for (wchar_t c : codes) {
      if (c == L'\n') {
        x = 0;
        continue;
      }
      if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(c)), FT_LOAD_DEFAULT))
        x += face->glyph->advance.x >> 6;
      width = std::max(width, x);
    }
    benchmark::DoNotOptimize(width);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(MixedParagraph().size()));
  FT_Done_Face(face);
}
BENCHMARK(BM_FreeTypeMeasure);

constexpr int kLabels = 1000;

// A HUD-like label: a word and a number, about 12 characters.
std::string Label(int i) {
  static const char* const kWords[] = {"Score ", "Speed ", "Fuel ", "Chaser ", "Ammo "};
  return kWords[i % 5] + std::to_string(i * 37 % 100000);
}

// One frame of 1,000 labels spread over the window, finished so the drawing itself is timed too.
template <class Draw>
void DrawLabelFrames(benchmark::State& state, Draw draw) {
  if (!SelectFont(FontName(state.range(0)))) return state.SkipWithError("no window: run under xvfb-run");
  std::vector<std::string> labels;
  for (int i = 0; i < kLabels; ++i) labels.push_back(Label(i));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 800, 600, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    BeginText(FontName(state.range(0)), 16, 0);
    for (int i = 0; i < kLabels; ++i) {
      glPushMatrix();
      glTranslated(i % 8 * 100, i / 8 % 40 * 15, 0);
      draw(labels[i]);
      glPopMatrix();
    }
    EndText();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}

void BM_DrawLabels(benchmark::State& state) {
  DrawLabelFrames(state, [](const std::string& label) { DrawText(label, true); });
}
BENCHMARK(BM_DrawLabels)->ArgNames({"ttf"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: every glyph its own draw call at a pushed and translated matrix.
void BM_DrawLabelsGlyphByGlyph(benchmark::State& state) {
  DrawLabelFrames(state, [](const std::string& label) {
    GLMTextureFont* font = GetCurrentFont();
    int x = 0;
    for (wchar_t c : Utf8ToWide(label)) {
      glPushMatrix();
      glTranslated(x, 0, 0);
      int advance = 0;
      font->DrawChar(static_cast<unsigned>(c), &advance);
      glPopMatrix();
      x += advance;
    }
  });
}
BENCHMARK(BM_DrawLabelsGlyphByGlyph)
    ->ArgNames({"ttf"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Utf8ToWide(benchmark::State& state) {
  const std::string text = MixedParagraph();
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToWide(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToWide);

}  // namespace
