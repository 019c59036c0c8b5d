# What the desktop application needs from the system, found once for every
# folder of the build (generators, libraries and tests).
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET GLOBAL webkit2gtk-4.1)
# EGL tells the shell whether the GL renderer is a GPU or software.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET GLOBAL egl)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc libbrotlidec)

find_program(NPM_EXECUTABLE npm REQUIRED)
if(NOT EXISTS "${PROJECT_SOURCE_DIR}/web/node_modules/.bin/vite")
  message(FATAL_ERROR "web/node_modules is missing: run scripts/install-deps.sh (it runs npm ci in web/)")
endif()

# The web build goes into the build folder, never into the sources.
set(VANTREL_WEB_DIST "${CMAKE_BINARY_DIR}/web/dist")
