# The test programs that need no database server, built for Windows; cross-compiled,
# they run under wine (the project's CMAKE_CROSSCOMPILING_EMULATOR). One wine prefix
# serves them all and each run ends with every wine process of it, so they run one
# at a time.
find_package(Qt6 REQUIRED COMPONENTS Test)

function(corvella_wine_test name library)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${library} Qt6::Test corvella_warnings corvella_sanitizers)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}) # support/ headers that need no server
  add_test(NAME ${name} COMMAND ${name})
  # Without a console Qt Test on Windows would write its results to the debugger only.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FORCE_STDERR_LOGGING=1;${CORVELLA_WINE_ENVIRONMENT}"
    RESOURCE_LOCK wine_prefix TIMEOUT 600)
endfunction()

corvella_wine_test(command_line_test corvella_commandline)
corvella_wine_test(command_line_splitter_test corvella_commandline)
corvella_wine_test(control_values_test corvella_dialog)
corvella_wine_test(code_page_test corvella_ibx)
corvella_wine_test(windows_code_page_test corvella_ibx)
corvella_wine_test(windows_search_path_test corvella_ibx)
corvella_wine_test(window_icon_test corvella_dialog)
list(JOIN CORVELLA_WINDOWS_ICON_SIZES "," window_icon_sizes)
target_compile_definitions(window_icon_test PRIVATE CORVELLA_WINDOW_ICON_SIZES="${window_icon_sizes}"
                                                    CORVELLA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# Plain Win32 helpers of the end-to-end test, linked statically so that they need no
# DLL of their own: one starts a program with an exact command line, the other reads
# a process's command line from its memory as Windows' own tools do.
foreach(helper raw_launch command_line_of)
  add_executable(${helper} wine/${helper}.cpp)
  target_link_libraries(${helper} PRIVATE corvella_warnings)
  target_link_options(${helper} PRIVATE -static)
  set_target_properties(${helper} PROPERTIES AUTOMOC OFF)
endforeach()
target_link_libraries(command_line_of PRIVATE ntdll)

# The icon and the application manifest read back from the built Corvella.exe, against
# the .ico and the pictures the build made for it (app/CMakeLists.txt).
add_test(NAME corvella_exe_resources
         COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/wine/exe_resources_test.py" "$<TARGET_FILE:Corvella>"
                 "$<TARGET_FILE_DIR:Corvella>/corvella.ico" "$<TARGET_FILE_DIR:Corvella>/icons" "${window_icon_sizes}")

# Stand-in client libraries named gds32.dll, one folder for each kind, that the
# loader's cases put where a host or an installation might: every function (planted
# in the current folder), only the InterBase API, everything but fb_cancel_operation.
# Their exports forward to the real fbclient.dll; they mark their loading and freeing.
foreach(kind complete interbase without-cancel)
  set(target test_client_${kind})
  add_library(${target} SHARED wine/clients/MarkingClient.cpp wine/clients/${kind}.def)
  target_link_libraries(${target} PRIVATE corvella_warnings)
  target_link_options(${target} PRIVATE -static)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF PREFIX "" OUTPUT_NAME gds32
                                             RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test-clients/${kind}
                                             ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test-clients/${kind}/lib)
endforeach()

# The real Corvella.exe from the folder that ships (scripts/windows/build.sh lays it
# out and names it here), under wine on a private Xvfb; only the prefix is shared.
set(CORVELLA_WINDOWS_DIST "" CACHE PATH "The laid-out Corvella folder the wine end-to-end test runs")
if(CORVELLA_WINDOWS_DIST)
  add_test(NAME corvella_wine_e2e
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/e2e/corvella_wine_e2e.sh" "${CORVELLA_WINDOWS_DIST}"
                   "$<TARGET_FILE:raw_launch>" "$<TARGET_FILE:command_line_of>"
                   "${CMAKE_CURRENT_BINARY_DIR}/test-clients")
  set_tests_properties(corvella_wine_e2e PROPERTIES ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix"
                                                    RESOURCE_LOCK wine_prefix TIMEOUT 600)
endif()

# The MSI package that scripts/windows/build.sh builds beside the zip, installed,
# upgraded and removed with msiexec in a wine prefix of its own; the installed
# program runs against a private Firebird server on Linux.
set(CORVELLA_WINDOWS_PACKAGES "" CACHE PATH "The folder where scripts/windows/build.sh puts the zip and the MSI package")
if(CORVELLA_WINDOWS_DIST AND CORVELLA_WINDOWS_PACKAGES)
  add_test(NAME corvella_msi_test
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/e2e/corvella_msi_test.sh"
                   "${CORVELLA_WINDOWS_PACKAGES}/${CORVELLA_MSI_NAME}" "${CORVELLA_WINDOWS_DIST}"
                   "${PROJECT_VERSION}" "${CORVELLA_PUBLISHER}" "${CORVELLA_COPYRIGHT}" "$<TARGET_FILE:raw_launch>")
  set_tests_properties(corvella_msi_test PROPERTIES ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix-msi"
                                                    TIMEOUT 900)
  # The zip beside it (its name is scripts/windows/build.sh's): the folder whole, and
  # the licences and notices of everything in it.
  add_test(NAME windows_zip_test
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/package/windows_zip_test.sh"
                   "${CORVELLA_WINDOWS_PACKAGES}/Corvella-windows-x86_64.zip" "${CORVELLA_WINDOWS_DIST}")
  # A copy of the folder and the package signed with throwaway certificates
  # (scripts/windows/sign.sh) and verified with osslsigncode.
  add_test(NAME corvella_signing_test
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/signing/signing_test.sh" "${CORVELLA_WINDOWS_DIST}"
                   "${CORVELLA_WINDOWS_PACKAGES}/${CORVELLA_MSI_NAME}" "${PROJECT_SOURCE_DIR}")
  set_tests_properties(corvella_signing_test PROPERTIES TIMEOUT 600)
endif()
