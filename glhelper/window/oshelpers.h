// Small services over the operating system and the window layer: pointer capture, window icon,
// directory test, process replacement and the build number.
#pragma once

#include <string>

// Gives the pointer back to the interface: visible, free, placed at the window centre.
void ShowCursor();
// Captures the pointer for relative steering; the game controls first take its next positions as their
// new reference.
void HideCursor();
// The game controls register here to learn that the pointer is about to be captured; one hook, run by
// HideCursor before it captures.
void SetCursorCaptureHook(void (*hook)());

// Sets the open window's icon from the built-in picture.
void SetWindowIcon();

// False also when the path cannot be examined.
bool IsDirectory(const std::string& path);

// Replaces the process by the program at path; returns only on failure, with -1.
int Execv(const char* path, char* const argv[]);

// Written into saved settings and sent in the network handshake as the program's version.
long GetBuildNumber();
