#version 120
// Snowflake and tree lines in RGBE colours, with lights running outwards along the branches: txpos
// holds a vertex's distance along them, t the time.
uniform float brightness;
uniform float t;
attribute vec2 txpos;
varying vec4 color;
varying float run;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  color = vec4(rgb * brightness, 1.0);
  run = txpos.x * 4.0 + txpos.y - t;
  gl_Position = ftransform();
}
