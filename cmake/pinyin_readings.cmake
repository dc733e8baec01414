# SPDX-License-Identifier: MIT
# The toneless Mandarin readings of every Han character Unihan gives one, made at build time into a source of the
# core, so that no build (the Windows one included) needs a data file at run time.
find_program(OSTREL_PYTHON3 python3 REQUIRED)
# Debian's unicode-data; on the build machine even when cross-building.
find_file(OSTREL_UNIHAN_READINGS NAMES Unihan_Readings.txt Unihan_Readings.txt.bz2 Unihan.zip
    PATHS /usr/share/unicode PATH_SUFFIXES "" unihan NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(OSTREL_READINGS_TABLE ${CMAKE_BINARY_DIR}/generated/pinyin/readings_table.cpp)
add_custom_command(OUTPUT ${OSTREL_READINGS_TABLE}
    COMMAND ${OSTREL_PYTHON3} ${CMAKE_SOURCE_DIR}/src/pinyin/generate_readings.py ${OSTREL_UNIHAN_READINGS}
        ${OSTREL_READINGS_TABLE}
    DEPENDS ${CMAKE_SOURCE_DIR}/src/pinyin/generate_readings.py ${OSTREL_UNIHAN_READINGS}
    COMMENT "Making the table of Mandarin readings from Unihan"
    VERBATIM)
target_sources(ostrel_core PRIVATE ${OSTREL_READINGS_TABLE})
