// Speed of loading hostile style files that are almost nothing but parse errors.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "glhelper/config/stylemanager.h"

namespace {

// The error lines go to /dev/null while it lives.
class QuietErrors {
 public:
  QuietErrors() : saved_(dup(2)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~QuietErrors() {
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_;
};

// Every byte an error of its own.
const std::string& Semicolons() {
  static const std::string text(1000000, ';');
  return text;
}

// 50 MB of random bytes without braces, which would end the load or nest it.
const std::string& RandomBytes() {
  static const std::string text = [] {
    std::mt19937 random(7);
    std::string t(50u << 20, ' ');
    for (char& c : t) {
      do {
        c = static_cast<char>(random());
      } while (c == '{' || c == '}');
    }
    return t;
  }();
  return text;
}

void LoadText(benchmark::State& state, const std::string& text) {
  QuietErrors quiet;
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

void BM_StyleLoadMillionSemicolons(benchmark::State& state) {
  LoadText(state, Semicolons());
}
BENCHMARK(BM_StyleLoadMillionSemicolons)->Unit(benchmark::kMillisecond);

void BM_StyleLoadRandomBytes(benchmark::State& state) {
  LoadText(state, RandomBytes());
}
BENCHMARK(BM_StyleLoadRandomBytes)->Unit(benchmark::kMillisecond);

}  // namespace
