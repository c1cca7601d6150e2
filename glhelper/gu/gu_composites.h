// Composite widgets: builder calls that put nodes, shared values and controllers together into one
// widget, wired through the style tree.
#pragma once

#include <string>

#include "glhelper/gu/gu_manager.h"

namespace gu {

// A button or framed area whose content is declared until EndBox. A style with "textcolor0" makes the
// box publish "text_color" for the labels declared after it, following its button state.
void BeginBox(UIManager& mgr, const std::string& id, const std::string& name);
void EndBox(UIManager& mgr);

void AddTextLabel(UIManager& mgr, const std::string& text, const std::string& id, const std::string& name);
// A clickable label: the application connects the box's "on_click".
void AddTextLabelButton(UIManager& mgr, const std::string& text, const std::string& id,
                        const std::string& name);
// A text field showing and editing the style's "value" when there is one.
void AddTextCtrl(UIManager& mgr, const std::string& id, const std::string& name);
// One label per line of the text, with a flex break after each newline; call it inside a flex.
void AddFlowingText(UIManager& mgr, const std::string& text, const std::string& id, const std::string& name);

// A slider mapping the style's "low" to "high" range of "value" onto its track.
void AddSlider(UIManager& mgr, const std::string& id, const std::string& name);
// A slider bound to the style's values directly.
void AddPlainSlider(UIManager& mgr, const std::string& id, const std::string& name);
// A number field with increment and decrement buttons stepping "value".
void AddSpinCtrl(UIManager& mgr, const std::string& id, const std::string& name);

// A scrolled view with two scroll bars; its content is declared until EndScrollBox.
void BeginScrollBox(UIManager& mgr, const std::string& name);
void EndScrollBox(UIManager& mgr);

// A button opening a popup attached to the node marked with MarkCurrent; the popup's content is
// declared until EndPopupSubdialog.
void BeginPopupSubdialog(UIManager& mgr, const std::string& text, const std::string& name);
void EndPopupSubdialog(UIManager& mgr);

// Fields capturing a key or a game-controller binding into the style's "value"; the surrounding box
// looks pressed while the field waits for input.
void AddKeyBindingCtrl(UIManager& mgr, const std::string& id, const std::string& name);
void AddGameControllerBindingCtrl(UIManager& mgr, const std::string& id, const std::string& name);

// A framed box with a title above its content, declared until EndLabelledBox.
void BeginLabelledBox(UIManager& mgr, const std::string& title, const std::string& id,
                      const std::string& name);
void EndLabelledBox(UIManager& mgr);

}  // namespace gu
