-- Rings: the note nearest A440 in each octave sets the radius of one ring; the background turns
-- with the melody, and rings of light run outwards through the arena with it. Radii are measured
-- against the recent peak, whatever the track's volume.

local radii = {}
local turn = 0
local peak = 1e-9

function on_audio_frame(dt)
  local notes = GetMusicNotes()
  local sum = 0
  for octave = 1, 8 do
    local band = notes and notes.A440 + (octave - 5) * notes.steps_per_octave
    local energy = (notes and band >= 1 and band <= #notes) and notes[band] or 0
    radii[octave] = math.sqrt(energy)
  end
  peak = math.max(peak * (1 - 0.2 * dt), math.max(unpack(radii)), 1e-9)
  for octave = 1, 8 do
    radii[octave] = radii[octave] / peak
    sum = sum + radii[octave]
  end
  turn = turn + dt * sum
  audio_visualizer_out.background_update_speed = 1
  audio_visualizer_out.background_offset_x = 0.005 * math.cos(turn)
  audio_visualizer_out.background_offset_y = 0.005 * math.sin(turn)
  audio_visualizer_out.background_phase = {0.3, 0.6 + 0.1 * sum, 0.9}
  audio_visualizer_out.arena = {0.05 * sum, 0.3 * sum, 0, 3 * turn}
end

function draw_audio_onto_background(w, h)
  local cx, cy = w / 2, h / 2
  for octave = 1, 8 do
    local r = (radii[octave] or 0) * math.min(w, h) / 2
    gl.Color(1, 0.6 - 0.05 * octave, 0.2 + 0.1 * octave, 1)
    gl.Begin("LINE_LOOP")
    for k = 0, 31 do
      local a = k * math.pi / 16
      gl.Vertex(cx + r * math.cos(a), cy + r * math.sin(a))
    end
    gl.End()
  end
  return true
end
