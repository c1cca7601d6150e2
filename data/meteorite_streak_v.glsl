#version 120
// Meteorite streaks, a line from each head to its tail: heads (lifetime >= 0) glow with their mass,
// tails (lifetime -1) are dark, so the line fades towards the tail. RGBE colours.
uniform float interp_t;
uniform float brightness;
attribute vec3 old_vertex;
attribute float lifetime;
attribute float mass;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float head = step(0.0, lifetime);
  color = vec4(rgb * brightness * head * sqrt(max(mass, 0.0)), 1.0);
  gl_Position = gl_ModelViewProjectionMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
}
