# The archives (.a) of a pkg-config module and of all it needs, so that a library is linked
# into the program itself: a shared library costs every start of tk6200 its loading and
# relocation, a millisecond or more, whether the command uses it or not.
# Sets <out> to the archives in link order, or to nothing when one is missing (the shared
# libraries are used then). The C and math libraries stay shared.
function(tk6200_static_archives out module)
  pkg_check_modules(${out}_PC QUIET ${module})
  if(NOT ${out}_PC_FOUND)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(archives)
  foreach(name IN LISTS ${out}_PC_STATIC_LIBRARIES)
    if(name MATCHES "^(m|c|dl|pthread|rt)$")
      continue()
    endif()
    find_library(${out}_${name}_ARCHIVE NAMES lib${name}.a
                 HINTS ${${out}_PC_STATIC_LIBRARY_DIRS} ${${out}_PC_LIBRARY_DIRS})
    if(NOT ${out}_${name}_ARCHIVE)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    list(APPEND archives ${${out}_${name}_ARCHIVE})
  endforeach()
  # Each archive once, after every archive that needs it.
  list(REVERSE archives)
  list(REMOVE_DUPLICATES archives)
  list(REVERSE archives)
  set(${out} ${archives} m PARENT_SCOPE)
endfunction()

# Linking the archives makes a faster start, but a distribution's package must use the
# system's shared libraries (Debian forbids embedded copies): off unless asked for.
option(TK6200_LINK_ARCHIVES
       "Link FFTW, libpng and FreeType into tk6200 (a faster start; not for packages)" OFF)

# An interface target <name> for a pkg-config module: with TK6200_LINK_ARCHIVES its archives
# where the system has them, else its shared libraries. False in <found> when the module is
# missing.
function(tk6200_library_preferring_archives name module found)
  pkg_check_modules(${name}_SHARED QUIET IMPORTED_TARGET ${module})
  if(NOT ${name}_SHARED_FOUND)
    set(${found} FALSE PARENT_SCOPE)
    return()
  endif()
  add_library(${name} INTERFACE)
  set(archives)
  if(TK6200_LINK_ARCHIVES)
    tk6200_static_archives(archives ${module})
  endif()
  if(archives)
    target_include_directories(${name} SYSTEM INTERFACE ${${name}_SHARED_INCLUDE_DIRS})
    target_link_libraries(${name} INTERFACE ${archives})
  else()
    target_link_libraries(${name} INTERFACE PkgConfig::${name}_SHARED)
  endif()
  set(${found} TRUE PARENT_SCOPE)
endfunction()
