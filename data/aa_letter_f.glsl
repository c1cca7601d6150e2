#version 120
// Smooth letter edges from the glyph coverage (the alpha of the font texture on unit 0): the edge sits
// at coverage bias and is blur wide.
uniform sampler2D glyphs;
uniform float blur;
uniform float bias;
varying vec2 uv;

void main() {
  float coverage = texture2D(glyphs, uv).a;
  float w = max(blur, 0.001) * 0.5;
  gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * smoothstep(bias - w, bias + w, coverage));
}
