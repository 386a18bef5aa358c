# Installation (cmake --install) and the Debian package (cpack, scripts/package.sh).
include(GNUInstallDirs)

# Folders made by the installation are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS Corvella RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES sql/tabx.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella)

if(NOT UNIX)
  return()
endif()

# A stripped installation (cmake --install --strip, the package) also drops the
# compiler's version notes, as Debian's own strip does.
if(CMAKE_OBJCOPY)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:Corvella>\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
endif()

# Manual pages are installed compressed; -n keeps the file the same from build to build.
find_program(CORVELLA_GZIP gzip REQUIRED)
set(manual ${PROJECT_BINARY_DIR}/Corvella.1.gz)
add_custom_command(OUTPUT ${manual}
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/Corvella.1 ${PROJECT_BINARY_DIR}
                   COMMAND ${CORVELLA_GZIP} -9nf ${PROJECT_BINARY_DIR}/Corvella.1
                   DEPENDS docs/Corvella.1
                   COMMENT "Compressing the manual page"
                   VERBATIM)
add_custom_target(corvella_manual ALL DEPENDS ${manual})
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The manual page's header names the version it describes.
file(STRINGS docs/Corvella.1 manual_header REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT manual_header MATCHES "\"Corvella ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "docs/Corvella.1: its .TH line names no \"Corvella ${PROJECT_VERSION}\": ${manual_header}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS docs/Corvella.1)

# The icon in the hicolor theme, where desktops and menus look for it by the name
# corvella: each fixed size rendered from the drawing, and the drawing itself.
corvella_icon_images(hicolor_images "${PROJECT_BINARY_DIR}/hicolor" ${CORVELLA_HICOLOR_ICON_SIZES})
add_custom_target(corvella_hicolor_icons ALL DEPENDS ${hicolor_images})
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size image IN ZIP_LISTS CORVELLA_HICOLOR_ICON_SIZES hicolor_images)
  install(FILES ${image} DESTINATION ${hicolor}/${size}x${size}/apps RENAME corvella.png)
endforeach()
install(FILES ${CORVELLA_ICON_SVG} DESTINATION ${hicolor}/scalable/apps)
# The desktop entry that names the icon and the window's class, so that a dock or task
# switcher shows the icon; NoDisplay keeps it out of menus, since only a host starts
# the program.
install(FILES packaging/corvella.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CORVELLA_PACKAGE_CONTACT "Corvella maintainers <corvella@example.org>"
    CACHE STRING "The package's Maintainer field: who answers for it at the installation")
set(CPACK_PACKAGE_CONTACT ${CORVELLA_PACKAGE_CONTACT})

# The package is its own upstream (a native package), so its changelog is changelog.gz,
# made from CHANGELOG.md.
set(documents ${CMAKE_INSTALL_DATADIR}/doc/corvella)
include(cmake/DebianChangelog.cmake)
corvella_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/changelog corvella
                          "${CPACK_PACKAGE_CONTACT}" ${PROJECT_VERSION})
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${CORVELLA_GZIP} -9nkf ${PROJECT_BINARY_DIR}/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/changelog
                   VERBATIM)
add_custom_target(corvella_changelog ALL DEPENDS ${changelog})
install(FILES packaging/copyright ${changelog} THIRD-PARTY-NOTICES DESTINATION ${documents})
# Whatever builds the program builds what is installed beside it, so that
# cmake --install works from a build of the program alone (scripts/demo.sh).
add_dependencies(Corvella corvella_manual corvella_changelog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvella)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the twelve global settings of a Firebird table TABX")
# Lines of at most 80 characters, as the control file's description wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A host application starts Corvella with one argument naming a user code,\n"
       "a Firebird server, a database alias, a user and a password. It shows the\n"
       "global settings of the shared table TABX on a three-tab dialog and writes\n"
       "them back when the operator saves them.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Qt libraries come from the shared-library scan. The Firebird client is opened
# by name at run time and Qt loads its X11 platform plugin the same way, so no scan
# finds either; nor Qt's Italian texts, a file the program reads when it starts.
# Segoe UI, which the dialog asks for, is mapped to Cantarell.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-cantarell)
include(CPack)
