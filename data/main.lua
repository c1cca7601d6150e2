-- Default game script, for levels without a script of their own: chasers and bouncy balls spread
-- around the start (the world's origin), the chasers never nearer than 110 units, and an accelerator
-- ring near it. Positions come from SyncedRandom, so a replay places everything where the recorded
-- game had it.

-- A point in a random direction from the origin, between the two distances.
local function around(nearest, farthest)
  local x, y, z = SyncedRandom() - 0.5, SyncedRandom() - 0.5, SyncedRandom() - 0.5
  local length = math.max(math.sqrt(x * x + y * y + z * z), 1e-3)
  local r = nearest + (farthest - nearest) * SyncedRandom()
  return {x / length * r, y / length * r, z / length * r}
end

for i = 1, 5 do
  NewGameObject{type = "Chaser", pos = around(110, 150)}
end
for i = 1, 2 do
  NewGameObject{type = "BouncyBall", pos = around(20, 60), radius = 4}
end
NewGameObject{type = "AcceleratorSegment", pos = {0, 0, -40}}
