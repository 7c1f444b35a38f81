# System-wide install and the Debian package.
#
#   <prefix>/bin/tessera, <prefix>/bin/cfg2093
#   <prefix>/share/tessera-cfg2093/LANGUAGE/   shipped language files and flag pictures; an
#                                              installed tessera copies them into each user's
#                                              own program folder (src/app/program_folder)
#   <prefix>/share/applications/tessera-cfg2093.desktop
#   <prefix>/share/icons/hicolor/{scalable,48x48,256x256}/apps/tessera-cfg2093.{svg,png}
#   <prefix>/share/man/man1/cfg2093.1
#
# The stand-in updater is never installed: the maker's updater goes into the program folder.
#
# Windows (cpack -G ZIP in the cross build): a portable program folder,
#   tessera-cfg2093-<version>-win64/cfg2093.exe, LANGUAGE/, README-Windows.txt
# The programs are linked statically, so no runtime library goes beside them.
if(WIN32)
  if(TESSERA_GUI)
    install(TARGETS tessera RUNTIME DESTINATION .)
  endif()
  if(TESSERA_TOOLS)
    install(TARGETS cfg2093 RUNTIME DESTINATION .)
  endif()
  if(TARGET shipped_languages)
    install(DIRECTORY ${TESSERA_SHIPPED_LANGUAGE_DIR}/ DESTINATION LANGUAGE
            FILES_MATCHING PATTERN "*.lng" PATTERN "*.bmp")
  endif()
  install(FILES packaging/README-Windows.txt DESTINATION .)
  set(CPACK_PACKAGE_NAME tessera-cfg2093)
  set(CPACK_PACKAGE_VENDOR "Tessera")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME tessera-cfg2093-${PROJECT_VERSION}-win64)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)

set(TESSERA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/tessera-cfg2093)

if(TESSERA_GUI)
  install(TARGETS tessera RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/tessera-cfg2093.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/icons/tessera-cfg2093.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 48 256)
    install(FILES packaging/icons/tessera-cfg2093-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tessera-cfg2093.png)
  endforeach()
endif()
if(TESSERA_TOOLS)
  install(TARGETS cfg2093 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(UNIX)
    # Man pages are installed compressed, reproducibly (no name or time stamp in the gzip header).
    set(man_page_gz ${CMAKE_BINARY_DIR}/packaging/cfg2093.1.gz)
    add_custom_command(OUTPUT ${man_page_gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
      COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/cfg2093.1 > ${man_page_gz}
      DEPENDS ${CMAKE_SOURCE_DIR}/packaging/cfg2093.1 VERBATIM)
    add_custom_target(man_page ALL DEPENDS ${man_page_gz})
    install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES packaging/cfg2093.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

# What Debian asks of every package: the copyright and a changelog, compressed.
if(UNIX)
  configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
  set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${changelog_gz}
    COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${changelog_gz}
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
  install(FILES packaging/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessera-cfg2093)
endif()

# The share folder always exists in an install: it is how an installed tessera tells itself
# apart from a portable copy.
install(DIRECTORY DESTINATION ${TESSERA_SHARE_DIR}/LANGUAGE)
# The build gathers them (share/CMakeLists.txt) in TESSERA_SHIPPED_LANGUAGE_DIR.
if(TARGET shipped_languages)
  install(DIRECTORY ${TESSERA_SHIPPED_LANGUAGE_DIR}/ DESTINATION ${TESSERA_SHARE_DIR}/LANGUAGE
          FILES_MATCHING PATTERN "*.lng" PATTERN "*.bmp")
endif()

set(CPACK_PACKAGE_NAME tessera-cfg2093)
set(CPACK_PACKAGE_VENDOR "Tessera")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessera CFG2093 developers <support@tessera.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Configurator of the GWY2093 EtherNet/IP / MQTT converter")
# CPack puts the summary on the Description line and indents every line of this text itself;
# an empty line becomes the " ." of a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tessera CFG2093 keeps converter configurations as project folders, edits the
converter's network, EtherNet/IP and MQTT client settings and its publish and
subscribe topic tables, and builds the byte-exact device images that the
maker's updater sends to the converter.

The package holds the configurator (tessera) and its command-line tool
(cfg2093), which checks, builds and inspects configurations without windows.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package ships stripped programs; the debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
