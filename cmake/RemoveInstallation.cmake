# Removes what the last cmake --install from a build folder put (the uninstall target,
# cmake/InstallRemoval.cmake): every file of its install_manifest.txt, then each folder
# that installation made (install_folders.txt) once it is empty. Names every folder it
# leaves and why: there before the installation, or holding something else.
#
#   cmake -DMANIFEST=<build>/install_manifest.txt -DFOLDERS=<build>/install_folders.txt
#         -P RemoveInstallation.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to remove: ${MANIFEST} is missing. cmake --install writes it "
                      "into the build folder it installs from, and the removal deletes it.")
endif()
file(STRINGS "${MANIFEST}" files)
set(root "")
set(made "")
if(EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" made)
  list(POP_FRONT made root)
endif()

# The folders that hold the files, each up to the installation's root; the root and
# those above it only when the installation made them.
set(holding "")
foreach(file IN LISTS files)
  cmake_path(SET file NORMALIZE "${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    message(STATUS "Removed: ${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
  cmake_path(GET file PARENT_PATH folder)
  while(NOT folder IN_LIST holding)
    cmake_path(IS_PREFIX root "${folder}" NORMALIZE below_root)
    if(NOT (below_root AND NOT folder STREQUAL root) AND NOT folder IN_LIST made)
      break()
    endif()
    list(APPEND holding "${folder}")
    cmake_path(GET folder PARENT_PATH parent)
    if(parent STREQUAL folder) # the file system's root
      break()
    endif()
    set(folder "${parent}")
  endwhile()
endforeach()

# Deepest first, so that a folder's own subfolders are gone before it is looked at: a
# path sorts after its parent.
list(SORT holding ORDER DESCENDING)
set(left "")
foreach(folder IN LISTS holding)
  if(NOT IS_DIRECTORY "${folder}")
    continue()
  endif()
  # CMake's * takes names with a leading dot too.
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  if(NOT EXISTS "${FOLDERS}")
    list(APPEND left "Left: ${folder} (${FOLDERS} is missing: whether the installation made it is not known)")
  elseif(NOT folder IN_LIST made)
    list(APPEND left "Left: ${folder} (it was there before the installation)")
  elseif(entries)
    list(JOIN entries ", " names)
    list(APPEND left "Left: ${folder} (made by the installation, but it holds: ${names})")
  else()
    file(REMOVE_RECURSE "${folder}") # empty: nothing but the folder itself goes
    message(STATUS "Removed folder: ${folder}")
  endif()
endforeach()

list(REVERSE left)
foreach(line IN LISTS left)
  message(STATUS "${line}")
endforeach()
file(REMOVE "${MANIFEST}" "${FOLDERS}")
