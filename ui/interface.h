// The steps of the application object's constructor: value bindings, event wiring and the widget tree.
#pragma once

#include <string>

#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_manager.h"
#include "utils/listnode.h"

struct InterfaceHooks;

// Publishes every shared value that a widget shows at the style path where the widget looks for it.
void BindWidgetValues(InterfaceHooks& gui);

// Connects the handlers of value changes of the settings and state values.
void ConnectValueChanges(InterfaceHooks& gui);
// Connects the widget events whose widgets are built later, then the five Defaults buttons.
void WireEventsBeforeTree(InterfaceHooks& gui);
void MakeDefaultsSetters(InterfaceHooks& gui);
// Moves the receiver to the widget event at the path. A value that the style file put at that path is
// dropped, with the path on the error stream.
void ConnectWidgetEvent(gu::UIManager& manager, EventReceiverFuncBase<gu::GUIEvent&>& receiver,
                        const std::string& path);

// Seconds left before an unconfirmed display mode is reverted; -1 while no confirmation is shown.
extern float revert_countdown;

// The game view at the root of the tree and what hangs below it; leaves the game view on the node stack.
// An unconfirmed display mode opens on its confirmation page, with the countdown started.
void BuildInterfaceTree(InterfaceHooks& gui, bool mode_unconfirmed);
