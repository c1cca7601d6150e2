// Cost of measuring a paragraph and laying it out character by character (caret and selection positions),
// which widgets and the HUD do every frame, in the built-in font and in a TrueType font.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

void BM_Utf8ToWide(benchmark::State& state) {
  const std::string text = MixedParagraph();
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToWide(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToWide);

}  // namespace
