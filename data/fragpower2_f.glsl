#version 120
// The glow's last level added and the tone mapping of fragpower_f, kept on every other line, column or
// checkerboard cell only: the cell phase is s = dot(uv + texture_offset, stripe_scale) + stripe_offset,
// and a fragment is kept when fract(s) >= 0.5. The two eyes' offsets differ by a half, so they keep
// complementary cells.
uniform sampler2D scene;
uniform sampler2D glow;
uniform vec2 glow_scale;
uniform vec3 glow_weight;
uniform float power;
uniform float desaturate;
uniform int tonemap_method;
uniform vec2 stripe_scale;
uniform vec2 texture_offset;
uniform float stripe_offset;
varying vec2 uv;
varying vec4 tint;

void main() {
  vec3 c = max((texture2D(scene, uv).rgb + glow_weight * texture2D(glow, uv * glow_scale).rgb) * tint.rgb, 0.0);
  c = mix(c, vec3(dot(c, vec3(0.299, 0.587, 0.114))), desaturate);
  vec3 shoulder = 1.0 - 0.4 * exp(1.5 - 2.5 * c);
  c = tonemap_method == 0 ? mix(c, shoulder, step(0.6, c)) : 1.0 - exp(-c);
  vec3 shown = power > 0.0 ? pow(c, vec3(1.0 / power)) : vec3(0.0);
  float keep = step(0.5, fract(dot(uv + texture_offset, stripe_scale) + stripe_offset));
  gl_FragColor = vec4(shown * keep, tint.a * keep);
}
