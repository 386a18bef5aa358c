# The test programs that need no database server, cross-compiled for Windows and run
# under wine (the project's CMAKE_CROSSCOMPILING_EMULATOR). One wine prefix serves
# them all and each run ends with every wine process of it, so they run one at a time.
find_package(Qt6 REQUIRED COMPONENTS Test)

function(corvella_wine_test name)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE corvella_dialog Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${CORVELLA_WINE_ENVIRONMENT}"
                                          RESOURCE_LOCK wine_prefix TIMEOUT 600)
endfunction()

corvella_wine_test(command_line_test)
corvella_wine_test(command_line_splitter_test)
