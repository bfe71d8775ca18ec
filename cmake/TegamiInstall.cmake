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
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
    ")
  endif()
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/resources/tegami.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size 16 32 48 256)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/tegami-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME tegami.png)
endforeach()

# The desktop entry names the program by its full path (~/.local/bin is not on
# every desktop session's PATH), taken when installing, so that
# `cmake --install build --prefix DIR` names DIR.
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/resources/tegami.desktop.in\" entry)
  string(REPLACE \"@TEGAMI_EXEC@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tegami\" entry \"\${entry}\")
  set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/tegami.desktop\")
  file(WRITE \"\${target}\" \"\${entry}\")
  message(STATUS \"Installing: \${target}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
")
