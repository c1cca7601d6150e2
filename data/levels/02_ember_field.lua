-- Ember Field: fighters and chewers guard a corridor of accelerator rings; the chasers come later and
-- every chaser that dies leaves a bright spark of sound.

for i = 0, 4 do
  NewGameObject{type = "AcceleratorSegment", pos = {0, 0, -30 - 25 * i}, speed = 40}
end
NewGameObject{type = "Fighter", pos = {40, 0, -90}}
NewGameObject{type = "Fighter", pos = {-40, 0, -90}}
NewGameObject{type = "Chewer", pos = {0, 40, -120}}
NewGameObject{type = "Chewer", pos = {0, -40, -120}}
-- Beyond the corridor a portal leads on to the Old Quarry.
NewGameObject{type = "LevelPortal", pos = {-100, -10, -280}, size = 10, level = 2}
-- The level's name hangs over the corridor for its first seconds.
NewGameObject{type = "TextBillboard", pos = {0, 12, -60}, text = "Ember Field", font = "$$data/sans.ftli",
              font_size = 32, scale = 0.25, lifetime = 8, color = {1, 0.6, 0.2}}

local next_wave = 8
local waves = 0
function on_game_frame(dt)
  next_wave = next_wave - dt
  if next_wave <= 0 and waves < 3 then
    waves = waves + 1
    next_wave = 8
    for i = 1, 3 do
      NewGameObject{type = "Chaser", pos = {60 * (SyncedRandom() - 0.5), 60 * (SyncedRandom() - 0.5), -200}}
    end
  end
end

function sound_on_chaser_death(x, y, z, vx, vy, vz)
  NewSound{file = "$$data/click1.wav", pos = {x, y, z}, vel = {vx, vy, vz}, lifetime = 1, sound_pitch = 1.5}
  return true
end

-- Winter over the field: a meteorite swarm crossing the sky, a tree ahead and snowflakes to collect.
NewGameObject{type = "Meteorites", pos = {-200, 80, -300}, vel = {12, 0, 2}, lifetime = 120}
NewGameObject{type = "ChristmasTree", pos = {0, -30, -220}, old_pos = {0, -30, -220}, width = 20, height = 60}
for i = 1, 6 do
  NewGameObject{type = "Snowflake", pos = {-50 + 20 * i, 20, -60 - 10 * i}, vel = {0, -0.5, 0},
                angular_vel = {0, 0.5, 0.3}, collision_radius = 1}
end
