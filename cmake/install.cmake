# What `cmake --install` puts where, for a packager: the program, the module
# in a library directory of its own, the factory presets, the manual page and
# the README. The program finds the module and the presets by their path from
# its own directory, so an installed tree works under any prefix or DESTDIR;
# the build copies the presets to the same place beside build/bin.
include(GNUInstallDirs)
set(SWARDSMITH_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/swardsmith)
set(SWARDSMITH_PRESET_DIR ${CMAKE_INSTALL_DATADIR}/swardsmith/presets)
file(RELATIVE_PATH module_from_bin /${CMAKE_INSTALL_BINDIR} /${SWARDSMITH_MODULE_DIR})
file(RELATIVE_PATH presets_from_bin /${CMAKE_INSTALL_BINDIR} /${SWARDSMITH_PRESET_DIR})
target_compile_definitions(swardsmith_host PRIVATE
  SWARDSMITH_MODULE_FROM_BIN="${module_from_bin}"
  SWARDSMITH_PRESETS_FROM_BIN="${presets_from_bin}"
  SWARDSMITH_INSTALLED_PRESETS="${CMAKE_INSTALL_FULL_DATADIR}/swardsmith/presets")

file(GLOB factory_presets CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/presets/*.preset ${PROJECT_SOURCE_DIR}/presets/*.png)
add_custom_target(factory_presets ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${presets_from_bin}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${factory_presets}
          ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${presets_from_bin}
  DEPENDS ${factory_presets}
  COMMENT "Copying the factory presets beside the program")

install(TARGETS swardsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS swardsmith2 LIBRARY DESTINATION ${SWARDSMITH_MODULE_DIR})
install(FILES ${factory_presets} DESTINATION ${SWARDSMITH_PRESET_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/swardsmith.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/gui.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The installed tree, run from a prefix of its own.
add_test(NAME install_tree
  COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_tree_test.sh
          ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR})
