// The steps of GUTest's constructor: value bindings, event wiring and the widget tree.
#pragma once

#include <string>

#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_manager.h"
#include "utils/listnode.h"

class GUTest;

// Publishes every shared value that a widget shows at the style path where the widget looks for it.
void BindWidgetValues(GUTest& gui);

// Connects the handlers of value changes: the settings and state values, then the editor's values.
void ConnectValueChanges(GUTest& gui);
void ConnectParamChanges(GUTest& gui);
// Connects the widget events whose widgets are built later, then the five Defaults buttons.
void WireEventsBeforeTree(GUTest& gui);
void MakeDefaultsSetters(GUTest& gui);
// Moves the receiver to the widget event at the path. A value that the style file put at that path is
// dropped, with the path on the error stream.
void ConnectWidgetEvent(gu::UIManager& manager, EventReceiverFuncBase<gu::GUIEvent&>& receiver,
                        const std::string& path);

// The game view at the root of the tree and what hangs below it; leaves the game view on the node stack.
void BuildInterfaceTree(GUTest& gui);
