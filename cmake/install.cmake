# What `cmake --install` lays out below the prefix: the window in bin, the
# relay and the bundled helper in libexec, the bundle in share/sweepora (each
# deliverable's file has its own install rule). sweepora_installable builds
# all of it and nothing else: scripts/run builds it, then installs.
add_custom_target(sweepora_installable)
add_dependencies(sweepora_installable sweepora_relay com.Vorstane.Sweepora.HelperTool sweepora_resources)
if(SWEEPORA_UI)
  add_dependencies(sweepora_installable Sweepora)
endif()

# The install test: the installed chain in a test system root. The client
# runs from the installed bin folder, as the window would; the stand-in
# plays systemd's part where process 1 is not systemd.
if(TARGET install_tests)
  add_executable(sweepora_install_chain_client ${PROJECT_SOURCE_DIR}/tests/install_chain/chain_client.cpp)
  target_link_libraries(sweepora_install_chain_client PRIVATE sw_cleaning)
  add_executable(sweepora_systemctl_stand_in ${PROJECT_SOURCE_DIR}/tests/install_chain/systemctl_stand_in.cpp)
  set_target_properties(sweepora_install_chain_client sweepora_systemctl_stand_in PROPERTIES
    AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${SWEEPORA_TEST_DIR}/install-chain)

  add_dependencies(install_tests sweepora_installable sweepora_install_chain_client sweepora_systemctl_stand_in)
  target_compile_definitions(install_tests PRIVATE
    SWEEPORA_CMAKE_COMMAND="${CMAKE_COMMAND}"
    SWEEPORA_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}"
    SWEEPORA_CHAIN_CLIENT="$<TARGET_FILE:sweepora_install_chain_client>"
    SWEEPORA_SYSTEMCTL_STAND_IN="$<TARGET_FILE:sweepora_systemctl_stand_in>")
endif()
