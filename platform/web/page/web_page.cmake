# The web build's program and page, in the build's web/ folder: what a static host serves (and
# maze-adserver --web serves at /play/).
set(webFolder ${CMAKE_BINARY_DIR}/web)
set(page ${CMAKE_SOURCE_DIR}/platform/web/page)

# The fonts cut down to the letters the game writes (Latin, its punctuation and a few signs):
# the whole of DejaVu Sans would be a third of the download.
find_program(PYFTSUBSET pyftsubset REQUIRED)
set(fontFolder ${CMAKE_BINARY_DIR}/web-fonts)
set(fontLetters "U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2122,U+2190-2193,U+25B6,U+2605-2606")
set(fonts)
foreach(font DejaVuSans DejaVuSans-Bold)
    add_custom_command(OUTPUT ${fontFolder}/${font}.ttf
        COMMAND ${PYFTSUBSET} ${CMAKE_SOURCE_DIR}/assets/fonts/${font}.ttf --unicodes=${fontLetters}
                --layout-features=* --drop-tables+=FFTM --output-file=${fontFolder}/${font}.ttf
        DEPENDS ${CMAKE_SOURCE_DIR}/assets/fonts/${font}.ttf
        COMMENT "Cutting ${font} down to the game's letters")
    list(APPEND fonts ${fontFolder}/${font}.ttf)
endforeach()
add_custom_command(OUTPUT ${fontFolder}/LICENSE-DejaVu.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-DejaVu.txt
            ${fontFolder}/LICENSE-DejaVu.txt
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-DejaVu.txt)
add_custom_target(maze_web_fonts DEPENDS ${fonts} ${fontFolder}/LICENSE-DejaVu.txt)

add_executable(maze3d web_main.cpp ad_closer.cpp autoplay.cpp options.cpp tap.cpp)
maze_room(maze3d app)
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
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/desktop"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/fonts"
    "SHELL:--preload-file ${fontFolder}@/assets/fonts")
add_dependencies(maze3d maze_web_fonts)
set_property(TARGET maze3d APPEND PROPERTY LINK_DEPENDS ${page}/pre.js
             ${CMAKE_SOURCE_DIR}/platform/web/web_views.js ${fonts})

set(pageFiles index.html page.js manifest.webmanifest service-worker.js)
foreach(file ${pageFiles})
    configure_file(${page}/${file} ${webFolder}/${file} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/assets/pictures/app_icon.png ${webFolder}/icon.png COPYONLY)
