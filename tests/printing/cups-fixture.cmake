# The private CUPS server of the test suite (scripts/cups-server.sh), one per build
# tree, in a folder under /tmp that the server's lp user can reach.
# A test that prints through it calls tabulino_use_cups(<test>...): CTest starts
# the server before the first such test (fixture "cups"), stops it after the last,
# runs them one at a time (they change the server's queue) and gives them:
#   CUPS_SERVER           the server's socket, so libcups and lp* use it
#   TABULINO_CAPTURE_DIR  where each accepted job lands, as the file "job-<id>"
#   TABULINO_CUPS_QUEUE   the default queue's name
#   TABULINO_CUPS_DIR, TABULINO_CUPS_SCRIPT  to stop or restart the server
get_filename_component(_tabulino_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
string(MD5 _tabulino_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_tabulino_build_hash}" 0 10 _tabulino_build_hash)
set(TABULINO_CUPS_DIR "/tmp/tabulino-cups-${_tabulino_build_hash}")
set(TABULINO_CUPS_SCRIPT "${_tabulino_root}/scripts/cups-server.sh")
set(TABULINO_CUPS_ENV
  "TABULINO_CUPS_DIR=${TABULINO_CUPS_DIR}"
  "TABULINO_CUPS_SCRIPT=${TABULINO_CUPS_SCRIPT}"
  "CUPS_SERVER=${TABULINO_CUPS_DIR}/cups.sock"
  "TABULINO_CAPTURE_DIR=${TABULINO_CUPS_DIR}/out"
  "TABULINO_CUPS_QUEUE=tabulino-test")

function(tabulino_use_cups)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${TABULINO_CUPS_ENV})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED cups)
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK cups)
  endforeach()
endfunction()
