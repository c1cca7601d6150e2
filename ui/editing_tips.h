// The text of the Editing Tips page and the placeholder expansion that fills the levels folder into it.
#pragma once

#include <string>
#include <vector>

// The tips, lines joined by line feeds; "%0" stands for the levels folder.
extern const char* const kEditingTips;

// Copies text with "%" N replaced by args[N] (nothing when N names no argument), "%%" by "%", and a
// "%" at the end kept; a "%" before any other character is dropped.
std::string ExpandPlaceholders(const std::string& text, const std::vector<std::string>& args);
