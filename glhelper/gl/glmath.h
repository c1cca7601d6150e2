// Hands math values to the current GL state: object and camera poses as matrices, packed HDR colours and
// textured rectangles.
#pragma once

#include "utils/color.h"
#include "utils/pose.h"
#include "utils/vec.h"

// Multiplies the current GL matrix by the pose's rotation and translation (the object's local frame).
void MultMatrixPosOri(const math3::Pose<float>& pose);

// Replaces the current GL matrix by the view matrix of a camera placed at the pose: the inverse of the
// pose's rigid transform.
void LoadInverseViewMatrix(const math3::Pose<double>& pose);

// Sets the current GL colour to the RGBE word of the colour, the exponent byte travelling as alpha, so
// shaders can decode colours brighter than 1.
void GLColorRGBE(const math3::Color<float>& c);
void GLColorRGBE(float r, float g, float b);

// Emits the four corners of the rectangle p1-p2 with texture corners t1-t2 (t1 at p1), going p1, (p1.x,
// p2.y), p2, (p2.x, p1.y). The caller binds the texture and brackets the calls with glBegin(GL_QUADS) and
// glEnd, so many quads share one batch.
void DrawTexturedQuad(const math3::Vec2<double>& p1, const math3::Vec2<double>& p2,
                      const math3::Vec2<double>& t1, const math3::Vec2<double>& t2);
