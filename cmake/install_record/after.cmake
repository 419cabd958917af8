# Run by `cmake --install` after its last rule: writes the install record
# that scripts/uninstall removes by, in the prefix (root's when installed
# as root): one "file <path>" line for each file installed, then one
# "folder <path>" line, deepest first, for each folder an install made. A
# reinstall keeps what an earlier install placed and made: a file it no
# longer installs is still there.
set(record "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/sweepora/install-record")

set(files "")
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  string(LENGTH "$ENV{DESTDIR}" length)
  string(SUBSTRING "${installed}" 0 ${length} front)
  if(length GREATER 0 AND front STREQUAL "$ENV{DESTDIR}")
    string(SUBSTRING "${installed}" ${length} -1 installed)
  endif()
  get_filename_component(folder "${installed}" DIRECTORY)
  # A rule writing where the record does not look would leave its folder
  # behind: the install fails instead.
  list(FIND sweepora_install_folders "${folder}" listed)
  if(listed EQUAL -1)
    message(FATAL_ERROR "${installed} is installed in ${folder}, which cmake/install.cmake does not list")
  endif()
  list(APPEND files "${installed}")
endforeach()

set(made ${sweepora_made_folders})
if(EXISTS "${record}")
  file(STRINGS "${record}" earlier REGEX "^(file|folder) /")
  foreach(line IN LISTS earlier)
    if(line MATCHES "^file (/.*)$")
      list(APPEND files "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^folder (/.*)$")
      list(APPEND made "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES files)
list(REMOVE_DUPLICATES made)
# Deepest first: each folder is emptied before the one holding it.
list(SORT made COMPARE STRING ORDER DESCENDING)

set(text "")
foreach(file IN LISTS files)
  string(APPEND text "file ${file}\n")
endforeach()
foreach(folder IN LISTS made)
  string(APPEND text "folder ${folder}\n")
endforeach()
file(WRITE "${record}" "${text}")
file(CHMOD "${record}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
