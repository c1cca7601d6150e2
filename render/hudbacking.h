// A dark, half-transparent patch that HUD text is drawn on, so that text added onto the picture stays
// readable over bright light.
#pragma once

#include <string>

// Darkens by the given opacity the place of each line of the text as the current font (BeginText) draws
// it from (x, y), y down, with a margin of two pixels. Leaves the colour, blending and texturing as
// they were, so it may come between BeginText and DrawText.
void DrawHUDTextBacking(const std::string& text, double x, double y, double opacity);
