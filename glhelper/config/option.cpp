/*
 * Builds two separate stores, each at its first access; after DestroyGlobals__ either accessor
 * throws instead of returning a reference.
 */
#include "glhelper/config/option.h"

#include "glhelper/config/globalsmanager.h"

gu::StyleManager& GetOptions() {
  static GlobalObjectHolder<gu::StyleManager> holder;
  return *holder.Get();
}

gu::StyleManager& GetCmdOptions() {
  static GlobalObjectHolder<gu::StyleManager> holder;
  return *holder.Get();
}

void ParseCommandLine(int argc, char** argv) {
  GetCmdOptions().ParseCommandLine(argc, argv);
}
