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
  install(FILES packaging/cfg2093.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Configurator of the GWY2093 EtherNet/IP / MQTT converter
 Tessera CFG2093 keeps converter configurations as project folders, edits the
 converter's network, EtherNet/IP and MQTT client settings and its publish and
 subscribe topic tables, and builds the byte-exact device images that the
 maker's updater sends to the converter.
 .
 The package holds the configurator (tessera) and its command-line tool
 (cfg2093), which checks, builds and inspects configurations without windows.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
