#version 150 compatibility
// Enemy bullets as streaks: hands both ends of the last step's path to the geometry stage.
uniform float interp_t;
uniform float brightness;
in vec3 old_vertex;
in float lifetime;
out vec4 v_color;
out vec4 v_tail;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  float fade = clamp(lifetime * 0.1 + 0.1, 0.0, 1.0);
  v_color = vec4(rgb * brightness * fade, 1.0);
  vec3 head = mix(old_vertex, gl_Vertex.xyz, interp_t);
  gl_Position = gl_ModelViewProjectionMatrix * vec4(head, 1.0);
  v_tail = gl_ModelViewProjectionMatrix * vec4(old_vertex, 1.0);
}
