// Small services over the operating system and the window layer: pointer capture, window icon,
// directory test, process replacement and the build number.
#pragma once

#include <string>

// False also when the path cannot be examined.
bool IsDirectory(const std::string& path);

// Replaces the process by the program at path; returns only on failure, with -1.
int Execv(const char* path, char* const argv[]);

// Written into saved settings and sent in the network handshake as the program's version.
long GetBuildNumber();
