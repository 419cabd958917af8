# The windowed application Sweepora and the run of its window under Xvfb.
if(SWEEPORA_UI)
  add_executable(Sweepora ${PROJECT_SOURCE_DIR}/src/app/sweepora_main.cpp)
  target_link_libraries(Sweepora PRIVATE sw_ui)
  set_target_properties(Sweepora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_BIN_DIR})
  # The bundle lies beside the executable: share/sweepora.
  add_dependencies(Sweepora sweepora_resources)
  install(TARGETS Sweepora RUNTIME DESTINATION bin)

  # The end-to-end test: the real window from the laid-out bundle, on an X
  # server of its own. Its screenshot lands in tests/artifacts/shell.
  file(GLOB shell_e2e_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/shell_e2e/*.cpp)
  if(shell_e2e_srcs)
    sweepora_xvfb_walk(shell_e2e_tests LABEL shell SOURCES ${shell_e2e_srcs})
  endif()
endif()
