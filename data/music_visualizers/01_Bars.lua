-- Bars: one bar per half octave, as tall as the loudest band in it; the background drifts upwards
-- faster the louder the music. The arena pulses with the loudness, and bands of light run through it
-- faster the louder it is. Bars are measured against the recent peak, whatever the track's volume.

local levels = {}
local loudness = 0
local peak = 1e-9
local travel = 0

function on_audio_frame(dt)
  local notes = GetMusicNotes()
  loudness = 0
  if not notes then
    for i = 1, 20 do levels[i] = 0 end
  else
    local width = notes.steps_per_octave / 2
    for i = 1, 20 do
      local loudest = 0
      for band = (i - 1) * width + 1, math.min(i * width, #notes) do
        loudest = math.max(loudest, notes[band])
      end
      levels[i] = math.sqrt(loudest)
    end
  end
  peak = math.max(peak * (1 - 0.2 * dt), math.max(unpack(levels)), 1e-9)
  for i = 1, 20 do
    levels[i] = levels[i] / peak
    loudness = loudness + levels[i] / 20
  end
  audio_visualizer_out.background_update_speed = 0.5 + loudness
  audio_visualizer_out.background_offset_x = 0
  audio_visualizer_out.background_offset_y = 0.002 + 0.01 * loudness
  audio_visualizer_out.background_phase = {loudness, 0.5 * loudness, 0.2}
  travel = travel + dt * (1 + 4 * loudness)
  audio_visualizer_out.arena = {0.8 * loudness, 2 * loudness, 0, travel}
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
