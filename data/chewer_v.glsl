#version 120
// The chewer's teeth and mouth: the 2-D mesh (x around, y from the lip inwards) laid on the unit
// body around the mouth, which faces -z and opens with mouth_size. RGBE colours.
uniform float brightness;
uniform float mouth_size;
varying vec4 color;

void main() {
  float open = clamp(0.6 + 0.6 * mouth_size, 0.05, 1.5);
  float polar = open * (1.0 - 0.5 * gl_Vertex.y);
  float around = 6.2831853 * gl_Vertex.x;
  vec4 p = vec4(sin(polar) * cos(around), sin(polar) * sin(around), -cos(polar), 1.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  color = vec4(rgb * brightness, 1.0);
  gl_Position = gl_ModelViewProjectionMatrix * p;
}
