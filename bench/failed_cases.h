// Failed runs of a benchmark with repetitions. Google Benchmark 1.7 builds the statistics of a case on
// its first run and crashes when that run was skipped and two later ones were not: once a run of a case
// failed, its later repetitions are skipped at once, and no statistics are built.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>

class FailedCases {
 public:
  // True, with the run skipped, when an earlier run of the case (any key the caller chooses) failed.
  bool SkipAfterFailure(benchmark::State& state, int64_t key) const {
    if (!failed_.count(key)) return false;
    state.SkipWithError("an earlier run of this case failed");
    return true;
  }
  void Fail(benchmark::State& state, int64_t key, const char* why) {
    failed_.insert(key);
    state.SkipWithError(why);
  }

 private:
  std::set<int64_t> failed_;
};
