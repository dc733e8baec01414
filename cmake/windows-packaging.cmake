# SPDX-License-Identifier: MIT
# The Windows packages, both made from one install tree: a portable zip and an NSIS installer. The tree holds
# ostrel.exe, ostrel-cli.exe and ostrel-pdf.exe (ostrel-cli's PDF painter), exactly the DLLs they and the Qt
# plugins load (found by reading their import tables), the plugins,
# Qt's Chinese translation and the licences of everything shipped.

install(TARGETS ostrel ostrel-cli ostrel-pdf RUNTIME DESTINATION .)

# The windows platform, the native style and Schannel TLS; the icon needs no image plugin (PNG is built into Qt).
set(OSTREL_QT_PLUGINS
    platforms Qt6::QWindowsIntegrationPlugin
    styles Qt6::QWindowsVistaStylePlugin
    tls Qt6::QSchannelBackendPlugin)
set(OSTREL_PLUGIN_FILES "")
while(OSTREL_QT_PLUGINS)
    list(POP_FRONT OSTREL_QT_PLUGINS folder plugin)
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${folder})
    list(APPEND OSTREL_PLUGIN_FILES $<TARGET_FILE:${plugin}>)
endwhile()

# Where the DLLs are looked for: Qt's and the libraries' prefix, then MinGW's runtime and zlib.
get_target_property(OSTREL_QT_CORE_DLL Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(OSTREL_PREFIX_BIN ${OSTREL_QT_CORE_DLL} DIRECTORY)
set(OSTREL_DLL_FOLDERS ${OSTREL_PREFIX_BIN})
foreach(runtime libstdc++-6.dll libwinpthread-1.dll zlib1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtime_folder ${runtime_path} DIRECTORY)
    list(APPEND OSTREL_DLL_FOLDERS ${runtime_folder})
endforeach()
list(REMOVE_DUPLICATES OSTREL_DLL_FOLDERS)
install(CODE "
    include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows-deploy.cmake)
    ostrel_deploy_dlls(\"$<TARGET_FILE:ostrel>;$<TARGET_FILE:ostrel-cli>;$<TARGET_FILE:ostrel-pdf>;${OSTREL_PLUGIN_FILES}\" \"${OSTREL_DLL_FOLDERS}\"
                       \"\${CMAKE_INSTALL_PREFIX}\")
    ostrel_strip_binaries(\"\${CMAKE_INSTALL_PREFIX}\")
")

# Qt's own words (OK, Cancel, the text menus) in Chinese, looked for beside the executable.
find_file(OSTREL_QTBASE_ZH_CN qtbase_zh_CN.qm PATHS /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${OSTREL_QTBASE_ZH_CN} DESTINATION translations)

# Licences: Ostrel's own, and those the prefix build gathered with the Debian source package of each library.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
    install(FILES LICENSE DESTINATION licenses RENAME Ostrel.txt)
endif()
get_filename_component(OSTREL_PREFIX ${OSTREL_PREFIX_BIN} DIRECTORY)
install(DIRECTORY ${OSTREL_PREFIX}/share/licenses/ DESTINATION licenses)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Ostrel)
set(CPACK_PACKAGE_VENDOR "Ostrel team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trains calling at a station, exported to Excel")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Ostrel)
set(CPACK_PACKAGE_ICON ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/ostrel.ico)
# Zip and installer get their own names; the zip unpacks into one folder.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows-cpack-names.cmake)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# A 64-bit installer for a 64-bit program: installed into Program Files, not Program Files (x86), and it runs
# where only 64-bit Windows programs can.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Ostrel)
set(CPACK_NSIS_DISPLAY_NAME Ostrel)
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/ostrel.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/ostrel.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME ostrel.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
    set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
endif()
# Exports go to the working folder and Program Files refuses writes, so both shortcuts start the program in the
# user's Documents folder: NSIS gives a shortcut the output folder of the moment as its working folder.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
    SetShellVarContext current
    SetOutPath '$DOCUMENTS'
    CreateShortCut '$SMPROGRAMS\\\\Ostrel.lnk' '$INSTDIR\\\\ostrel.exe'
    CreateShortCut '$DESKTOP\\\\Ostrel.lnk' '$INSTDIR\\\\ostrel.exe'
    SetOutPath '$INSTDIR'
")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
    SetShellVarContext current
    Delete '$SMPROGRAMS\\\\Ostrel.lnk'
    Delete '$DESKTOP\\\\Ostrel.lnk'
")

include(CPack)
