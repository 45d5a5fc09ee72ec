# Debian's build flags, read from dpkg-buildflags as Debian's own packages are built, with
# every hardening feature: fortified libc calls (-D_FORTIFY_SOURCE), the stack protector, and
# relocations read-only and resolved at start-up (-z relro -z now). They come before the
# project's own options, so that -ffp-contract=off and the warnings stay in force, and they
# change no floating-point semantics.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source tree: its -ffile-prefix-map writes the sources' paths relative to it.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
        add_link_options(${flags})
    else()
        add_compile_options(${flags})
    endif()
    list(JOIN flags " " shown)
    message(STATUS "dpkg-buildflags ${kind}: ${shown}")
endforeach()
