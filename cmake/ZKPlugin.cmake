# The exports of every plug-in; everything else stays inside it, also what
# it takes in from the static libraries and the standard library.
set(ZK_PLUGIN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/ZKPlugin.map)

# zk_add_plugin(NAME name SOURCES ... [LIBS ...] [OUTPUT_DIRECTORY dir]):
# a plug-in, lib<name>.so, loaded by the console with dlopen.
#
# Its symbols are hidden: the host sees only the five entry points, which
# the service-entry macros export (uServiceEntry.h). The platform libraries
# are shared, so host and plug-ins use one runtime; the system's own units are
# static and compiled into each plug-in, their symbols kept inside it. Built
# plug-ins go to <build>/plugins, where zkconsole looks by default.
set(ZK_PLUGIN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/plugin-exports.map)

function(zk_add_plugin)
  cmake_parse_arguments(P "" "NAME;OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIRECTORY)
    set(P_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins)
  endif()
  add_library(${P_NAME} MODULE ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE zk_formreposit ${P_LIBS})
  # Every symbol must be found at link time, not when the console loads it.
  target_link_options(${P_NAME} PRIVATE -Wl,--no-undefined -Wl,--version-script=${ZK_PLUGIN_EXPORTS})
  set_property(TARGET ${P_NAME} APPEND PROPERTY LINK_DEPENDS ${ZK_PLUGIN_EXPORTS})
  set_target_properties(${P_NAME} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
  set_property(GLOBAL APPEND PROPERTY ZK_PLUGINS ${P_NAME})
endfunction()
