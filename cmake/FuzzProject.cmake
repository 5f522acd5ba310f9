# What every fuzz project (a folder's fuzz/, see cmake/NorvaneFuzz.cmake)
# shares: C++20, the source tree and the main build's out folder as
# RunFuzz.cmake passes them, ASan + UBSan with the fuzzer's coverage on
# every source, and
#
#   norvane_fuzz_executable(<name> SOURCES <files...> [INCLUDES <folders...>]
#                           [OUT_LIBRARIES <file names...>] [LIBS <targets...>])
#
# a libFuzzer program of <name>.cpp and SOURCES, linked with the main
# build's OUT_LIBRARIES (libplatform.so ...), loaded from its out folder.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

if(NOT NORVANE_SOURCE_DIR OR NOT NORVANE_OUT_DIR)
  message(FATAL_ERROR "NORVANE_SOURCE_DIR and NORVANE_OUT_DIR name the source tree and the main build's out folder")
endif()

set(NORVANE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(-Wall -Wextra -Werror -g ${NORVANE_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
include_directories(${NORVANE_SOURCE_DIR}/platform/include)

function(norvane_fuzz_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;OUT_LIBRARIES;LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer ${NORVANE_FUZZ_SANITIZERS})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  set(libraries ${ARG_LIBS})
  foreach(library IN LISTS ARG_OUT_LIBRARIES)
    list(APPEND libraries ${NORVANE_OUT_DIR}/${library})
  endforeach()
  target_link_libraries(${name} PRIVATE ${libraries})
  set_target_properties(${name} PROPERTIES BUILD_RPATH ${NORVANE_OUT_DIR})
endfunction()
