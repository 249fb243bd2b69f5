# lumora_embed_text(target NAMESPACE ns SYMBOL name FILE path)
# Compiles the bytes of `path` into `target` as `extern const std::string_view ns::name`, so the
# program carries its data documents and never reads them from disk at run time.
function(lumora_embed_text target)
  cmake_parse_arguments(ARG "" "NAMESPACE;SYMBOL;FILE" "" ${ARGN})
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FILE})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_SYMBOL}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${src} -DOUTPUT=${out} -DNAMESPACE=${ARG_NAMESPACE}
            -DSYMBOL=${ARG_SYMBOL} -P ${LUMORA_EMBED_SCRIPT}
    DEPENDS ${src} ${LUMORA_EMBED_SCRIPT}
    COMMENT "Embedding ${ARG_FILE}")
  target_sources(${target} PRIVATE ${out})
endfunction()
set(LUMORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake CACHE INTERNAL "")
