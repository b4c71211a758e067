# Precompiled headers. Most of a source's compile time goes into parsing the same standard and Qt
# headers again; two headers (cmake/pch) are compiled once each, one for targets without widgets
# and one for targets with them, and every other target reuses the one it may use. All targets
# share the compiler settings of tav_settings, which a reused header needs.

# A source whose settings differ from the header's would silently parse everything again: with
# -Winvalid-pch (an error under TAV_WERROR) such a difference stops the build instead. Glibc's
# headers look at _REENTRANT and _LARGEFILE64_SOURCE, which the pkg-config flags of some
# libraries define (PulseAudio, GMime): every source gets both. Neither changes anything under
# _GNU_SOURCE, which g++ always defines.
target_compile_options(tav_settings INTERFACE -Winvalid-pch)
target_compile_definitions(tav_settings INTERFACE _REENTRANT _LARGEFILE64_SOURCE)

#
# The product's folders turn Qt's implicit casts from and to char* off, the tests, tools and
# benches keep them, and QString's header reads both: each header is made twice, once each way
# (tav_pch_Engine and tav_pch_EngineCasts, and the same for Widgets).
foreach(kind Engine Widgets)
  foreach(variant "" Casts)
    add_library(tav_pch_${kind}${variant} STATIC "${CMAKE_SOURCE_DIR}/cmake/pch/Pch.cpp")
    target_precompile_headers(tav_pch_${kind}${variant} PRIVATE
                              "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/${kind}.h>")
  endforeach()
  target_compile_definitions(tav_pch_${kind} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endforeach()
foreach(variant "" Casts)
  target_link_libraries(tav_pch_Engine${variant} PRIVATE tav_settings Qt6::Core)
  target_link_libraries(tav_pch_Widgets${variant} PRIVATE tav_settings Qt6::Widgets)
endforeach()

# Which header a target may reuse: Widgets when it links Qt's widgets, directly or through one of
# its libraries, Engine when it links Qt otherwise, none ("") when it does not link Qt at all: it
# could not find the header's includes, and its own settings (no -fPIC) differ from the header's.
function(tav_pch_kind target out)
  get_property(seen GLOBAL PROPERTY tav_pch_kind_${target} SET)
  if(seen)
    get_property(answer GLOBAL PROPERTY tav_pch_kind_${target})
    set(${out} "${answer}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY tav_pch_kind_${target} "")
  set(answer "")
  get_target_property(type ${target} TYPE)
  set(libs)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND libs ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND libs ${interface})
  endif()
  foreach(lib ${libs})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib MATCHES "^Qt6?::(Widgets|PrintSupport|WebEngineWidgets)$")
      set(answer Widgets)
      break()
    elseif(lib MATCHES "^Qt6?::")
      set(answer Engine)
    elseif(TARGET ${lib})
      tav_pch_kind(${lib} sub)
      if(sub STREQUAL "Widgets")
        set(answer Widgets)
        break()
      elseif(sub STREQUAL "Engine")
        set(answer Engine)
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY tav_pch_kind_${target} "${answer}")
  set(${out} "${answer}" PARENT_SCOPE)
endfunction()

# Every C++ library and program under dir reuses its precompiled header.
function(tav_precompile_all dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(dir_defs DIRECTORY "${dir}" PROPERTY COMPILE_DEFINITIONS)
  set(variant Casts)
  if("QT_NO_CAST_FROM_ASCII" IN_LIST dir_defs)
    set(variant "")
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(target MATCHES "^tav_pch_" OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    tav_pch_kind(${target} kind)
    if(kind)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM tav_pch_${kind}${variant})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tav_precompile_all("${sub}")
  endforeach()
endfunction()
