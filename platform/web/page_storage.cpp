#include "platform/web/page_storage.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/log.hpp"

namespace web {
namespace {

// A text that changes whenever a file under the data folder does (path, size, change time),
// made only after the file system was asked to change something there: walking the folder
// every frame is a good part of a frame's own work.
// clang-format off
EM_JS(int, dataFolderChanged, (const char* folder), {
    var root = UTF8ToString(folder);
    if (!Module.mazeStoredWatched) {
        Module.mazeStoredWatched = true;
        Module.mazeStoredTouched = true;
        // Where a call changes something: a path, a stream (write, ftruncate by descriptor),
        // a node (open's truncation); not knowing is taken as the data folder.
        var under = function(what) {
            var path = what;
            try {
                if (typeof what === "number") path = FS.getStream(what).path;
                else if (what && typeof what === "object")
                    path = what.path !== undefined ? what.path : FS.getPath(what);
            } catch (error) {
                return true;
            }
            return typeof path !== "string" || path.indexOf(root) === 0 || path.charAt(0) !== "/";
        };
        ["write", "rename", "unlink", "rmdir", "mkdir", "mknod", "truncate", "ftruncate",
         "symlink", "utime", "chmod", "fchmod"].forEach(function(name) {
            var call = FS[name];
            if (typeof call !== "function") return;
            FS[name] = function(first, second) {
                if (under(first) || (typeof second === "string" && under(second)))
                    Module.mazeStoredTouched = true;
                return call.apply(this, arguments);
            };
        });
    }
    if (!Module.mazeStoredTouched) return 0;
    Module.mazeStoredTouched = false;
    var parts = [];
    var walk = function(path) {
        var names;
        try {
            names = FS.readdir(path);
        } catch (error) {
            return;
        }
        names.sort();
        for (var i = 0; i < names.length; ++i) {
            if (names[i] === "." || names[i] === "..") continue;
            var child = path + "/" + names[i];
            var status = FS.stat(child);
            if (FS.isDir(status.mode))
                walk(child);
            else
                parts.push(child, status.size, status.mtime.getTime(), status.ino);
        }
    };
    walk(root);
    var signature = parts.join("|");
    if (signature === Module.mazeStoredSignature) return 0;
    Module.mazeStoredSignature = signature;
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, writeBack, (), {
    if (Module.mazeSyncing) {
        Module.mazeSyncAgain = true;
        return;
    }
    Module.mazeSyncing = true;
    FS.syncfs(
        false, function(error) {
            Module.mazeSyncing = false;
            if (error)
                console.warn("storage: the data folder could not be written to IndexedDB: " +
                             error);
            if (Module.mazeSyncAgain) {
                Module.mazeSyncAgain = false;
                _mazeWebWriteBackAgain();
            }
        });
});
// clang-format on

}  // namespace

void PageStorage::frameEnded() {
    if (dataFolderChanged(std::string(kDataFolder).c_str())) writeBack();
}

void PageStorage::flushNow() {
    dataFolderChanged(std::string(kDataFolder).c_str());
    writeBack();
}

engine::Result<std::string> PageStorage::deviceId(std::string_view appUuid) {
    const std::string file = std::string(kDataFolder) + "/device-id-" + std::string(appUuid);
    std::ifstream in(file);
    std::string id;
    if (in >> id && id.size() == 32 &&
        id.find_first_not_of("0123456789abcdef") == std::string::npos)
        return engine::Result<std::string>::success(id);
    std::random_device random;  // the browser's crypto.getRandomValues
    std::ostringstream made;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", unsigned(random()));
        made << part;
    }
    id = made.str();
    std::ofstream out(file, std::ios::trunc);
    if (!(out << id << '\n'))
        engine::Log::warning("web: the device id could not be stored; a new one comes next time");
    return engine::Result<std::string>::success(id);
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void mazeWebWriteBackAgain() {
    web::writeBack();
}
