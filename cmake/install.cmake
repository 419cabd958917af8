# What `cmake --install` lays out below the prefix: the window in bin, the
# relay and the bundled helper in libexec, the bundle in share/sweepora (each
# deliverable's file has its own install rule); and, where desktops look for
# programs installed under /opt, the window's desktop entry and icon.
# sweepora_installable builds all of it and nothing else: scripts/run builds
# it, then installs.
add_custom_target(sweepora_installable)
add_dependencies(sweepora_installable sweepora_relay com.Vorstane.Sweepora.HelperTool sweepora_resources)
if(SWEEPORA_UI)
  add_dependencies(sweepora_installable Sweepora)
endif()

# The prefix ends up in the helper's property list, the desktop entry and
# the commands the window shows: plain path characters only.
if(NOT CMAKE_INSTALL_PREFIX MATCHES "^(/[A-Za-z0-9_+.-]+)+$" OR CMAKE_INSTALL_PREFIX MATCHES "/\\.\\.?(/|$)")
  message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" must be an absolute path of letters, digits "
                      "and _ + . - (no . or .. folders, no / at the end)")
endif()

# The desktop entry and icon. Each prefix has its own, so that two copies
# side by side each keep theirs; the default prefix's bear the name the
# window gives itself (its desktop file name), so desktops match the two.
set(SWEEPORA_DESKTOP_DATA_DIR /usr/local/share CACHE PATH "Where the desktop entry and icon are installed")
if(CMAKE_INSTALL_PREFIX STREQUAL "/opt/sweepora")
  set(SWEEPORA_DESKTOP_ID sweepora)
  set(SWEEPORA_DESKTOP_NAME Sweepora)
else()
  string(MD5 prefix_hash "${CMAKE_INSTALL_PREFIX}")
  string(SUBSTRING "${prefix_hash}" 0 8 prefix_hash)
  set(SWEEPORA_DESKTOP_ID sweepora-${prefix_hash})
  set(SWEEPORA_DESKTOP_NAME "Sweepora (${CMAKE_INSTALL_PREFIX})")
endif()
set(desktop_entry_dir ${SWEEPORA_DESKTOP_DATA_DIR}/applications)
set(desktop_icon_dir ${SWEEPORA_DESKTOP_DATA_DIR}/icons/hicolor/128x128/apps)
if(TARGET install_tests)
  target_compile_definitions(install_tests PRIVATE
    SWEEPORA_DESKTOP_ENTRY="${desktop_entry_dir}/${SWEEPORA_DESKTOP_ID}.desktop"
    SWEEPORA_DESKTOP_ICON="${desktop_icon_dir}/${SWEEPORA_DESKTOP_ID}.png"
    SWEEPORA_UNINSTALL_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/uninstall")
endif()
if(SWEEPORA_UI)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/sweepora.desktop.in
    ${CMAKE_BINARY_DIR}/desktop/${SWEEPORA_DESKTOP_ID}.desktop @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/${SWEEPORA_DESKTOP_ID}.desktop DESTINATION ${desktop_entry_dir})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/images/AppIcon.png DESTINATION ${desktop_icon_dir}
    RENAME ${SWEEPORA_DESKTOP_ID}.png)
endif()

# Every folder an install rule writes to, for the install record (see
# cmake/install_record/): the record fails the install when a rule writes
# elsewhere.
file(GLOB_RECURSE resource_entries LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/resources/*)
set(install_folders ${CMAKE_INSTALL_PREFIX}/bin ${CMAKE_INSTALL_PREFIX}/libexec ${CMAKE_INSTALL_PREFIX}/share/sweepora
  ${desktop_entry_dir} ${desktop_icon_dir})
foreach(entry ${resource_entries})
  if(IS_DIRECTORY ${entry})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/resources ${entry})
    list(APPEND install_folders ${CMAKE_INSTALL_PREFIX}/share/sweepora/${relative})
  endif()
endforeach()
set_property(TARGET sweepora_installable PROPERTY SWEEPORA_INSTALL_FOLDERS "${install_folders}")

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
