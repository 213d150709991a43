# The loopback stand-in of the video service checks itself; it needs only Python.
add_test(NAME standin_selftest
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/standin_selftest.py)
set_tests_properties(standin_selftest PROPERTIES
  ENVIRONMENT "KEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT 120)
