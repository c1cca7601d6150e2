// The game view that is drawing, for the script calls that render off screen. Minimal stand-in: the
// game view built with the renderer registers itself here while it exists.
#pragma once

class Drawer3D;

// Null while no game view exists.
Drawer3D* GetGameView();
void SetGameView(Drawer3D* view);
