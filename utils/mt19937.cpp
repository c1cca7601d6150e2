#include "utils/mt19937.h"

MT19937& FirstRandomGenerator() {
  static MT19937 generator;
  return generator;
}

MT19937& SecondRandomGenerator() {
  static MT19937 generator;
  return generator;
}
