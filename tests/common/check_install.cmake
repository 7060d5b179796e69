# Installs a build tree into a fresh prefix and checks that the expected files land
# there. Run with
#   -DBUILD_DIR=<build tree> -DPREFIX=<scratch folder> [-DCOMPONENT=<component>]
#   "-DEXPECTED=<path>;<path>..." [-DEXACT=ON] -P check_install.cmake
# The paths are relative to the prefix. With EXACT, nothing else may be installed.
foreach(var BUILD_DIR PREFIX EXPECTED)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()

set(component_args "")
if(DEFINED COMPONENT AND NOT COMPONENT STREQUAL "")
  set(component_args --component "${COMPONENT}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${component_args}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

# Normalised, so that paths such as bin/../lib/x compare with what was installed.
set(expected "")
foreach(path IN LISTS EXPECTED)
  cmake_path(NORMAL_PATH path)
  list(APPEND expected "${path}")
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}\n${output}")
  endif()
endforeach()

if(EXACT)
  file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
  list(SORT installed)
  list(SORT expected)
  if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed files differ:\n  got ${installed}\n  expected ${expected}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
