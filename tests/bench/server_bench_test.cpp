// The server benchmark run as a program: every case it lists runs to its end, the largest with as many
// idle clients as the server holds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "network/server.h"

namespace {

// The standard output of the benchmark program run with the arguments; status its exit status.
std::string RunServerBench(const std::string& args, int* status) {
  std::string out;
  FILE* pipe = popen(("'" VELTRANE_SERVER_BENCH "' " + args).c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

TEST(ServerBenchTest, RunsEveryCaseItLists) {
  int status = -1;
  std::istringstream listed(RunServerBench("--benchmark_list_tests", &status));
  ASSERT_EQ(status, 0);
  std::vector<std::string> cases;
  // The program's start-up writes lines of its own before the list.
  for (std::string line; std::getline(listed, line);) {
    if (line.rfind("BM_", 0) == 0) cases.push_back(line);
  }
  const std::string most = std::to_string(Server::kMaxClients);
  EXPECT_EQ(cases, (std::vector<std::string>{"BM_ServerPass/0", "BM_ServerPass/" + most, "BM_BarePoll/0",
                                             "BM_BarePoll/" + most}));

  // A case that cannot run reports "error_occurred" instead of its times.
  const std::string report = RunServerBench("--benchmark_min_time=0.001 --benchmark_format=json", &status);
  ASSERT_EQ(status, 0) << report;
  EXPECT_EQ(report.find("error_occurred"), std::string::npos) << report;
  for (const std::string& name : cases) {
    EXPECT_NE(report.find("\"name\": \"" + name + "\","), std::string::npos) << name << "\n" << report;
  }
}

}  // namespace
