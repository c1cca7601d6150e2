/*
 * Converts the waypoint list to and from lines of text, and can append a hard-coded path to it. A
 * record is an index and three coordinates; loading steps over the index without using it, so the
 * order of the records alone sets the order of the points. Both directions use the classic locale,
 * so the decimal sign does not depend on the user's language settings. The functions share nothing
 * but the caller's list, and appending the built-in path does not empty it first.
 */
#include "world/waypoints.h"

#include <locale>
#include <sstream>

#include "utils/regularfile.h"
#include "utils/safefile.h"

void LoadWaypoints(WaypointList& list, const std::string& path) {
  std::string text;
  std::string why;
  utils::ReadRegularFile(path, utils::kTextFileLimit, &text, &why);
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  list.clear();
  int index;
  double x, y, z;
  // A failed read, not the end of the file, ends the list: a last record without a line break after
  // it is whole and counts.
  while (in >> index >> x >> y >> z) list.emplace_back(x, y, z);
}

bool SaveWaypoints(const WaypointList& list, const std::string& path) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // With the fixed format the precision counts digits after the point, not significant digits. The
  // first built-in x, -14.526, is written as -14.5260000000.
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.precision(10);
  for (size_t i = 0; i < list.size(); ++i) {
    out << i << " " << list[i].x << " " << list[i].y << " " << list[i].z << "\n";
  }
  // The whole text is built in memory before the file is touched.
  return utils::WriteFileSafely(path, out.str());
}

void AddDefaultWaypoints(WaypointList& list) {
  static const double kPath[][3] = {
      {-14.526, -27.5194, -17.9036},   {-15.7351, -26.9122, -14.6383}, {-17.3191, -25.9147, -11.7019},
      {-18.561, -24.8647, -8.65948},   {-19.6792, -23.3105, -5.74535}, {-20.8581, -21.6548, -2.94582},
      {-21.6782, -19.8047, -0.225332}, {-23.2718, -18.4302, 3.29771},  {-24.249, -15.999, 6.78944},
      {-24.396, -11.6659, 10.2675},    {-23.8685, -6.72873, 13.0889},  {-22.7871, -1.72642, 14.9938},
      {-19.732, 2.64166, 14.0734},     {-15.6899, 4.47302, 10.7046},   {-12.2758, 3.32659, 6.33763},
      {-8.1359, 3.83158, 2.72665},     {-3.68352, 5.40804, -0.498486}, {0.94668, 6.37485, -2.83435},
      {3.84126, 7.52893, -5.76382},    {4.30226, 9.21284, -8.60716},   {2.38106, 10.9698, -10.7455},
      {-1.38332, 12.6031, -12.1},      {-5.4375, 13.3591, -12.0953},   {-7.17056, 13.4017, -11.6953},
      {-12.0904, 13.0393, -9.33042},   {-15.4517, 11.2731, -5.38477},  {-16.1483, 9.71219, -2.2084},
      {-13.9402, 9.75823, -0.0673805}, {-12.1034, 10.5376, -0.638657}, {-10.2089, 11.4145, -2.97685},
      {-9.399, 11.2504, -6.5613},      {-10.8674, 9.35728, -11.0128},  {-14.225, 8.66309, -13.5443},
      {-18.4463, 8.21923, -14.6617},
  };
  for (const auto& p : kPath) list.emplace_back(p[0], p[1], p[2]);
}
