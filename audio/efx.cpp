/*
 * Loads the EFX entry points into pointers kept in their own namespace. One macro list drives both
 * the definitions and the fetching, so the two cannot drift apart. A pointer may be null after a
 * failed load, so callers must check the result first.
 */
#include "audio/efx.h"

#include <AL/alc.h>

#include <cstdio>

namespace efx {
#define VELTRANE_EFX_DEFINE(type, name) type name = nullptr;
VELTRANE_EFX_PROCEDURES(VELTRANE_EFX_DEFINE)
#undef VELTRANE_EFX_DEFINE
}  // namespace efx

namespace {
bool efx_available = false;
}

bool LoadEFX() {
  ALCcontext* context = alcGetCurrentContext();
  if (!context) return false;
  ALCdevice* device = alcGetContextsDevice(context);
  if (!device || !alcIsExtensionPresent(device, "ALC_EXT_EFX")) return false;
  // A missing entry point does not end the loading, so every missing name is printed.
  bool ok = true;
#define VELTRANE_EFX_FETCH(type, name)                         \
  efx::name = reinterpret_cast<type>(alGetProcAddress(#name)); \
  if (!efx::name) {                                            \
    printf("Failed to get EFX procedure %s", #name);           \
    ok = false;                                                \
  }
  VELTRANE_EFX_PROCEDURES(VELTRANE_EFX_FETCH)
#undef VELTRANE_EFX_FETCH
  efx_available = ok;
  return ok;
}

bool EFXAvailable() {
  return efx_available;
}
