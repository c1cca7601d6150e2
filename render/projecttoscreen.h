// Projection of a world point to the screen with its border clamp, for the HUD's markers.
#pragma once

#include "utils/vec.h"

// m holds 16 doubles row by row (element (r, c) at 4r + c). Returns the screen position (y grows
// downward); a point off the screen or behind the camera slides onto the border inset by
// (border.x, border.y) in the direction of its ray from the centre, and off_screen is set. angle is
// the angle between the view axis and the point, in radians.
math3::Vec2<double> ProjectToScreen(const double m[16], const math3::Vec3<double>& p,
                                    const math3::Vec2<double>& screen, const math3::Vec2<double>& border,
                                    bool* off_screen, double* angle);
