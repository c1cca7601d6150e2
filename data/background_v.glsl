#version 120
// The nebula cube: the cube's object-space vertex is the view direction, handed on unprojected.
varying vec3 direction;

void main() {
  direction = gl_Vertex.xyz;
  gl_Position = ftransform();
}
