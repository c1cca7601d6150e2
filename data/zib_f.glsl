#version 120
// One feedback step: four taps around the texture coordinate, mixed channel by channel with the
// weights c0..c3 (so colours bleed into each other as the image drifts), less the fade c4.
uniform sampler2D source;
uniform vec2 d0;
uniform vec2 d1;
uniform vec2 d2;
uniform vec2 d3;
uniform vec3 c0;
uniform vec3 c1;
uniform vec3 c2;
uniform vec3 c3;
uniform vec3 c4;
varying vec2 uv;

void main() {
  vec3 a = texture2D(source, uv + d0).rgb;
  vec3 b = texture2D(source, uv + d1).rgb;
  vec3 c = texture2D(source, uv + d2).rgb.gbr;
  vec3 d = texture2D(source, uv + d3).rgb.brg;
  gl_FragColor = vec4(max(c0 * a + c1 * b + c2 * c + c3 * d - c4, 0.0), 1.0);
}
