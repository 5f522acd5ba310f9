# Configures, builds and runs the SNMP message decoder's fuzz target for a
# bounded time over the seed corpus. Arguments (-D): SOURCE_DIR (the source
# tree), BUILD_DIR (where the fuzz project builds), SECONDS (how long the
# fuzzer runs).
foreach(argument SOURCE_DIR BUILD_DIR SECONDS)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "run_fuzz.cmake needs -D${argument}=...")
  endif()
endforeach()

set(fuzz_dir ${SOURCE_DIR}/platform/snmp/fuzz)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${fuzz_dir} -B ${BUILD_DIR} -G Ninja
          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_SOURCE_DIR=${SOURCE_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz target failed (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j 2 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the fuzz target failed (${result})")
endif()

# New inputs go into a working corpus of the build; the seeds stay as they are.
file(MAKE_DIRECTORY ${BUILD_DIR}/corpus)
execute_process(
  COMMAND ${BUILD_DIR}/snmp_message_fuzz -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
          -dict=${fuzz_dir}/snmp.dict -artifact_prefix=${BUILD_DIR}/ ${BUILD_DIR}/corpus ${fuzz_dir}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz target found a fault (${result}); the input is in ${BUILD_DIR}")
endif()
