#version 120
// Meteorite heads as points, brighter with their mass, flickering as their countdown to the next
// fragment runs. RGBE colours.
uniform float interp_t;
uniform float brightness;
attribute vec3 old_vertex;
attribute float lifetime;
attribute float mass;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float flicker = 0.8 + 0.2 * sin(lifetime * 0.7);
  color = vec4(rgb * brightness * max(mass, 0.0) * flicker, 1.0);
  gl_Position = gl_ModelViewProjectionMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
}
