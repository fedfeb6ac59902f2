# ZIP packages made by real tools (Python's zipfile, Info-ZIP zip, bsdtar) for the reader and
# extraction tests, made on the Linux side at build time: build/zip-fixtures.
find_program(ZIP_TOOL zip REQUIRED)
find_program(BSDTAR_TOOL bsdtar REQUIRED)
set(ZIP_FIXTURES_DIR ${CMAKE_BINARY_DIR}/zip-fixtures)
add_custom_command(OUTPUT ${ZIP_FIXTURES_DIR}/stamp
  COMMAND ${Python3_EXECUTABLE}
          ${CMAKE_SOURCE_DIR}/tests/core/zip_fixtures.py ${ZIP_FIXTURES_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/zip_fixtures.py
  COMMENT "Making the ZIP test packages")
add_custom_target(zip_fixtures ALL DEPENDS ${ZIP_FIXTURES_DIR}/stamp)

foreach(test core_ZipStreamReader_test core_ZipUtil_test core_UpdateServiceEtapa2_test)
  if(TARGET ${test})
    add_dependencies(${test} zip_fixtures)
  endif()
endforeach()
# DOS times are local times: these tests read them in a zone of their own. Wine takes the zone of
# each process from TZ.
foreach(test core_ZipStreamReader_test core_ZipUtil_test)
  if(TARGET ${test})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "TZ=America/Sao_Paulo")
  endif()
endforeach()
