# norvane_add_test(<target> LABEL <unit|integration> SOURCES <files...> LIBS <targets...>)
#
# One GoogleTest executable, its cases discovered into CTest with the given
# label. Suites whose name ends in "Peer" need a real outside program (openssl,
# tiffinfo, snmpd ...) and get the label `peer` instead. Each case runs in a
# fresh process, so process-wide state (last error, the job records of a
# library) never leaks from one case into the next.
function(norvane_add_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  # A bound on a case that hangs, not a measure of speed: whole jobs under
  # the sanitizers on a busy machine take minutes.
  set(case_limit 120)
  if(ARG_LABEL STREQUAL "integration")
    set(case_limit 300)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${target}
    TEST_FILTER -*Peer.*
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${case_limit}
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${target}
    TEST_FILTER *Peer.*
    PROPERTIES LABELS peer TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
endfunction()

# norvane_add_linked_library_check(<test> <target> <regex>)
#
# A test that fails when the built <target>, or any library it pulls in at
# load time, matches <regex> (ldd's view, so indirect links count too): the
# rendering driver, say, must not bring a window toolkit into the spooler.
function(norvane_add_linked_library_check test target forbidden)
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DFORBIDDEN=${forbidden}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLinkedLibraries.cmake)
  set_tests_properties(${test} PROPERTIES LABELS unit)
endfunction()
