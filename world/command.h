// Deferred actions: queued in the world holder and run right after the next world step.
#pragma once

#include "utils/autopointers.h"

// The base that the level navigation commands extend.
class Command : public RefcountedContainer {
 public:
  virtual void Execute() = 0;
};
