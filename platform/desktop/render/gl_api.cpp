#include "platform/desktop/render/gl_api.hpp"

#include <SDL.h>

namespace desktop {

GlApi gl;

// Fills a local table and copies it to gl only when every symbol was found, so a failure names the
// first missing one and leaves the shared table as it was.
bool loadGl(bool es, std::string& missing) {
    GlApi table;
    table.es = es;
#define MAZE_GL_LOAD(type, name, symbol)                                 \
    table.name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#symbol)); \
    if (!table.name) {                                                   \
        missing = #symbol;                                               \
        return false;                                                    \
    }
    MAZE_GL_FUNCTIONS(MAZE_GL_LOAD)
#undef MAZE_GL_LOAD
    gl = table;
    return true;
}

}  // namespace desktop
