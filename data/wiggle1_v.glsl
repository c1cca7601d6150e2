#version 120
// The fighter's shape points: a wave runs along the body (z) and bends it sideways (x), the turn
// curves it further; tinted by the colour matrix as in test_autocolor_v. RGBE colours.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform mat4 color_matrix;
uniform float wiggle_freq;
uniform float wiggle_amplitude;
uniform float wiggle_phase;
uniform float turn;
uniform float brightness;
varying vec4 color;

void main() {
  vec4 p = gl_Vertex;
  p.x += 0.1 * wiggle_amplitude * sin(wiggle_freq * p.z - wiggle_phase) * (p.z + 1.0);
  p.x += 0.05 * turn * p.z * p.z;
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec3 tint = 0.5 + 0.5 * sin(6.2831853 * (color_matrix * gl_Vertex).xyz);
  vec4 eye = gl_ModelViewMatrix * p;
  vec3 c = rgb * tint * brightness / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
