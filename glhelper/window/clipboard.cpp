/*
 * The base clipboard stores nothing; the accessor's static holder hands out one shared
 * X11Clipboard.
 */
#include "glhelper/window/clipboard.h"

#include "glhelper/config/globalsmanager.h"

std::string Clipboard::Get() {
  return "default clipboard";
}

void Clipboard::Set(const std::string&) {}

Clipboard& GetX11Clipboard() {
  static GlobalObjectHolder<X11Clipboard> holder;
  return *holder.Get();
}
