# The Debian package of both viewers (scripts/package): everything that the
# install() rules of the project name, under /usr, with stripped programs and
# the shared-library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvid-logviewers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvid")
set(CPACK_PACKAGE_CONTACT "Corvid Developer <dev@corvid.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plug-in at run time, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, cups-bsd")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvid.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audit and error log viewers for Corvid networks")
# The long description; cpack puts the summary before it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "trailview shows the audit log of a Corvid server: logons and logoffs,
connections, accesses, changes of permissions, users and services.
faultview shows the error log of a server or workstation with the message
text, explanation and raw data of each entry.

Both read the log in the background, sort it, show entries in detail,
write listings to a file or printer, clear the log and switch between the
servers of the domain. mkdomain writes a demo domain with realistic logs.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Man pages compressed, files under /etc marked as configuration files.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/staging.cmake)

# Documentation that every Debian package carries.
set(CORVID_PACKAGE_DOC ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CORVID_PACKAGE_DOC})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CORVID_PACKAGE_DOC})

include(CPack)
