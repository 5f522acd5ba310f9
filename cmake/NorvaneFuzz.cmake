# norvane_add_fuzz_test(<test> TARGET <executable>
#                       [CORPUS <folder>] [DICT <file>] [SEED_PROGRAM <target>])
#
# A libFuzzer target of the folder's fuzz/ project (a clang project of its
# own, which a sanitizer build of gcc cannot host: two sanitizer runtimes do
# not share a process), run over its seeds by cmake/RunFuzz.cmake as a test
# of the default build with the label `fuzz`, for NORVANE_FUZZ_SECONDS.
# CORPUS is a folder of seeds in the source tree; SEED_PROGRAM a program of
# this build that writes seeds into the folder it is given. scripts/fuzz
# finds every test of the label and runs it for longer.
set(NORVANE_FUZZ_SECONDS 5 CACHE STRING "How long each fuzz target runs as a test")

function(norvane_add_fuzz_test test)
  cmake_parse_arguments(ARG "" "TARGET;CORPUS;DICT;SEED_PROGRAM" "" ${ARGN})
  if(NOT ARG_TARGET)
    message(FATAL_ERROR "norvane_add_fuzz_test(${test}) needs TARGET")
  endif()
  if(NORVANE_SANITIZE)
    return()
  endif()
  set(arguments -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DFUZZ_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fuzz
                -DTARGET=${ARG_TARGET} -DOUT_DIR=${CMAKE_BINARY_DIR}/out -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz/${test})
  if(ARG_CORPUS)
    list(APPEND arguments -DCORPUS=${ARG_CORPUS})
  endif()
  if(ARG_DICT)
    list(APPEND arguments -DDICT=${ARG_DICT})
  endif()
  if(ARG_SEED_PROGRAM)
    list(APPEND arguments -DSEED_PROGRAM=$<TARGET_FILE:${ARG_SEED_PROGRAM}>)
  endif()
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} ${arguments} -DSECONDS=${NORVANE_FUZZ_SECONDS} -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzz.cmake)
  # The time limit bounds the fuzz project's own build (clang, the parser's
  # sources) as well as the run.
  set_tests_properties(${test} PROPERTIES LABELS fuzz TIMEOUT 900)
endfunction()
