#version 120
// The feedback step's quad: only the texture coordinate is needed.
varying vec2 uv;

void main() {
  uv = gl_MultiTexCoord0.st;
  gl_Position = ftransform();
}
