#version 120
// Accelerator ring: the unit globe's points laid on a ring around the local z axis, between the
// inner and outer radius, with bright bands running around it over t. RGBE colours.
uniform float brightness;
uniform float t;
varying vec4 color;

void main() {
  float a = atan(gl_Vertex.y, gl_Vertex.x);
  float r = 2.25 + 0.75 * gl_Vertex.z;
  vec4 p = vec4(cos(a) * r, sin(a) * r, 0.1 * sin(a * 5.0 + t), 1.0);
  float band = 0.5 + 0.5 * sin(a * 3.0 - t * 2.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  color = vec4(rgb * brightness * band, 1.0);
  gl_Position = gl_ModelViewProjectionMatrix * p;
}
