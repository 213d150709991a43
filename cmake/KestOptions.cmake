# Compiler flags shared by every target of the project.
add_library(kest_options INTERFACE)
target_compile_options(kest_options INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wshadow
  -Werror=format-security -Wformat=2)
if(KEST_WERROR)
  target_compile_options(kest_options INTERFACE -Werror)
endif()
target_include_directories(kest_options INTERFACE ${PROJECT_SOURCE_DIR})

if(KEST_SANITIZE OR KEST_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KEST_FUZZ)
  # Instrument everything for coverage; the fuzz targets add the libFuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
