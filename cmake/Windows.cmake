# The Windows build: cross-compiled with mingw-w64 by scripts/windows/build.sh and
# tested under wine, or built on Windows itself (docs/windows.md).

# ibase.h (cmake/FirebirdHeader.cmake) is plain C with its own _WIN64 branches, so a
# Linux machine's copy serves the cross build too; it is copied alone so that no other
# host header leaks in. On Windows, point CORVELLA_HOST_IBASE_H at the Firebird
# installation's include\ibase.h.
set(CORVELLA_FIREBIRD_INCLUDE_DIR "${PROJECT_BINARY_DIR}/firebird-include")
configure_file("${CORVELLA_HOST_IBASE_H}" "${CORVELLA_FIREBIRD_INCLUDE_DIR}/ibase.h" COPYONLY)

# Who publishes Corvella on Windows: the version resource's CompanyName and
# LegalCopyright, and the publisher that "Programs and Features" shows for the MSI
# package. Placeholders, like the Debian package's maintainer, for the owners to set.
set(CORVELLA_PUBLISHER "Corvella maintainers"
    CACHE STRING "The publisher of the Windows program and its MSI package (CompanyName, Manufacturer)")
set(CORVELLA_COPYRIGHT "Copyright 2026 the Corvella developers"
    CACHE STRING "The LegalCopyright of the Windows program's version resource")

# What scripts/windows/build.sh needs to build the MSI package, one a line: the
# version, the publisher and the package's file name.
set(CORVELLA_MSI_NAME "Corvella-${PROJECT_VERSION}-x64.msi")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/windows-package.txt"
     CONTENT "${PROJECT_VERSION}\n${CORVELLA_PUBLISHER}\n${CORVELLA_MSI_NAME}\n")

if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# Test programs run under wine through this wrapper, which starts and stops wine (and
# a private X server) itself, in a prefix of the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/windows/wine-run.sh")

# What the wrapper needs to know: the prefix, and the folders of the DLLs and plugins
# that the test programs load (Qt's and the mingw runtime's), as Unix paths.
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE CORVELLA_LIBSTDCXX_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE CORVELLA_WINPTHREAD_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(CORVELLA_GCC_RUNTIME_DIR "${CORVELLA_LIBSTDCXX_DLL}" DIRECTORY)
get_filename_component(CORVELLA_PTHREAD_RUNTIME_DIR "${CORVELLA_WINPTHREAD_DLL}" DIRECTORY)
set(CORVELLA_WINE_ENVIRONMENT
    "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix"
    "CORVELLA_WINE_DLL_DIRS=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}:${CORVELLA_GCC_RUNTIME_DIR}:${CORVELLA_PTHREAD_RUNTIME_DIR}"
    "CORVELLA_WINE_QT_PLUGINS=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
