#version 120
// Points and lines in RGBE colours, scaled by the scene brightness.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  vec3 c = rgb * brightness / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
