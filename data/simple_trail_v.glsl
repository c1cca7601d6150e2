#version 120
// Trail segments in RGBE colours, fading out over two seconds after their time stamp.
uniform float brightness;
uniform float t;
attribute float vertex_t;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float fade = clamp(1.0 - (t - vertex_t) * 0.5, 0.0, 1.0);
  color = vec4(rgb * brightness * fade, 1.0);
  gl_Position = ftransform();
}
