# Configures the project into a scratch directory the way a developer machine, scripts/run or
# a package build does, and fails when the project's own files look for more than that
# configuration needs: a plain configure needs the compiler, Qt, libxlsxwriter (through
# pkg-config), GoogleTest and gzip (for the changelog); the app preset the same without
# GoogleTest; the package preset the app preset's and what makes the man pages (help2man,
# dpkg-parsechangelog for the release date) and reads the hardening flags (dpkg-buildflags).
#
#   cmake -DSOURCE=<dir> -DSCRATCH=<dir> -DGENERATOR=<gen> -DCXX=<compiler> -P check_configure.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE SCRATCH GENERATOR CXX)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "check_configure.cmake needs -D${variable}=...")
    endif()
endforeach()

# configure(NAME <name> PACKAGES <allowed> ... PROGRAMS <allowed> ... ARGS <cmake arguments> ...)
function(configure)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "PACKAGES;PROGRAMS;ARGS")
    set(dir ${SCRATCH}/${arg_NAME})
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${SCRATCH})
    set(trace ${SCRATCH}/${arg_NAME}.trace)
    execute_process(
        COMMAND ${CMAKE_COMMAND} ${arg_ARGS} -B ${dir} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                --trace-format=json-v1 --trace-redirect=${trace}
        WORKING_DIRECTORY ${SOURCE}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "${arg_NAME}: configuring failed:\n${output}")
        return()
    endif()
    # One JSON object per traced command; only the project's own files count, not CMake's,
    # Qt's or those generated in the build directory.
    file(STRINGS ${trace} lines REGEX "\"cmd\" *: *\"(find_program|find_package|pkg_check_modules|pkg_search_module)\"")
    set(looked_up "")
    foreach(line IN LISTS lines)
        string(JSON file GET "${line}" file)
        cmake_path(IS_PREFIX SOURCE "${file}" NORMALIZE ours)
        cmake_path(IS_PREFIX dir "${file}" NORMALIZE generated)
        if(NOT ours OR generated)
            continue()
        endif()
        string(JSON command GET "${line}" cmd)
        string(JSON what GET "${line}" args 0)
        if(command STREQUAL "find_program")
            # find_program(<variable> <name> ...)
            string(JSON what GET "${line}" args 1)
        elseif(NOT command STREQUAL "find_package")
            # pkg_check_modules(<prefix> [REQUIRED] [IMPORTED_TARGET] <module> ...)
            string(JSON what GET "${line}" args)
        endif()
        if(command STREQUAL "find_package" AND what IN_LIST arg_PACKAGES)
            continue()
        endif()
        if(command STREQUAL "find_program" AND what IN_LIST arg_PROGRAMS)
            continue()
        endif()
        if(command MATCHES "^pkg_")
            # Allowed when one of its modules is.
            string(JSON count LENGTH "${line}" args)
            set(allowed FALSE)
            math(EXPR last "${count} - 1")
            foreach(i RANGE ${last})
                string(JSON module GET "${line}" args ${i})
                if(module IN_LIST arg_PACKAGES)
                    set(allowed TRUE)
                endif()
            endforeach()
            if(allowed)
                continue()
            endif()
        endif()
        list(APPEND looked_up "${command}(${what}) in ${file}")
    endforeach()
    if(looked_up)
        list(JOIN looked_up "\n  " text)
        message(SEND_ERROR "${arg_NAME}: looked for what this configuration must not need:\n  ${text}")
    else()
        message(STATUS "${arg_NAME}: looked for nothing beyond ${arg_PACKAGES} ${arg_PROGRAMS}")
    endif()
endfunction()

configure(NAME plain PACKAGES Qt6 GTest PkgConfig xlsxwriter PROGRAMS gzip ARGS -S ${SOURCE})
configure(NAME app PACKAGES Qt6 PkgConfig xlsxwriter PROGRAMS gzip ARGS --preset app)
configure(NAME package PACKAGES Qt6 PkgConfig xlsxwriter
          PROGRAMS gzip help2man dpkg-parsechangelog dpkg-buildflags ARGS --preset package)
