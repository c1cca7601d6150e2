#version 120
// Points between their last two positions, in RGBE colours.
uniform float brightness;
uniform float interp_t;
attribute vec3 old_vertex;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  color = vec4(rgb * brightness, 1.0);
  gl_Position = gl_ModelViewProjectionMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
}
