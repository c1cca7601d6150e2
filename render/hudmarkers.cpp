// The HUD markers the game objects draw: boxes, distance labels with edge arrows, and impact blobs.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/gl/texturemanager.h"
#include "render/drawer3d.h"
#include "render/hudlayout.h"
#include "render/projecttoscreen.h"
#include "world/hudbacking.h"

namespace {

const math3::Vec2<double> kBorder{4, 4};
// How dark the shadow under a marker is, in each of the two HUD passes.
constexpr double kShadow = 0.5;

// The corners of a square of half size half about centre: turned to the screen angle of a non-zero
// direction, else upright.
std::array<math3::Vec2<double>, 4> MarkerCorners(const Drawer3D& view, const math3::Vec2<double>& centre,
                                                 double half, const math3::Vec3<double>& direction) {
  // Directions shorter than 1e-5 have no usable angle, so the square stays upright.
  const double angle =
      math3::Dot(direction, direction) >= 1e-10
          ? hud::ScreenAngle(direction, view.clip_matrix, view.viewport_width, view.viewport_height)
          : 0;
  return hud::RotatedSquare(centre, half, angle);
}

// The texture drawn over the corners of a marker square; the caller binds it.
void DrawMarkerSquare(const std::array<math3::Vec2<double>, 4>& corners) {
  // Listed in the corner order of RotatedSquare, so (0, 0) falls on the top left corner of an
  // unturned square; both orders must change together.
  const double tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  glBegin(GL_QUADS);
  for (size_t i = 0; i < 4; ++i) {
    glTexCoord2d(tex[i][0], tex[i][1]);
    glVertex2d(corners[i].x, corners[i].y);
  }
  glEnd();
}

void Loop(const math3::Vec2<double>* points, size_t count) {
  glBegin(GL_LINE_LOOP);
  for (size_t i = 0; i < count; ++i) glVertex2d(points[i].x, points[i].y);
  glEnd();
}

// The diamond at a text's point, or the arrow and bar towards a point off the screen.
void DrawTextMarker(const hud::TextPlacement& t) {
  if (t.diamond) Loop(t.diamond_loop.data(), t.diamond_loop.size());
  if (t.arrow) {
    Loop(t.arrow_loop.data(), t.arrow_loop.size());
    Loop(t.bar_loop.data(), t.bar_loop.size());
  }
}

// Width and height of a text in a font.
math3::Vec2<double> Measure(const std::string& font, int size, const std::string& text) {
  // Measuring uses the current font, so the text is opened with the same font and size that will
  // draw it; otherwise the centring would be off.
  BeginText(font, size, 0);
  const math3::Vec2<double> m = MeasureText(text);
  EndText();
  return m;
}

// The dark patch under a text that DrawTextAt will draw, in each of the two HUD passes.
void BackTextAt(const std::string& font, int size, const std::string& text, double x, double y) {
  BeginText(font, size, 0);
  // Cuts to whole pixels exactly as DrawTextAt does, 10.9 becoming 10, so that patch and glyphs
  // stay aligned.
  DrawHUDTextBacking(text, static_cast<int>(x), static_cast<int>(y), kHUDTextBackingOpacity);
  EndText();
}

void DrawTextAt(const std::string& font, int size, const std::string& text, double x, double y) {
  BeginText(font, size, 0);
  // Set after BeginText so that additive blending holds for the glyphs whatever BeginText selects.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glPushMatrix();
  glTranslated(static_cast<int>(x), static_cast<int>(y), 0);
  DrawText(text, true);
  glPopMatrix();
  EndText();
}

}  // namespace

// Projects the position, lets PlaceBox choose between box, edge marker and nothing, then draws the
// same square twice: first as a shadow, then in colour. The early returns come before any change
// of GL state.
void Drawer3D::DrawHUDBox(const math3::Vec3<double>& position, const std::string& box_texture,
                          const math3::Vec3<float>& direction, const math3::Color<float>& color,
                          const std::string& edge_texture, float world_size, float limit) {
  const double distance = (position - EyePose().position).Length();
  bool off_screen = false;
  double angle = 0;
  const math3::Vec2<double> p =
      ProjectToScreen(&clip_matrix[0][0], position,
                      {static_cast<double>(viewport_width), static_cast<double>(viewport_height)}, kBorder,
                      &off_screen, &angle);
  const hud::BoxPlacement box = hud::PlaceBox(distance, p, off_screen, world_size, focal_length,
                                              viewport_width, viewport_height, limit);
  if (!box.visible) return;
  // An edge marker without its own texture falls back to the box texture; with neither, nothing is
  // drawn.
  const std::string& texture = box.edge && !edge_texture.empty() ? edge_texture : box_texture;
  if (texture.empty()) return;
  const float fade = static_cast<float>(box.fade);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, GetGLMTextureManager()->GetTextureId(texture));
  const auto corners = MarkerCorners(*this, box.centre, box.half, math3::Vec3<double>(direction));
  // Shadow and colour take the same fade, so they vanish together as the object fills the view: a
  // fade of 0.4 gives a shadow of 0.2.
  BeginHUDShadow(kShadow * fade);
  DrawMarkerSquare(corners);
  EndHUDShadow();
  glColor3f(color.r * fade, color.g * fade, color.b * fade);
  DrawMarkerSquare(corners);
  glDisable(GL_TEXTURE_2D);
}

// Both texts are measured before placement, because PlaceText needs the block's size to keep it
// clear of the arrow. The drawing order then matters: patches, marker, texts and last the icon,
// each over what came before.
void Drawer3D::DrawHUDText(const math3::Vec3<double>& position, const std::string& label,
                           const std::string& icon, const math3::Vec3<double>& icon_direction,
                           bool icon_at_point, double min_distance, int icon_size, bool draw_marker,
                           const math3::Color<float>& icon_color, bool text_at_point) {
  const double dist = (position - EyePose().position).Length();
  std::ostringstream stream;
  stream << dist;
  const std::string distance_text = stream.str();

  const math3::Vec2<double> d = Measure("", 14, distance_text);
  const math3::Vec2<double> l =
      label.empty() ? math3::Vec2<double>() : Measure("$$data/sans.ftli", 20, label);
  // The distance stands above the label, both centred on the text point. A 40 x 14 distance over
  // an 80 x 20 label makes a block 80 wide and 34 high: the distance starts 17 above the point and
  // the label 3 above it. An empty label adds nothing.
  const double height = l.y + d.y;
  const double width = std::max(l.x, d.x);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Size 0 asks for the texture's own width. This must be settled before the request is filled,
  // since the off-screen placement depends on it.
  if (icon_size == 0 && !icon.empty()) icon_size = GetGLMTextureManager()->GetTexture(icon).width;

  hud::TextRequest request;
  request.point = ProjectToScreen(&clip_matrix[0][0], position,
                                  {static_cast<double>(viewport_width), static_cast<double>(viewport_height)},
                                  kBorder, &request.off_screen, &request.angle);
  request.distance = dist;
  request.min_distance = min_distance;
  request.width = viewport_width;
  request.height = viewport_height;
  // Half the diagonal reaches the block's farthest corner, so the spacing holds for an arrow in
  // any direction; 80 x 34 gives about 87.
  request.block_diagonal = std::sqrt(height * height + width * width);
  request.has_icon = !icon.empty();
  request.icon_size = icon_size;
  request.icon_at_point = icon_at_point;
  request.text_at_point = text_at_point;
  request.draw_marker = draw_marker;
  const hud::TextPlacement t = hud::PlaceText(request);
  // Blending is already on and additive here, and stays so after this return.
  if (!t.visible) return;

  // Patches first: the marker and the texts lie on them.
  BackTextAt("", 14, distance_text, t.text.x - d.x / 2, t.text.y - height / 2);
  if (!label.empty())
    BackTextAt("$$data/sans.ftli", 20, label, t.text.x - l.x / 2, t.text.y - height / 2 + d.y);
  BeginHUDShadow(kShadow);
  DrawTextMarker(t);
  EndHUDShadow();
  // Drawn again over its shadow in the colour in force; this method sets a colour for the icon
  // alone.
  DrawTextMarker(t);

  DrawTextAt("", 14, distance_text, t.text.x - d.x / 2, t.text.y - height / 2);
  if (!label.empty())
    DrawTextAt("$$data/sans.ftli", 20, label, t.text.x - l.x / 2, t.text.y - height / 2 + d.y);

  // On screen the icon needs a distance strictly above the minimum, while the texts already show
  // at exactly the minimum. Off screen the distance does not matter.
  if (!icon.empty() && (request.off_screen || dist > min_distance)) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, GetGLMTextureManager()->GetTextureId(icon));
    // t.icon is the icon's centre, so half the size goes in; a non-zero icon_direction turns the
    // icon to that direction's angle on the screen.
    const auto corners = MarkerCorners(*this, t.icon, icon_size / 2.0, icon_direction);
    BeginHUDShadow(kShadow);
    DrawMarkerSquare(corners);
    EndHUDShadow();
    glColor3f(icon_color.r, icon_color.g, icon_color.b);
    DrawMarkerSquare(corners);
    glDisable(GL_TEXTURE_2D);
  }
}

// Marks where a hit outside the view came from with a textured square at the projected point,
// drawn once and without a shadow.
void Drawer3D::DrawImpactBlob(const math3::Color<float>& color, const math3::Vec3<double>& position) {
  bool off_screen = false;
  double angle = 0;
  const math3::Vec2<double> p =
      ProjectToScreen(&clip_matrix[0][0], position,
                      {static_cast<double>(viewport_width), static_cast<double>(viewport_height)}, kBorder,
                      &off_screen, &angle);
  // A hit inside the view shows itself.
  if (!off_screen) return;
  glColor3f(color.r, color.g, color.b);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, GetGLMTextureManager()->GetTextureId("$$data/bullet_impact_blob.png"));
  // The square's side is 8% of the view's width, 102.4 pixels at 1280. Unlike in PlaceBox, the
  // centre is not moved inwards, so part of the blob is cut off by the screen's edge.
  const double half = 0.04 * viewport_width;
  glBegin(GL_QUADS);
  DrawTexturedQuad(p - math3::Vec2<double>(half, half), p + math3::Vec2<double>(half, half), {0, 0}, {1, 1});
  glEnd();
  glDisable(GL_TEXTURE_2D);
}
