#version 120
// A screen quad: the texture coordinate and the unclamped GL colour go to the fragment stage.
varying vec2 uv;
varying vec4 tint;

void main() {
  uv = gl_MultiTexCoord0.st;
  tint = gl_Color;
  gl_Position = ftransform();
}
