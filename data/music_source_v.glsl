#version 120
// The music source's cell borders on the unit sphere: each vertex looks the texture up at its
// cell's centre (fpos), so a cell shows one texel; the colour phase shifts the hue by cell. The light
// falls off with the square of the distance from the eye, softened within one unit, as for every
// glowing object.
uniform float texture_offset;
uniform float texture_scale;
uniform float color_phase;
attribute vec3 fpos;
varying vec2 uv;
varying vec3 hue;

void main() {
  vec3 f = normalize(fpos);
  uv = vec2(atan(f.z, f.x) * 0.15915494 * texture_scale + texture_offset, f.y * 0.5 + 0.5);
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  hue = (0.6 + 0.4 * cos(color_phase + f * 3.0 + vec3(0.0, 2.0943951, 4.1887902))) /
        (dot(eye.xyz, eye.xyz) + 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
