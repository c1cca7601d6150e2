// Drawing the play queue's buttons: the image once at its own size in the middle, the playing row pressed.
#include "audio/playlistbutton.h"

#include <string>
#include <vector>

#include "tests/glhelper/gu/gu_draw_fixture.h"
#include "tests/support/display_harness.h"  // named: GL tests run without leak checks

namespace {

using testsupport::CaptureStreams;

class PlaylistButtonDraw : public testsupport::DrawFixture {
 protected:
  // Lets go of the button before the base teardown runs, so no widget built from the fixture's
  // manager is held past it.
  void TearDown() override {
    button = nullptr;
    DrawFixture::TearDown();
  }
  // Drops the old button before NewManager replaces the manager it was made from. The returned
  // pointer is not owned by the caller: the fixture's button holds the object until the next Make
  // or TearDown.
  template <class T>
  T* Make(const std::string& style) {
    button = nullptr;
    NewManager(style);
    CaptureStreams cap;
    T* made = new T(*mgr);
    button = StrongPtr<gu::PlaylistButton>(made);
    return made;
  }

  StrongPtr<gu::PlaylistButton> button;
};

TEST_F(PlaylistButtonDraw, ImageDrawsOnceCentredAtItsOwnSize) {
  Make<gu::PlaylistButton>("_box{texture0=" + Image(2, 2, {255, 255, 255}) + "; color0=1 1 1;}");
  // Rows top first: red, green / blue, white.
  SetTexels(button->textures[0], 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  // The 2x2 image in a 20x10 area starts at ((20-2)/2, (10-2)/2) = (9, 4), so it covers x 9 to 10
  // and y 4 to 5.
  EXPECT_EQ(DrawAt(*button, {20, 10}), V(20, 10));
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, none{0, 0, 0};
  struct Probe {
    int x, y;
    Rgb color;
  };
  // Four texels, then one pixel just outside each side and two far corners; a stretched or
  // repeated image would colour some of these.
  const std::vector<Probe> probes = {
      {9, 4, red},   {10, 4, green}, {9, 5, blue},  {10, 5, white}, {8, 4, none},
      {11, 5, none}, {9, 3, none},   {10, 6, none}, {0, 0, none},   {19, 9, none},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(PlaylistButtonDraw, WithoutImageFillsItsSizeWithTheLookColour) {
  Make<gu::PlaylistButton>("_box{color0=1 0 0;}");
  // Starts at -1 so that the 0 expected below must have been written by the draw.
  auto look = Shared<int>(-1, "look");
  button->button_state.Bind(look);
  EXPECT_EQ(DrawAt(*button, {20, 10}), V(20, 10));
  EXPECT_EQ(Pixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(19, 9), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(20, 5), (Rgb{0, 0, 0}));
  EXPECT_EQ(look->value, 0);
  // Measuring must return the same size as drawing but leave the cleared pixels black.
  Clear(0, 0, 0);
  EXPECT_EQ(Measure(*button, {20, 10}), V(20, 10));
  EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, 0}));
}

TEST_F(PlaylistButtonDraw, PlayingRowShowsPressed) {
  auto* line = Make<gu::PlaylistLineStart>("_box{color0=0 0 1; color2=1 0 0;}");
  EXPECT_FALSE(line->playing);
  // Goes back to true at the end, so both directions of the change are drawn on one widget.
  for (bool playing : {true, false, true}) {
    line->playing = playing;
    DrawAt(*line, {8, 8});
    EXPECT_EQ(line->state.Get(), playing ? 1 : 0);
    EXPECT_EQ(line->button_state.Get(), playing ? 2 : 0);
    EXPECT_EQ(Pixel(4, 4), playing ? (Rgb{255, 0, 0}) : (Rgb{0, 0, 255})) << playing;
  }
}

}  // namespace
