# Every library links with only what its CMake file declares. For each one a tiny program links all of
# its object files (a static library as a whole archive), its declared dependencies and nothing else
# but the program's link-time choices it names below; a call into an undeclared library, or into a
# layer above, is an undefined reference when that program is built (with the rest of the build).

file(WRITE ${PROJECT_BINARY_DIR}/link_alone_main.cpp "int main() { return 0; }\n")

# veltrane_link_alone(<library> [CHOICES <objects...>]): CHOICES are the program's picks the library
# calls by design (a leaderboard layer, a file dialog, a network flavour; see the README).
function(veltrane_link_alone lib)
  cmake_parse_arguments(ARG "" "" "CHOICES" ${ARGN})
  add_executable(${lib}_links_alone ${PROJECT_BINARY_DIR}/link_alone_main.cpp)
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${lib}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>" ${ARG_CHOICES})
  else()
    target_link_libraries(${lib}_links_alone PRIVATE ${lib} ${ARG_CHOICES})
  endif()
endfunction()

foreach(lib veltrane_utils veltrane_glhelper veltrane_settings veltrane_script_limits veltrane_script_gl
            veltrane_script_packages veltrane_scripting veltrane_custom_crypto
            veltrane_audio veltrane_arena veltrane_random_seeding veltrane_flavour_standalone
            veltrane_flavour_steam veltrane_leaderboards_standalone veltrane_steam veltrane_file_picker)
  veltrane_link_alone(${lib})
endforeach()
veltrane_link_alone(veltrane_network CHOICES veltrane_flavour_standalone)
foreach(lib veltrane_world veltrane_bots veltrane_bot_classes veltrane_render veltrane_scriptapi veltrane_ui)
  veltrane_link_alone(${lib} CHOICES veltrane_leaderboards_standalone)
endforeach()
veltrane_link_alone(veltrane_shell CHOICES veltrane_leaderboards_standalone veltrane_file_picker)
