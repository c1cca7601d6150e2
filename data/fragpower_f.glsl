#version 120
// Tone mapping of the scene onto the screen. The texel is the scene's plus the glow's last level times
// glow_weight, that level sampled at uv * glow_scale (the glow pyramid's last upscale, done here instead
// of in a pass of its own). With c = texel * colour:
//   c := mix(c, luma(c), desaturate), luma weights (0.299, 0.587, 0.114);
//   tonemap_method 0: c as it is up to 0.6, above that a shoulder 1 - 0.4 exp((0.6 - c) / 0.4) that
//   meets it smoothly and only nears white (bright light stays bright without burning out); any other
//   method: c := 1 - exp(-c) (softer throughout);
//   out = c^(1/power), black when power <= 0 (a fade drives power to 0); alpha = colour alpha.
uniform sampler2D scene;
uniform sampler2D glow;
uniform vec2 glow_scale;
uniform vec3 glow_weight;
uniform float power;
uniform float desaturate;
uniform int tonemap_method;
varying vec2 uv;
varying vec4 tint;

void main() {
  vec3 c = max((texture2D(scene, uv).rgb + glow_weight * texture2D(glow, uv * glow_scale).rgb) * tint.rgb, 0.0);
  c = mix(c, vec3(dot(c, vec3(0.299, 0.587, 0.114))), desaturate);
  vec3 shoulder = 1.0 - 0.4 * exp(1.5 - 2.5 * c);
  c = tonemap_method == 0 ? mix(c, shoulder, step(0.6, c)) : 1.0 - exp(-c);
  vec3 shown = power > 0.0 ? pow(c, vec3(1.0 / power)) : vec3(0.0);
  gl_FragColor = vec4(shown, tint.a);
}
