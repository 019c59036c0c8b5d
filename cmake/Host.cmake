# The host this build is for, chosen here and nowhere else. The platform
# layer takes its posix/ or win32/ folder by it, and the code reads it from
# the generated support/host.hpp (target vantrel_support), from which every
# platform choice in C++ follows.
if(WIN32)
  set(VANTREL_HOST windows)
  set(VANTREL_OS_FOLDER win32)
elseif(APPLE)
  set(VANTREL_HOST macos)
  set(VANTREL_OS_FOLDER posix)
else()
  set(VANTREL_HOST linux_host)
  set(VANTREL_OS_FOLDER posix)
endif()

set(VANTREL_HOST_INCLUDE "${PROJECT_BINARY_DIR}/generated/host")
configure_file("${PROJECT_SOURCE_DIR}/src/support/host.hpp.in" "${VANTREL_HOST_INCLUDE}/support/host.hpp" @ONLY)
