# Installs the desktop component into a fresh prefix and checks that every file lands
# at its XDG place. Run with -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder>
# -DDATADIR=<CMAKE_INSTALL_DATADIR>.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component desktop
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(expected
  ${DATADIR}/applications/org.example.Tabulino.desktop
  ${DATADIR}/metainfo/org.example.Tabulino.metainfo.xml)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/org.example.Tabulino.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}\n${output}")
  endif()
endforeach()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files differ:\n  got ${installed}\n  expected ${expected}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
