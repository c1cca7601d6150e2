// Waits for the drawing OpenGL holds, within a bound.
#pragma once

// Waits until OpenGL has done every command given so far, at most the given seconds; true when it has.
// Without fences (older OpenGL) it waits as glFinish does, however long.
bool FinishWithin(double seconds);
