# SPDX-License-Identifier: MIT
# The Windows side of the build: ICU's converters for the page decoder, the manifest that every program linking
# the core needs, and a GUI executable with its icon and version.

# Qt for Windows is built without ICU; the decoder calls ICU itself, with its data cut down to the converters.
find_package(ICU 72 REQUIRED COMPONENTS uc data)
target_link_libraries(ostrel_core PRIVATE ICU::uc)
find_file(OSTREL_ICU_CONVERTERS icu-converters.dat PATH_SUFFIXES share/ostrel REQUIRED)
set_source_files_properties(${OSTREL_ICU_CONVERTERS} PROPERTIES QT_RESOURCE_ALIAS converters.dat)
qt_add_resources(ostrel_core ostrel_icu_data PREFIX /icu FILES ${OSTREL_ICU_CONVERTERS})

set(OSTREL_WINDOWS_DATA ${CMAKE_CURRENT_SOURCE_DIR}/data/windows)
set(OSTREL_ICON ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/ostrel.ico)
configure_file(data/windows/manifest.rc.in windows/manifest.rc @ONLY)
configure_file(data/windows/ostrel.rc.in windows/ostrel.rc @ONLY)
# Every executable that links the core gets the manifest: its files are opened by UTF-8 names.
target_sources(ostrel_core INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/windows/manifest.rc)

set_target_properties(ostrel PROPERTIES WIN32_EXECUTABLE ON)
target_sources(ostrel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/windows/ostrel.rc)
