# The translation maps, compiled into `target` as Qt resources under
# ":/translations/". The traditional-script map is derived at build time from
# the simplified source texts with OpenCC (Taiwan phrases); the hand-written
# entries of zh_TW_overrides.json win over the derived ones.
function(pimo_add_translations target)
  find_program(PIMO_OPENCC opencc REQUIRED)
  set(sources_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources/translations)
  set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/translations)

  add_executable(pimo_translation_generator ${PROJECT_SOURCE_DIR}/cmake/translation_generator.cpp)
  target_link_libraries(pimo_translation_generator PRIVATE nlohmann_json::nlohmann_json)
  target_compile_options(pimo_translation_generator PRIVATE ${PIMO_WARNINGS})

  add_custom_command(
    OUTPUT ${generated_dir}/zh_TW.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_dir}
    COMMAND pimo_translation_generator sources ${sources_dir}/en_US.json ${sources_dir}/zh_CN.json
            ${generated_dir}/zh_TW_sources.json
    COMMAND ${PIMO_OPENCC} -c s2twp.json -i ${generated_dir}/zh_TW_sources.json -o ${generated_dir}/zh_TW_converted.json
    COMMAND pimo_translation_generator merge ${sources_dir}/en_US.json ${generated_dir}/zh_TW_converted.json
            ${sources_dir}/zh_TW_overrides.json ${generated_dir}/zh_TW.json
    DEPENDS pimo_translation_generator ${sources_dir}/en_US.json ${sources_dir}/zh_CN.json
            ${sources_dir}/zh_TW_overrides.json
    COMMENT "Deriving the traditional-script translation map"
    VERBATIM)

  qt_add_resources(${target} pimo_translations
    PREFIX /translations
    BASE ${sources_dir}
    FILES
      ${sources_dir}/en_US.json ${sources_dir}/ko_KR.json ${sources_dir}/zh_CN.json
      ${sources_dir}/festival_en_US.json ${sources_dir}/festival_ko_KR.json ${sources_dir}/festival_zh_TW.json)
  qt_add_resources(${target} pimo_translations_traditional
    PREFIX /translations
    BASE ${generated_dir}
    FILES ${generated_dir}/zh_TW.json)
endfunction()
