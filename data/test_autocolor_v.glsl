#version 120
// Shape points in their RGBE colours, tinted by where they lie in the shape's box: the colour matrix
// maps a point into the unit cube, and each coordinate there sets one channel's tint.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform mat4 color_matrix;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec3 tint = 0.5 + 0.5 * sin(6.2831853 * (color_matrix * gl_Vertex).xyz);
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  vec3 c = rgb * tint * brightness / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
