# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread).
# The programs link libgcc, libstdc++ and winpthread statically, so that the .exe files
# run on a bare Windows (or under Wine) without any DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TK6200_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TK6200_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TK6200_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TK6200_MINGW_PREFIX}-windres)

# Libraries and packages of the target only; host programs (the compiler cache) as they are.
# Header-only libraries in /usr/include (CLI11) are looked up there by name.
set(CMAKE_FIND_ROOT_PATH /usr/${TK6200_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs and build-time helpers run under Wine.
find_program(TK6200_WINE NAMES wine wine64)
if(TK6200_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TK6200_WINE})
endif()
