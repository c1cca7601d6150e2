#version 120
varying vec4 color;
varying float run;

void main() {
  gl_FragColor = vec4(color.rgb * (0.4 + 0.6 * pow(0.5 + 0.5 * sin(run * 6.2831853), 8.0)), 1.0);
}
