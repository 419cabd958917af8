# The relay com.Vorstane.Sweepora.XPCService, which lives beside the
# application: it installs and reaches the root helper tool and forwards file
# operations to it. Links no Qt. Its test build takes the helper a test
# started and needs no install.

file(GLOB relay_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/relay/*.cpp)
add_library(sw_relay STATIC ${relay_srcs})
target_include_directories(sw_relay PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(sw_relay PUBLIC sw_protocol sw_platform Threads::Threads)
set_target_properties(sw_relay PROPERTIES AUTOMOC OFF)

add_executable(sweepora_relay ${PROJECT_SOURCE_DIR}/src/app/relay_main.cpp)
set_target_properties(sweepora_relay PROPERTIES
  AUTOMOC OFF
  OUTPUT_NAME com.Vorstane.Sweepora.XPCService
  RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_LIBEXEC_DIR})
target_link_libraries(sweepora_relay PRIVATE sw_relay)
install(TARGETS sweepora_relay RUNTIME DESTINATION libexec)

add_executable(sweepora_relay_test_build ${PROJECT_SOURCE_DIR}/src/app/relay_main.cpp)
set_target_properties(sweepora_relay_test_build PROPERTIES
  AUTOMOC OFF
  OUTPUT_NAME com.Vorstane.Sweepora.XPCService
  RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_TEST_DIR}/relay)
target_compile_definitions(sweepora_relay_test_build PRIVATE SWEEPORA_RELAY_TEST_BUILD)
target_link_libraries(sweepora_relay_test_build PRIVATE sw_relay)

if(TARGET cleaning_tests)
  add_dependencies(cleaning_tests sweepora_relay_test_build)
  target_link_libraries(cleaning_tests PRIVATE sw_relay)
  target_compile_definitions(cleaning_tests PRIVATE
    SWEEPORA_RELAY_TEST_BUILD_PATH="${SWEEPORA_TEST_DIR}/relay/com.Vorstane.Sweepora.XPCService")
endif()

# The end-to-end run of the cleaning tests: the application's side as a
# process of its own, and a test build of the helper whose one client is the
# relay copied into a root-owned folder (fixed at build time, as the
# product's is).
if(TARGET cleaning_tests AND COMMAND sweepora_helper_executable)
  set(SWEEPORA_E2E_FOLDER ${SWEEPORA_TEST_DIR}/relay-e2e)
  add_executable(sweepora_relay_e2e_client ${PROJECT_SOURCE_DIR}/tests/relay_e2e_client/relay_e2e_client.cpp)
  target_link_libraries(sweepora_relay_e2e_client PRIVATE sw_cleaning)
  target_compile_definitions(sweepora_relay_e2e_client PRIVATE SWEEPORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(sweepora_relay_e2e_client PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_TEST_DIR})

  sweepora_helper_executable(sweepora_helper_e2e_build TEST_BUILD
    CLIENT ${SWEEPORA_E2E_FOLDER}/com.Vorstane.Sweepora.XPCService EXIT_MS 3000
    OUTPUT_DIR ${SWEEPORA_TEST_DIR}/helper-e2e-build)

  add_dependencies(cleaning_tests sweepora_relay_e2e_client sweepora_helper_e2e_build)
  target_compile_definitions(cleaning_tests PRIVATE
    SWEEPORA_E2E_FOLDER="${SWEEPORA_E2E_FOLDER}"
    SWEEPORA_E2E_CLIENT="$<TARGET_FILE:sweepora_relay_e2e_client>"
    SWEEPORA_E2E_HELPER="$<TARGET_FILE:sweepora_helper_e2e_build>")
endif()
