# Taking away what cmake --install put: "cmake --build <build> --target uninstall"
# removes the files of the last installation from this build folder
# (install_manifest.txt) and the folders that installation made, once they are empty.
# A folder that was there before is left, as is one that holds something else; the
# removal names each one it leaves (cmake/RemoveInstallation.cmake).
#
# Which folders an installation made is known only before it puts its first file, so
# this is included before the first install() rule: each destination folder of the
# rules, and its parents, that do not exist yet are written to install_folders.txt.
# Only those that hold an installed file count at the removal, so listing a folder
# here that a platform's rules do not use is harmless; one missing from the list is
# left by the removal (tests/cmake/install_removal_test.sh catches that).
include(GNUInstallDirs)

set(CORVELLA_INSTALL_DESTINATIONS
    ${CMAKE_INSTALL_BINDIR}
    ${CMAKE_INSTALL_DATADIR}/corvella
    ${CMAKE_INSTALL_DATADIR}/doc/corvella
    ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATADIR}/applications
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS CORVELLA_HICOLOR_ICON_SIZES)
  list(APPEND CORVELLA_INSTALL_DESTINATIONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CORVELLA_INSTALL_MANIFEST "${PROJECT_BINARY_DIR}/install_manifest.txt")
set(CORVELLA_INSTALL_FOLDERS "${PROJECT_BINARY_DIR}/install_folders.txt")

install(CODE "set(corvella_destinations [[${CORVELLA_INSTALL_DESTINATIONS}]])
              set(corvella_record [[${CORVELLA_INSTALL_FOLDERS}]])")
install(CODE [[
  # The record's first line is the installation's root, the folders follow. Installed
  # again into the same root, the folders made the first time and still there stay
  # in the record: this time they exist already, but they are still the install's.
  cmake_path(SET corvella_root NORMALIZE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "(.)/+$" "\\1" corvella_root "${corvella_root}")
  set(corvella_made "")
  if(EXISTS "${corvella_record}")
    file(STRINGS "${corvella_record}" corvella_lines)
    list(POP_FRONT corvella_lines corvella_recorded_root)
    if(corvella_recorded_root STREQUAL corvella_root)
      foreach(corvella_folder IN LISTS corvella_lines)
        if(IS_DIRECTORY "${corvella_folder}")
          list(APPEND corvella_made "${corvella_folder}")
        endif()
      endforeach()
    endif()
  endif()
  foreach(corvella_destination IN LISTS corvella_destinations)
    cmake_path(APPEND corvella_root "${corvella_destination}" OUTPUT_VARIABLE corvella_folder)
    while(NOT EXISTS "${corvella_folder}")
      list(APPEND corvella_made "${corvella_folder}")
      cmake_path(GET corvella_folder PARENT_PATH corvella_folder)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES corvella_made)
  list(PREPEND corvella_made "${corvella_root}")
  list(JOIN corvella_made "\n" corvella_lines)
  file(WRITE "${corvella_record}" "${corvella_lines}\n")
]])

add_custom_target(uninstall
                  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CORVELLA_INSTALL_MANIFEST}
                          -DFOLDERS=${CORVELLA_INSTALL_FOLDERS} -P ${PROJECT_SOURCE_DIR}/cmake/RemoveInstallation.cmake
                  COMMENT "Removing what cmake --install put"
                  VERBATIM)
