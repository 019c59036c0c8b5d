# The desktop application, included from src/: the page (Vite), the
# generated sources (asset table, permission table, page scripts, window
# icons), the layers manifest, shell, shell_gtk and app, and the vantrel-ui
# executable.
# One `cmake --build` gives a binary with the current page inside.
set(gen "${CMAKE_CURRENT_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${gen}")
set(web "${PROJECT_SOURCE_DIR}/web")
set(manifest "${CMAKE_CURRENT_SOURCE_DIR}/manifest")

# --- the page ---------------------------------------------------------------
file(GLOB_RECURSE web_inputs CONFIGURE_DEPENDS "${web}/src/*" "${web}/public/*")
list(FILTER web_inputs EXCLUDE REGEX "\\.test\\.ts$")
set(web_stamp "${CMAKE_BINARY_DIR}/web/dist.stamp")
add_custom_command(
  OUTPUT "${web_stamp}"
  COMMAND "${NPM_EXECUTABLE}" run --silent build -- --logLevel warn --outDir "${VANTREL_WEB_DIST}" --emptyOutDir
  COMMAND "${CMAKE_COMMAND}" -E touch "${web_stamp}"
  WORKING_DIRECTORY "${web}"
  DEPENDS ${web_inputs} "${web}/index.html" "${web}/vite.config.ts" "${web}/tsconfig.json" "${web}/package.json"
          "${web}/package-lock.json"
  COMMENT "Building the page with Vite"
  VERBATIM)

add_custom_command(
  OUTPUT "${gen}/embedded_assets.cpp"
  COMMAND embed-assets "${VANTREL_WEB_DIST}" "${gen}/embedded_assets.cpp"
  DEPENDS "${web_stamp}" embed-assets
  COMMENT "Embedding the page's assets"
  VERBATIM)

# --- the permission set -----------------------------------------------------
set(capability "${manifest}/permissions/capabilities/default.json")
file(GLOB permission_components CONFIGURE_DEPENDS "${manifest}/permissions/components/*.json")
add_custom_command(
  OUTPUT "${gen}/permission_table.cpp"
  COMMAND resolve-permissions "${capability}" "${gen}/permission_table.cpp" ${permission_components}
  DEPENDS resolve-permissions "${capability}" ${permission_components}
  COMMENT "Resolving the permission set"
  VERBATIM)

# --- embedded files: the window icon and the page scripts -----------------------
function(vantrel_embed_files output namespace)
  set(entries "")
  set(files "")
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 1 file)
    list(APPEND files "${file}")
    string(APPEND entries "|${pair}")
  endforeach()
  string(SUBSTRING "${entries}" 1 -1 entries)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DNAMESPACE=${namespace}" "-DENTRIES=${entries}"
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
    VERBATIM)
endfunction()

# Each window icon in a source of its own: the manifest's code names the one
# its host carries, and only that one is linked.
foreach(side IN ITEMS 16 32)
  vantrel_embed_files("${gen}/window_icon_${side}.cpp" vantrel
                      "window_icon_${side}_rgba=${manifest}/icons/window-icon-${side}.rgba")
endforeach()
vantrel_embed_files("${gen}/page_scripts.cpp" vantrel::shell
                    "bridge_script=${CMAKE_CURRENT_SOURCE_DIR}/shell/scripts/bridge.js"
                    "dialog_script=${CMAKE_CURRENT_SOURCE_DIR}/shell/scripts/dialog.js"
                    "open_links_script=${CMAKE_CURRENT_SOURCE_DIR}/shell/scripts/open_links.js"
                    "startup_trace_script=${CMAKE_CURRENT_SOURCE_DIR}/shell/scripts/startup_trace.js")

vantrel_embed_files("${gen}/installed_face_css.cpp" vantrel::shell::gtk
                    "installed_face_style_sheet=${CMAKE_CURRENT_SOURCE_DIR}/shell_gtk/installed_face.css")

# --- layers (cmake/Layers.cmake) ---------------------------------------------------
# The compiled-in context: identity, window, permission set, icons.
vantrel_layer(manifest USES json
              SOURCES "${gen}/permission_table.cpp" "${gen}/window_icon_16.cpp" "${gen}/window_icon_32.cpp"
              LINK vantrel_version)
target_link_libraries(vantrel_manifest PRIVATE PkgConfig::BROTLI)

# The page this build carries; kept apart so that tools and tests can build
# a context around a table of their own.
add_library(vantrel_assets STATIC "${gen}/embedded_assets.cpp")
target_link_libraries(vantrel_assets PUBLIC vantrel_manifest PRIVATE vantrel_warnings)

# The shell's neutral part: what the application needs of a shell, its
# windows, bridge routing, origin rules, asset serving, component arguments.
# No GTK here.
vantrel_layer(shell USES manifest commands SOURCES "${gen}/page_scripts.cpp")

# GTK 3 + WebKitGTK 4.1: the only place GTK is included.
vantrel_layer(shell_gtk USES shell SOURCES "${gen}/installed_face_css.cpp"
              LINK PkgConfig::GTK3 PkgConfig::WEBKITGTK PkgConfig::EGL)

# Start-up and window setup with the page this build carries, written
# against the neutral shell: the executable links the shell it runs on.
vantrel_layer(app USES shell EXCLUDE main.cpp LINK vantrel_assets)
add_executable(vantrel-ui app/main.cpp)
target_link_libraries(vantrel-ui PRIVATE vantrel_app vantrel_shell_gtk vantrel_warnings)

include(${PROJECT_SOURCE_DIR}/cmake/DesktopInstall.cmake)
