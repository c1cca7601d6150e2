// One modular power over the 1536-bit modulus with a 512-bit exponent, and a whole key exchange.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "custom_crypto/keyexchange.h"
#include "custom_crypto/numeric.h"

namespace {

// The fixed seed makes the words the same on every run, so timings compare like with like.
std::vector<unsigned int> RandomWords(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned int> w(n);
  for (auto& x : w) x = rng();
  return w;
}

void BM_Power1536(benchmark::State& state) {
  ModuloGroup group;
  group.modulus = NumberFromHex(kKeyExchangeModulus);
  // 16 words of 32 bits give the 512 bits.
  const Number exponent = RandomWords(16, 1);
  for (auto _ : state) {
    // Made anew each iteration, so every power starts from 2 whatever the last call left in x.
    Number x{2};
    group.Power(x, exponent);
    benchmark::DoNotOptimize(x.data());
  }
}

void BM_WholeExchange(benchmark::State& state) {
  unsigned seed = 2;
  for (auto _ : state) {
    KeyExchange a, b;
    // The seed runs on: keys from 2 and 3 first, then 4 and 5.
    a.AddKey(RandomWords(16, seed++));
    b.AddKey(RandomWords(16, seed++));
    a.ComputePublicKey();
    b.ComputePublicKey();
    // Both public keys are computed before either is handed over.
    a.SetPeerPublicKey(b.PublicKey());
    b.SetPeerPublicKey(a.PublicKey());
    benchmark::DoNotOptimize(a.GetSharedKey().size() + b.GetSharedKey().size());
  }
}

BENCHMARK(BM_Power1536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeExchange)->Unit(benchmark::kMillisecond);

}  // namespace
