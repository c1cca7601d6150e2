// The render target tolua's generated constructor made last (the textureframebuffer package's
// Mtolua_new, included before tolua++.h), kept until the call that made it has handed it to the script.
#pragma once

// Notes the object just made; null forgets the last one.
void NoteMadeNative(void* object);

template <class T>
T* NoteMadeNative(T* object) {
  NoteMadeNative(static_cast<void*>(object));
  return object;
}

// Defined for the generated file alone, where this header comes first; a file that includes tolua++.h
// before it keeps tolua's own.
#ifndef Mtolua_new
#define Mtolua_new(EXP) NoteMadeNative(new EXP)
#endif
