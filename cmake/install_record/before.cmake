# Run by `cmake --install` before its first rule: notes which of the
# install's folders (sweepora_install_folders), and of the folders above
# them, do not exist yet, so that after.cmake can record them as made by
# this install.
set(sweepora_made_folders "")
foreach(folder IN LISTS sweepora_install_folders)
  while(NOT folder STREQUAL "/" AND NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}")
    list(APPEND sweepora_made_folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES sweepora_made_folders)
