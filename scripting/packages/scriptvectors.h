// The vector classes of the script package math3: Vec3d (a math3::Vec3<double>) and Vec4d.
// They have the operators the package maps; indices are 1-based as in Lua, others throw
// std::out_of_range.
#pragma once

#include <stdexcept>

#include "utils/vec.h"

namespace scriptmath {

struct Vec3d : math3::Vec3<double> {
  Vec3d() = default;
  Vec3d(double x_, double y_, double z_) : math3::Vec3<double>(x_, y_, z_) {}

  Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
  Vec3d operator/(double s) const { return *this * (1 / s); }
  double& operator[](int i) {
    switch (i) {
      case 1:
        return x;
      case 2:
        return y;
      case 3:
        return z;
    }
    throw std::out_of_range("Vec3d index out of range");
  }
};

struct Vec4d {
  Vec4d operator+(const Vec4d& o) const {
    return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]}};
  }
  Vec4d operator-(const Vec4d& o) const {
    return {{v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2], v[3] - o.v[3]}};
  }
  Vec4d operator*(double s) const { return {{v[0] * s, v[1] * s, v[2] * s, v[3] * s}}; }
  double& operator[](int i) {
    if (i < 1 || i > 4) throw std::out_of_range("Vec4d index out of range");
    return v[i - 1];
  }

  double v[4] = {0, 0, 0, 0};
};

}  // namespace scriptmath
