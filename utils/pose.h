// An object's pose: orientation followed by position.
#pragma once

#include "utils/quaternion.h"
#include "utils/vec.h"

namespace math3 {

template <class T>
struct Pose {
  Quaternion<T> orientation;
  Vec3<T> position;
};

}  // namespace math3
