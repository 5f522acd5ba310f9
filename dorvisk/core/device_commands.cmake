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
