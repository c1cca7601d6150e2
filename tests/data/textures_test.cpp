// Every shipped PNG loads through the texture manager as 8-bit colour (never the grey-as-alpha path),
// and the HUD and widget images are white on transparent so the HUD's or the style's colour tints them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/texturemanager.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

struct TextureCase {
  const char* file;
  // Compared exactly with what GL reports for level 0, so an image with no alpha channel needs
  // GL_RGB8 here.
  GLint internal_format;
  bool white;  // tinted by the HUD or the style: every texel grey, no brighter than its alpha
};

// Must match the PNG files directly inside the data folder: the last check fails on a file with no
// row as well as on a row with no file.
const TextureCase kTextures[] = {
    {"rad_icon.png", GL_RGBA8, true},          {"bolt_arrow.png", GL_RGBA8, true},
    {"fast_bullets_icon.png", GL_RGBA8, true}, {"aimbot_icon.png", GL_RGBA8, true},
    {"fuel_icon.png", GL_RGBA8, true},         {"bullet_impact_blob.png", GL_RGBA8, true},
    {"fast_bullets_pod.png", GL_RGBA8, false}, {"aimbot_pod.png", GL_RGBA8, false},
    {"fuel_pod.png", GL_RGBA8, false},         {"question_mark_pod.png", GL_RGBA8, false},
    {"enemy_hud_box.png", GL_RGBA8, true},     {"neutral_hud_box.png", GL_RGBA8, true},
    {"portal_hud_box.png", GL_RGBA8, true},    {"nebulabrot_composite_final_8.png", GL_RGB8, false},
    {"waypoint.png", GL_RGBA8, true},          {"grid_texture.png", GL_RGBA8, true},
    {"slider_knob.png", GL_RGBA8, true},       {"slider_track.png", GL_RGBA8, true},
    {"playlist_play.png", GL_RGBA8, true},     {"playlist_delete.png", GL_RGBA8, true},
    {"menu_panel.png", GL_RGBA8, false},       {"spin_minus.png", GL_RGBA8, true},
    {"spin_plus.png", GL_RGBA8, true},         {"spin_up.png", GL_RGBA8, true},
    {"spin_down.png", GL_RGBA8, true},
};

class TexturesShipped : public testsupport::DisplayTest {};

TEST_F(TexturesShipped, LoadAsEightBitColourAndHudImagesAreWhiteOnTransparent) {
  // Set before the first GetTexture, whose "$$data/" paths resolve through this folder.
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  std::set<std::string> listed;
  for (const TextureCase& c : kTextures) {
    SCOPED_TRACE(c.file);
    listed.insert(c.file);
    // A fresh capture per row, opened before the load, ties any error text to this one file.
    testsupport::CaptureStreams cap;
    GLMTexture& texture = GetGLMTextureManager()->GetTexture(std::string("$$data/") + c.file);
    EXPECT_EQ(cap.Err(), "");
    // Fatal, because a size of 0 would pass the checks below: 0 & -1 is 0.
    ASSERT_GT(texture.width, 0);
    ASSERT_GT(texture.height, 0);
    // The limit is on the area, 8192 texels: 64 by 128 passes too, 128 by 128 does not.
    EXPECT_LE(texture.width * texture.height, 128 * 64) << "keep textures small";
    // The loader resamples other sizes to powers of two, which blurs small images.
    EXPECT_EQ(texture.width & (texture.width - 1), 0) << "width " << texture.width;
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32.
    EXPECT_EQ(texture.height & (texture.height - 1), 0) << "height " << texture.height;
    // The queries and the readback below act on whatever texture is bound.
    texture.Bind();
    GLint format = 0, width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(format, c.internal_format);
    // Sized from GL's own level 0, since glGetTexImage writes that many texels, four bytes each
    // even for GL_RGB8.
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int covered = 0, transparent = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
      covered += px[i + 3] == 255;
      transparent += px[i + 3] == 0;
      if (!c.white) continue;
      // White at half cover is stored as 128, 128, 128, 128; 255, 255, 255, 128 fails.
      ASSERT_TRUE(px[i] == px[i + 1] && px[i + 1] == px[i + 2] && px[i] <= px[i + 3]) << "texel " << i / 4;
    }
    // A wholly blank image would pass the texel rule, as 0 <= 0.
    if (c.white) {
      EXPECT_GT(covered, 0);
      EXPECT_GT(transparent, 0);
    }
  }
  // GL holds an error until it is read, so one check after the loop covers every row.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  std::set<std::string> shipped;
  for (const auto& entry : std::filesystem::directory_iterator(VELTRANE_SOURCE_DIR "/data"))
    if (entry.path().extension() == ".png") shipped.insert(entry.path().filename().string());
  EXPECT_EQ(listed, shipped);
}

}  // namespace
