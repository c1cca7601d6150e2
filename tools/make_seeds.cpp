// Writes the shape seed file: fills the seed pool from a fixed start of the generator, so every build
// writes the same file, and stores it where the first argument says.
//   veltrane_make_seeds data/sd.dat
#include <cstdio>

#include "arena/shapemaker.h"
#include "utils/mt19937.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed file>\n", argv[0]);
    return 2;
  }
  SecondRandomGenerator().seed(1);
  ShapeMaker maker;
  if (!MakeSeedFile(argv[1], maker)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
