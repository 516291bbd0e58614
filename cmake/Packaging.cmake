# What an installed program carries, and the Debian package made of it (scripts/package).
#
# The program keeps its settings beside itself when GetDataBase.ini is there, and otherwise in the
# operator's ~/.config/orvane-gm; an installed copy in /usr/bin therefore starts with that folder.
include(GNUInstallDirs)

install(TARGETS orvane-gm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvane-gm.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvane-gm.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/GetDataBase.ini.sample DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-gm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "orvane-gm developers <orvane-gm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GM tool for private Orvane servers")
set(CPACK_PACKAGE_DESCRIPTION
    "Look up and edit accounts and characters, game data and the client's item and shop files of a privately run Orvane server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links are found from its imports; the platform plugins and Qt's Chinese
# texts are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
