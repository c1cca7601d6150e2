#include "glhelper/gu/gu_drawparams.h"

#include <GL/glew.h>

#include <algorithm>

namespace gu {

namespace {

// Window coordinates of a point of the node's plane under projection x modelview and the viewport.
math3::Vec2<double> ToWindow(const math3::Vec2<double>& p, const GLdouble* mv, const GLdouble* pr,
                             const GLint* vp) {
  double eye[4];
  for (int i = 0; i < 4; ++i) eye[i] = mv[i] * p.x + mv[4 + i] * p.y + mv[12 + i];
  double clip[4];
  for (int i = 0; i < 4; ++i)
    clip[i] = pr[i] * eye[0] + pr[4 + i] * eye[1] + pr[8 + i] * eye[2] + pr[12 + i] * eye[3];
  const double x = clip[0] / clip[3];
  const double y = clip[1] / clip[3];
  return {(x * 0.5 + 0.5) * vp[2] + vp[0], (y * 0.5 + 0.5) * vp[3] + vp[1]};
}

double ClampParam(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

}  // namespace

void DrawParams::Translate(const math3::Vec2<double>& offset) {
  pos += offset;
  clip_low -= offset;
  clip_high -= offset;
}

void DrawParams::ClipToSize() {
  clip_low = {std::max(clip_low.x, 0.0), std::max(clip_low.y, 0.0)};
  clip_high = {std::min(clip_high.x, size.x), std::min(clip_high.y, size.y)};
}

void DrawParams::ApplyScissor() const {
  // The right edge is not looked at: a rectangle open on the other three sides counts as unbounded.
  if (clip_low.x < -kUnboundedClip && clip_low.y < -kUnboundedClip && clip_high.y > kUnboundedClip) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  GLdouble mv[16];
  GLdouble pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  const math3::Vec2<double> a = ToWindow(clip_low, mv, pr, vp);
  const math3::Vec2<double> b = ToWindow(clip_high, mv, pr, vp);
  // Cut to the viewport from both sides: a rectangle wholly outside it gets an empty box rather than the
  // negative extent GL would reject (keeping its old box), and the huge coordinates of a half-open
  // rectangle stay in integer range.
  const double left = vp[0];
  const double right = static_cast<double>(vp[0]) + vp[2];
  const double bottom = vp[1];
  const double top = static_cast<double>(vp[1]) + vp[3];
  const double x0 = ClampParam(std::min(a.x, b.x), left, right);
  const double y0 = ClampParam(std::min(a.y, b.y), bottom, top);
  const double x1 = ClampParam(std::max(a.x, b.x), left, right);
  const double y1 = ClampParam(std::max(a.y, b.y), bottom, top);
  const int w = static_cast<int>(x1 - (x0 + 0.5) + 1);
  const int h = static_cast<int>(y1 - (y0 + 0.5) + 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<int>(x0 + 0.5), static_cast<int>(y0 + 0.5), w, h);
}

math3::Vec2<double> ClampedSize(const math3::Vec2<double>& offered, const math3::Vec2<double>& min_size,
                                const math3::Vec2<double>& max_size) {
  return {std::max(std::min(offered.x, max_size.x), min_size.x),
          std::max(std::min(offered.y, max_size.y), min_size.y)};
}

}  // namespace gu
