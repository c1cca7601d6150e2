-- Calm: no drawing of its own, the program's built-in bars stay; the background and the arena breathe
-- slowly with the overall loudness, and slow bands of light roll through the arena, brighter on each
-- beat.

local loudness = 0
local peak = 1e-9
local time = 0

function on_audio_frame(dt)
  local notes = GetMusicNotes()
  local sum = 0
  if notes then
    for i = 1, #notes, 16 do sum = sum + notes[i] end
  end
  -- The analyser's scale follows the track and the volume: the level is measured against the recent peak.
  peak = math.max(peak * (1 - 0.2 * dt), sum, 1e-9)
  local level = sum / peak
  loudness = 0.9 * loudness + 0.1 * level
  time = time + dt
  audio_visualizer_out.background_update_speed = 0.3 + 0.3 * loudness
  audio_visualizer_out.background_offset_x = 0.001 * math.sin(time * 0.5)
  audio_visualizer_out.background_offset_y = 0.001 * math.cos(time * 0.5)
  audio_visualizer_out.background_phase = {0.5 + 0.5 * math.sin(time * 0.1), 0.5, 0.5 * loudness}
  audio_visualizer_out.arena = {0.6 * loudness, 0.5 * loudness + 2 * math.max(0, level - loudness), 0, 2 * time}
end

function draw_audio_onto_background(w, h)
  return false
end
