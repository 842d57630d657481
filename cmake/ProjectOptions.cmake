# Two interface targets that every target of the project links PRIVATE:
# nuvik_warnings (the warning set) and nuvik_options (sanitizers, fuzzing).
add_library(nuvik_warnings INTERFACE)
target_compile_options(nuvik_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
# GCC 12 at -O3 reports -Wrestrict on std::string concatenation that cannot
# overlap (GCC bug 105651).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(nuvik_warnings INTERFACE -Wno-restrict)
endif()
if(NUVIK_WARNINGS_AS_ERRORS)
  target_compile_options(nuvik_warnings INTERFACE -Werror)
endif()

add_library(nuvik_options INTERFACE)
if(NUVIK_SANITIZE)
  target_compile_options(nuvik_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(nuvik_options INTERFACE -fsanitize=address,undefined)
endif()
if(NUVIK_BUILD_FUZZ)
  # Library code is instrumented for coverage; only the fuzz executables link libFuzzer's main.
  target_compile_options(nuvik_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(nuvik_options INTERFACE -fsanitize=address,undefined)
endif()

# nuvik_library(NAME DIR): a static library of every .cpp in DIR (not recursive),
# with the alias nuvik::NAME and includes written from the repository root.
function(nuvik_library name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  add_library(nuvik::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE nuvik_warnings nuvik_options)
endfunction()
