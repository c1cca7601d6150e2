#version 120
// Bullets and sparks as points between their last two positions, in RGBE colours that fade out in
// their last steps.
uniform float interp_t;
uniform float brightness;
attribute vec3 old_vertex;
attribute float lifetime;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float fade = clamp(lifetime * 0.1 + 0.1, 0.0, 1.0);
  color = vec4(rgb * brightness * fade, 1.0);
  vec3 p = mix(old_vertex, gl_Vertex.xyz, interp_t);
  gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
}
