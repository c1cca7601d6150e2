-- Default game script, for levels without a script of their own: chasers and bouncy balls spread
-- around the start, and an accelerator ring ahead of it. Positions come from SyncedRandom, so a
-- replay places everything where the recorded game had it.

local function around(radius)
  return {(SyncedRandom() - 0.5) * radius, (SyncedRandom() - 0.5) * radius, (SyncedRandom() - 0.5) * radius}
end

for i = 1, 5 do
  NewGameObject{type = "Chaser", pos = around(160)}
end
for i = 1, 2 do
  NewGameObject{type = "BouncyBall", pos = around(120), radius = 4}
end
NewGameObject{type = "AcceleratorSegment", pos = {0, 0, -40}}
