# tarvel_flatbuffer_schema(<library> <schema.fbs path relative to the source root>)
#
# Compiles one of our own FlatBuffers schemas with flatc at build time into
# <build>/generated/<schema folder>/<name>_generated.h, which the library and
# everything that links it include as "<schema folder>/<name>_generated.h".
if(TARGET flatbuffers::flatc)
  set(TARVEL_FLATC $<TARGET_FILE:flatbuffers::flatc>)
else()
  find_program(TARVEL_FLATC flatc REQUIRED)
endif()

function(tarvel_flatbuffer_schema lib schema)
  if(NOT TARGET ${lib})
    return()
  endif()
  get_filename_component(name "${schema}" NAME_WE)
  get_filename_component(folder "${schema}" DIRECTORY)
  set(outdir "${CMAKE_BINARY_DIR}/generated/${folder}")
  set(header "${outdir}/${name}_generated.h")
  add_custom_command(
    OUTPUT "${header}"
    COMMAND ${TARVEL_FLATC} --cpp -o "${outdir}" "${CMAKE_SOURCE_DIR}/${schema}"
    DEPENDS "${CMAKE_SOURCE_DIR}/${schema}"
    COMMENT "Compiling the schema ${schema}"
    VERBATIM)
  target_sources(${lib} PRIVATE "${header}")
  target_include_directories(${lib} PUBLIC "${CMAKE_BINARY_DIR}/generated")
endfunction()
