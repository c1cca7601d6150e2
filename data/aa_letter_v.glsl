#version 120
// Text billboard letters: the glyph texture coordinate and the GL colour.
varying vec2 uv;

void main() {
  uv = gl_MultiTexCoord0.st;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
