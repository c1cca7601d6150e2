-- Waves: the spectrum drawn as one line across the screen; the background's colour phase follows
-- the balance of low and high bands. In the arena the low bands swell the cloud and the high ones make
-- its points sparkle. The line is measured against the recent peak, whatever the track's volume.

local line = {}
local low, high = 0, 0
local peak = 1e-9

function on_audio_frame(dt)
  local notes = GetMusicNotes()
  low, high = 0, 0
  for i = 1, 64 do
    local energy = notes and notes[i * 8] or 0
    line[i] = math.sqrt(energy)
  end
  peak = math.max(peak * (1 - 0.2 * dt), math.max(unpack(line)), 1e-9)
  for i = 1, 64 do
    line[i] = line[i] / peak
    if i <= 32 then low = low + line[i] / 32 else high = high + line[i] / 32 end
  end
  audio_visualizer_out.background_update_speed = 0.8
  audio_visualizer_out.background_offset_x = 0.004 * (high - low)
  audio_visualizer_out.background_offset_y = 0
  audio_visualizer_out.background_phase = {low, high, 0.5 * (low + high)}
  audio_visualizer_out.arena = {low, 0, 4 * high, 0}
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
