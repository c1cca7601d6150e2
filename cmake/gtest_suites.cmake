# Read by CTest: registers one test per GoogleTest suite of a test program, so a suite's tests share
# one process (start-up under the sanitizers, and a GL context, cost far more than most tests). The
# suite list is read from --gtest_list_tests and kept beside the program until the program changes.

# A list written by an older version of this file is written again.
set(veltrane_suites_script "${CMAKE_CURRENT_LIST_FILE}")

# veltrane_register_suites(<program> <working dir> <name prefix> <environment> <list file>)
function(veltrane_register_suites exe workdir prefix env list_file)
  get_filename_component(program "${exe}" NAME)
  if(NOT EXISTS "${exe}")
    # The program is missing: a test that fails says so rather than fewer tests passing.
    add_test("${prefix}${program}_NOT_BUILT" "${exe}")
    return()
  endif()
  if(NOT EXISTS "${list_file}" OR "${exe}" IS_NEWER_THAN "${list_file}"
     OR "${veltrane_suites_script}" IS_NEWER_THAN "${list_file}")
    execute_process(COMMAND "${exe}" --gtest_list_tests
      WORKING_DIRECTORY "${workdir}"
      OUTPUT_VARIABLE listing
      ERROR_VARIABLE errors
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${exe} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
    endif()
    # Parameter comments may hold list separators; only the suite lines (not indented) matter.
    string(REGEX REPLACE "[][;]" "_" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    # The program's name labels its suites, so a build of some programs can run just theirs (ctest -L).
    set(properties "WORKING_DIRECTORY [==[${workdir}]==] LABELS [==[${program}]==]")
    if(env)
      string(APPEND properties " ENVIRONMENT [==[${env}]==]")
    endif()
    set(content "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        # A filter that runs nothing (a stale list) fails rather than passes.
        string(APPEND content
          "add_test([==[${prefix}${suite}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n"
          "set_tests_properties([==[${prefix}${suite}]==] PROPERTIES ${properties}\n"
          "  FAIL_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests]==])\n")
      endif()
    endforeach()
    file(WRITE "${list_file}" "${content}")
  endif()
  include("${list_file}")
endfunction()
