-- Waves: the spectrum drawn as one line across the screen; the background's colour phase follows
-- the balance of low and high bands.

local line = {}
local low, high = 0, 0

function on_audio_frame(dt)
  local notes = GetMusicNotes()
  low, high = 0, 0
  for i = 1, 64 do
    local energy = notes and notes[i * 8] or 0
    line[i] = math.min(1, math.sqrt(energy))
    if i <= 32 then low = low + line[i] / 32 else high = high + line[i] / 32 end
  end
  audio_visualizer_out.background_update_speed = 0.8
  audio_visualizer_out.background_offset_x = 0.004 * (high - low)
  audio_visualizer_out.background_offset_y = 0
  audio_visualizer_out.background_phase = {low, high, 0.5 * (low + high)}
end

function draw_audio_onto_background(w, h)
  gl.Color(0.3 + low, 0.8, 0.3 + high, 1)
  gl.Begin("LINE_STRIP")
  for i = 1, 64 do
    gl.Vertex((i - 1) * w / 63, h * (0.5 + 0.4 * (line[i] or 0)))
  end
  gl.End()
  return true
end
