// The values a widget makes for itself, when its style binds none: the interface alone shows them.
#pragma once

#include "glhelper/config/dataref.h"
#include "glhelper/config/stylemanager.h"

namespace gu {

// Binds the named value of the active sections, or makes one of the widget's own holding v: only the
// interface shows that one, so its writes leave a kept picture of the game's scene in place.
template <class T>
void BindLookValue(StyleManager& style, const char* name, DataRef<T>& value, const T& v = T()) {
  value.Bind(style.GetData(name));
  if (value.data) return;
  value.CreateData(v);
  value.data->in_scene = false;
}

}  // namespace gu
