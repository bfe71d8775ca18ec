# Run at install time, before anything is installed: settles the prefix and
# refuses installs that would leave files their user cannot change.
#
# The configured default prefix "~/.local" means the home of the user who
# installs, taken now from HOME (not when the build was configured).
if(CMAKE_INSTALL_PREFIX MATCHES "^~(/|$)")
  if("$ENV{HOME}" STREQUAL "")
    message(FATAL_ERROR "HOME is not set, so there is no home to install into. "
                        "Name the prefix: cmake --install BUILD --prefix DIR")
  endif()
  string(REGEX REPLACE "^~" "$ENV{HOME}" CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(tegami_prefix_from_home TRUE)
endif()

# A staged install (DESTDIR, as packaging does) puts nothing in place, so the
# rules below are for real installs only.
if(UNIX AND "$ENV{DESTDIR}" STREQUAL "")
  execute_process(COMMAND id -u OUTPUT_VARIABLE tegami_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(tegami_uid STREQUAL "0")
    string(CONCAT tegami_hint "To install for yourself, run the install as yourself, without sudo. "
                              "To install for all users, run it as root with a system prefix: "
                              "sudo cmake --install BUILD --prefix /usr/local")
    if(tegami_prefix_from_home AND NOT "$ENV{SUDO_USER}" STREQUAL "" AND NOT "$ENV{SUDO_USER}" STREQUAL "root")
      message(FATAL_ERROR "Refusing to install for root alone (into ${CMAKE_INSTALL_PREFIX}) "
                          "on behalf of $ENV{SUDO_USER}. ${tegami_hint}")
    endif()
    # The nearest folder of the prefix that exists already says whose it is.
    set(tegami_folder "${CMAKE_INSTALL_PREFIX}")
    while(NOT EXISTS "${tegami_folder}")
      get_filename_component(tegami_folder "${tegami_folder}" DIRECTORY)
    endwhile()
    execute_process(COMMAND stat -L -c "%u %U" "${tegami_folder}"
                    OUTPUT_VARIABLE tegami_owner OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE " .*" "" tegami_owner_uid "${tegami_owner}")
    string(REGEX REPLACE "^[0-9]+ " "" tegami_owner_name "${tegami_owner}")
    if(NOT tegami_owner_uid STREQUAL "" AND NOT tegami_owner_uid STREQUAL "0")
      message(FATAL_ERROR "Refusing to install as root into ${CMAKE_INSTALL_PREFIX}: "
                          "${tegami_folder} belongs to ${tegami_owner_name}, who could then "
                          "neither change nor remove the files. ${tegami_hint}")
    endif()
  endif()
endif()

# Before the first file: which of the install's folders (`tegami_folders`,
# relative to the prefix) and of the desktop's databases are not there yet,
# so that the manifest can name what this install makes.
if(NOT DEFINED tegami_made_folders)
  set(tegami_made_folders "")
  foreach(tegami_path IN LISTS tegami_folders)
    while(NOT tegami_path STREQUAL "" AND NOT EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${tegami_path}")
      list(APPEND tegami_made_folders "${tegami_path}")
      get_filename_component(tegami_path "${tegami_path}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES tegami_made_folders)
  set(tegami_made_databases "")
  foreach(tegami_path share/mime/mime.cache share/applications/mimeinfo.cache)
    if(NOT EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${tegami_path}")
      list(APPEND tegami_made_databases "${tegami_path}")
    endif()
  endforeach()
endif()
