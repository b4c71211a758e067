# One target carries the compiler settings of every library and program.
add_library(tav_settings INTERFACE)
target_compile_options(tav_settings INTERFACE -Wall -Wextra -Wpedantic)
target_include_directories(tav_settings INTERFACE ${CMAKE_SOURCE_DIR})
if(TAV_WERROR)
  target_compile_options(tav_settings INTERFACE -Werror)
endif()
if(TAV_SANITIZE)
  # Every report ends the run: a finding is a failure, never a warning in a log.
  set(tav_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(tav_settings INTERFACE ${tav_sanitize_flags})
  target_link_options(tav_settings INTERFACE ${tav_sanitize_flags})
endif()
if(TAV_TSAN)
  target_compile_options(tav_settings INTERFACE -fsanitize=thread)
  target_link_options(tav_settings INTERFACE -fsanitize=thread)
endif()
target_compile_definitions(tav_settings INTERFACE
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH
  TAV_CONFIG_CIPHER_KEY="${TAV_CONFIG_CIPHER_KEY}"
  TAV_DATABASE_PASSWORD="${TAV_DATABASE_PASSWORD}")

# tav_library(<name> [WIDGETS] SOURCES_DIR <dir>... LIBS <libs>...)
# Gathers every .cpp/.h of the given folders into one static library.
function(tav_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS "${d}/*.cpp" "${d}/*.h")
    list(APPEND srcs ${found})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC tav_settings ${ARG_LIBS})
endfunction()

# tav_program_module(<module> <library> SOURCES <files>... LIBS <libs>...): a module of velbo's
# program folder (lib/lib<module>.so, loaded on its first use) and the same code as the static
# library <library>, a static plugin that programs carrying the code in process (the tests) link.
function(tav_program_module module library)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${module} MODULE ${ARG_SOURCES})
  target_link_libraries(${module} PRIVATE ${ARG_LIBS})
  set_target_properties(${module} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${TAV_DIST_DIR}/lib")
  add_library(${library} STATIC ${ARG_SOURCES})
  target_link_libraries(${library} PUBLIC ${ARG_LIBS})
  target_compile_definitions(${library} PRIVATE QT_STATICPLUGIN)
endfunction()
