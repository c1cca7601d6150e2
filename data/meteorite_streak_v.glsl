#version 120
// Meteorite streaks, a line from each head to its tail: heads (lifetime >= 0) glow with their mass,
// tails (lifetime -1) are dark, so the line fades towards the tail. RGBE colours.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float interp_t;
uniform float brightness;
attribute vec3 old_vertex;
attribute float lifetime;
attribute float mass;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float head = step(0.0, lifetime);
  vec4 eye = gl_ModelViewMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
  vec3 c = rgb * brightness * head * sqrt(max(mass, 0.0)) / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
