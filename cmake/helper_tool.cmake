# The privileged helper daemon com.Vorstane.Sweepora.HelperTool and its test
# build.

set(SWEEPORA_HELPER_NAME com.Vorstane.Sweepora.HelperTool)
# The one client the product's helper serves: the installed relay.
set(SWEEPORA_RELAY_PATH ${CMAKE_INSTALL_PREFIX}/libexec/com.Vorstane.Sweepora.XPCService)

add_executable(${SWEEPORA_HELPER_NAME} ${PROJECT_SOURCE_DIR}/src/app/helper_main.cpp)
target_link_libraries(${SWEEPORA_HELPER_NAME} PRIVATE sw_helper)
target_compile_definitions(${SWEEPORA_HELPER_NAME} PRIVATE SWEEPORA_HELPER_CLIENT_PATH="${SWEEPORA_RELAY_PATH}")
set_target_properties(${SWEEPORA_HELPER_NAME} PROPERTIES
  AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_LIBEXEC_DIR})
install(TARGETS ${SWEEPORA_HELPER_NAME} RUNTIME DESTINATION libexec)

# What only test builds of the helper link: the authority the tests steer
# and a service manager that runs nothing. Never a dependency of sw_helper.
if(NOT TARGET helper_tests AND NOT TARGET cleaning_tests)
  return()
endif()
file(GLOB helper_test_build_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/helper_test_build/*.cpp)
list(FILTER helper_test_build_srcs EXCLUDE REGEX "helper_test_main\\.cpp$")
add_library(sw_helper_test_build STATIC ${helper_test_build_srcs})
target_link_libraries(sw_helper_test_build PUBLIC sw_helper)
set_target_properties(sw_helper_test_build PROPERTIES AUTOMOC OFF)

# sweepora_helper_test_build(<target> CLIENT <path> EXIT_MS <ms> OUTPUT_DIR <dir>
#                            [PEER_BOUND_MS <ms>] [MAX_CONNECTIONS <n>] [MAX_PER_USER <n>])
function(sweepora_helper_test_build target)
  cmake_parse_arguments(H "" "CLIENT;EXIT_MS;OUTPUT_DIR;PEER_BOUND_MS;MAX_CONNECTIONS;MAX_PER_USER" "" ${ARGN})
  add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/helper_test_build/helper_test_main.cpp)
  target_link_libraries(${target} PRIVATE sw_helper_test_build)
  target_compile_definitions(${target} PRIVATE
    SWEEPORA_HELPER_CLIENT_PATH="${H_CLIENT}"
    SWEEPORA_HELPER_EXIT_MS=${H_EXIT_MS}
    $<$<BOOL:${H_PEER_BOUND_MS}>:SWEEPORA_HELPER_PEER_BOUND_MS=${H_PEER_BOUND_MS}>
    $<$<BOOL:${H_MAX_CONNECTIONS}>:SWEEPORA_HELPER_MAX_CONNECTIONS=${H_MAX_CONNECTIONS}>
    $<$<BOOL:${H_MAX_PER_USER}>:SWEEPORA_HELPER_MAX_PER_USER=${H_MAX_PER_USER}>)
  set_target_properties(${target} PROPERTIES
    AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${H_OUTPUT_DIR}
    OUTPUT_NAME ${SWEEPORA_HELPER_NAME})
endfunction()

# The test build: serves the test client, ends 5 s after its last request,
# drops a peer after 2 s and takes 6 connections at a time, 3 of one user,
# so that tests of those bounds stay short.
if(TARGET helper_tests)
  set(test_exit_ms 5000)
  set(test_peer_bound_ms 2000)
  set(test_max_connections 6)
  set(test_max_per_user 3)
  add_executable(sweepora_helper_test_client ${PROJECT_SOURCE_DIR}/tests/helper_client/helper_test_client.cpp)
  target_link_libraries(sweepora_helper_test_client PRIVATE sw_platform sw_protocol)
  set_target_properties(sweepora_helper_test_client PROPERTIES
    AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_TEST_DIR})

  sweepora_helper_test_build(sweepora_helper_test_build
    CLIENT $<TARGET_FILE:sweepora_helper_test_client> EXIT_MS ${test_exit_ms}
    PEER_BOUND_MS ${test_peer_bound_ms} MAX_CONNECTIONS ${test_max_connections}
    MAX_PER_USER ${test_max_per_user} OUTPUT_DIR ${SWEEPORA_TEST_DIR}/helper-test-build)

  add_dependencies(helper_tests sweepora_helper_test_build sweepora_helper_test_client ${SWEEPORA_HELPER_NAME})
  target_compile_definitions(helper_tests PRIVATE
    SWEEPORA_HELPER_TEST_TOOL="$<TARGET_FILE:sweepora_helper_test_build>"
    SWEEPORA_HELPER_TEST_CLIENT="$<TARGET_FILE:sweepora_helper_test_client>"
    SWEEPORA_HELPER_TOOL="$<TARGET_FILE:${SWEEPORA_HELPER_NAME}>"
    SWEEPORA_HELPER_TEST_EXIT_MS=${test_exit_ms}
    SWEEPORA_HELPER_TEST_PEER_BOUND_MS=${test_peer_bound_ms}
    SWEEPORA_HELPER_TEST_MAX_CONNECTIONS=${test_max_connections}
    SWEEPORA_HELPER_TEST_MAX_PER_USER=${test_max_per_user}
    SWEEPORA_RELAY_PATH="${SWEEPORA_RELAY_PATH}")
endif()

# The polkit tests run the helper in process and serve a copy of the same
# test client.
if(TARGET polkit_tests AND TARGET sweepora_helper_test_client)
  add_dependencies(polkit_tests sweepora_helper_test_client)
  target_compile_definitions(polkit_tests PRIVATE
    SWEEPORA_HELPER_TEST_CLIENT="$<TARGET_FILE:sweepora_helper_test_client>")
endif()
