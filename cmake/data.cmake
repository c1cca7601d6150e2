# The generated part of data/: the sound effects, the test music and the shape seed file. They are
# written into the source folder's data/ (git ignores them), where "$$data" finds them, once per build
# folder and again when their generator changes.
set(data_dir ${PROJECT_SOURCE_DIR}/data)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_command(OUTPUT ${data_dir}/click1.wav ${data_dir}/spawn1.wav
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_sounds.py ${data_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_sounds.py
  COMMENT "Writing the sound effects")

set(music ${data_dir}/music/pulse.ogg ${data_dir}/music/drift.ogg ${data_dir}/music/sparks.ogg)
add_custom_command(OUTPUT ${music}
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make_music.sh ${data_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_music.sh
  COMMENT "Writing the test music")

# Until the game program has "--mkseeds", a small tool fills the seed pool.
add_executable(veltrane_make_seeds ${PROJECT_SOURCE_DIR}/tools/make_seeds.cpp)
target_link_libraries(veltrane_make_seeds PRIVATE veltrane_arena veltrane_leaderboards_standalone)
veltrane_warnings(veltrane_make_seeds)
# Its log (a line per seed) goes nowhere; a relinked tool writes the same file, so only a change of its
# source runs it again.
add_custom_command(OUTPUT ${data_dir}/sd.dat
  COMMAND $<TARGET_FILE:veltrane_make_seeds> ${data_dir}/sd.dat > /dev/null
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_seeds.cpp
  COMMENT "Writing the shape seed file")

add_custom_target(veltrane_data ALL
  DEPENDS ${data_dir}/click1.wav ${data_dir}/spawn1.wav ${music} ${data_dir}/sd.dat)
add_dependencies(veltrane_data veltrane_make_seeds)
