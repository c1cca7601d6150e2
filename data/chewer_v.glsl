#version 120
// The chewer's teeth and mouth: the 2-D mesh (x around, y from the lip inwards) laid on the unit
// body around the mouth, which faces -z and opens with mouth_size. RGBE colours.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform float mouth_size;
varying vec4 color;

void main() {
  float open = clamp(0.6 + 0.6 * mouth_size, 0.05, 1.5);
  float polar = open * (1.0 - 0.5 * gl_Vertex.y);
  float around = 6.2831853 * gl_Vertex.x;
  vec4 p = vec4(sin(polar) * cos(around), sin(polar) * sin(around), -cos(polar), 1.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec4 eye = gl_ModelViewMatrix * p;
  vec3 c = rgb * brightness / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
