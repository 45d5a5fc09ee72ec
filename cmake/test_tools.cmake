# Helpers for the test tiers' tools.

# Writes a failing stand-in of each tool into dir: put first on a test's PATH, it makes a
# test that runs a tool by its name, instead of by the path found when configuring, fail.
function(balohraf_add_decoy_tools dir)
    foreach(tool IN LISTS ARGN)
        file(CONFIGURE OUTPUT ${dir}/${tool} @ONLY CONTENT [[#!/bin/sh
echo "@tool@ was run by its name from the PATH instead of by the path CMake found" >&2
exit 99
]])
        file(CHMOD ${dir}/${tool} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
endfunction()

# Sets var to Debian's python3 (which Debian's python3-* modules serve, and which comes before
# any other) once it imports module; stops configuring with what is missing otherwise.
function(balohraf_find_debian_python var module package purpose)
    find_program(python NAMES python3 HINTS /usr/bin NO_CACHE)
    if(python)
        execute_process(COMMAND ${python} -c "import ${module}" RESULT_VARIABLE missing
                        OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(NOT python OR missing)
        message(FATAL_ERROR "${purpose} needs python3 with ${module} (Debian package ${package})")
    endif()
    set(${var} ${python} PARENT_SCOPE)
endfunction()
