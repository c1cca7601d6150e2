// The program's game view, registered by the view while it exists; the handlers and the script calls
// that render off screen reach it here.
#pragma once

class Drawer3D;

// Null while no game view exists.
Drawer3D* GetGameView();
void SetGameView(Drawer3D* view);

// Leaves the menu (LeaveMenu) for the game: the view, if any, stays paused while the restart dialog
// follows, else it runs and takes the keys.
void ReturnToGame(Drawer3D* view);
