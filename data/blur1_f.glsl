#version 120
// Four equal taps at the texture coordinate plus d0..d3, times the GL colour (the glow weights) and
// times keep. Halving, keep is 0.75: each level of the glow pyramid keeps three quarters of the light of
// the level above it, so the wider a level spreads the light, the less of it it adds back to the scene
// (all levels together about three times the light that made them, against nine times with equal
// levels): a halo that fills the dark between the arena's points without whitening the view. Doubling
// (the workaround's upscale) keeps it all, as the hardware filter it stands in for.
uniform sampler2D my_color_texture;
uniform vec2 d0;
uniform vec2 d1;
uniform vec2 d2;
uniform vec2 d3;
uniform float keep;
varying vec2 uv;
varying vec4 tint;

void main() {
  vec4 sum = texture2D(my_color_texture, uv + d0) + texture2D(my_color_texture, uv + d1) +
             texture2D(my_color_texture, uv + d2) + texture2D(my_color_texture, uv + d3);
  gl_FragColor = vec4(sum.rgb * (0.25 * keep) * tint.rgb, tint.a);
}
