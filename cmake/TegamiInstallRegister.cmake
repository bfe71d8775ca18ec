# Run at install time, last, for an install in place (no DESTDIR): updates the
# desktop's MIME and desktop-entry databases under the prefix when their tools
# are there, and writes PREFIX/lib/tegami/install-manifest, the list of what
# this install put there, which scripts/uninstall.sh removes again:
#   file PATH        a file or link the install wrote
#   folder PATH      a folder the install made (removed when empty)
#   database PATH    a database file that the install's update created
# PATHs are relative to the prefix. A later install keeps the folders and the
# databases that an earlier one made.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()

set(tegami_root "${CMAKE_INSTALL_PREFIX}")
find_program(tegami_update_mime update-mime-database)
if(tegami_update_mime)
  message(STATUS "Updating: ${tegami_root}/share/mime")
  execute_process(COMMAND "${tegami_update_mime}" "${tegami_root}/share/mime")
endif()
find_program(tegami_update_desktop update-desktop-database)
if(tegami_update_desktop)
  message(STATUS "Updating: ${tegami_root}/share/applications")
  execute_process(COMMAND "${tegami_update_desktop}" -q "${tegami_root}/share/applications")
endif()
foreach(tegami_path IN LISTS tegami_made_databases)
  if(NOT EXISTS "${tegami_root}/${tegami_path}")
    list(REMOVE_ITEM tegami_made_databases "${tegami_path}")
  endif()
endforeach()

set(tegami_manifest "${tegami_root}/lib/tegami/install-manifest")
set(tegami_lines "")
if(EXISTS "${tegami_manifest}")
  file(STRINGS "${tegami_manifest}" tegami_lines REGEX "^(folder|database) ")
endif()
foreach(tegami_path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  string(FIND "${tegami_path}" "${tegami_root}/" tegami_at)
  if(tegami_at EQUAL 0)
    string(LENGTH "${tegami_root}/" tegami_length)
    string(SUBSTRING "${tegami_path}" ${tegami_length} -1 tegami_path)
    list(APPEND tegami_lines "file ${tegami_path}")
  endif()
endforeach()
foreach(tegami_path IN LISTS tegami_made_folders)
  list(APPEND tegami_lines "folder ${tegami_path}")
endforeach()
foreach(tegami_path IN LISTS tegami_made_databases)
  list(APPEND tegami_lines "database ${tegami_path}")
endforeach()
list(REMOVE_DUPLICATES tegami_lines)
list(SORT tegami_lines)
list(JOIN tegami_lines "\n" tegami_text)
file(WRITE "${tegami_manifest}"
     "# What Tegami's install put into ${tegami_root}; scripts/uninstall.sh removes it.\n${tegami_text}\n")
message(STATUS "Installing: ${tegami_manifest}")
