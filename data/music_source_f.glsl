#version 120
// brightness is a colour (three floats) scaled by the source's size; the hue carries the fall-off
// with distance. One fragment never passes 1.5, so a close source cannot blind.
uniform vec3 brightness;
uniform sampler2D texture;
varying vec2 uv;
varying vec3 hue;

void main() {
  float level = texture2D(texture, uv).r;
  vec3 c = brightness * hue * (0.2 + level);
  gl_FragColor = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
}
