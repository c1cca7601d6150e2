# Helpers shared by the folder CMakeLists.

# veltrane_library(<name> DEPS <libs...>): a static library of every .cpp in the
# calling folder, with the repository root on the include path.
function(veltrane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  veltrane_register_library(${name})
endfunction()

# Every project library, in dependency order, for tests and benchmarks.
function(veltrane_register_library name)
  set_property(GLOBAL APPEND PROPERTY VELTRANE_ALL_LIBS ${name})
endfunction()
