# Tests of the video service client and the commands that talk to it, against the stand-in.
if(NOT FERROWIND_SERVICE_READY)
  return()
endif()

kest_test(youtube_api_test
  SOURCES youtube_api_test.cpp standin_process.cpp
  LIBS ferrowind_app CURL::libcurl OpenSSL::Crypto)
target_compile_definitions(youtube_api_test PRIVATE KEST_PYTHON="${Python3_EXECUTABLE}")

kest_test(service_commands_test
  SOURCES service_commands_test.cpp standin_process.cpp program_run.cpp
  LIBS CURL::libcurl OpenSSL::Crypto SQLite::SQLite3)
target_compile_definitions(service_commands_test PRIVATE
  KEST_PYTHON="${Python3_EXECUTABLE}" FERROWIND_LOOPBACK="$<TARGET_FILE:ferrowind_loopback>")
add_dependencies(service_commands_test ferrowind_loopback)
