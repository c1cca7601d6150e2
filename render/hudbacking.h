// A dark, half-transparent patch that HUD text is drawn on, so that text added onto the picture stays
// readable over bright light.
#pragma once

// Darkens the rectangle from (x, y) of width by height screen pixels (y down), with a margin of three
// pixels, by the given opacity. Leaves the colour, blending and texturing as they were.
void DrawHUDBacking(double x, double y, double width, double height, double opacity);
