# Desktop integration, the embedded icon and the Debian package.
include(GNUInstallDirs)

# Embedded so the window shows the icon wherever the binary runs, installed or not. The target form of
# qt_add_resources keeps the resource alive through the static ostrel_window library.
qt_add_resources(ostrel_window ostrel_icons
    PREFIX /icons
    BASE data/icons
    FILES data/icons/ostrel.svg data/icons/ostrel-256.png)

if(WIN32)
    include(cmake/windows-packaging.cmake)
    return()
endif()

install(FILES data/ostrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/ostrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# What software centres list; named after the component id inside.
install(FILES data/io.github.ostrel.ostrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian's place for the licence of a package's files.
install(FILES data/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ostrel team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Station timetable import with export to Excel")
set(CPACK_PACKAGE_DESCRIPTION [[Ostrel lists every train calling at a railway station, as published by
the timetable website 查列车网, flags trains that may be one train under
two numbers, and exports the list to an .xlsx workbook.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME ostrel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrel team")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Debian 12 names. The xcb platform plugin ships in libqt6gui6 and TLS (libssl3) comes with libqt6network6;
# libqt6svg6 draws the SVG icon, fonts-noto-cjk the Chinese texts and qt6-translations-l10n gives Qt's own buttons
# and menus their Chinese words; the linker can see none of them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, libqt6svg6, libxml2, libxlsxwriter4, libminizip1, fonts-noto-cjk, qt6-translations-l10n")

include(CPack)

if(OSTREL_BUILD_TESTS)
    add_test(NAME install_and_package
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/install_test.sh
            ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND})
    set_tests_properties(install_and_package PROPERTIES TIMEOUT 120)
endif()
