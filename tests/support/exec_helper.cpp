// A tiny program for tests of process replacement: prints its argument count and arguments, one per
// line, and ends with status 3 so the test can tell it ran.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("%d\n", argc);
  for (int i = 0; i < argc; ++i) std::printf("%s\n", argv[i]);
  return 3;
}
