# The generated operations of the trader-service client:
# kvi/schema/rpc_ClientTrader.tsv -> ${CMAKE_BINARY_DIR}/generated/kvi/ (the member
# declarations included by kvi/rpc_KvTraderApi.h and the member definitions).
# The list of generated units is taken at configure time; the custom command
# regenerates on every change of the table or the generator.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KV_CLIENT_TABLE ${PROJECT_SOURCE_DIR}/kvi/schema/rpc_ClientTrader.tsv)
set(KV_CLIENT_GEN_SCRIPT ${PROJECT_SOURCE_DIR}/kvi/gen/gen_client.py)
set(KV_CLIENT_GEN_DIR ${CMAKE_BINARY_DIR}/generated)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KV_CLIENT_TABLE}
                                                              ${KV_CLIENT_GEN_SCRIPT})

execute_process(
  COMMAND ${Python3_EXECUTABLE} ${KV_CLIENT_GEN_SCRIPT} --table ${KV_CLIENT_TABLE}
          --out ${KV_CLIENT_GEN_DIR} --list
  OUTPUT_VARIABLE KV_CLIENT_GEN_SOURCES
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE KV_CLIENT_GEN_RESULT)
if(NOT KV_CLIENT_GEN_RESULT EQUAL 0)
  message(FATAL_ERROR "client generator failed on ${KV_CLIENT_TABLE}")
endif()
# The declarations are included by a hand-written header: generate them at
# configure time too, so that every unit including the header finds them.
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${KV_CLIENT_GEN_SCRIPT} --table ${KV_CLIENT_TABLE}
          --out ${KV_CLIENT_GEN_DIR}
  RESULT_VARIABLE KV_CLIENT_GEN_RESULT)
if(NOT KV_CLIENT_GEN_RESULT EQUAL 0)
  message(FATAL_ERROR "client generator failed on ${KV_CLIENT_TABLE}")
endif()

set(KV_CLIENT_GEN_DECLS ${KV_CLIENT_GEN_DIR}/kvi/rpc_ClientTrader_ops.inc)
add_custom_command(
  OUTPUT ${KV_CLIENT_GEN_SOURCES} ${KV_CLIENT_GEN_DECLS} ${KV_CLIENT_GEN_DIR}/kvi/client.stamp
  COMMAND ${Python3_EXECUTABLE} ${KV_CLIENT_GEN_SCRIPT} --table ${KV_CLIENT_TABLE}
          --out ${KV_CLIENT_GEN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KV_CLIENT_GEN_DIR}/kvi/client.stamp
  DEPENDS ${KV_CLIENT_TABLE} ${KV_CLIENT_GEN_SCRIPT}
  COMMENT "Generating the trader-service client from kvi/schema/rpc_ClientTrader.tsv"
  VERBATIM)
add_custom_target(kv_client_gen DEPENDS ${KV_CLIENT_GEN_DIR}/kvi/client.stamp)

# Thin wrappers over the shared templates of kvi/rpc_ClientTraderCore.h: compiled
# with the options of the generated record units (Records.cmake).
if(DEFINED KV_RECORDS_COMPILE_OPTIONS)
  set_source_files_properties(${KV_CLIENT_GEN_SOURCES} PROPERTIES COMPILE_OPTIONS
                                                                  "${KV_RECORDS_COMPILE_OPTIONS}")
endif()
target_sources(kv_objs PRIVATE ${KV_CLIENT_GEN_SOURCES})
add_dependencies(kv_objs kv_client_gen)
target_include_directories(kv_usage INTERFACE ${KV_CLIENT_GEN_DIR})
