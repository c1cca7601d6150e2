#version 120
// Arena points in RGBE colours: a slow wave runs through the cloud, points near the world origin glow.
uniform float brightness;
uniform float time;
uniform vec3 bounds_min;
uniform vec3 bounds_max;
uniform vec3 offset;
uniform float scale;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec3 rel = (gl_Vertex.xyz - bounds_min) / max(bounds_max - bounds_min, vec3(1e-6));
  float wave = 0.85 + 0.15 * sin(time * 0.5 + rel.y * 6.2831853);
  float glow = 1.0 + 0.5 * exp(-length(offset + gl_Vertex.xyz * scale) * 0.01);
  color = vec4(rgb * brightness * wave * glow, 1.0);
  gl_Position = ftransform();
}
