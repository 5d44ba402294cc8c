# Settings of the Windows build (MinGW-w64; a cross build from Debian or a native one).

# 64-bit file offsets in the C library's calls, wide-character Win32 calls by default,
# and a <windows.h> without min/max macros or the rarely used parts.
add_compile_definitions(_FILE_OFFSET_BITS=64 _POSIX_THREAD_SAFE_FUNCTIONS=200112L _USE_MATH_DEFINES UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                        _WIN32_WINNT=0x0A00)
# The few POSIX names the shared code uses that the Windows C library lacks.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/src/core/platform/windows/PosixCompat.h>")
# Files are opened in binary mode unless a caller asks for text: no line-end translation.
find_file(TK6200_BINMODE_OBJECT binmode.o PATHS /usr/${TK6200_MINGW_PREFIX}/lib NO_DEFAULT_PATH)
if(NOT TK6200_BINMODE_OBJECT)
  find_file(TK6200_BINMODE_OBJECT binmode.o)
endif()
if(TK6200_BINMODE_OBJECT)
  link_libraries(${TK6200_BINMODE_OBJECT})
endif()

if(CMAKE_CROSSCOMPILING)
  # CLI11 is header-only: its folder alone is copied into reach, since adding the host's
  # /usr/include to a cross build would put glibc's headers before MinGW's.
  if(NOT CLI11_INCLUDE_DIR AND EXISTS /usr/include/CLI/CLI.hpp)
    file(COPY /usr/include/CLI DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
    set(CLI11_INCLUDE_DIR ${CMAKE_BINARY_DIR}/host-headers CACHE PATH "CLI11 headers" FORCE)
  endif()
  # GoogleTest from Debian's source package, built with the cross compiler.
  if(TK6200_TESTS AND EXISTS /usr/src/googletest/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(GTest_FOUND TRUE)
  endif()
endif()

# Resources (icon, dialogs, version, manifest) through MinGW's windres.
enable_language(RC)
set(TK6200_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(TK6200_RESOURCE_DIR ${CMAKE_BINARY_DIR}/generated/resources)
configure_file(${PROJECT_SOURCE_DIR}/src/win32/res/tk6200-util.manifest
  ${TK6200_RESOURCE_DIR}/tk6200-util.manifest @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/cli/res/tk6200.manifest ${TK6200_RESOURCE_DIR}/tk6200.manifest
  @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ProgramVersionResource.h.in
  ${TK6200_RESOURCE_DIR}/ProgramVersionResource.h @ONLY)

# The command line and the desktop program as a ZIP: tk6200.exe, tk6200-util.exe and the
# README.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tk6200)
set(CPACK_SYSTEM_NAME windows-x86_64)
# Without the debugging information the program is a few MB, not tens.
set(CPACK_STRIP_FILES ON)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
