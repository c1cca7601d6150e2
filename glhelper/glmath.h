// Hands math values to the current GL state: object and camera poses as matrices and packed HDR colours.
#pragma once

#include "utils/color.h"
#include "utils/pose.h"

// Multiplies the current GL matrix by the pose's rotation and translation (the object's local frame).
void MultMatrixPosOri(const math3::Pose<float>& pose);

// Replaces the current GL matrix by the view matrix of a camera placed at the pose: the inverse of the
// pose's rigid transform.
void LoadInverseViewMatrix(const math3::Pose<double>& pose);

// Sets the current GL colour to the RGBE word of the colour, the exponent byte travelling as alpha, so
// shaders can decode colours brighter than 1.
void GLColorRGBE(const math3::Color<float>& c);
void GLColorRGBE(float r, float g, float b);
