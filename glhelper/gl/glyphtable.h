// The glyphs of the built-in 8x14 bitmap font, in PC code page 437 order.
#pragma once

// 14 bytes per glyph, one per pixel row from the top, bit 7 the leftmost pixel.
extern const unsigned char kGlyphTable8x14[256 * 14];
