# The plug-in build kit.
#
#   tovara_plugin(NAME SOURCES... [DEPS libs...])
#       A mission-script plug-in: the shared object NAME.so. It exports exactly its six entry
#       points and the interface header's exported members (a version script); everything it
#       carries (the engine foundation, the framework) stays hidden and binds to itself
#       (-Bsymbolic), so it never interposes on the host's copies. The interface methods and
#       GetTickCount stay undefined and are bound to the host program when it is loaded.
#       No global operator new: the plug-in uses the allocator of the process that loads it.

# Every plug-in of the build, for the tests that check them all: the target TovaraPlugins
# depends on each, and its property PLUGIN_FILES lists their files (generator expressions).
add_custom_target(TovaraPlugins)

function(tovara_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  get_property(contract_source GLOBAL PROPERTY TOVARA_CONTRACT_SOURCE)
  get_property(version_script GLOBAL PROPERTY TOVARA_PLUGIN_VERSION_SCRIPT)
  add_library(${name} SHARED ${ARG_SOURCES} ${contract_source})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${version_script})
  # Unique symbols would make the loader keep the object after dlclose, and a reloaded mission
  # must start from fresh globals. Only g++ makes them (clang neither does nor takes the flag).
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${version_script}
    -Wl,--exclude-libs,ALL
    -Wl,-Bsymbolic)
  target_link_libraries(${name} PRIVATE BattleScriptContract ${ARG_DEPS} L_Standard)
  tovara_warnings(${name})
  add_dependencies(TovaraPlugins ${name})
  set_property(TARGET TovaraPlugins APPEND PROPERTY PLUGIN_FILES $<TARGET_FILE:${name}>)
endfunction()
