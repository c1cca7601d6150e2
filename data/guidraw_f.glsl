#version 120
// The interface picture onto the screen, with the glow's last level added and tone-mapped as in
// fragpower_f except that method 0 clamps at 1 (the interface holds no light beyond white), with a
// coverage alpha for blending with (one, one minus source alpha): alpha = min(max channel of the
// result, 1) * colour alpha, so black leaves the game view behind it visible.
uniform sampler2D scene;
uniform sampler2D glow;
uniform vec2 glow_scale;
uniform vec3 glow_weight;
uniform float power;
uniform int tonemap_method;
uniform float desaturate;
varying vec2 uv;
varying vec4 tint;

void main() {
  vec3 c = max((texture2D(scene, uv).rgb + glow_weight * texture2D(glow, uv * glow_scale).rgb) * tint.rgb, 0.0);
  c = mix(c, vec3(dot(c, vec3(0.299, 0.587, 0.114))), desaturate);
  c = tonemap_method == 0 ? min(c, 1.0) : 1.0 - exp(-c);
  vec3 shown = power > 0.0 ? pow(c, vec3(1.0 / power)) : vec3(0.0);
  gl_FragColor = vec4(shown, min(max(shown.r, max(shown.g, shown.b)), 1.0) * tint.a);
}
