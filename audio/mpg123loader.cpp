/*
 * Opens the mpg123 library at run time, fills a table with its entry points by name and runs its
 * initialiser; a missing library, a missing entry point or a failed start gives false.
 */
#include "audio/mpg123loader.h"

#include <dlfcn.h>

#include "utils/log.h"

namespace {

// The entry points of the library, in the order they are fetched.
const char* const kProcedures[] = {
    "mpg123_read",        "mpg123_open",   "mpg123_new",      "mpg123_init",
    "mpg123_close",       "mpg123_delete", "mpg123_exit",     "mpg123_getformat",
    "mpg123_format_none", "mpg123_format", "mpg123_strerror", "mpg123_plain_strerror",
};
void* procedures[sizeof(kProcedures) / sizeof(kProcedures[0])];
bool mpg123_ready = false;

}  // namespace

bool InitMPG123() {
  void* library = dlopen("libmpg123.so.0", RTLD_LAZY);
  if (!library) return false;
  int i = 0;
  for (const char* name : kProcedures) {
    procedures[i] = dlsym(library, name);
    if (!procedures[i]) return false;
    ++i;
  }
  // Index 3 is the place of mpg123_init in kProcedures, so reordering that list changes what is
  // called here.
  auto init = reinterpret_cast<int (*)()>(procedures[3]);
  if (init() == 0) {
    mpg123_ready = true;
    return true;
  }
  VLOG("Failed to initialize mpg123!");
  return false;
}
