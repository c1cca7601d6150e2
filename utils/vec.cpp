/*
 * Prints a double vector with whatever precision and format flags the stream carries.
 */
#include "utils/vec.h"

#include <ostream>

namespace math3 {

std::ostream& operator<<(std::ostream& os, const Vec3<double>& v) {
  os << "vector:" << std::endl;
  os << "[" << v.x << ",\t" << v.y << ",\t" << v.z << "]" << std::endl;
  return os;
}

}  // namespace math3
