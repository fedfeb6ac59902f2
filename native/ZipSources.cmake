# The portable sources of the package reader and extraction, for host builds (the benchmark's
# native extractor in native/, the fuzz target in fuzz/): plain C++ on zlib, util's file layer with
# its POSIX branch, and the host's own thread-name helper in place of the engine's Windows one.
set(ZIP_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/core/FileByteSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/core/ZipStreamReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/core/ZipTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/core/ZipEntryPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/core/ZipUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/exceptions/Failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/CivilDate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/ConsoleLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/FileReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/FileTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/FileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/Folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/Instant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/Interruption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/IOFailure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/LocalZone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/NativeFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/PathContainment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/atualizador/util/Paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadName.cpp)
