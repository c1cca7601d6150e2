/*
 * Both public functions forward to one template, which makes sure the option holds a value object
 * and then publishes that same object.
 */
#include "ui/bindingcells.h"

namespace {

template <class T>
void BindBindingCtrl(gu::StyleManager& style, const std::string& path, Option<T>& option) {
  // Binding a handle sends no change event.
  if (!option.data) option.Bind(StrongPtr<gu::DataAbstract, true>(new gu::DataUncached<T>(T())));
  // By now the handle is set, so no empty one is published.
  style.InsertValue(path, option.data);
}

}  // namespace

void BindKeyBindingCtrl(gu::StyleManager& style, const std::string& path, Option<gu::KeyBinding>& option) {
  BindBindingCtrl(style, path, option);
}

void BindCtrlBindingCtrl(gu::StyleManager& style, const std::string& path, Option<gu::CtrlBinding>& option) {
  BindBindingCtrl(style, path, option);
}
