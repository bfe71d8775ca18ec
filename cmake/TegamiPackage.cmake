# The Debian package, made by `cpack -G DEB` (scripts/package-deb.sh) from a
# Release build: what the Runtime and Package install components put under
# /usr, stripped, with Depends worked out from the shared libraries.
set(TEGAMI_MAINTAINER "Tegami developers <tegami@example.org>" CACHE STRING
    "The package's maintainer, name and mail address")

# Debian's changelog of a native package: one entry for this release.
set(tegami_changelog "tegami (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${TEGAMI_MAINTAINER}  ${TEGAMI_RELEASE_DATE}
")
execute_process(COMMAND date -u -R -d "${TEGAMI_RELEASE_DATE}" OUTPUT_VARIABLE tegami_release_rfc2822
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "${TEGAMI_RELEASE_DATE}\n" "${tegami_release_rfc2822}\n" tegami_changelog "${tegami_changelog}")
file(WRITE "${tegami_generated}/changelog" "${tegami_changelog}")
execute_process(COMMAND gzip -9 -n -c "${tegami_generated}/changelog"
                OUTPUT_FILE "${tegami_generated}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${tegami_generated}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tegami"
        COMPONENT Package EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tegami)
set(CPACK_PACKAGE_VENDOR "Tegami developers")
set(CPACK_PACKAGE_CONTACT "${TEGAMI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write enciphered message files and play them back")
# The synopsis comes from the summary; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tegami passes private messages as files. The sender writes a message and a
name and saves them as an enciphered .dtrs file, choosing how it is played
back (a typewriter display, a staff roll or a plain display), whether the file
erases itself as soon as it is opened, and an optional password. The receiver
opens the file in Tegami's viewer, which decodes it, erases it if so marked,
asks for the password and plays the message back.
.
The cipher is a code rather than strong encryption. A group can share a key
of its own, made with tegami-keygen. The user interface is in Japanese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TEGAMI_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Japanese glyphs and Qt's own Japanese dialog texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-japanese-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# DESTDIR staging keeps CMAKE_INSTALL_PREFIX at /usr for the install code, so
# that the desktop entry names /usr/bin/tegami.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};Runtime;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};Package;/")
include(CPack)
