// Speed of reading and writing a large settings file (nested sections, many values, escapes,
// comments), beside nlohmann-json parsing a JSON document of the same tree shape and size.
// Loads are timed twice: in a fresh process (a cold heap, as at start-up) and repeated in this one.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "glhelper/config/stylemanager.h"

extern char** environ;

namespace {

constexpr char kColdFlag[] = "--cold_load=";

// The same tree written twice: as a settings file (with comments) and as JSON (texts as strings).
struct Texts {
  std::string style;
  std::string json;
};

void AppendValue(Texts& t, const std::string& pad, bool& first, const std::string& name,
                 const std::string& style_value, const std::string& json_value) {
  t.style += pad + name + "=" + style_value + ";\n";
  t.json += (first ? "" : ",") + std::string("\n") + pad + "\"" + name + "\": \"" + json_value + "\"";
  first = false;
}

// One section of a settings-like file with a few subsections and every kind of value text.
void AppendSection(Texts& t, int index, int depth, const std::string& pad, bool& first_in_parent) {
  const std::string inner = pad + "  ";
  const std::string name = "section_" + std::to_string(index);
  t.style += pad + "// section " + std::to_string(index) + "\n" + pad + name + " {\n";
  t.json += (first_in_parent ? "" : ",") + std::string("\n") + pad + "\"" + name + "\": {";
  first_in_parent = false;
  bool first = true;
  const std::string count = std::to_string(index * 7);
  AppendValue(t, inner, first, "count", " " + count, " " + count);
  const std::string scale = std::to_string(index * 0.125);
  AppendValue(t, inner, first, "scale", scale, scale);
  const std::string colour = "0.25 0.5 " + std::to_string(index % 10 * 0.1) + " ";
  AppendValue(t, inner, first, "colour", colour, colour);
  const std::string a = "music/a" + std::to_string(index) + ".ogg";
  AppendValue(t, inner, first, "playlist", a + "\\;music/b.ogg\\;", a + ";music/b.ogg;");
  AppendValue(t, inner, first, "path", "C:\\\\games\\\\veltrane\\\\data", "C:\\\\games\\\\veltrane\\\\data");
  t.style += inner + "/* a block comment\n" + inner + "   over two lines */\n";
  const std::string title = "A longer text value, with commas and blanks, " + std::to_string(index);
  AppendValue(t, inner, first, "title", title, title);
  AppendValue(t, inner, first, "key_fire", "32 0", "32 0");
  if (depth > 0) {
    for (int i = 0; i < 3; ++i) AppendSection(t, index * 4 + i, depth - 1, inner, first);
  }
  t.style += inner + "nested/path/section{ flag=1; }\n";
  t.json += ",\n" + inner + "\"nested\": {\"path\": {\"section\": {\"flag\": \"1\"}}}";
  t.style += pad + "}\n";
  t.json += "\n" + pad + "}";
}

// About four mebibytes of settings text, and the JSON of the same tree.
const Texts& LargeTexts() {
  static const Texts texts = [] {
    Texts t;
    t.json = "{";
    bool first = true;
    for (int i = 0; t.style.size() < (4u << 20); ++i) AppendSection(t, i, 2, "", first);
    t.json += "\n}\n";
    return t;
  }();
  return texts;
}

using Clock = std::chrono::steady_clock;

// One load of the text of the kind ("style" or "json") into a new tree; returns the seconds it took.
// The tree is torn down afterwards, untimed.
double TimedLoad(const std::string& kind) {
  const Texts& t = LargeTexts();
  if (kind == "json") {
    const Clock::time_point start = Clock::now();
    nlohmann::json tree = nlohmann::json::parse(t.json);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(tree.size());
    return seconds;
  }
  // One stream for the whole run, rewound: a copy of the text made and freed per load would make
  // the allocator hand the trees' memory back to the system between loads.
  static std::istringstream in(t.style);
  in.clear();
  in.seekg(0);
  auto m = std::make_unique<gu::StyleManager>();
  const Clock::time_point start = Clock::now();
  m->Load(in);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(m->CurrentSection()->children.size());
  return seconds;
}

// Runs this program again with kColdFlag; the child loads once and writes the seconds on its own
// last output line. Negative on failure.
double ColdLoadInChild(const std::string& kind) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string flag = kColdFlag + kind;
  char program[] = "/proc/self/exe";
  char* argv[] = {program, flag.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const size_t line = out.rfind("seconds=");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line == std::string::npos) return -1;
  return std::strtod(out.c_str() + line + 8, nullptr);
}

size_t TextSize(const std::string& kind) {
  return kind == "json" ? LargeTexts().json.size() : LargeTexts().style.size();
}

// Cold: every iteration is a fresh process, as the settings are read at start-up.
void BM_LoadCold(benchmark::State& state, const std::string& kind) {
  for (auto _ : state) {
    const double seconds = ColdLoadInChild(kind);
    if (seconds < 0) return state.SkipWithError("the child process failed");
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TextSize(kind)));
}
BENCHMARK_CAPTURE(BM_LoadCold, style, std::string("style"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);
BENCHMARK_CAPTURE(BM_LoadCold, nlohmann_json, std::string("json"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(12);

// Warm: loads repeated in this process, whose heap holds the memory of the trees torn down before.
void BM_LoadWarm(benchmark::State& state, const std::string& kind) {
  for (auto _ : state) state.SetIterationTime(TimedLoad(kind));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TextSize(kind)));
}
BENCHMARK_CAPTURE(BM_LoadWarm, style, std::string("style"))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_LoadWarm, nlohmann_json, std::string("json"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_StyleSave(benchmark::State& state) {
  gu::StyleManager m;
  std::istringstream in(LargeTexts().style);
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

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], kColdFlag, sizeof kColdFlag - 1) == 0) {
    const std::string kind = argv[1] + sizeof kColdFlag - 1;
    LargeTexts();
    std::printf("seconds=%.9f\n", TimedLoad(kind));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
