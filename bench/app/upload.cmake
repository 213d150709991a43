# Uploads through the loopback test build against curl, into the same stand-in.
if(NOT TARGET ferrowind_loopback)
  return()
endif()
kest_bench(upload_bench
  SOURCES upload_bench.cpp ${PROJECT_SOURCE_DIR}/tests/app/standin_process.cpp
          ${PROJECT_SOURCE_DIR}/tests/app/program_run.cpp
  LIBS CURL::libcurl OpenSSL::Crypto)
target_include_directories(upload_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/app)
target_compile_definitions(upload_bench PRIVATE
  KEST_PYTHON="${Python3_EXECUTABLE}" KEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KEST_BINARY_DIR="${PROJECT_BINARY_DIR}" FERROWIND_LOOPBACK="$<TARGET_FILE:ferrowind_loopback>")
add_dependencies(upload_bench ferrowind_loopback)
