# Writes the control IDs of a window template as a C++ header, so that the
# templates in res/templates stay the one place where the IDs are set. Every
# control with an ID carries a "name"; the header holds `constexpr int name = id;`
# in the given namespace, with the control's kind, text and "note" as comment.
# CMake reads the template again (and rewrites the header) whenever it changes.

# retrodisk_control_ids(WINDOW NAMESPACE): res/templates/WINDOW.json gives
# generated/app/WINDOW_controls.h in the build folder, namespace retrodisk::app::NAMESPACE.
function(retrodisk_control_ids window short_namespace)
  set(template ${CMAKE_SOURCE_DIR}/res/templates/${window}.json)
  set(header ${CMAKE_BINARY_DIR}/generated/app/${window}_controls.h)
  set(namespace retrodisk::app::${short_namespace})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  file(READ ${template} json)
  get_filename_component(template_name ${template} NAME)
  string(JSON count LENGTH "${json}" controls)
  set(lines "")
  set(names "")
  set(ids "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON id GET "${json}" controls ${i} id)
    if(id EQUAL -1)
      continue()
    endif()
    string(JSON name ERROR_VARIABLE missing GET "${json}" controls ${i} name)
    if(missing OR NOT name MATCHES "^[a-z][a-z0-9_]*$")
      message(FATAL_ERROR "${template_name}: control ${id} needs a \"name\" that is a lower-case C++ name")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${template_name}: two controls are named ${name}")
    endif()
    if(id IN_LIST ids)
      message(FATAL_ERROR "${template_name}: control ${id} is twice in the template")
    endif()
    list(APPEND names ${name})
    list(APPEND ids ${id})

    string(JSON kind GET "${json}" controls ${i} kind)
    set(comment "${kind}")
    string(JSON text ERROR_VARIABLE no_text GET "${json}" controls ${i} text)
    string(STRIP "${text}" text)
    if(NOT no_text AND NOT text STREQUAL "" AND NOT text MATCHES "^#")
      string(APPEND comment " \"${text}\"")
    endif()
    string(JSON note ERROR_VARIABLE no_note GET "${json}" controls ${i} note)
    if(NOT no_note)
      string(APPEND comment ": ${note}")
    endif()
    string(APPEND lines "constexpr int ${name} = ${id};  // ${comment}\n")
  endforeach()

  set(content "// Made by the build from res/templates/${template_name}: edit the template, not this file.\n")
  string(APPEND content "#pragma once\n\nnamespace ${namespace} {\n\n${lines}\n}  // namespace ${namespace}\n")
  # Written only when it changes, so that a moved control rebuilds nothing.
  file(CONFIGURE OUTPUT ${header} CONTENT "${content}" @ONLY)
endfunction()
