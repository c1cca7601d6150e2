#version 120
// The portal's globe points, swirling about the y axis faster towards the equator as t runs, in
// RGBE colours pulsing by latitude.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform float t;
varying vec4 color;

void main() {
  float spin = t * (1.0 - abs(gl_Vertex.y));
  float cs = cos(spin);
  float sn = sin(spin);
  vec4 p = vec4(cs * gl_Vertex.x - sn * gl_Vertex.z, gl_Vertex.y, sn * gl_Vertex.x + cs * gl_Vertex.z, 1.0);
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float pulse = 0.6 + 0.4 * sin(gl_Vertex.y * 8.0 - t * 2.0);
  vec4 eye = gl_ModelViewMatrix * p;
  vec3 c = rgb * brightness * pulse / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
