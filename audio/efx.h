// The OpenAL EFX extension: its 33 entry points, fetched at run time when the device has them.
#pragma once

#include <AL/al.h>
#include <AL/efx.h>

// Every entry point, in the order they are fetched.
#define VELTRANE_EFX_PROCEDURES(X)                                \
  X(LPALGENEFFECTS, alGenEffects)                                 \
  X(LPALDELETEEFFECTS, alDeleteEffects)                           \
  X(LPALISEFFECT, alIsEffect)                                     \
  X(LPALEFFECTI, alEffecti)                                       \
  X(LPALEFFECTIV, alEffectiv)                                     \
  X(LPALEFFECTF, alEffectf)                                       \
  X(LPALEFFECTFV, alEffectfv)                                     \
  X(LPALGETEFFECTI, alGetEffecti)                                 \
  X(LPALGETEFFECTIV, alGetEffectiv)                               \
  X(LPALGETEFFECTF, alGetEffectf)                                 \
  X(LPALGETEFFECTFV, alGetEffectfv)                               \
  X(LPALGENFILTERS, alGenFilters)                                 \
  X(LPALDELETEFILTERS, alDeleteFilters)                           \
  X(LPALISFILTER, alIsFilter)                                     \
  X(LPALFILTERI, alFilteri)                                       \
  X(LPALFILTERIV, alFilteriv)                                     \
  X(LPALFILTERF, alFilterf)                                       \
  X(LPALFILTERFV, alFilterfv)                                     \
  X(LPALGETFILTERI, alGetFilteri)                                 \
  X(LPALGETFILTERIV, alGetFilteriv)                               \
  X(LPALGETFILTERF, alGetFilterf)                                 \
  X(LPALGETFILTERFV, alGetFilterfv)                               \
  X(LPALGENAUXILIARYEFFECTSLOTS, alGenAuxiliaryEffectSlots)       \
  X(LPALDELETEAUXILIARYEFFECTSLOTS, alDeleteAuxiliaryEffectSlots) \
  X(LPALISAUXILIARYEFFECTSLOT, alIsAuxiliaryEffectSlot)           \
  X(LPALAUXILIARYEFFECTSLOTI, alAuxiliaryEffectSloti)             \
  X(LPALAUXILIARYEFFECTSLOTIV, alAuxiliaryEffectSlotiv)           \
  X(LPALAUXILIARYEFFECTSLOTF, alAuxiliaryEffectSlotf)             \
  X(LPALAUXILIARYEFFECTSLOTFV, alAuxiliaryEffectSlotfv)           \
  X(LPALGETAUXILIARYEFFECTSLOTI, alGetAuxiliaryEffectSloti)       \
  X(LPALGETAUXILIARYEFFECTSLOTIV, alGetAuxiliaryEffectSlotiv)     \
  X(LPALGETAUXILIARYEFFECTSLOTF, alGetAuxiliaryEffectSlotf)       \
  X(LPALGETAUXILIARYEFFECTSLOTFV, alGetAuxiliaryEffectSlotfv)

// In a namespace of their own: the library exports functions of the same names.
namespace efx {
#define VELTRANE_EFX_DECLARE(type, name) extern type name;
VELTRANE_EFX_PROCEDURES(VELTRANE_EFX_DECLARE)
#undef VELTRANE_EFX_DECLARE
}  // namespace efx

// Fetches every entry point when the current context's device reports "ALC_EXT_EFX"; false when
// there is no such device or an entry point is missing.
bool LoadEFX();
// What the last LoadEFX that reached a device found; false before.
bool EFXAvailable();
