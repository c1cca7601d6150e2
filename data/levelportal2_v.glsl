#version 120
// The portal's hex lines on the unit sphere, breathing in and out over t, in RGBE colours.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform float t;
varying vec4 color;

void main() {
  float breath = 1.0 + 0.05 * sin(t * 3.0 + gl_Vertex.y * 4.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec4 eye = gl_ModelViewMatrix * vec4(gl_Vertex.xyz * breath, 1.0);
  vec3 c = rgb * brightness * (0.75 + 0.25 * sin(t + gl_Vertex.x * 6.0)) / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
