# Cross-building balohraf-stats.exe for 64-bit Windows with Debian's MinGW-w64 (the POSIX
# threads flavour, which std::thread needs); wine64 runs it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C++ runtime linked in, so that the .exe runs alone (under wine too).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The tests' discovery and runs go through wine (Debian's wine64 keeps it in /usr/lib/wine).
find_program(BALOHRAF_WINE64 wine64 PATHS /usr/lib/wine)
if(BALOHRAF_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BALOHRAF_WINE64})
endif()
