# kest_library(name SOURCES ... LIBS ...): one static library per subsystem folder.
function(kest_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC kest_options ${ARG_LIBS})
  else()
    # A folder whose code has not arrived yet still takes part in the layering.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kest_options ${ARG_LIBS})
  endif()
endfunction()

# kest_test(name SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
function(kest_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kest_options ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "KEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};KEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# kest_bench(name SOURCES ... LIBS ...): a Google Benchmark executable (benchmark preset only).
function(kest_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kest_options ${ARG_LIBS} benchmark::benchmark)
endfunction()

# kest_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target named fuzz_<name>.
function(kest_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE kest_options ${ARG_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
endfunction()
