# The browser build (cmake --preset web, toolchain cmake/web-toolchain.cmake): the game alone,
# on the platform/web backend, as a WebAssembly module with its page. What the native build
# finds through pkg-config comes from elsewhere here:
# - Bullet: Debian's source package of the system's version, built for wasm once into the build
#   folder (scripts/web-bullet.sh);
# - nlohmann/json, stb and the OpenGL core header: Debian's headers, each through a folder of its
#   own, so no other system header reaches the compiler;
# - libc++'s gaps: platform/web/compat.
# The browser runs the game on one thread (threads would need cross-origin isolation, which
# keeps house-ad pages of other origins out of their iframes).

execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-bullet.sh ${CMAKE_BINARY_DIR}/bullet
                        ${MAZE_WEB_TOOLS}
                RESULT_VARIABLE bulletBuilt)
if(NOT bulletBuilt EQUAL 0)
    message(FATAL_ERROR "Bullet could not be built for the browser (scripts/web-bullet.sh)")
endif()
set(bullet ${CMAKE_BINARY_DIR}/bullet/install)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${bullet}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${bullet}/lib/libBulletDynamics.a
                      ${bullet}/lib/libBulletCollision.a ${bullet}/lib/libLinearMath.a)

set(hostHeaders ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${hostHeaders}/GL)
file(CREATE_LINK /usr/include/nlohmann ${hostHeaders}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/stb ${hostHeaders}/stb SYMBOLIC)
file(CREATE_LINK /usr/include/GL/glcorearb.h ${hostHeaders}/GL/glcorearb.h SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${hostHeaders})
# Debian keeps stb's implementations in libstb.so; the browser build compiles them itself
# (platform/web/stb_implementations.cpp).
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${hostHeaders})
add_library(Threads::Threads INTERFACE IMPORTED)

add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
add_link_options(-fexceptions)

set(MAZE_SOURCE_ASSETS /assets)

add_subdirectory(engine)
add_subdirectory(platform)
add_subdirectory(game)
add_subdirectory(privacy)
add_subdirectory(ads)
add_subdirectory(consent_popup)
add_subdirectory(ui)
add_subdirectory(rewards)
add_subdirectory(app)
