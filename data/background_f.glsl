#version 120
// The nebula, sampled as a longitude-latitude map by view direction, with a power curve and a
// brightness: rgb = texel^power * brightness, opaque.
uniform sampler2D texture;
uniform float power;
uniform float brightness;
varying vec3 direction;

void main() {
  vec3 d = normalize(direction);
  vec2 uv = vec2(atan(d.z, d.x) * 0.15915494 + 0.5, asin(clamp(d.y, -1.0, 1.0)) * 0.31830989 + 0.5);
  vec3 texel = texture2D(texture, uv).rgb;
  gl_FragColor = vec4(pow(texel, vec3(power)) * brightness, 1.0);
}
