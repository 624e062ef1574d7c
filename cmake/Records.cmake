# Generated record modules: qzservice/schema/*.tsv -> C++ in ${CMAKE_BINARY_DIR}/generated.
# The list of generated sources depends on the schema (large modules are split over
# several files), so it is taken at configure time and the schema files are configure
# dependencies; the custom command regenerates on every schema or generator change.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KV_SCHEMA_DIR ${PROJECT_SOURCE_DIR}/qzservice/schema)
set(KV_GEN_SCRIPT ${PROJECT_SOURCE_DIR}/qzservice/gen/gen_records.py)
set(KV_GEN_DIR ${CMAKE_BINARY_DIR}/generated)

file(GLOB KV_SCHEMA_FILES CONFIGURE_DEPENDS ${KV_SCHEMA_DIR}/*.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KV_SCHEMA_FILES} ${KV_GEN_SCRIPT})

execute_process(
  COMMAND ${Python3_EXECUTABLE} ${KV_GEN_SCRIPT} --schema ${KV_SCHEMA_DIR} --out ${KV_GEN_DIR} --list
  OUTPUT_VARIABLE KV_GEN_SOURCES
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE KV_GEN_RESULT)
if(NOT KV_GEN_RESULT EQUAL 0)
  message(FATAL_ERROR "record generator failed on ${KV_SCHEMA_DIR}")
endif()

add_custom_command(
  OUTPUT ${KV_GEN_SOURCES} ${KV_GEN_DIR}/generated.stamp
  COMMAND ${Python3_EXECUTABLE} ${KV_GEN_SCRIPT} --schema ${KV_SCHEMA_DIR} --out ${KV_GEN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KV_GEN_DIR}/generated.stamp
  DEPENDS ${KV_SCHEMA_FILES} ${KV_GEN_SCRIPT}
  COMMENT "Generating record modules from qzservice/schema"
  VERBATIM)

# Generated units are constructors, copies, destructors and constant tables; optimising
# them costs most of their compile time and buys little. Sanitizer builds compile them
# at -O0 with line tables only (-g1: sanitizer reports keep function names and lines);
# other optimised builds at -O1. The sanitizer flags stay on them.
# -DKV_RECORDS_COMPILE_OPTIONS=... replaces these (e.g. "" for the build type's flags).
if(NOT DEFINED KV_RECORDS_COMPILE_OPTIONS)
  if(KV_SANITIZE)
    set(KV_RECORDS_COMPILE_OPTIONS -O0 -g1)
  else()
    set(KV_RECORDS_COMPILE_OPTIONS $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  endif()
endif()
set_source_files_properties(${KV_GEN_SOURCES} PROPERTIES COMPILE_OPTIONS "${KV_RECORDS_COMPILE_OPTIONS}")

# Hand-written behaviour that the schema points at (qzservice/records/; the schema
# folder holds tables only), and the generator's runtime.
file(GLOB KV_RECORD_HAND_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/qzservice/gen/*.cpp
  ${PROJECT_SOURCE_DIR}/qzservice/records/*.cpp)

target_sources(kv_objs PRIVATE ${KV_GEN_SOURCES} ${KV_RECORD_HAND_SOURCES})
target_include_directories(kv_usage INTERFACE ${KV_GEN_DIR})
