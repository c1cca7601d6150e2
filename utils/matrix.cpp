/*
 * Inverts a 4x4 matrix from its sixteen signed 3x3 minors. They all go into a local array before
 * the result is written, so input and output may share storage.
 */
#include "utils/matrix.h"

#include "utils/log.h"

namespace {

// Determinant of the 3x3 minor of `a` without row `skipRow` and column `skipCol`.
float Minor(const float (&a)[16], int skipRow, int skipCol) {
  int rows[3];
  int cols[3];
  // Skipping row 1 leaves rows = {0, 2, 3}, so at(1, 0) reads row 2.
  for (int i = 0, r = 0, c = 0; i < 4; ++i) {
    if (i != skipRow) rows[r++] = i;
    if (i != skipCol) cols[c++] = i;
  }
  auto at = [&](int r, int c) { return a[rows[r] * 4 + cols[c]]; };
  return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
         at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
         at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

}  // namespace

bool InvertMatrix4(float (&out)[16], const float (&in)[16]) {
  float cof[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const float sign = ((r + c) % 2 == 0) ? 1.f : -1.f;
      cof[r * 4 + c] = sign * Minor(in, r, c);
    }
  }
  const float det = in[0] * cof[0] + in[1] * cof[1] + in[2] * cof[2] + in[3] * cof[3];
  // NaN differs from 0 and would pass the first test; det == det is false only for NaN.
  const bool invertible = det != 0.f && det == det;
  if (!invertible) utils::OutLine("can't get inverse");
  const float k = invertible ? 1.f / det : det;
  // The adjugate is the transposed cofactor matrix.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = cof[c * 4 + r] * k;
  }
  return invertible;
}
