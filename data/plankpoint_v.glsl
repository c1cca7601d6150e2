#version 120
// Particles as points between their last two positions, in RGBE colours; a point's light falls off
// with the square of its distance from the eye and never passes 1.5, as for every glowing object.
uniform float brightness;
uniform float interp_t;
attribute vec3 old_vertex;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec4 eye = gl_ModelViewMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
  vec3 c = rgb * brightness / max(dot(eye.xyz, eye.xyz), 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
