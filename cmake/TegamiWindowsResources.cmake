# tegami_add_windows_resources(TARGET <target> DESCRIPTION_JA <text> DESCRIPTION_EN <text>
#                              ICONS <icon>...)
#
# Gives a Windows program its resources, compiled by the toolchain's windres
# from resources/windows/program.rc.in: the icons, each packed from the PNGs
# of resources/<icon>-SIZE.png (scripts/pack-icon.py; the first is the
# program's own), a version resource with the project's version and a
# Japanese and an English description, and the application manifest of
# resources/windows/program.manifest.in.
# windres compiles .rc files as CMake's RC language.
enable_language(RC)
set(TEGAMI_ICON_SIZES 16 24 32 48 256)

function(tegami_add_windows_resources)
  cmake_parse_arguments(R "" "TARGET;DESCRIPTION_JA;DESCRIPTION_EN" "ICONS" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/windows-resources-${R_TARGET}")
  file(MAKE_DIRECTORY "${out}")

  set(TEGAMI_RC_NAME "${R_TARGET}")
  set(TEGAMI_RC_FILE "${R_TARGET}.exe")
  set(TEGAMI_RC_DESCRIPTION_JA "${R_DESCRIPTION_JA}")
  set(TEGAMI_RC_DESCRIPTION_EN "${R_DESCRIPTION_EN}")
  set(TEGAMI_RC_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(TEGAMI_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(TEGAMI_RC_MANIFEST "${out}/${R_TARGET}.exe.manifest")

  set(TEGAMI_RC_ICONS "")
  set(icon_files)
  set(id 1)
  foreach(icon ${R_ICONS})
    set(images)
    foreach(size ${TEGAMI_ICON_SIZES})
      list(APPEND images "${PROJECT_SOURCE_DIR}/resources/${icon}-${size}.png")
    endforeach()
    add_custom_command(OUTPUT "${out}/${icon}.ico"
      COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/pack-icon.py" "${out}/${icon}.ico" ${images}
      DEPENDS "${PROJECT_SOURCE_DIR}/scripts/pack-icon.py" ${images}
      COMMENT "Packing ${icon}.ico" VERBATIM)
    list(APPEND icon_files "${out}/${icon}.ico")
    string(APPEND TEGAMI_RC_ICONS "${id} ICON \"${out}/${icon}.ico\"\n")
    math(EXPR id "${id} + 1")
  endforeach()

  configure_file("${PROJECT_SOURCE_DIR}/resources/windows/program.manifest.in" "${TEGAMI_RC_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in" "${out}/${R_TARGET}.rc" @ONLY)
  set_source_files_properties("${out}/${R_TARGET}.rc" PROPERTIES OBJECT_DEPENDS "${icon_files};${TEGAMI_RC_MANIFEST}")
  target_sources(${R_TARGET} PRIVATE "${out}/${R_TARGET}.rc" ${icon_files})
endfunction()
