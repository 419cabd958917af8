# The privileged helper daemon com.Vorstane.Sweepora.HelperTool and its test
# build.

set(SWEEPORA_HELPER_NAME com.Vorstane.Sweepora.HelperTool)
# The one client the product's helper serves: the installed relay.
set(SWEEPORA_RELAY_PATH ${CMAKE_INSTALL_PREFIX}/libexec/com.Vorstane.Sweepora.XPCService)

# sweepora_helper_executable(<target> CLIENT <path> EXIT_MS <ms> OUTPUT_DIR <dir> [TEST_BUILD])
function(sweepora_helper_executable target)
  cmake_parse_arguments(H "TEST_BUILD" "CLIENT;EXIT_MS;OUTPUT_DIR" "" ${ARGN})
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/app/helper_main.cpp)
  target_link_libraries(${target} PRIVATE sw_helper)
  target_compile_definitions(${target} PRIVATE
    SWEEPORA_HELPER_CLIENT_PATH="${H_CLIENT}"
    SWEEPORA_HELPER_EXIT_MS=${H_EXIT_MS}
    $<$<BOOL:${H_TEST_BUILD}>:SWEEPORA_HELPER_TEST_BUILD>)
  set_target_properties(${target} PROPERTIES
    AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${H_OUTPUT_DIR}
    OUTPUT_NAME ${SWEEPORA_HELPER_NAME})
endfunction()

sweepora_helper_executable(${SWEEPORA_HELPER_NAME}
  CLIENT ${SWEEPORA_RELAY_PATH} EXIT_MS 30000 OUTPUT_DIR ${SWEEPORA_LIBEXEC_DIR})
install(TARGETS ${SWEEPORA_HELPER_NAME} RUNTIME DESTINATION libexec)

# The test build: serves the test client, ends 5 s after its last request and
# asks the test's authority; it never binds a socket of its own.
if(TARGET helper_tests)
  set(test_exit_ms 5000)
  add_executable(sweepora_helper_test_client ${PROJECT_SOURCE_DIR}/tests/helper_client/helper_test_client.cpp)
  target_link_libraries(sweepora_helper_test_client PRIVATE sw_platform)
  set_target_properties(sweepora_helper_test_client PROPERTIES
    AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_TEST_DIR})

  sweepora_helper_executable(sweepora_helper_test_build TEST_BUILD
    CLIENT $<TARGET_FILE:sweepora_helper_test_client> EXIT_MS ${test_exit_ms}
    OUTPUT_DIR ${SWEEPORA_TEST_DIR}/helper-test-build)

  add_dependencies(helper_tests sweepora_helper_test_build sweepora_helper_test_client ${SWEEPORA_HELPER_NAME})
  target_compile_definitions(helper_tests PRIVATE
    SWEEPORA_HELPER_TEST_TOOL="$<TARGET_FILE:sweepora_helper_test_build>"
    SWEEPORA_HELPER_TEST_CLIENT="$<TARGET_FILE:sweepora_helper_test_client>"
    SWEEPORA_HELPER_TOOL="$<TARGET_FILE:${SWEEPORA_HELPER_NAME}>"
    SWEEPORA_HELPER_TEST_EXIT_MS=${test_exit_ms}
    SWEEPORA_RELAY_PATH="${SWEEPORA_RELAY_PATH}")
endif()
