# What `cmake --install` puts in place: the desktop application and nothing
# else (no tools, tests, libraries or headers). Included from src/ once the
# executable exists.
include(GNUInstallDirs)

set(linux "${PROJECT_SOURCE_DIR}/src/manifest/linux")
set(icons "${PROJECT_SOURCE_DIR}/src/manifest/icons")
set(VANTREL_DESKTOP_ID "${PROJECT_NAME}.desktop")
set(VANTREL_EXECUTABLE vantrel-ui)

install(TARGETS ${VANTREL_EXECUTABLE} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${linux}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The entry names the executable's folder, known only when installing.
install(CODE "
  set(TEMPLATE \"${linux}/vantrel-ui.desktop.in\")
  set(BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(EXECUTABLE \"${VANTREL_EXECUTABLE}\")
  set(ICON_NAME \"${PROJECT_NAME}\")
  set(DESTINATION \"${CMAKE_INSTALL_DATADIR}/applications\")
  set(NAME \"${VANTREL_DESKTOP_ID}\")
  set(WORK_DIR \"${CMAKE_CURRENT_BINARY_DIR}/desktop-entry\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_desktop_entry.cmake\")
")

# The icon set's PNG images at their sizes in the hicolor theme: WxH.png
# goes to WxH/apps, WxH@Nx.png to WxH@N/apps.
file(GLOB icon_images CONFIGURE_DEPENDS "${icons}/*.png")
foreach(image IN LISTS icon_images)
  get_filename_component(name "${image}" NAME)
  if(NOT name MATCHES "^([0-9]+x[0-9]+)(@([0-9]+)x)?\\.png$")
    message(FATAL_ERROR "${image}: an icon image is named WxH.png or WxH@Nx.png")
  endif()
  set(size "${CMAKE_MATCH_1}")
  if(CMAKE_MATCH_3)
    string(APPEND size "@${CMAKE_MATCH_3}")
  endif()
  install(FILES "${image}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
          RENAME "${PROJECT_NAME}.png")
endforeach()

configure_file("${linux}/com.vantrel.ui.metainfo.xml.in" "${CMAKE_CURRENT_BINARY_DIR}/${VANTREL_APP_ID}.metainfo.xml"
               @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${VANTREL_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
