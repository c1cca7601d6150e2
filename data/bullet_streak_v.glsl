#version 150 compatibility
// Enemy bullets as streaks: hands both ends of the last step's path to the geometry stage.
// Lit like every glowing object: the light falls off with the square of the distance from the eye
// (softened within one unit) and one vertex never passes 1.5, so a close object cannot blind.
uniform float interp_t;
uniform float brightness;
in vec3 old_vertex;
in float lifetime;
out vec4 v_color;
out vec4 v_tail;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float fade = clamp(lifetime * 0.1 + 0.1, 0.0, 1.0);
  vec4 eye = gl_ModelViewMatrix * vec4(mix(old_vertex, gl_Vertex.xyz, interp_t), 1.0);
  vec3 c = rgb * brightness * fade / (dot(eye.xyz, eye.xyz) + 1.0);
  v_color = vec4(c / (1.0 + max(c.r, max(c.g, c.b)) / 1.5), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
  v_tail = gl_ModelViewProjectionMatrix * vec4(old_vertex, 1.0);
}
