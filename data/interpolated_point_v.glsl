#version 120
// Points between their last two positions, in RGBE colours.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform float interp_t;
attribute vec3 old_vertex;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec4 eye = gl_ModelViewMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
  vec3 c = rgb * brightness / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
