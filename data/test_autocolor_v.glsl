#version 120
// Shape points in their RGBE colours, tinted by where they lie in the shape's box: the colour matrix
// maps a point into the unit cube, and each coordinate there sets one channel's tint.
uniform float brightness;
uniform mat4 color_matrix;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec3 tint = 0.5 + 0.5 * sin(6.2831853 * (color_matrix * gl_Vertex).xyz);
  color = vec4(rgb * tint * brightness, 1.0);
  gl_Position = ftransform();
}
