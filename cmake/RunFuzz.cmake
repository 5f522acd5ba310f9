# Configures, builds and runs a fuzz target (a clang project of its own) for
# a bounded time over its seeds. Arguments (-D):
#   SOURCE_DIR    the source tree
#   FUZZ_DIR      the fuzz project's folder
#   TARGET        its executable
#   OUT_DIR       the main build's out folder, whose libraries it links
#   BUILD_DIR     where the fuzz project builds
#   SECONDS       how long the fuzzer runs
#   SEED_PROGRAM  (optional) a program of the main build that writes seeds
#                 into the folder it is given
#   CORPUS        (optional) a folder of seeds in the source tree
#   DICT          (optional) a dictionary of the input's words
foreach(argument SOURCE_DIR FUZZ_DIR TARGET OUT_DIR BUILD_DIR SECONDS)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "RunFuzz.cmake needs -D${argument}=...")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${FUZZ_DIR} -B ${BUILD_DIR} -G Ninja
          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DNORVANE_SOURCE_DIR=${SOURCE_DIR} -DNORVANE_OUT_DIR=${OUT_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring ${TARGET} failed (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j 2 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building ${TARGET} failed (${result})")
endif()

# New inputs go into a working corpus of the build; the seeds stay as they are.
set(corpora ${BUILD_DIR}/corpus)
file(MAKE_DIRECTORY ${BUILD_DIR}/corpus)
if(DEFINED SEED_PROGRAM)
  file(REMOVE_RECURSE ${BUILD_DIR}/seeds)
  execute_process(COMMAND ${SEED_PROGRAM} ${BUILD_DIR}/seeds RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing the seeds of ${TARGET} failed (${result})")
  endif()
  list(APPEND corpora ${BUILD_DIR}/seeds)
endif()
if(DEFINED CORPUS)
  list(APPEND corpora ${CORPUS})
endif()
set(options -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${BUILD_DIR}/)
if(DEFINED DICT)
  list(APPEND options -dict=${DICT})
endif()
execute_process(COMMAND ${BUILD_DIR}/${TARGET} ${options} ${corpora} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} found a fault (${result}); the input is in ${BUILD_DIR}")
endif()
