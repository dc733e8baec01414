# SPDX-License-Identifier: MIT
# Read by CPack once per generator: the zip and the installer are told apart by name.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "ostrel-${CPACK_PACKAGE_VERSION}-win64-setup")
else()
    set(CPACK_PACKAGE_FILE_NAME "ostrel-${CPACK_PACKAGE_VERSION}-win64")
endif()
