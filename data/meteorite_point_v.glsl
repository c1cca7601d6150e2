#version 120
// Meteorite heads as points, brighter with their mass, flickering as their countdown to the next
// fragment runs. RGBE colours.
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
  float flicker = 0.8 + 0.2 * sin(lifetime * 0.7);
  vec4 eye = gl_ModelViewMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
  vec3 c = rgb * brightness * max(mass, 0.0) * flicker / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
