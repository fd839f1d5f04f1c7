# Runs inside cpack on the staged files, before the package is made: every
# manual page is compressed as Debian wants it, and the files under etc/ are
# listed as configuration files.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/*")
foreach(page ${pages})
  if(NOT page MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot compress ${page}")
    endif()
  endif()
endforeach()

file(GLOB_RECURSE configuration RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/etc/*")
if(configuration)
  set(lines "")
  foreach(file ${configuration})
    string(APPEND lines "/${file}\n")
  endforeach()
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/conffiles" "${lines}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CPACK_TOPLEVEL_DIRECTORY}/conffiles")
endif()
