-- Coral Reef: a swarm of chasers in the reef, agile attackers beyond it, bouncy balls drifting between
-- them, pods to find and a chime that marks the way in.

local function around(centre, radius)
  return {centre[1] + (SyncedRandom() - 0.5) * radius, centre[2] + (SyncedRandom() - 0.5) * radius,
          centre[3] + (SyncedRandom() - 0.5) * radius}
end

-- The swarm gathers beyond the far side of the reef, two hundred units ahead, so a new arrival has time
-- to look around before it comes.
for i = 1, 8 do
  NewGameObject{type = "Chaser", pos = around({0, 0, -220}, 80), max_speed = 30}
end
for i = 1, 4 do
  NewGameObject{type = "BouncyBall", pos = around({0, 0, -60}, 60), radius = 3 + i}
end
-- Two agile attackers guard the far side of the reef; they hold still until the reef has been open for
-- forty seconds.
local attackers = {NewGameObject{type = "AgileAttacker", pos = {60, 20, -200}, locked = true},
                   NewGameObject{type = "AgileAttacker", pos = {-60, -20, -200}, trail_color = {1, 3, 4},
                                 locked = true}}
NewGameObject{type = "BonusPod", pos = {20, 10, -60}}
NewGameObject{type = "SimpleBonusPod", pos = {-20, -10, -60}}
NewSound{file = "$$data/spawn1.wav", pos = {0, 0, -20}, lifetime = 5}

-- Sparks mark the arrival; a cell portal off to the side of the reef leads on to the Ember Field.
NewGameObject{type = "LevelPortalExit", pos = {0, 0, -10}}
NewGameObject{type = "LevelPortal2", pos = {120, 20, -260}, size = 12, level = 1, fade_in_time = 3}
-- A music sphere circles above the reef; shots that hit it scatter off its surface.
local sphere = NewGameObject{type = "MusicWaveSource", pos = {0, 60, -180}, target = {0, 60, -180}, radius = 15,
                             color = {0.5, 1, 2}, max_speed = 6}

-- The ring lights up a little more every second the player flies.
local ring = NewGameObject{type = "AcceleratorSegment", pos = {0, 0, -30}}
local elapsed = 0
function on_game_frame(dt)
  elapsed = elapsed + dt
  if elapsed > 40 then
    for _, attacker in ipairs(attackers) do SetObjectState(attacker, {locked = false}) end
  end
  SetObjectState(ring, {brightness = 1 + 0.5 * math.sin(elapsed)})
  SetObjectState(sphere, {target = {40 * math.cos(elapsed * 0.2), 60, -180 + 40 * math.sin(elapsed * 0.2)},
                          color_phase = elapsed})
end
