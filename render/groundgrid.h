// Immediate-mode quads in the plane z = 0 whose texture coordinates equal their positions, and the
// game view's ground grid drawn with them.
#pragma once

#include "utils/vec.h"

// Texture coordinate (x, y) and vertex (x, y, 0).
void QuadVertex(const math3::Vec2<double>& p);
// The four corners of the rectangle from a to b, between the caller's glBegin(GL_QUADS) and glEnd.
void DrawQuad2D(const math3::Vec2<double>& a, const math3::Vec2<double>& b);
