#version 120
// brightness is a colour (three floats) scaled by the source's size.
uniform vec3 brightness;
uniform sampler2D texture;
varying vec2 uv;
varying vec3 hue;

void main() {
  float level = texture2D(texture, uv).r;
  gl_FragColor = vec4(brightness * hue * (0.2 + level), 1.0);
}
