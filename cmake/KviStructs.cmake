# Generated public structs and converters: kvi/schema/KvStructs*.tsv -> C++ in
# ${CMAKE_BINARY_DIR}/generated/kvi. The list of generated units (one per table file) is
# taken at configure time; the tables, the record schema (every converter's record class
# and members must exist in it) and the script are configure dependencies.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KVI_SCHEMA_DIR ${PROJECT_SOURCE_DIR}/kvi/schema)
set(KVI_GEN_SCRIPT ${PROJECT_SOURCE_DIR}/kvi/gen/gen_structs.py)
set(KVI_RECORD_SCHEMA_DIR ${PROJECT_SOURCE_DIR}/qzservice/schema)
set(KVI_GEN_DIR ${CMAKE_BINARY_DIR}/generated)

file(GLOB KVI_TABLE_FILES CONFIGURE_DEPENDS ${KVI_SCHEMA_DIR}/KvStructs*.tsv)
file(GLOB KVI_RECORD_SCHEMA_FILES CONFIGURE_DEPENDS ${KVI_RECORD_SCHEMA_DIR}/*.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${KVI_TABLE_FILES} ${KVI_RECORD_SCHEMA_FILES} ${KVI_GEN_SCRIPT})

execute_process(
  COMMAND ${Python3_EXECUTABLE} ${KVI_GEN_SCRIPT} --schema ${KVI_SCHEMA_DIR}
          --records ${KVI_RECORD_SCHEMA_DIR} --out ${KVI_GEN_DIR} --list
  OUTPUT_VARIABLE KVI_GEN_SOURCES
  ERROR_VARIABLE KVI_GEN_WARNINGS
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE KVI_GEN_RESULT)
if(NOT KVI_GEN_RESULT EQUAL 0)
  message(FATAL_ERROR "public struct generator failed on ${KVI_SCHEMA_DIR}:\n${KVI_GEN_WARNINGS}")
endif()
if(KVI_GEN_WARNINGS)
  message(WARNING "${KVI_GEN_WARNINGS}")
endif()

set(KVI_GEN_HEADERS ${KVI_GEN_DIR}/kvi/KvStructs.h ${KVI_GEN_DIR}/kvi/Translator.h)
add_custom_command(
  OUTPUT ${KVI_GEN_SOURCES} ${KVI_GEN_HEADERS} ${KVI_GEN_DIR}/kvi/generated.stamp
  COMMAND ${Python3_EXECUTABLE} ${KVI_GEN_SCRIPT} --schema ${KVI_SCHEMA_DIR}
          --records ${KVI_RECORD_SCHEMA_DIR} --out ${KVI_GEN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KVI_GEN_DIR}/kvi/generated.stamp
  DEPENDS ${KVI_TABLE_FILES} ${KVI_RECORD_SCHEMA_FILES} ${KVI_GEN_SCRIPT}
  COMMENT "Generating public structs and converters from kvi/schema"
  VERBATIM)

# Converters are one statement per member; like the record units they gain little
# from optimisation.
if(DEFINED KV_RECORDS_COMPILE_OPTIONS)
  set_source_files_properties(${KVI_GEN_SOURCES} PROPERTIES COMPILE_OPTIONS "${KV_RECORDS_COMPILE_OPTIONS}")
endif()

target_sources(kv_objs PRIVATE ${KVI_GEN_SOURCES} ${KVI_GEN_HEADERS})
target_include_directories(kv_usage INTERFACE ${KVI_GEN_DIR})

# The public headers alone, in a folder of their own, so a host build can prove that
# they need nothing but the standard library.
set(KVI_PUBLIC_DIR ${CMAKE_BINARY_DIR}/public)
set(KVI_PUBLIC_HEADERS ${KVI_PUBLIC_DIR}/kvi/KvStructs.h ${KVI_PUBLIC_DIR}/kvi/KvError.h
                       ${KVI_PUBLIC_DIR}/kvi/KvEnums.h)
add_custom_command(
  OUTPUT ${KVI_PUBLIC_HEADERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KVI_PUBLIC_DIR}/kvi
  COMMAND ${CMAKE_COMMAND} -E copy ${KVI_GEN_DIR}/kvi/KvStructs.h ${PROJECT_SOURCE_DIR}/kvi/KvError.h
          ${PROJECT_SOURCE_DIR}/kvi/KvEnums.h ${KVI_PUBLIC_DIR}/kvi/
  DEPENDS ${KVI_GEN_DIR}/kvi/KvStructs.h ${PROJECT_SOURCE_DIR}/kvi/KvError.h ${PROJECT_SOURCE_DIR}/kvi/KvEnums.h
  COMMENT "Collecting the public headers"
  VERBATIM)
add_custom_target(kvi_public_headers DEPENDS ${KVI_PUBLIC_HEADERS})

# Host compile test: a program that sees only the public headers and links only the
# shared library.
if(KV_BUILD_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/tests/kvi/host/host_main.cpp)
  add_executable(kvi_host_test ${PROJECT_SOURCE_DIR}/tests/kvi/host/host_main.cpp)
  add_dependencies(kvi_host_test kvi_public_headers)
  target_include_directories(kvi_host_test PRIVATE ${KVI_PUBLIC_DIR})
  add_dependencies(kvi_host_test KvTraderApi)
  # The library file itself, not the target: the target's usage requirements would hand
  # the host the project's include folders.
  target_link_libraries(kvi_host_test PRIVATE $<TARGET_FILE:KvTraderApi>)
  target_compile_options(kvi_host_test PRIVATE -Wall -Wextra -Werror)
  set_target_properties(kvi_host_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH $<TARGET_FILE_DIR:KvTraderApi>)
  add_test(NAME kvi_host_test COMMAND kvi_host_test)
  set_tests_properties(kvi_host_test PROPERTIES TIMEOUT 60)
endif()
