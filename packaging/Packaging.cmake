# Installation layout and the Debian package of the suite.
#   cmake --build --preset release --target package   ->  build/corvane-suite_<version>_<arch>.deb
# The programs go to /usr/bin; once installed they keep their files per user (see
# platform/FileLocations.h), so the package ships no maintainer scripts and removing it leaves
# the users' files alone.

include(GNUInstallDirs)

set(CORVANE_PACKAGE_NAME corvane-suite)
set(CORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CORVANE_PACKAGE_NAME})
set(CORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(CORVANE_BUILD_GUI)
    install(TARGETS corvane101 pelmora vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    foreach(program corvane101 pelmora vantrel)
        install(FILES ${CORVANE_PACKAGING_DIR}/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES ${CORVANE_PACKAGING_DIR}/icons/${program}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    endforeach()
endif()

# The manual page, compressed as Debian keeps them (-n: no time stamp, the same bytes every build).
set(CORVANE_MAN_PAGE ${PROJECT_BINARY_DIR}/packaging/corvane.1.gz)
add_custom_command(OUTPUT ${CORVANE_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${CORVANE_PACKAGING_DIR}/corvane.1 > ${CORVANE_MAN_PAGE}
    DEPENDS ${CORVANE_PACKAGING_DIR}/corvane.1
    COMMENT "Compressing the manual page of corvane"
    VERBATIM)
add_custom_target(corvane_man_page ALL DEPENDS ${CORVANE_MAN_PAGE})
install(FILES ${CORVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian keeps the licence as "copyright".
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CORVANE_DOC_DIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CORVANE_DOC_DIR})

# ---- CPack: one Debian package ----
execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE CORVANE_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT CORVANE_DEB_ARCH)
    set(CORVANE_DEB_ARCH amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CORVANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the corvane suite developers")
set(CPACK_PACKAGE_CONTACT "the corvane suite developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "treasure maps, chest timer and shop planner for a handheld RPG")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Three desktop programs and a command-line tool that reproduce, draw for draw, what a Japanese\n"
    "handheld role-playing game derives from its random number generator: corvane101 generates any\n"
    "treasure map and searches the database of all maps, pelmora predicts the contents of treasure\n"
    "chests against a running clock, vantrel plans the actions that make the online shop offer the\n"
    "wanted products. The corvane tool does the same on the command line.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME ${CORVANE_PACKAGE_NAME}_${PROJECT_VERSION}_${CORVANE_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CORVANE_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the programs themselves (dpkg-shlibdeps); the Japanese font
# and Qt's translations are needed at run time without being linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The name ./test looks for.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/package-file-name.txt "${CPACK_DEBIAN_FILE_NAME}\n")

include(CPack)
