#include "world/levelfile.h"

#include <cstdlib>
#include <locale>
#include <sstream>

#include "glhelper/config/stylemanager.h"
#include "utils/log.h"

namespace {

// Reads up to count numbers in order into out, stopping at the first that cannot be read; when that
// happens, notes the key with the values that stay for the rest.
void ReadNumbers(LevelFile& level, const std::string& key, const std::string& text, double* const* out,
                 int count) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  for (int i = 0; i < count; ++i) {
    double v;
    if (!(in >> v)) {
      std::ostringstream rest;
      rest.imbue(std::locale::classic());
      for (int j = i; j < count; ++j) rest << (j > i ? " " : "") << *out[j];
      level.unread.push_back({key, text, count, rest.str()});
      return;
    }
    *out[i] = v;
  }
}

// strtod of the text, 0 when absent; text that does not start with a number is noted.
double ReadNumber(LevelFile& level, const std::string& key, const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start) level.unread.push_back({key, text, 1, "0"});
  return v;
}

}  // namespace

LevelFile ReadLevelFile(gu::StyleManager& style, GeneratorParams& params) {
  LevelFile level;
  {
    gu::StyleSectionScope scene(style, "scene");
    const std::string generator = style.GetString("generator_params");
    if (!ReadGeneratorText(generator, params))
      level.unread.push_back({"scene/generator_params", generator, 34, "the map as it was"});

    math3::Vec3<double>& p = level.start_position;
    math3::Quaternion<double>& q = level.start_orientation;
    double* const pose[] = {&p.x, &p.y, &p.z, &q.w, &q.x, &q.y, &q.z};
    ReadNumbers(level, "scene/start_pos", style.GetString("start_pos"), pose, 7);

    const std::string transform = style.GetString("transform");
    level.has_transform = !transform.empty();
    math3::Vec3<double>& o = level.offset;
    double* const placement[] = {&o.x, &o.y, &o.z, &level.scale};
    // An absent transform is an old level file, not a missing value.
    if (level.has_transform) ReadNumbers(level, "scene/transform", transform, placement, 4);
  }
  {
    gu::StyleSectionScope script(style, "script");
    level.script_file = style.GetString("file");
  }
  {
    gu::StyleSectionScope video(style, "video");
    level.abf = ReadNumber(level, "video/abf", style.GetString("abf"));
    level.brightness = ReadNumber(level, "video/brightness", style.GetString("brightness"));
  }
  return level;
}

void LogUnreadLevelValues(gu::StyleManager& style, const std::string& path) {
  GeneratorParams scratch;
  for (const LevelFile::Unread& u : ReadLevelFile(style, scratch).unread) {
    std::ostringstream line;
    line << "level '" << path << "': " << u.key;
    if (u.text.empty())
      line << " is missing, using " << u.stand_in;
    else if (u.count == 1)
      line << " \"" << u.text << "\" is not a number, using " << u.stand_in;
    else
      line << " \"" << u.text << "\" is not " << u.count << " numbers, using " << u.stand_in
           << " for the rest";
    VLOG(line.str());
  }
}
