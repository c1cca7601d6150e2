// Synthetic input for the interface under test: widgets found by their label text, clicked, dragged
// and typed into through the window layer's input callbacks, with real frames of the context between.
#pragma once

#include <string>

#include "glhelper/gu/gu_manager.h"
#include "utils/vec.h"

namespace uitest {

// Runs frames of the window context: input events, update, draw, swap.
void RunFrames(int count);

// The first label showing exactly this text that lies on a shown page; null when there is none.
gu::UINode* FindShownLabel(gu::UIManager& manager, const std::string& text);

// The centre of the window area where the node receives the mouse, found with the interface's own hit
// testing after a frame has laid the tree out; false when no point of the window reaches the node.
bool LocateNode(gu::UIManager& manager, gu::UINode* node, math3::Vec2<int>* centre);

// Moves the pointer there, runs a frame, presses and releases the left button, runs a frame.
void ClickAt(const math3::Vec2<int>& at);
// Finds the shown label and clicks its centre; false when it is not found.
bool ClickLabel(gu::UIManager& manager, const std::string& text);
// Locates the node and clicks its centre; false when it is not found.
bool ClickNode(gu::UIManager& manager, gu::UINode* node);
// Presses at the node's centre, moves dx to the side, releases; a frame after each step, as a slider
// follows the pointer only from the frame after the press. False when the node is not found.
bool DragNode(gu::UIManager& manager, gu::UINode* node, int dx);

// Moves the pointer there and turns the wheel by the steps (up positive), with a frame after each.
void WheelAt(const math3::Vec2<int>& at, int steps);

// Window-layer key codes (the 2.7 codes: printable keys are their characters), pressed and released.
void PressKey(int key);
// The same without a frame: key events reach the interface from the callback at once.
void Key(int key);
// Holds the window-layer key down in the live key state, or lets it go, without a frame.
void HoldKey(int key, bool down);
// One character event per byte of ASCII text, then a frame.
void TypeText(const std::string& text);

}  // namespace uitest
