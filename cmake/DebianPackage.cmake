# The Debian package of what cmake/DesktopInstall.cmake installs, built by
# CPack's DEB generator (scripts/package.sh): vantrel-ui_<version>_<arch>.deb.
# Its version is project()'s; its library dependencies are found in the
# binary by dpkg-shlibdeps.

include(GNUInstallDirs)

# What the program starts or shows beyond the libraries it links: the
# terminal that runs a launch, and the font the page's stylesheet names.
set(VANTREL_TERMINAL_PACKAGES "xterm | x-terminal-emulator")
set(VANTREL_FONT_PACKAGE fonts-liberation2)

# What Debian asks of every package beside the program: the copyright file
# (cmake/DesktopInstall.cmake) and a changelog, whose one entry is this
# version, dated SOURCE_DATE_EPOCH when set (scripts/package.sh sets it
# from the last commit, so that a package is built again the same).
string(TIMESTAMP VANTREL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog "${PROJECT_BINARY_DIR}/debian/changelog")
configure_file("${PROJECT_SOURCE_DIR}/src/manifest/linux/changelog.in" "${changelog}" @ONLY)
execute_process(COMMAND gzip -9nkf "${changelog}" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${changelog}.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${VANTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graphical front end for the vantrel sandbox launcher")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantrel starts a development sandbox in a Docker or Podman container for a
workspace folder, with a coding agent or a plain shell inside, through its
launcher script. This window remembers workspaces, edits the named launch
configurations stored in each workspace, shows the launcher command line,
runs a configuration in a new terminal, clears the launcher's caches and
shows whether a container engine is running. The launcher script itself is
not part of this package.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VANTREL_TERMINAL_PACKAGES}, ${VANTREL_FONT_PACKAGE}")
include(CPack)
