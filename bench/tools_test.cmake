# SPDX-License-Identifier: MIT
# Runs ostrel-make-page, ostrel-cli --page (the whole job as the benchmarks time it), ostrel-startup and the archive
# tools once each and checks what they leave behind. Expects MAKE_PAGE, CLI, STARTUP, MAKE_ARCHIVE,
# TIME_ARCHIVE_OPEN, LIMIT and WORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/utf8" "${WORK_DIR}/gbk")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${ARGN}\nexit ${code}\n${out}${err}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

foreach(encoding utf8 gbk)
    run("${MAKE_PAGE}" 40 ${encoding} "${WORK_DIR}/${encoding}.html" 0.2)
    run("${CLI}" --quiet --page "${WORK_DIR}/${encoding}.html" -o "${WORK_DIR}/${encoding}" 武汉)
    if(NOT run_output STREQUAL "")
        message(FATAL_ERROR "ostrel-cli --quiet printed: ${run_output}")
    endif()
    foreach(file 武汉_列车信息.xlsx 武汉_信息.txt)
        if(NOT EXISTS "${WORK_DIR}/${encoding}/${file}")
            message(FATAL_ERROR "ostrel-cli left no ${file} from the ${encoding} page")
        endif()
    endforeach()
endforeach()

# The same page in either encoding gives the same report; a share of 0.2 makes sure there is one.
file(READ "${WORK_DIR}/utf8/武汉_信息.txt" utf8_report)
file(READ "${WORK_DIR}/gbk/武汉_信息.txt" gbk_report)
if(NOT utf8_report MATCHES "经检测，【" OR NOT utf8_report STREQUAL gbk_report)
    message(FATAL_ERROR "reports differ or are empty:\n${utf8_report}\n---\n${gbk_report}")
endif()

# A failure must show in the exit code.
execute_process(COMMAND "${CLI}" --quiet --page "${WORK_DIR}/missing.html" -o "${WORK_DIR}/utf8" 武汉
    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
if(NOT code EQUAL 1)
    message(FATAL_ERROR "ostrel-cli gave ${code}, not 1, on a missing page")
endif()

# The job with every stage free writes files of the sizes it is given, under their names.
file(MAKE_DIRECTORY "${WORK_DIR}/limit")
run("${LIMIT}" "${WORK_DIR}/utf8.html" "${WORK_DIR}/limit" a.xlsx 1000 b.txt 0)
file(SIZE "${WORK_DIR}/limit/a.xlsx" limit_size)
if(NOT limit_size EQUAL 1000 OR NOT EXISTS "${WORK_DIR}/limit/b.txt")
    message(FATAL_ERROR "ostrel-limit wrote ${limit_size} bytes, not 1000, or no second file")
endif()

run("${STARTUP}")
if(NOT run_output MATCHES "^[0-9]+\\.[0-9]\n$")
    message(FATAL_ERROR "ostrel-startup printed '${run_output}', not milliseconds")
endif()

# A small archive made and opened by the tools that time opening a large one.
run("${MAKE_ARCHIVE}" 1 "${WORK_DIR}/archive.sqlite" 40)
if(NOT run_output MATCHES "^[0-9]+ reads\n$")
    message(FATAL_ERROR "ostrel-make-archive printed '${run_output}'")
endif()
run("${TIME_ARCHIVE_OPEN}" "${WORK_DIR}/archive.sqlite" 2)
if(NOT run_output MATCHES "median [0-9.]+ ms\n$")
    message(FATAL_ERROR "ostrel-time-archive-open printed '${run_output}'")
endif()
