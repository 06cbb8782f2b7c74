# Helpers shared by every subsystem's CMakeLists.

# Warnings for the project's own code; generated and third-party code is left alone.
function(senvara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# A library of one subsystem. Sources are given by the caller; headers are found
# from the repository root ("support/errors/Errors.h").
function(senvara_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  senvara_warnings(${target})
endfunction()

# One GoogleTest executable; each of its tests becomes one CTest test. Every executable gets the shared
# test helpers of tests/common, whose environment keeps the run's data directory and registry in a
# temporary folder. LABELS tags its tests (ctest -L) and adds the executable to the target
# senvara_<label>_tests, so that a build can make only the executables of one label ("tsan": the tests
# that also run under ThreadSanitizer).
function(senvara_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} senvara_test_support GTest::gmock GTest::gtest_main
                                          Threads::Threads)
  senvara_warnings(${target})
  if(ARG_LABELS)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120 LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)
  endif()
  foreach(label IN LISTS ARG_LABELS)
    if(NOT TARGET senvara_${label}_tests)
      add_custom_target(senvara_${label}_tests)
    endif()
    add_dependencies(senvara_${label}_tests ${target})
  endforeach()
endfunction()
