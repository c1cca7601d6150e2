# Helpers shared by the folder CMakeLists.

# Warnings of our own sources; the test build turns them into errors (VELTRANE_WERROR).
function(veltrane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wmissing-declarations)
  if(VELTRANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# veltrane_unity(<target> <on> <sources...>): when <on>, the target's files compile in batches of eight,
# one translation unit per batch, so the headers they share (most of the compile time) are read once
# per batch. Names with internal linkage must therefore differ between the files of a target: in one
# batch two helpers of one name clash or, worse, overload each other (a test file puts its own in a
# namespace named after the file, a library file names them after it). Files that include X11 headers
# compile alone: its macros (None, Bool, Status, ...) would leak into the files after them. A batch is
# also what the linker takes from a static library: a file that would bring more than its neighbours
# need (start-up work, a symbol the program supplies) compiles alone.
function(veltrane_unity target on)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${on} UNITY_BUILD_BATCH_SIZE 8)
  foreach(src ${ARGN})
    file(STRINGS ${src} x11 REGEX "^#include <X11/")
    if(x11)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# veltrane_test_seams(<files...>): files of the calling folder that hold test seams (what only tests
# call, built with VELTRANE_TEST_SEAMS) see VELTRANE_TEST_SEAMS as 1 or 0, and compile alone with the
# seams and without. Every other file compiles alike in both builds, so a build for players differs from
# a test build of the same flags only in these (and ccache has the rest).
function(veltrane_test_seams)
  if(VELTRANE_TEST_SEAMS)
    set(on 1)
  else()
    set(on 0)
  endif()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_DEFINITIONS VELTRANE_TEST_SEAMS=${on}
    SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# veltrane_library(<name> [OBJECT] [SUBDIRS <dirs...>] [EXCLUDE <files...>] DEPS <libs...>): a static
# library (an object library with OBJECT) of every .cpp in the calling folder (or in the named
# subfolders of it) but the excluded ones (paths relative to the calling folder), with the repository
# root on the include path, compiled in batches unless VELTRANE_UNITY is off.
function(veltrane_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "SUBDIRS;EXCLUDE;DEPS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(f ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  veltrane_unity(${name} ${VELTRANE_UNITY} ${sources})
  veltrane_warnings(${name})
endfunction()
