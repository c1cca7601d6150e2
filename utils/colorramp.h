// Colour generators for glows: a three-band ramp and the colour of a body glowing at a temperature.
#pragma once

#include "utils/color.h"

// Three Gaussian bands along x (nominally 0 to 1), red, green and blue centred at 0.25, 0.4 and 0.75.
math3::Color<float> ColorRamp(double x);

// Planck's law sampled at three wavelengths, T in kelvin. Not normalised: hot bodies give components far
// above 1 for the tone mapping to bring down.
math3::Color<float> BlackbodyColor(double T);
