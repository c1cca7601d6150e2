#version 120
// Snowflake and tree lines in RGBE colours, with lights running outwards along the branches: txpos
// holds a vertex's distance along them, t the time.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float brightness;
uniform float t;
attribute vec2 txpos;
varying vec4 color;
varying float run;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  run = txpos.x * 4.0 + txpos.y - t;
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  vec3 c = rgb * brightness / (dot(eye.xyz, eye.xyz) + 1.0);
  color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
