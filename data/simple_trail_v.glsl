#version 120
// Trail segments in RGBE colours, fading out over two seconds after their time stamp.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform float t;
attribute float vertex_t;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float fade = clamp(1.0 - (t - vertex_t) * 0.5, 0.0, 1.0);
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  vec3 c = rgb * brightness * fade / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
