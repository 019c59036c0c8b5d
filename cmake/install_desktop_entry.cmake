# Run by `cmake --install` (and CPack): writes the desktop entry for the
# prefix it installs into, so that Exec and Path name the installed
# executable's folder whatever --prefix or CMAKE_INSTALL_PREFIX says.
#   TEMPLATE  the entry's template (@VANTREL_DESKTOP_EXEC@, @VANTREL_DESKTOP_PATH@)
#   BINDIR    the executable's folder, relative to the prefix or absolute
#   EXECUTABLE, ICON_NAME, DESTINATION (relative to the prefix), NAME, WORK_DIR
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

if(IS_ABSOLUTE "${BINDIR}")
  set(folder "${BINDIR}")
else()
  set(folder "${CMAKE_INSTALL_PREFIX}/${BINDIR}")
endif()
cmake_path(NORMAL_PATH folder)
string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
set(program "${folder}/${EXECUTABLE}")

# A desktop entry is one line per key: a control character cannot be
# written into it, and a folder with one is refused rather than cut.
set(control "")
foreach(code RANGE 1 31)
  string(ASCII ${code} character)
  string(APPEND control "${character}")
endforeach()
string(ASCII 127 character)
if(folder MATCHES "[${control}${character}]")
  message(FATAL_ERROR "The install folder \"${folder}\" holds a control character, which a desktop entry cannot hold.")
endif()

# Exec: quoted by the entry's own rules when the path holds a character
# that they reserve, and every % doubled (a field code otherwise).
if(program MATCHES "^[A-Za-z0-9_./+,:=@-]+$")
  set(exec "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${program}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")

# Both are string values: a backslash is written twice.
string(REPLACE "\\" "\\\\" VANTREL_DESKTOP_EXEC "${exec}")
string(REPLACE "\\" "\\\\" VANTREL_DESKTOP_PATH "${folder}")
set(VANTREL_ICON_NAME "${ICON_NAME}")
set(VANTREL_EXECUTABLE "${EXECUTABLE}")

configure_file("${TEMPLATE}" "${WORK_DIR}/${NAME}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DESTINATION}" TYPE FILE FILES "${WORK_DIR}/${NAME}")

cmake_policy(POP)
