// Speed of reading and writing a large style file: nested sections, many values, escapes, comments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "glhelper/config/stylemanager.h"

namespace {

// One section of a settings-like file with a few subsections and every kind of value text.
void AppendSection(std::string& text, int index, int depth, const std::string& pad) {
  const std::string inner = pad + "  ";
  text += pad + "// section " + std::to_string(index) + "\n";
  text += pad + "section_" + std::to_string(index) + " {\n";
  text += inner + "count = " + std::to_string(index * 7) + ";\n";
  text += inner + "scale=" + std::to_string(index * 0.125) + ";\n";
  text += inner + "colour=0.25 0.5 " + std::to_string(index % 10 * 0.1) + " ;\n";
  text += inner + "playlist=music/a" + std::to_string(index) + ".ogg\\;music/b.ogg\\;;\n";
  text += inner + "path=C:\\\\games\\\\veltrane\\\\data;\n";
  text += inner + "/* a block comment\n" + inner + "   over two lines */\n";
  text += inner + "title=A longer text value, with commas and blanks, " + std::to_string(index) + ";\n";
  text += inner + "key_fire=32 0;\n";
  if (depth > 0) {
    for (int i = 0; i < 3; ++i) AppendSection(text, index * 4 + i, depth - 1, inner);
  }
  text += inner + "nested/path/section{ flag=1; }\n";
  text += pad + "}\n";
}

// About four mebibytes of style text.
const std::string& LargeStyleText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; t.size() < (4u << 20); ++i) AppendSection(t, i, 2, "");
    return t;
  }();
  return text;
}

void BM_StyleLoad(benchmark::State& state) {
  const std::string& text = LargeStyleText();
  // Only the parse is timed: copying the text into the stream and tearing the tree down are not.
  for (auto _ : state) {
    state.PauseTiming();
    std::istringstream in(text);
    auto m = std::make_unique<gu::StyleManager>();
    state.ResumeTiming();
    m->Load(in);
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StyleLoad)->Unit(benchmark::kMillisecond);

void BM_StyleSave(benchmark::State& state) {
  gu::StyleManager m;
  std::istringstream in(LargeStyleText());
  m.Load(in);
  size_t written = 0;
  for (auto _ : state) {
    std::ostringstream out;
    m.Save(out);
    written = static_cast<size_t>(out.tellp());
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}
BENCHMARK(BM_StyleSave)->Unit(benchmark::kMillisecond);

}  // namespace
