#version 120
// The portal's hex lines on the unit sphere, breathing in and out over t, in RGBE colours.
uniform float brightness;
uniform float t;
varying vec4 color;

void main() {
  float breath = 1.0 + 0.05 * sin(t * 3.0 + gl_Vertex.y * 4.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  color = vec4(rgb * brightness * (0.75 + 0.25 * sin(t + gl_Vertex.x * 6.0)), 1.0);
  gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xyz * breath, 1.0);
}
