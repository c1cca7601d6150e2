/*
 * Turns the running world into level text: each group of values passes through its own Numbers,
 * and the joined text is stored in the caller's style under one key. Position within that text is
 * all that tells the values apart, so their order is part of the format.
 */
#include "shell/leveldescription.h"

#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "glhelper/config/stylemanager.h"
#include "settings/settings.h"
#include "world/world.h"

namespace {

// Blank-separated, in the "C" notation the level reader expects.
class Numbers {
 public:
  Numbers() {
    // A global locale with a decimal comma or digit grouping would otherwise shape the numbers.
    out_.imbue(std::locale::classic());
    // 17 significant digits for a double: 0.1 becomes 0.10000000000000001.
    out_.precision(std::numeric_limits<double>::max_digits10);
  }
  template <class T>
  Numbers& operator<<(const T& number) {
    out_ << separator_ << number;
    // Empty only before the first number: 1, 2, 3 give "1 2 3".
    separator_ = " ";
    return *this;
  }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  const char* separator_ = "";
};

}  // namespace

void DescribeLevel(World& world, gu::StyleManager& style) {
  const GeneratorParams& params = world.arena.params;
  Numbers generator;
  // No count is written, so where step_length stands depends on how many coefficients precede it.
  for (double c : params.coefficients) generator << c;
  generator << params.step_length << params.start_point.x << params.start_point.y << params.start_point.z
            << params.normalized_steps;
  style.SetValueFromText("scene/generator_params", generator.Text());

  // Stays in use when the world has no player.
  math3::Pose<double> pose{{1, 0, 0, 0}, {0, 0, 0}};
  if (world.player) pose = world.player->flight_view.current;
  Numbers start;
  // Position goes first, unlike in the Pose initializer above.
  start << pose.position.x << pose.position.y << pose.position.z << pose.orientation.w << pose.orientation.x
        << pose.orientation.y << pose.orientation.z;
  style.SetValueFromText("scene/start_pos", start.Text());

  Numbers transform;
  transform << world.arena.offset.x << world.arena.offset.y << world.arena.offset.z << world.arena.scale;
  style.SetValueFromText("scene/transform", transform.Text());

  style.SetValueFromText("script/file", world.script_file);
  style.SetValueFromText("video/abf", (Numbers() << param_abf.Get()).Text());
  style.SetValueFromText("video/brightness", (Numbers() << param_brightness.Get()).Text());
}
