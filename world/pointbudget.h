// How many points a point-drawn object spends on its shape at the distance it is seen from.
#pragma once

// density * (width * size / fov)^2 / (distance2 + size^2): fewer points for small or distant objects,
// within 10 and 6000. width is the viewport's in pixels, fov its field of view, distance2 the squared
// distance from the eye. An undefined budget (no viewport, no size) takes the least.
int PointBudget(double density, int width, double fov, float size, double distance2);
