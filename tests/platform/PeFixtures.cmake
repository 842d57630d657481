# PE files with version resources for the version tests, made at build time
# from the .rc sources in tests/data/pe/ with the MinGW-w64 binutils
# (binutils-mingw-w64): windres compiles each script to a COFF object and ld
# links that object alone into a resource-only DLL or EXE, 32- and 64-bit.
# windres runs the C preprocessor; the host compiler serves, as the scripts
# include no headers.
find_program(NUVIK_WINDRES_32 i686-w64-mingw32-windres REQUIRED)
find_program(NUVIK_LD_32 i686-w64-mingw32-ld REQUIRED)
find_program(NUVIK_WINDRES_64 x86_64-w64-mingw32-windres REQUIRED)
find_program(NUVIK_LD_64 x86_64-w64-mingw32-ld REQUIRED)

set(NUVIK_PE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../data/pe)
set(NUVIK_PE_FIXTURE_DIR ${CMAKE_CURRENT_BINARY_DIR}/pe)

# nuvik_pe_fixture(STEM BITS KIND): pe/<STEM><BITS>.<KIND> from <STEM>.rc,
# BITS 32 or 64, KIND dll or exe.
function(nuvik_pe_fixture stem bits kind)
  set(object ${NUVIK_PE_FIXTURE_DIR}/${stem}${bits}.o)
  set(output ${NUVIK_PE_FIXTURE_DIR}/${stem}${bits}.${kind})
  if(kind STREQUAL "dll")
    set(link_kind -shared)
  else()
    set(link_kind --subsystem windows)
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NUVIK_PE_FIXTURE_DIR}
    COMMAND ${NUVIK_WINDRES_${bits}}
      --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E
      --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
      -O coff -i ${NUVIK_PE_SOURCE_DIR}/${stem}.rc -o ${object}
    COMMAND ${NUVIK_LD_${bits}} ${link_kind} -e 0 --no-insert-timestamp -s
      -o ${output} ${object}
    DEPENDS ${NUVIK_PE_SOURCE_DIR}/${stem}.rc
    COMMENT "Linking PE fixture ${stem}${bits}.${kind}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY NUVIK_PE_FIXTURES ${output})
endfunction()

foreach(bits 32 64)
  nuvik_pe_fixture(version ${bits} dll)
  nuvik_pe_fixture(allbits ${bits} exe)
  nuvik_pe_fixture(named ${bits} dll)
  nuvik_pe_fixture(noversion ${bits} dll)
  nuvik_pe_fixture(languages ${bits} dll)
  nuvik_pe_fixture(neutral ${bits} dll)
  nuvik_pe_fixture(otherid ${bits} dll)
endforeach()

get_property(pe_fixtures GLOBAL PROPERTY NUVIK_PE_FIXTURES)
add_custom_target(pe_fixtures DEPENDS ${pe_fixtures})
add_dependencies(platform_tests pe_fixtures)
target_compile_definitions(platform_tests PRIVATE
  NUVIK_PE_FIXTURE_DIR="${NUVIK_PE_FIXTURE_DIR}")
