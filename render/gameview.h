// The program's game view, registered by the view while it exists; the handlers and the script calls
// that render off screen reach it here.
#pragma once

class Drawer3D;

// Null while no game view exists.
Drawer3D* GetGameView();
void SetGameView(Drawer3D* view);

// True while the shell's screenshot draws its frame; the game view's drawing reads it.
extern bool taking_screenshot;
