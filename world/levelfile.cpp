#include "world/levelfile.h"

#include <cstdlib>
#include <locale>
#include <sstream>

#include "glhelper/config/stylemanager.h"

namespace {

// Reads up to count numbers in order into out, stopping at the first that cannot be read.
void ReadNumbers(const std::string& text, double* const* out, int count) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  for (int i = 0; i < count; ++i) {
    double v;
    if (!(in >> v)) return;
    *out[i] = v;
  }
}

}  // namespace

LevelFile ReadLevelFile(gu::StyleManager& style, GeneratorParams& params) {
  LevelFile level;
  {
    gu::StyleSectionScope scene(style, "scene");
    ReadGeneratorText(style.GetString("generator_params"), params);

    math3::Vec3<double>& p = level.start_position;
    math3::Quaternion<double>& q = level.start_orientation;
    double* const pose[] = {&p.x, &p.y, &p.z, &q.w, &q.x, &q.y, &q.z};
    ReadNumbers(style.GetString("start_pos"), pose, 7);

    const std::string transform = style.GetString("transform");
    level.has_transform = !transform.empty();
    math3::Vec3<double>& o = level.offset;
    double* const placement[] = {&o.x, &o.y, &o.z, &level.scale};
    ReadNumbers(transform, placement, 4);
  }
  {
    gu::StyleSectionScope script(style, "script");
    level.script_file = style.GetString("file");
  }
  {
    gu::StyleSectionScope video(style, "video");
    level.abf = std::strtod(style.GetString("abf").c_str(), nullptr);
    level.brightness = std::strtod(style.GetString("brightness").c_str(), nullptr);
  }
  return level;
}
