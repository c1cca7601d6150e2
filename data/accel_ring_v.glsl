#version 120
// Accelerator ring: the unit globe's points laid on a ring around the local z axis, between the
// inner and outer radius, with bright bands running around it over t. RGBE colours.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform float t;
varying vec4 color;

void main() {
  float a = atan(gl_Vertex.y, gl_Vertex.x);
  float r = 2.25 + 0.75 * gl_Vertex.z;
  vec4 p = vec4(cos(a) * r, sin(a) * r, 0.1 * sin(a * 5.0 + t), 1.0);
  float band = 0.5 + 0.5 * sin(a * 3.0 - t * 2.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec4 eye = gl_ModelViewMatrix * p;
  vec3 c = rgb * brightness * band / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
