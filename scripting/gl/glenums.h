// Names and values of the gl table's constants: enum strings of the scripts and reverse lookups.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads a string of constant names joined by "," into the OR of their values; false when no name
// counts (see the rules in the source).
bool ParseGlEnum(const char* text, size_t length, uint32_t* value);
// The first constant with the value (1 is "VERSION_1_1"); null when there is none.
const char* GlConstantName(uint32_t value);
