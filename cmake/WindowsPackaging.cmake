# The Windows installer beside the ZIP (cmake/Windows.cmake), when makensis is found: it puts
# the programs into Program Files, registers the uninstaller and, with the desktop program,
# adds its Start menu shortcut and file types. Included last, when every program's target
# exists.
if(TARGET tk6200-util)
  # Installed by the rule beside its target (src/win32).
  set(CPACK_TK6200_DESKTOP_PROGRAM tk6200-util${CMAKE_EXECUTABLE_SUFFIX})
  set(CPACK_TK6200_DESKTOP_NAME "TK6200 Utility")
endif()

find_program(TK6200_MAKENSIS makensis)
if(TK6200_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
endif()
set(CPACK_PACKAGE_VENDOR "The tk6200 developers")
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_NSIS_PACKAGE_NAME "TK6200 Utility")
set(CPACK_NSIS_DISPLAY_NAME "TK6200 Utility ${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tk6200)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tk6200)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_TK6200_COPYRIGHT "2026 The tk6200 developers")
include(CPack)
