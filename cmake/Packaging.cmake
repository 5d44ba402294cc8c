# The Debian package of the desktop program and the command line: `cpack -G DEB` in a
# build folder configured with CMAKE_INSTALL_PREFIX=/usr (scripts/package-test.sh).
set(TK6200_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tk6200)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${TK6200_DOC_DIR})
# Debian wants the manual pages and the change log compressed, without time stamps.
find_program(TK6200_GZIP gzip)
set(TK6200_PACKAGED_DOCS
  packaging/debian/changelog:${TK6200_DOC_DIR}:changelog.gz
  packaging/man/tk6200.1:${CMAKE_INSTALL_MANDIR}/man1:tk6200.1.gz)
if(TARGET tk6200-util)
  list(APPEND TK6200_PACKAGED_DOCS packaging/man/tk6200-util.1:${CMAKE_INSTALL_MANDIR}/man1:tk6200-util.1.gz)
endif()
if(TARGET tk6200-spectrogram)
  list(APPEND TK6200_PACKAGED_DOCS
       packaging/man/tk6200-spectrogram.1:${CMAKE_INSTALL_MANDIR}/man1:tk6200-spectrogram.1.gz)
endif()
set(compressed_docs)
foreach(entry IN LISTS TK6200_PACKAGED_DOCS)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 source)
  list(GET parts 1 destination)
  list(GET parts 2 name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${TK6200_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${output}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed_docs ${output})
  install(FILES ${output} DESTINATION ${destination})
endforeach()
add_custom_target(packaged_docs ALL DEPENDS ${compressed_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tk6200)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The tk6200 developers <tk6200@orvanet.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cards, profiles and recordings of the TK6200 bat recorder")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Prepares FAT32 CompactFlash cards for the TK6200 ultrasound recorder (format,\n"
    "profile collection first on the card, firmware, play lists), edits recording\n"
    "profiles and play lists, and offloads, lists, exports, renames and cleans the\n"
    "recordings it leaves on a card, with GUANO metadata. A desktop program\n"
    "(tk6200-util) and a command line (tk6200) for scripts and batches.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
