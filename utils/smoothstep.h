// The cubic ease curve used for fades and blends.
#pragma once

// 3t^2 - 2t^3 without clamping t, so values outside 0..1 overshoot.
inline float SmoothStep(float t) {
  return t * t * 3 + t * t * t * (-2);
}
