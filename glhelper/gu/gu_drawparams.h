// The argument of a widget's Draw: where it sits, the space offered, the size it takes and its clip
// rectangle.
#pragma once

#include "utils/vec.h"

namespace gu {

// Clip coordinates beyond this magnitude count as unbounded.
constexpr double kUnboundedClip = 5e19;

struct DrawParams {
  // Values of draw_flag.
  static constexpr int kMeasure = 0;
  static constexpr int kDraw = 1;

  // Moves the parameters into a child placed at offset; the caller translates the GL modelview alike.
  void Translate(const math3::Vec2<double>& offset);
  // Narrows the clip rectangle to the node's own area, (0, 0) to size.
  void ClipToSize();
  // Makes the GL scissor test match the clip rectangle under the current matrices and viewport.
  void ApplyScissor() const;

  math3::Vec2<double> pos;
  math3::Vec2<double> size;
  math3::Vec2<double> used_size;
  math3::Vec2<double> clip_low;
  math3::Vec2<double> clip_high;
  // kDraw draws; kMeasure only measures (used_size is written, nothing drawn).
  int draw_flag = kMeasure;
};

// The size a leaf takes of the offered one: clamped to max_size, then raised to min_size.
math3::Vec2<double> ClampedSize(const math3::Vec2<double>& offered, const math3::Vec2<double>& min_size,
                                const math3::Vec2<double>& max_size);

}  // namespace gu
