#version 150 compatibility
// One line from where the bullet was a step ago to where it is drawn now, dark at the tail.
layout(points) in;
layout(line_strip, max_vertices = 2) out;
in vec4 v_color[];
in vec4 v_tail[];
out vec4 g_color;

void main() {
  g_color = vec4(0.0, 0.0, 0.0, 1.0);
  gl_Position = v_tail[0];
  EmitVertex();
  g_color = v_color[0];
  gl_Position = gl_in[0].gl_Position;
  EmitVertex();
  EndPrimitive();
}
