# The game core: the world and its objects, audio, the application shell and the interface layout,
# whose sources lie in the top folder. The program entry points are not part of it.
file(GLOB game_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(FILTER game_sources EXCLUDE REGEX "/main[^/]*\\.cpp$")
if(game_sources)
  add_library(veltrane_game_core STATIC ${game_sources})
  target_include_directories(veltrane_game_core PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(veltrane_game_core PUBLIC veltrane_glhelper)
  veltrane_register_library(veltrane_game_core)
endif()
