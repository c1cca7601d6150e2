# The generated part of data/: the sound effects, the test music and the shape seed file. They are
# written into the source folder's data/ (git ignores them), where "$$data" finds them, once per build
# folder and again when their generator changes.
set(data_dir ${PROJECT_SOURCE_DIR}/data)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_command(OUTPUT ${data_dir}/click1.wav ${data_dir}/spawn1.wav ${data_dir}/chewer_death.wav
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_sounds.py ${data_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_sounds.py
  COMMENT "Writing the sound effects")

set(music ${data_dir}/music/pulse.ogg ${data_dir}/music/drift.ogg ${data_dir}/music/sparks.ogg)
add_custom_command(OUTPUT ${music}
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make_music.sh ${data_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_music.sh
  COMMENT "Writing the test music")

# The game program grows the seed pool ("--mkseeds", into its working folder). Its log goes nowhere, and
# the world it makes opens OpenAL's silent device; the pool does not depend on how the program is
# linked, so only a change of the seed search runs it again.
add_custom_command(OUTPUT ${data_dir}/sd.dat
  COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null $<TARGET_FILE:veltrane_game> --mkseeds > /dev/null
  WORKING_DIRECTORY ${data_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/arena/shapemaker.cpp ${PROJECT_SOURCE_DIR}/arena/generatorparams.cpp
  COMMENT "Writing the shape seed file")

add_custom_target(veltrane_data ALL
  DEPENDS ${data_dir}/click1.wav ${data_dir}/spawn1.wav ${data_dir}/chewer_death.wav ${music} ${data_dir}/sd.dat)
add_dependencies(veltrane_data veltrane_game)

# The player's page that the About page points to, beside the programs: the player's parts of the README.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/readme.html
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_readme_html.py ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_BINARY_DIR}/readme.html
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_readme_html.py ${PROJECT_SOURCE_DIR}/README.md
  COMMENT "Writing readme.html")
add_custom_target(veltrane_readme DEPENDS ${PROJECT_BINARY_DIR}/readme.html)
add_dependencies(veltrane_game veltrane_readme)
add_dependencies(veltrane_game_steam veltrane_readme)
