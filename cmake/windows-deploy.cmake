# SPDX-License-Identifier: MIT
cmake_policy(SET CMP0057 NEW) # if(IN_LIST), in a script run by cmake_install with no policies set

# Run at install time: copies beside the executable every DLL that the given binaries load, and those DLLs' own,
# found by name (Windows matches DLL names without regard to case) in the given folders. A name found in none of
# them is one of Windows' own DLLs.
function(ostrel_deploy_dlls binaries folders destination)
    set(known "")
    foreach(folder IN LISTS folders)
        file(GLOB dlls "${folder}/*.dll")
        list(APPEND known ${dlls})
    endforeach()
    set(queue ${binaries})
    set(seen "")
    while(queue)
        list(POP_FRONT queue binary)
        execute_process(COMMAND x86_64-w64-mingw32-objdump -p "${binary}" OUTPUT_VARIABLE dump
                        COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
        foreach(import IN LISTS imports)
            string(REGEX REPLACE "^DLL Name: " "" name "${import}")
            string(TOLOWER "${name}" name)
            if(name IN_LIST seen)
                continue()
            endif()
            list(APPEND seen "${name}")
            foreach(candidate IN LISTS known)
                get_filename_component(candidate_name "${candidate}" NAME)
                string(TOLOWER "${candidate_name}" candidate_name)
                if(candidate_name STREQUAL name)
                    file(INSTALL "${candidate}" DESTINATION "${destination}")
                    list(APPEND queue "${candidate}")
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
endfunction()

# Run at install time after the copies: strips every program and DLL of the install tree, which the DLLs copied
# from the prefix and MinGW need as much as Ostrel's own programs.
function(ostrel_strip_binaries destination)
    file(GLOB_RECURSE binaries "${destination}/*.exe" "${destination}/*.dll")
    foreach(binary IN LISTS binaries)
        execute_process(COMMAND x86_64-w64-mingw32-strip --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endfunction()
