/*
 * Passes each point on to a single callback shared by the whole program; setting another replaces
 * the first.
 */
#include "world/acidpoints.h"

namespace {

AcidPointSink acid_point_sink = nullptr;

}  // namespace

void SetAcidPointSink(AcidPointSink sink) {
  acid_point_sink = sink;
}

void AddAcidPoint(const math3::Vec3<float>& point) {
  if (acid_point_sink) acid_point_sink(point);
}
