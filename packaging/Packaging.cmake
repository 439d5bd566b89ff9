# Installation layout and the Debian package of the suite.
#   cmake --build --preset release --target package   ->  build/corvane-suite_<version>_<arch>.deb
# The programs go to /usr/bin; once installed they keep their files per user (see
# platform/FileLocations.h), so the package ships no maintainer scripts and removing it leaves
# the users' files alone.

include(GNUInstallDirs)

set(CORVANE_PACKAGE_NAME corvane-suite)
set(CORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CORVANE_PACKAGE_NAME})
set(CORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

set(CORVANE_PROGRAMS corvane)
if(CORVANE_BUILD_GUI)
    list(APPEND CORVANE_PROGRAMS corvane101 pelmora vantrel)
endif()
install(TARGETS ${CORVANE_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the .comment section, the compilers' version
# strings, as Debian strips its programs.
if(CMAKE_OBJCOPY)
    foreach(program IN LISTS CORVANE_PROGRAMS)
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()")
    endforeach()
endif()
if(CORVANE_BUILD_GUI)
    foreach(program corvane101 pelmora vantrel)
        install(FILES ${CORVANE_PACKAGING_DIR}/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES ${CORVANE_PACKAGING_DIR}/icons/${program}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    endforeach()
endif()

# The manual pages and the Debian changelog, compressed as Debian keeps them (-9 -n: the
# smallest file, without a time stamp, so every build gives the same bytes).
set(CORVANE_PACKAGING_BINARY_DIR ${PROJECT_BINARY_DIR}/packaging)
function(corvane_compressed_doc source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_PACKAGING_BINARY_DIR}
        COMMAND gzip -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${source}"
        VERBATIM)
endfunction()
set(CORVANE_MAN_PAGES)
foreach(program IN LISTS CORVANE_PROGRAMS)
    set(page ${CORVANE_PACKAGING_BINARY_DIR}/${program}.1.gz)
    corvane_compressed_doc(${CORVANE_PACKAGING_DIR}/${program}.1 ${page})
    list(APPEND CORVANE_MAN_PAGES ${page})
endforeach()
set(CORVANE_CHANGELOG ${CORVANE_PACKAGING_BINARY_DIR}/changelog.Debian.gz)
corvane_compressed_doc(${CORVANE_PACKAGING_DIR}/changelog ${CORVANE_CHANGELOG})
add_custom_target(corvane_package_docs ALL DEPENDS ${CORVANE_MAN_PAGES} ${CORVANE_CHANGELOG})
install(FILES ${CORVANE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CORVANE_CHANGELOG} DESTINATION ${CORVANE_DOC_DIR})

# Who answers for the package, in the control file and the copyright file; packaging/changelog
# signs its entries with the same (the package check compares them).
set(CORVANE_MAINTAINER "Corvane Suite Developers <corvane-suite@example.org>")

# The copyright file in Debian's machine-readable format, its licence text taken from LICENSE:
# the lines after the copyright line, indented by one space, an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE CORVANE_LICENSE_LINES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(CORVANE_COPYRIGHT "")
set(CORVANE_LICENSE_TEXT "")
foreach(line IN LISTS CORVANE_LICENSE_LINES)
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
        set(CORVANE_COPYRIGHT "${CMAKE_MATCH_1}")
    elseif(CORVANE_COPYRIGHT)
        if(line STREQUAL "")
            string(APPEND CORVANE_LICENSE_TEXT " .\n")
        else()
            string(APPEND CORVANE_LICENSE_TEXT " ${line}\n")
        endif()
    endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" CORVANE_LICENSE_TEXT "${CORVANE_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" CORVANE_LICENSE_TEXT "${CORVANE_LICENSE_TEXT}")
if(NOT CORVANE_COPYRIGHT)
    message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line for the package's copyright file")
endif()
configure_file(${CORVANE_PACKAGING_DIR}/copyright.in ${CORVANE_PACKAGING_BINARY_DIR}/copyright @ONLY)
install(FILES ${CORVANE_PACKAGING_BINARY_DIR}/copyright DESTINATION ${CORVANE_DOC_DIR})
# The package's README speaks to those who install it: starting the programs, the database,
# where the files live. The repository's README.md is for those who build the suite.
install(FILES ${CORVANE_PACKAGING_DIR}/README.Debian DESTINATION ${CORVANE_DOC_DIR})
# The tags this package answers by an override, each with its reason beside it.
install(FILES ${CORVANE_PACKAGING_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CORVANE_PACKAGE_NAME})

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
set(CPACK_PACKAGE_CONTACT ${CORVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "treasure maps, chest timer and shop planner for a handheld RPG")
# Lines of at most 79 characters, as Debian's tools show them; a line that starts with a space is
# shown as it is.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Three desktop programs and a command-line tool that reproduce, draw for draw,\n"
    "what a Japanese handheld role-playing game derives from its random number\n"
    "generator:\n"
    " - corvane101 generates any treasure map and searches the database of all\n"
    "   786,432 maps;\n"
    " - pelmora predicts the contents of treasure chests against a running clock;\n"
    " - vantrel plans the actions that make the online shop offer the wanted\n"
    "   products.\n"
    "The corvane tool does the same on the command line.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Version 1.0.0-1: the suite's version and the first packaging of it. The file keeps the name
# without the revision, the one the build and the README give.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME ${CORVANE_PACKAGE_NAME}_${PROJECT_VERSION}_${CORVANE_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CORVANE_DEB_ARCH})
# The programs are tools for players, not a game: Section utils, programs in /usr/bin (Debian
# keeps the games section for packages whose programs live in /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the programs themselves (dpkg-shlibdeps); the Japanese font
# and Qt's translations are needed at run time without being linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps (dpkg-dev) and file make the package; the package target first builds the
# whole tree, so a machine without them hears about it now, not at the end of that build.
find_program(CORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(CORVANE_FILE_PROGRAM file)
if(NOT CORVANE_DPKG_SHLIBDEPS OR NOT CORVANE_FILE_PROGRAM)
    message(WARNING "The package (cmake --build --preset release --target package) needs the Debian "
        "packages dpkg-dev and file: run scripts/setup.sh --run first, or sudo apt-get install dpkg-dev file.")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, ca-certificates, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The name ./test looks for.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/package-file-name.txt "${CPACK_DEBIAN_FILE_NAME}\n")

include(CPack)
