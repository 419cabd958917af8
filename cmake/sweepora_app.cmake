# The windowed application Sweepora and the run of its window under Xvfb.
if(SWEEPORA_UI)
  add_executable(Sweepora ${PROJECT_SOURCE_DIR}/src/app/sweepora_main.cpp)
  target_link_libraries(Sweepora PRIVATE sw_ui)
  set_target_properties(Sweepora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_BIN_DIR})
  # The bundle lies beside the executable: share/sweepora.
  add_dependencies(Sweepora sweepora_resources)
  install(TARGETS Sweepora RUNTIME DESTINATION bin)

  # The end-to-end test: the real window from the laid-out bundle, on an X
  # server of its own. Its screenshot lands in tests/artifacts.
  file(GLOB shell_e2e_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/shell_e2e/*.cpp)
  if(shell_e2e_srcs)
    add_executable(shell_e2e_tests ${shell_e2e_srcs})
    set_target_properties(shell_e2e_tests PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_TEST_DIR})
    target_include_directories(shell_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(shell_e2e_tests PRIVATE sw_ui Qt6::Test sw_testsupport GTest::gtest_main)
    target_compile_definitions(shell_e2e_tests PRIVATE
      SWEEPORA_BUNDLE_DIR="${SWEEPORA_SHARE_DIR}"
      SWEEPORA_ARTIFACT_DIR="${SWEEPORA_TEST_DIR}/artifacts")
    add_dependencies(shell_e2e_tests sweepora_resources)
    find_program(XVFB_RUN xvfb-run)
    if(XVFB_RUN)
      add_test(NAME shell.EndToEndUnderXvfb
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24"
          ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb $<TARGET_FILE:shell_e2e_tests>)
      set_tests_properties(shell.EndToEndUnderXvfb PROPERTIES LABELS shell TIMEOUT 180)
    endif()
  endif()
endif()
