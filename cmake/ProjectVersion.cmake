# The program's version lives in project() alone, and its name and
# identifier here. This module checks that the page's package files carry
# the same version and derives what else needs them: the manifest's header
# (target vantrel_version), the Windows resource file (VANTREL_WINDOWS_RC)
# and the desktop files that cmake/DesktopInstall.cmake installs.
set(VANTREL_APP_ID com.vantrel.ui)

if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "The project version \"${PROJECT_VERSION}\" is not MAJOR.MINOR.PATCH: the manifest "
                      "and the Windows version resource need all three numbers.")
endif()

# npm keeps the version in web/package.json and copies it into the lock file.
# A change to either configures again, so a mismatch stops the next build.
function(vantrel_check_page_version)
  set(package "${PROJECT_SOURCE_DIR}/web/package.json")
  set(lock "${PROJECT_SOURCE_DIR}/web/package-lock.json")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${package}" "${lock}")
  file(READ "${package}" package_text)
  file(READ "${lock}" lock_text)
  string(JSON package_version ERROR_VARIABLE package_error GET "${package_text}" version)
  string(JSON lock_version ERROR_VARIABLE lock_error GET "${lock_text}" version)
  string(JSON lock_root_version ERROR_VARIABLE lock_root_error GET "${lock_text}" packages "" version)
  foreach(entry IN ITEMS package lock lock_root)
    if(NOT ${entry}_version STREQUAL PROJECT_VERSION)
      if(entry STREQUAL "package")
        set(where "web/package.json")
      else()
        set(where "web/package-lock.json")
      endif()
      if(${entry}_error)
        set(where "${where} (${${entry}_error})")
      endif()
      message(FATAL_ERROR "${where} has the version \"${${entry}_version}\", but the project's "
                          "is \"${PROJECT_VERSION}\" (project() in CMakeLists.txt). Bring the page's in line: "
                          "cd web && npm version ${PROJECT_VERSION} --no-git-tag-version")
    endif()
  endforeach()
endfunction()
vantrel_check_page_version()

set(version_include "${PROJECT_BINARY_DIR}/generated/version")
configure_file("${PROJECT_SOURCE_DIR}/src/manifest/app_version.hpp.in"
               "${version_include}/manifest/app_version.hpp" @ONLY)
add_library(vantrel_version INTERFACE)
target_include_directories(vantrel_version INTERFACE "${version_include}")

set(VANTREL_WINDOWS_RC "${PROJECT_BINARY_DIR}/generated/vantrel-ui.rc")
configure_file("${PROJECT_SOURCE_DIR}/src/manifest/windows/vantrel-ui.rc.in" "${VANTREL_WINDOWS_RC}" @ONLY)
