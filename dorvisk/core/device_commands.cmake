# The device commands of the send dialog and the fetch of its device data:
# part of dorvisk_core (its sources are taken by pattern). They bind Trennic
# and Pellamy at run time through Brimlet's loader, so only their headers
# are linked.
target_link_libraries(dorvisk_core PUBLIC Brimlet trennic_api pellamy_headers platform_user)

# The commands and the fetch against devsim on 127.0.0.1, with Trennic,
# Pellamy and the codec beside Brimlet in the build's output folder, as
# they stand in the driver folder; request bodies read back by devsim's
# parsers and by Python's email package (integration).
norvane_add_test(dorvisk_device_tests LABEL integration
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/device_test_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/device_tags_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/address_book_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cover_page_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/transmit_result_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/device_worker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/user_info_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/log_reader.cpp
  LIBS dorvisk_core platform_test_support devsim_test_support pellamy_test_support)
target_include_directories(dorvisk_device_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
add_dependencies(dorvisk_device_tests Trennic Pellamy Fennor devsim)
target_compile_definitions(dorvisk_device_tests PRIVATE
  DEVSIM_PROGRAM="$<TARGET_FILE:devsim>"
  DORVISK_TEST_CODEC="$<TARGET_FILE:Fennor>"
  DORVISK_TEST_PYTHON="python3")

# The fetch where the driver folder holds no authentication library: the test
# program and every library the program loads but Pellamy, in a folder of
# their own, where Brimlet's loader looks (integration).
set(DORVISK_FOLDER_WITHOUT_PELLAMY ${CMAKE_BINARY_DIR}/out-without-pellamy)
add_custom_target(dorvisk_folder_without_pellamy
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DORVISK_FOLDER_WITHOUT_PELLAMY}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          $<TARGET_FILE:Brimlet> $<TARGET_FILE:Jaskel> $<TARGET_FILE:platform> $<TARGET_FILE:platform_user>
          $<TARGET_FILE:platform_inet> $<TARGET_FILE:Trennic> $<TARGET_FILE:Fennor> ${DORVISK_FOLDER_WITHOUT_PELLAMY}
  VERBATIM)
add_dependencies(dorvisk_folder_without_pellamy Brimlet Jaskel platform platform_user platform_inet Trennic Fennor)
norvane_add_test(dorvisk_without_pellamy_tests LABEL integration
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/device_test_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/without_pellamy_device_test.cpp
  LIBS dorvisk_core platform_test_support devsim_test_support pellamy_test_support)
target_include_directories(dorvisk_without_pellamy_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
# Its libraries are only those beside it.
set_target_properties(dorvisk_without_pellamy_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${DORVISK_FOLDER_WITHOUT_PELLAMY}
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN")
add_dependencies(dorvisk_without_pellamy_tests dorvisk_folder_without_pellamy devsim)
target_compile_definitions(dorvisk_without_pellamy_tests PRIVATE
  DEVSIM_PROGRAM="$<TARGET_FILE:devsim>"
  DORVISK_TEST_CODEC="$<TARGET_FILE:Fennor>")
