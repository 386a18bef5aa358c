# ibase.h, the InterBase C API's header: all the build needs of a Firebird
# installation, since the client library is loaded at run time. Sets
# CORVELLA_HOST_IBASE_H, or stops the configure naming the package that brings it.
if(WIN32)
  # The cross build takes the build machine's copy (cmake/Windows.cmake copies it
  # alone); on Windows itself, CORVELLA_HOST_IBASE_H names the installation's.
  find_file(CORVELLA_HOST_IBASE_H ibase.h PATHS /usr/include /usr/include/firebird NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH DOC "ibase.h of a Firebird installation")
else()
  find_file(CORVELLA_HOST_IBASE_H ibase.h PATH_SUFFIXES firebird DOC "ibase.h of a Firebird installation")
endif()
if(NOT CORVELLA_HOST_IBASE_H)
  message(FATAL_ERROR "ibase.h, the Firebird client's C header, was not found. On Debian it comes with "
                      "the package firebird-dev (as root: apt-get install firebird-dev; "
                      "scripts/install-deps.sh installs it). Elsewhere, set CORVELLA_HOST_IBASE_H to "
                      "the include/ibase.h of a Firebird installation.")
endif()
get_filename_component(CORVELLA_HOST_IBASE_DIR "${CORVELLA_HOST_IBASE_H}" DIRECTORY)
