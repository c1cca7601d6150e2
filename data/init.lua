-- Start-up script: runs first in every new Lua state, before the level script and the visualizer.
-- It gives every hook the program calls a harmless default, so a level script only defines the
-- hooks it cares about. Nothing here may touch gl or GetShader outside a hook: the state is also
-- built before any window exists.

-- Game flow. Returning true from on_game_start means the level script placed everything itself.
function on_game_start() end
function on_game_frame(dt) end
function on_object_created(id) end
function on_object_death(id) end
function on_object_erased(id) end
function on_object_collision(id_a, id_b) end

-- Deaths and hits: returning true replaces the built-in effects or sounds.
function on_chaser_death(x, y, z, vx, vy, vz) end
function on_chewer_death(x, y, z, vx, vy, vz) end
function on_AgileAttacker_death(x, y, z, vx, vy, vz) end
function sound_on_chaser_death(x, y, z, vx, vy, vz) end
function sound_on_chewer_death(x, y, z, vx, vy, vz) end
function sound_on_AgileAttacker_death(x, y, z, vx, vy, vz) end
function sound_on_chaser_hit(health, hx, hy, hz, vx, vy, vz, bx, by, bz) end

-- Drawing. override_field_of_view must return nothing to keep the computed view: nil would mean 0.
function on_pre_draw(dt, interpolation) end
function on_screen_frame(dt, interpolation) end
function override_field_of_view(target_fov) end
function draw_HUD(width, height, post_pass) end
function draw_audio_onto_background(width, height) end

-- The arena's points are drawn with whatever program this binds. The visualizer's arena table lights
-- the cloud with the music (arena_v.glsl tells how).
function load_scenefractal_shader(brightness, time, bounds_min, bounds_max, offset, scale)
  local program = GetShader("$$data/arena_v.glsl", "$$data/arena_f.glsl")
  gl.UseProgram(program)
  gl.Uniform(gl.GetUniformLocation(program, "brightness"), brightness)
  gl.Uniform(gl.GetUniformLocation(program, "time"), time)
  gl.Uniform(gl.GetUniformLocation(program, "bounds_min"), bounds_min)
  gl.Uniform(gl.GetUniformLocation(program, "bounds_max"), bounds_max)
  gl.Uniform(gl.GetUniformLocation(program, "offset"), offset)
  gl.Uniform(gl.GetUniformLocation(program, "scale"), scale)
  if type(audio_visualizer_out.arena) == "table" then
    gl.Uniform(gl.GetUniformLocation(program, "music"), audio_visualizer_out.arena)
  end
end

-- Input, audio and shut-down.
function on_audio_frame(dt) end
function on_key(key, action) end
function on_char(text) end
function on_exit_game() end

-- What a visualizer script hands to the music-driven background, and to the arena: its pulse, its
-- bands of light, its sparkle and the bands' travel.
audio_visualizer_out = {
  background_update_speed = 0,
  background_offset_x = 0,
  background_offset_y = 0,
  background_phase = {0, 0, 0},
  arena = {0, 0, 0, 0},
}
