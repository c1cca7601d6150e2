// Small services of the application shell that the game layers call.
#pragma once

// Sets the window context's quit flag: the main loop ends after its current step and the program shuts
// down normally. Nothing happens once the context is gone.
void RequestQuit();
