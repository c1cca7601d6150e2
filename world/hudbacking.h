// Dark, half-transparent patches and shadows that HUD text and markers are drawn on, so that what the
// HUD adds onto the picture stays readable over bright light.
#pragma once

#include <string>

// How dark the patch under a HUD text is.
constexpr double kHUDTextBackingOpacity = 0.6;

// Darkens by the given opacity the place of each line of the text as the current font (BeginText) draws
// it from (x, y), y down, with a margin of two pixels. Leaves the colour, blending and texturing as
// they were, so it may come between BeginText and DrawText.
void DrawHUDTextBacking(const std::string& text, double x, double y, double opacity);

// Until EndHUDShadow, draws in black at the given opacity, blended over what is there, with lines three
// pixels wide: a shape drawn between the two darkens its own place, so the same shape drawn after them in
// colour stands out. A bound texture shapes the shadow by its alpha. EndHUDShadow restores the colour,
// blending, enabled states and line width.
void BeginHUDShadow(double opacity);
void EndHUDShadow();
