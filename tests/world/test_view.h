// A view for the world's tests that draw objects without the game view: the clock, brightness and
// camera values objects read, every sphere in view and no HUD markers.
#pragma once

#include <string>

#include "world/objectview.h"

namespace worldtest {

class TestView : public ObjectView {
 public:
  bool SphereInFrustum(const math3::Vec3<float>&, double) const override { return true; }
  void DrawHUDText(const math3::Vec3<double>&, const std::string&, const std::string&,
                   const math3::Vec3<double>&, bool, double, int, bool, const math3::Color<float>&,
                   bool) override {}
  void DrawHUDBox(const math3::Vec3<double>&, const std::string&, const math3::Vec3<float>&,
                  const math3::Color<float>&, const std::string&, float, float) override {}
  void DrawImpactBlob(const math3::Color<float>&, const math3::Vec3<double>&) override {}
};

}  // namespace worldtest
