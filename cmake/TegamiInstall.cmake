# Installation. By default for the current user under ~/.local:
#   ~/.local/lib/tegami/tegami          the program, in a folder of its own,
#                                       which also holds its settings file 「設定」
#                                       and an optional key file 「鍵」
#   ~/.local/bin/tegami                 a link to it
#   ~/.local/share/applications/tegami.desktop
#   ~/.local/share/icons/hicolor/scalable/apps/tegami.svg
# The program looks for its settings beside its executable, not beside the
# link, so the folder under lib/ must be writable by the user who runs it.
include(GNUInstallDirs)

set(TEGAMI_PROGRAM_DIR "${CMAKE_INSTALL_LIBDIR}/tegami")

install(TARGETS tegami RUNTIME DESTINATION "${TEGAMI_PROGRAM_DIR}")
if(TARGET tegami-keygen)
  install(TARGETS tegami-keygen RUNTIME DESTINATION "${TEGAMI_PROGRAM_DIR}")
endif()

foreach(program tegami tegami-keygen)
  if(TARGET ${program})
    install(CODE "
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(CREATE_LINK \"../${TEGAMI_PROGRAM_DIR}/${program}\" \"\${link}\" SYMBOLIC)
      message(STATUS \"Installing: \${link} -> ../${TEGAMI_PROGRAM_DIR}/${program}\")
    ")
  endif()
endforeach()

set(TEGAMI_ICON "${PROJECT_SOURCE_DIR}/resources/tegami.svg")
if(EXISTS "${TEGAMI_ICON}")
  install(FILES "${TEGAMI_ICON}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()

# The desktop entry names the program by its full path: ~/.local/bin is not on
# every desktop session's PATH.
set(TEGAMI_EXEC "${CMAKE_INSTALL_FULL_BINDIR}/tegami")
configure_file("${PROJECT_SOURCE_DIR}/resources/tegami.desktop.in" "${PROJECT_BINARY_DIR}/tegami.desktop" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/tegami.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
