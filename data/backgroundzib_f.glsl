#version 120
// The feedback image around the eye: each hemisphere is projected from the opposite pole (theta just
// above 1 keeps the pole itself finite), the two newest images blend over interp_t, and the phase
// from the visualiser turns the colours.
uniform sampler2D texture;
uniform sampler2D texture_old;
uniform float power;
uniform float brightness;
uniform float theta;
uniform float interp_t;
uniform vec3 phase;
varying vec3 direction;

void main() {
  vec3 n = normalize(direction);
  vec2 uv = n.z < 0.0 ? n.xy * 0.25 / (n.z - theta) : -n.xy * 0.25 / (n.z + theta);
  vec3 c = mix(texture2D(texture_old, uv).rgb, texture2D(texture, uv).rgb, interp_t);
  vec3 turn = 0.75 + 0.25 * cos(phase + 6.2831853 * c.gbr);
  gl_FragColor = vec4(c * turn * power * brightness, 1.0);
}
