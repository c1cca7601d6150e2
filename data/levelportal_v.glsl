#version 120
// The portal's globe points, swirling about the y axis faster towards the equator as t runs, in
// RGBE colours pulsing by latitude.
uniform float brightness;
uniform float t;
varying vec4 color;

void main() {
  float spin = t * (1.0 - abs(gl_Vertex.y));
  float c = cos(spin);
  float s = sin(spin);
  vec4 p = vec4(c * gl_Vertex.x - s * gl_Vertex.z, gl_Vertex.y, s * gl_Vertex.x + c * gl_Vertex.z, 1.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float pulse = 0.6 + 0.4 * sin(gl_Vertex.y * 8.0 - t * 2.0);
  color = vec4(rgb * brightness * pulse, 1.0);
  gl_Position = gl_ModelViewProjectionMatrix * p;
}
