# Tests run under Wine in a prefix of the build's own, with a persistent wineserver and a private
# Xvfb started by a CTest fixture (scripts/wine-env).
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
find_program(WINE_EXECUTABLE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(WINE_EXECUTABLE NAMES wine64 wine REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
# Wine runs the test executables; wine-run gives them the build's own prefix. Set here, before any
# test target, so that a build without the tests knows nothing of Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run CACHE FILEPATH "" FORCE)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Test programs start the sample update server through Wine, which runs a Linux program only from
# the real ELF file: neither a symbolic link nor a wrapper script (a pyenv shim) works there.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE ATUALIZADOR_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(REAL_PATH ${ATUALIZADOR_PYTHON} ATUALIZADOR_PYTHON)

set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_test(NAME wine_env_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-env start ${WINE_PREFIX})
add_test(NAME wine_env_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-env stop ${WINE_PREFIX})
set_tests_properties(wine_env_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
set_tests_properties(wine_env_stop PROPERTIES FIXTURES_CLEANUP wine)

# The layer targets that files include ("atualizador/<layer>/...", and "atualizador/Principal.h"
# for the entry's): tests link what they use. A change to one of the files configures the build
# again, so that the list follows its includes.
function(atualizador_layers_included out)
  set(used "")
  foreach(file ${ARGN})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"atualizador/")
    foreach(line ${includes})
      if(line MATCHES "\"atualizador/([a-z]+)/")
        list(APPEND used atualizador_${CMAKE_MATCH_1})
      elseif(line MATCHES "\"atualizador/Principal\\.h\"")
        list(APPEND used atualizador_app)
      endif()
    endforeach()
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  list(REMOVE_DUPLICATES used)
  set(${out} ${used} PARENT_SCOPE)
endfunction()

# One test executable per test file (tests/<folder>/<name>_test.cpp), with tests/support shared.
# Each executable is one CTest test: discovering the cases would run Wine before the fixture has
# warmed the prefix.
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS tests/support/*.cpp)
file(GLOB TEST_SUPPORT_HEADERS CONFIGURE_DEPENDS tests/support/*.h)
add_library(test_support STATIC ${TEST_SUPPORT_SOURCES})
atualizador_layers_included(support_interface ${TEST_SUPPORT_HEADERS})
atualizador_layers_included(support_private ${TEST_SUPPORT_SOURCES})
target_link_libraries(test_support PUBLIC ${support_interface} GTest::gtest GTest::gmock
  PRIVATE ${support_private} ws2_32 crypt32 project_warnings)
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(test_support PUBLIC
  ATUALIZADOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ATUALIZADOR_BINARY_DIR="${CMAKE_BINARY_DIR}"
  ATUALIZADOR_PYTHON="${ATUALIZADOR_PYTHON}")

# Small Windows programs that the tests start: a stand-in ERP, the window driver of the
# end-to-end tests.
file(GLOB TEST_HELPER_SOURCES CONFIGURE_DEPENDS tests/helpers/*.cpp)
set(TEST_HELPERS "")
foreach(source ${TEST_HELPER_SOURCES})
  get_filename_component(stem ${source} NAME_WE)
  add_executable(helper_${stem} WIN32 ${source})
  atualizador_layers_included(layers ${source})
  target_link_libraries(helper_${stem} PRIVATE ${layers} test_support project_warnings)
  target_link_options(helper_${stem} PRIVATE -municode)
  set_target_properties(helper_${stem} PROPERTIES OUTPUT_NAME ${stem} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/helpers)
  list(APPEND TEST_HELPERS helper_${stem})
endforeach()
target_compile_definitions(test_support PUBLIC ATUALIZADOR_HELPERS_DIR="${CMAKE_BINARY_DIR}/tests/helpers")

# The GUI-latency benchmark's program (bench/gui-latency runs it; not a test).
add_executable(gui_latency WIN32 bench/gui_latency.cpp $<TARGET_OBJECTS:atualizador_resources>)
target_link_libraries(gui_latency PRIVATE atualizador_app atualizador_views atualizador_remote project_warnings)
target_link_options(gui_latency PRIVATE -municode)
set_target_properties(gui_latency PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-work)
foreach(folder app core remote util exceptions views e2e)
  if(folder STREQUAL "app")
    file(GLOB sources CONFIGURE_DEPENDS tests/*_test.cpp)  # the entry, at the root of the namespace
  else()
    file(GLOB sources CONFIGURE_DEPENDS tests/${folder}/*_test.cpp)
  endif()
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    set(target ${folder}_${stem})
    add_executable(${target} ${source} $<TARGET_OBJECTS:atualizador_resources>)
    atualizador_layers_included(layers ${source})
    target_link_libraries(${target} PRIVATE ${layers} test_support GTest::gtest_main project_warnings)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(folder STREQUAL "e2e")
      add_dependencies(${target} atualizador)
    endif()
    if(TEST_HELPERS)
      add_dependencies(${target} ${TEST_HELPERS})
    endif()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/test-work)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
    # Window tests find windows by title on the one shared display: never two at once.
    if(folder STREQUAL "views" OR folder STREQUAL "e2e")
      set_tests_properties(${target} PROPERTIES RESOURCE_LOCK display)
    endif()
  endforeach()
endforeach()
include(cmake/ZipFixtures.cmake)
