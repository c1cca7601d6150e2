#version 120
// The chewer's solid body for the depth pass: the unit square (x around, y from the lip back) laid on
// the unit body outside the mouth opening of chewer_v, so what lies behind the mouth stays visible.
uniform float mouth_size;
varying vec4 color;

void main() {
  float open = clamp(0.6 + 0.6 * mouth_size, 0.05, 1.5);
  float polar = open + (3.1415927 - open) * gl_Vertex.y;
  float around = 6.2831853 * gl_Vertex.x;
  vec4 p = vec4(sin(polar) * cos(around), sin(polar) * sin(around), -cos(polar), 1.0);
  color = gl_Color;
  gl_Position = gl_ModelViewProjectionMatrix * p;
}
