#version 120
// Arena points in RGBE colours, lit like small lamps: a point's light falls off with the square of its
// distance from the eye (softened within four units), so the structure near the player stands out and
// the far cloud is a faint haze, and the light of one point never passes 2.5, so close points cannot
// blind. A slow wave runs through the cloud. The music (from the visualizer, through init.lua) lights
// it further: music.x makes the whole cloud pulse, music.y sends bands of light outwards from the world's
// origin (music.w is their travel), music.z makes single points sparkle.
uniform float brightness;
uniform float time;
uniform vec3 bounds_min;
uniform vec3 bounds_max;
uniform vec3 offset;
uniform float scale;
uniform vec4 music;
varying vec4 color;

void main() {
  vec3 rgb = gl_Color.rgb * 255.0 * exp2(gl_Color.a * 255.0 - 127.0);
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  float light = brightness * 14.0 / (dot(eye.xyz, eye.xyz) + 16.0);
  light = light / (1.0 + light / 2.5);
  vec3 rel = (gl_Vertex.xyz - bounds_min) / max(bounds_max - bounds_min, vec3(1e-6));
  float wave = 1.0 + 0.1 * sin(time * 0.5 + rel.y * 6.2831853);
  float band = pow(0.5 + 0.5 * sin(length(offset + gl_Vertex.xyz * scale) * 0.1 - music.w), 4.0);
  float sparkle = step(0.9, fract(sin(dot(gl_Vertex.xyz, vec3(12.9898, 78.233, 37.719))) * 43758.5453 + time));
  float beat = 1.0 + music.x + music.y * band + music.z * sparkle;
  color = vec4(rgb * light * wave * beat, 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
