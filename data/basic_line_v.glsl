#version 120
// Lines in RGBE colours, scaled by the scene brightness.
uniform float brightness;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  color = vec4(rgb * brightness, 1.0);
  gl_Position = ftransform();
}
