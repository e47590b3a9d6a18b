# The Debian package: `cpack -G DEB` in a build folder packs what the install
# rules install, under /usr, with the program stripped. Its dependencies come from
# the shared libraries the program links (dpkg-shlibdeps), so they follow the
# Qt version it was built against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiltspan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quiltspan developers")
set(CPACK_PACKAGE_CONTACT "${QS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk-space analyser with treemaps")
# The extended description, wrapped as dpkg shows it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quiltspan scans every local drive or one folder and shows where the space"
    "went: every folder and file as nested, coloured rectangles of a treemap,"
    "the largest files, the folders, and the files that share name and size."
    "Files can be left out by date, size and name patterns; selected items can"
    "be opened, shown in the file manager, copied as paths, trashed or deleted.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QS_SITE_URL}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the SVG icon engine as a plugin, which the libraries linked do not
# name: without it the program's own icons stay blank.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= ${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR})")
# The window's fallback icon theme, native windows on a Wayland desktop, and Qt's
# own texts (dialog buttons, the folder picker) in the chosen language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, qt6-wayland, qt6-translations-l10n")
include(CPack)
