// Speed of UTF-8 to UTF-32 conversion over a long text, plain ASCII and mixed scripts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "utils/unicode.h"

namespace {

// About one mebibyte made of a repeated line; the mixed line holds two-, three- and four-byte
// characters beside ASCII.
std::string LongText(bool mixed) {
  const std::string line =
      mixed ? "Bonjour \xC3\xA0 tous, \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3"
              "\x81\xAF \xF0\x9F\x9A\x80 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!\n"
            : "The quick brown fox jumps over the lazy dog, 0123456789.\n";
  std::string text;
  while (text.size() < (1u << 20)) text += line;
  return text;
}

void BM_Utf8ToUtf32(benchmark::State& state) {
  const std::string text = LongText(state.range(0) != 0);
  std::vector<std::uint32_t> out(text.size());
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  for (auto _ : state) {
    const std::uint8_t* s = begin;
    std::uint32_t* d = out.data();
    ConversionResult r = ConvertUtf8ToUtf32(s, begin + text.size(), d, d + out.size(), Lenient);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) ? "mixed" : "ascii");
}
BENCHMARK(BM_Utf8ToUtf32)->Arg(0)->Arg(1);

}  // namespace
