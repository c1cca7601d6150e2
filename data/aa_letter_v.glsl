#version 120
// Text billboard letters: the glyph texture coordinate and the GL colour, at most 0.8 in any channel
// and dimmed within twelve units of the eye (a tenth at one unit), so that letters filling the view
// glow without whitening it.
varying vec2 uv;

void main() {
  uv = gl_MultiTexCoord0.st;
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  vec3 c = gl_Color.rgb * clamp(length(eye.xyz) / 12.0, 0.1, 1.0);
  gl_FrontColor = vec4(c / max(1.0, max(c.r, max(c.g, c.b)) / 0.8), gl_Color.a);
  gl_Position = gl_ProjectionMatrix * eye;
}
