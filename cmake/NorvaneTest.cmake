# norvane_add_test(<target> LABEL <unit|integration|peer> SOURCES <files...> LIBS <targets...>)
#
# One GoogleTest executable, its cases discovered into CTest with the given label.
# Each case runs in a fresh process, so process-wide state of the platform layer
# (last error, machine root caches) never leaks from one case into the next.
function(norvane_add_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
endfunction()
