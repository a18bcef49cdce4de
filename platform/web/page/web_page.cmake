# The web build's program and page, in the build's web/ folder: what a static host serves (and
# maze-adserver --web serves at /play/).
set(webFolder ${CMAKE_BINARY_DIR}/web)
set(page ${CMAKE_SOURCE_DIR}/platform/web/page)

add_executable(maze3d web_main.cpp ad_closer.cpp autoplay.cpp options.cpp tap.cpp)
target_link_libraries(maze3d PRIVATE maze_game maze_web)
set_target_properties(maze3d PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${webFolder})
target_link_options(maze3d PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB
    -sFORCE_FILESYSTEM=1
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    # The page's file system stays reachable (Module.FS): the tests read the data folder.
    -sEXPORTED_RUNTIME_METHODS=FS
    -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
    -lidbfs.js -lopenal
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/web_views.js"
    # The game's read-only data, less what only the ad server and the desktop use.
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/adserver"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/desktop")
set_property(TARGET maze3d APPEND PROPERTY LINK_DEPENDS ${page}/pre.js
             ${CMAKE_SOURCE_DIR}/platform/web/web_views.js)

set(pageFiles index.html page.js manifest.webmanifest service-worker.js)
foreach(file ${pageFiles})
    configure_file(${page}/${file} ${webFolder}/${file} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/assets/pictures/app_icon.png ${webFolder}/icon.png COPYONLY)
