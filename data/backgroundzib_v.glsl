#version 120
// The feedback cube: the cube's object-space vertex is the view direction.
varying vec3 direction;

void main() {
  direction = gl_Vertex.xyz;
  gl_Position = ftransform();
}
