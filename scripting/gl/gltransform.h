// The matrices a display list's recorded matrix calls make, worked out as OpenGL works them out, with how
// far OpenGL's own may lie from them.
//
// A replay is priced before OpenGL runs it, so its matrices are not read from OpenGL but made here from
// the calls, in doubles. OpenGL makes them in floats, and their rounding grows where large terms cancel:
// a matrix that moves a primitive far out of the view here may leave it in the middle of OpenGL's. Each
// entry therefore carries a bound of its distance from OpenGL's entry, for any rounding of the arguments
// and of each sum and product to floats; a matrix that floats may not hold, or that a call leaves
// unknown, has an infinite bound.
#pragma once

// Column by column, as OpenGL keeps them.
struct GlTransform {
  double m[16];
  double error[16];  // OpenGL's entry lies within error[i] of m[i]
};

// What glLoadIdentity makes, and a matrix read from OpenGL, exactly.
GlTransform GlIdentityTransform();
GlTransform GlExactTransform(const double* m);
// A matrix of which nothing is known.
GlTransform GlUnknownTransform();
// a times b, as OpenGL multiplies them.
GlTransform GlCompose(const GlTransform& a, const GlTransform& b);

// The matrix calls that make a matrix from their numbers.
enum class GlMatrixCall { kLoadMatrix, kMultMatrix, kTranslate, kScale, kRotate, kOrtho, kFrustum };
// How many numbers the call takes: 16, 3, 4 or 6.
int GlMatrixCallNumbers(GlMatrixCall call);
// The call applied to the current matrix, as OpenGL applies it; a call OpenGL refuses (an empty Ortho or
// Frustum, a Frustum with a near or far plane not in front of the eye) leaves it as it is.
void GlApplyMatrixCall(GlMatrixCall call, const double* numbers, GlTransform* current);
