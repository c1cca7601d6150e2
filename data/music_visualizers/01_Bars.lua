-- Bars: one bar per half octave, as tall as the loudest band in it; the background drifts upwards
-- faster the louder the music.

local levels = {}
local loudness = 0

function on_audio_frame(dt)
  local notes = GetMusicNotes()
  loudness = 0
  if not notes then
    for i = 1, 20 do levels[i] = 0 end
  else
    local width = notes.steps_per_octave / 2
    for i = 1, 20 do
      local peak = 0
      for band = (i - 1) * width + 1, math.min(i * width, #notes) do
        peak = math.max(peak, notes[band])
      end
      levels[i] = math.min(1, math.sqrt(peak))
      loudness = loudness + levels[i] / 20
    end
  end
  audio_visualizer_out.background_update_speed = 0.5 + loudness
  audio_visualizer_out.background_offset_x = 0
  audio_visualizer_out.background_offset_y = 0.002 + 0.01 * loudness
  audio_visualizer_out.background_phase = {loudness, 0.5 * loudness, 0.2}
end

function draw_audio_onto_background(w, h)
  local bar = w / 20
  gl.Begin("QUADS")
  for i = 1, 20 do
    local top = h * (levels[i] or 0)
    gl.Color(0.2 + 0.04 * i, 0.3, 1.0 - 0.04 * i, 1)
    gl.Vertex((i - 1) * bar, 0)
    gl.Vertex(i * bar - 1, 0)
    gl.Vertex(i * bar - 1, top)
    gl.Vertex((i - 1) * bar, top)
  end
  gl.End()
  return true
end
