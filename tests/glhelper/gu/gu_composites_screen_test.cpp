// End to end: composites declared through the builder from a small style, driven by synthetic clicks and
// keys through the window context, checked on a PNG screenshot of the window.
#include <string>

#include "glhelper/gl/pngloader.h"
#include "glhelper/gl/pngwriter.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "glhelper/gu/keyboard.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "tests/glhelper/gu/gu_draw_fixture.h"
#include "tests/support/display_harness.h"

namespace {

using testsupport::CaptureStreams;

// Blue boxes that turn red when pressed, hover left out; a toggle and a key binding field in one column.
const char kStyle[] =
    "box{color0=0 0 1 ;color1=0 0 1 ;color2=1 0 0 ;min_size=64 32 ;}"
    "toggle{box{button_mode=1;}}"
    "fire{inner_align{min_size=8 8 ;}}";

class GuCompositesScreen : public testsupport::DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    ctx = GetContextWrapper();
    ctx->width = kWidth;
    ctx->height = kHeight;
    NewManager(kStyle);
    toggled = Shared<int>(0, "toggle/state");
    binding = Shared<std::string>("A", "fire/value");
    CaptureStreams cap;
    gu::BeginGrid(*mgr, 1, "", "");
    gu::BeginBox(*mgr, "", "toggle");
    gu::EndBox(*mgr);
    gu::AddKeyBindingCtrl(*mgr, "", "fire");
    gu::EndGrid(*mgr);
  }
  void TearDown() override {
    CaptureStreams cap;
    gu::GetKeyboardManager()->SetFocus(nullptr, 0);
    DrawFixture::TearDown();
  }
  void Frame() {
    CaptureStreams cap;
    Clear(0, 0, 0);
    mgr->OnDrawScreen(ctx);
  }
  // A press and a release of the left button at (x, y), each a mouse event of the window.
  void Click(int x, int y) {
    CaptureStreams cap;
    for (int buttons : {1, 0}) {
      ctx->mouse_sent = ctx->mouse_now;
      ctx->mouse_now = {x, y, 0, buttons};
      mgr->OnMouse(ctx);
    }
  }
  void Key(int code, int action) {
    CaptureStreams cap;
    ctx->last_code = code;
    ctx->last_action = action;
    gu::GetKeyboardManager()->OnKey(ctx);
  }
  // The screenshot's pixel at (x, y) from the top left.
  static Rgb At(const PngImage& image, int x, int y) {
    const unsigned char* p = image.pixels.get() + static_cast<size_t>(y) * image.row_bytes + x * 3;
    return {p[0], p[1], p[2]};
  }

  ContextWrapper* ctx = nullptr;
  StrongPtr<gu::DataUncached<int>> toggled;
  StrongPtr<gu::DataUncached<std::string>> binding;
};

TEST_F(GuCompositesScreen, ClicksAndKeysChangeSharedValuesAndTheScreen) {
  Frame();
  Click(32, 16);
  EXPECT_EQ(toggled->value, 1);
  Click(60, 48);
  Key(glfw27::kKeyF1, glfw27::kPress);
  Key(glfw27::kKeyF1, glfw27::kRelease);
  EXPECT_EQ(binding->value, "F1");
  Frame();
  const std::string path = images.File("screen.png");
  {
    CaptureStreams cap;
    SavePixelsAsPng(path, kWidth, kHeight);
  }
  PngImage shot;
  ASSERT_TRUE(ReadPngFile(path, &shot));
  ASSERT_EQ(shot.width, kWidth);
  EXPECT_EQ(At(shot, 32, 16), Rgb({255, 0, 0}));  // the toggle stays pressed
  EXPECT_EQ(At(shot, 60, 48), Rgb({255, 0, 0}));  // the binding field waits: its box looks pressed

  Click(32, 16);
  EXPECT_EQ(toggled->value, 0);
  Frame();
  EXPECT_EQ(Pixel(32, 16), Rgb({0, 0, 255}));
}

}  // namespace
