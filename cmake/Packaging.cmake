# `make package`: a Debian package of everything the install rules place.
# dpkg-shlibdeps finds the libraries the program links; what it loads at run
# time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvad-phonebook)
set(CPACK_PACKAGE_VENDOR Kelvad)
set(CPACK_PACKAGE_CONTACT "Kelvad <support@kelvad.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Persian phone book for the desktop")
set(CPACK_PACKAGE_DESCRIPTION "A free phone book whose whole interface is in Persian, right to left:
one person's phone book in a file, or an office's on a PostgreSQL server.
Contacts with up to twenty fields of your own, categories, search as you type,
the Jalali date and a place in the notification area; vCard files in and out,
a printed phone list, the old program's Access phone book brought along, and a
command line that needs no display.")
# The package's documents (resources/package): its copyright and licences in
# Debian's machine-readable format, its changelog and the manual page
# phonebook(1), the last two compressed as Debian wants them (gzip -9n: no
# name or time stamp, so the same text gives the same file).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(package_sources ${PROJECT_SOURCE_DIR}/resources/package)
set(package_docdir ${CMAKE_INSTALL_DATADIR}/doc/kelvad-phonebook)
set(package_compressed)
foreach(document changelog phonebook.1)
    set(compressed ${PROJECT_BINARY_DIR}/package/${document}.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
        COMMAND ${GZIP_PROGRAM} -9n -c ${package_sources}/${document} > ${compressed}
        DEPENDS ${package_sources}/${document}
        COMMENT "Compressing ${document}"
        VERBATIM
    )
    list(APPEND package_compressed ${compressed})
endforeach()
add_custom_target(phonebook_package_documents ALL DEPENDS ${package_compressed})
install(FILES ${package_sources}/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${package_docdir})
install(FILES ${PROJECT_BINARY_DIR}/package/phonebook.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_HOMEPAGE_URL https://kelvad.example/)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQLite and PostgreSQL drivers are plug-ins Qt loads when the phone book
# is opened; QtKeychain reaches the desktop's keyring (the Secret Service)
# through libsecret, which it loads only when asked for a password. The Wayland
# plug-in lets the program run in a Wayland session (Debian's own desktop
# starts one) without the X server's help.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6keychain1, libsecret-1-0, qt6-wayland, libmdb3")
# Persian texts on the standard buttons, a Persian font, the e-mail hand-off
# of error reports, and the SVG plug-ins that draw the built-in window icon
# where the theme has none; a keyring that keeps the passwords of phone books
# shared on a server between runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-farsiweb, xdg-utils, libqt6svg6, gnome-keyring")
include(CPack)
