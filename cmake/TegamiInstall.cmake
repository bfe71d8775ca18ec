# Installation. `cmake --install BUILD` installs for the user who runs it,
# under ~/.local (the default prefix "~/.local" is the home of the user who
# installs, settled when installing: see TegamiInstallPrefix.cmake);
# `sudo cmake --install BUILD --prefix /usr/local` installs for all users.
#   PREFIX/lib/tegami/tegami, tegami-keygen   the programs, in a folder of their own
#   PREFIX/bin/tegami, tegami-keygen          links to them
#   PREFIX/share/applications/tegami.desktop  the desktop entry, which opens .dtrs files
#   PREFIX/share/mime/packages/tegami.xml     the type application/x-tegami of .dtrs files
#   PREFIX/share/icons/hicolor/*/{apps,mimetypes}/   the program's icon and its files' icon
#   PREFIX/share/metainfo/ID.metainfo.xml     AppStream data for software centres
#   PREFIX/share/man/man1/tegami.1.gz, tegami-keygen.1.gz
#   PREFIX/lib/tegami/install-manifest        what the install put there, for
#                                             scripts/uninstall.sh (not in packages)
#   PREFIX/lib/tegami/system-wide-install     only for a system prefix (see below)
# The program keeps its settings 「設定」 and an optional key 「鍵」 in its own
# folder when the user can write there and the install is not system-wide,
# else in ~/.config/tegami (reading a 設定 or 鍵 put beside the program while
# the user has none of their own).
#
# Components: Runtime is what a package holds; Package adds the Debian
# documentation files (only cpack installs it); Registration, for installs in
# place, updates the MIME and desktop databases and writes the manifest.
include(GNUInstallDirs)

set(TEGAMI_HOMEPAGE_URL "https://tegami.example.org" CACHE STRING
    "The project's home page, named in the AppStream data and the package")
set(TEGAMI_SCREENSHOT_URL "${TEGAMI_HOMEPAGE_URL}/docs" CACHE STRING
    "Where the screenshots of docs/ are published, for the AppStream data")
set(TEGAMI_APPSTREAM_ID "org.example.Tegami")
# The date of the release PROJECT_VERSION; change the two together.
set(TEGAMI_RELEASE_DATE "2026-12-20")

# Program folder: lib/tegami whatever the system's library folder is called,
# so that a package has it at /usr/lib/tegami.
set(TEGAMI_PROGRAM_DIR "lib/tegami")
set(TEGAMI_ICON_DIR "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
set(tegami_generated "${PROJECT_BINARY_DIR}/install")

# Every folder the install writes into, so that it can note the ones it makes.
set(tegami_folders
  "${TEGAMI_PROGRAM_DIR}" "${CMAKE_INSTALL_BINDIR}"
  "${CMAKE_INSTALL_DATADIR}/applications" "${CMAKE_INSTALL_DATADIR}/mime/packages"
  "${CMAKE_INSTALL_DATADIR}/metainfo" "${CMAKE_INSTALL_MANDIR}/man1"
  "${TEGAMI_ICON_DIR}/scalable/apps" "${TEGAMI_ICON_DIR}/scalable/mimetypes")
foreach(size 16 32 48 256)
  list(APPEND tegami_folders "${TEGAMI_ICON_DIR}/${size}x${size}/apps" "${TEGAMI_ICON_DIR}/${size}x${size}/mimetypes")
endforeach()

install(CODE "
  set(tegami_folders \"${tegami_folders}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/TegamiInstallPrefix.cmake\")
" COMPONENT Runtime)

install(TARGETS tegami RUNTIME DESTINATION "${TEGAMI_PROGRAM_DIR}" COMPONENT Runtime)
if(TARGET tegami-keygen)
  install(TARGETS tegami-keygen RUNTIME DESTINATION "${TEGAMI_PROGRAM_DIR}" COMPONENT Runtime)
endif()

foreach(program tegami tegami-keygen)
  if(TARGET ${program})
    install(CODE "
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(CREATE_LINK \"../${TEGAMI_PROGRAM_DIR}/${program}\" \"\${link}\" SYMBOLIC)
      message(STATUS \"Installing: \${link} -> ../${TEGAMI_PROGRAM_DIR}/${program}\")
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
    " COMPONENT Runtime)
  endif()
endforeach()

# An install for all users (the package, /usr, /usr/local, /opt/...) marks
# its program folder, whose files belong to the system: the program then never
# writes there, not even when root runs it (src/system/SettingsDirectory.h).
# Decided when installing, from the prefix then in force.
set(TEGAMI_SYSTEM_PREFIX_PATTERN "^(/usr|/usr/local|/opt(/.*)?)/?$" CACHE STRING
    "Install prefixes (a regular expression) that make a system-wide install")
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"${TEGAMI_SYSTEM_PREFIX_PATTERN}\")
    set(marker \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TEGAMI_PROGRAM_DIR}/system-wide-install\")
    file(WRITE \"\${marker}\" \"This copy of Tegami is installed for all users: it never writes into this folder.\\n\"
         \"Each user's settings (設定) and key (鍵) are saved in ~/.config/tegami/.\\n\"
         \"A 設定 or 鍵 put into this folder serves every user who has none of their own.\\n\")
    message(STATUS \"Installing: \${marker}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${marker}\")
  endif()
" COMPONENT Runtime)

foreach(icon tegami application-x-tegami)
  if(icon STREQUAL "tegami")
    set(context apps)
  else()
    set(context mimetypes)
  endif()
  install(FILES "${PROJECT_SOURCE_DIR}/resources/${icon}.svg"
          DESTINATION "${TEGAMI_ICON_DIR}/scalable/${context}" COMPONENT Runtime)
  foreach(size 16 32 48 256)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/${icon}-${size}.png"
            DESTINATION "${TEGAMI_ICON_DIR}/${size}x${size}/${context}" RENAME ${icon}.png COMPONENT Runtime)
  endforeach()
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/resources/tegami-mime.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages" RENAME tegami.xml COMPONENT Runtime)

configure_file("${PROJECT_SOURCE_DIR}/resources/tegami.metainfo.xml.in"
               "${tegami_generated}/${TEGAMI_APPSTREAM_ID}.metainfo.xml" @ONLY)
install(FILES "${tegami_generated}/${TEGAMI_APPSTREAM_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT Runtime)

# The manual pages, compressed when configuring (gzip -n: no name or time in
# the header, so that the same source gives the same file).
if(UNIX)
  foreach(page tegami tegami-keygen)
    set(source "${PROJECT_SOURCE_DIR}/docs/man/${page}.1")
    configure_file("${source}" "${tegami_generated}/${page}.1" @ONLY)
    execute_process(COMMAND gzip -9 -n -c "${tegami_generated}/${page}.1"
                    OUTPUT_FILE "${tegami_generated}/${page}.1.gz" COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${tegami_generated}/${page}.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT Runtime)
  endforeach()
endif()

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
" COMPONENT Runtime)

# Debian's documentation files, for packages only.
configure_file("${PROJECT_SOURCE_DIR}/resources/copyright.in" "${tegami_generated}/copyright" @ONLY)
install(FILES "${tegami_generated}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tegami"
        COMPONENT Package EXCLUDE_FROM_ALL)

# In place, the desktop learns of the new type and of the entry that opens it
# at once (a package leaves that to dpkg's triggers); then the manifest.
install(CODE "
  set(tegami_folders \"${tegami_folders}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/TegamiInstallPrefix.cmake\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/TegamiInstallRegister.cmake\")
" COMPONENT Registration)

add_custom_target(uninstall
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/uninstall.sh" --prefix "${CMAKE_INSTALL_PREFIX}"
  COMMENT "Removing what the install put into ${CMAKE_INSTALL_PREFIX}"
  VERBATIM)

if(UNIX)
  include(TegamiPackage)
endif()
