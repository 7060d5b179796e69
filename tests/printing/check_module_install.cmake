# Installs the program into a fresh prefix and checks that its print module lands
# where the installed program looks for it: MODULE_REL from the program's folder.
# Run with -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder> -DBINDIR=<bin folder>
# -DMODULE_REL=<path from it to the module's folder>.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
foreach(path "${BINDIR}/tabulino" "${BINDIR}/${MODULE_REL}/tabulino-cups.so")
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed where the program looks: ${path}\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
