#pragma once
// The game's own loadable modules (the embedded ad server, the window's web views), so that a run
// maps their libraries only once it needs them. A module lies beside the running binary (the build
// tree) or in the library folder's maze3d (where the install puts it); it exports one entry that
// answers its table of functions, whose first field is the table's version. Its log lines reach
// the game's log through writeModuleLog.

#include <cstddef>
#include <string>

namespace engine {

// The table a module answers, or why there is none.
template <class Table>
struct ModuleTable {
    const Table* table = nullptr;
    std::string error;
};

// The entry `entryName` of the module `fileName`, opened (once per process, by the dynamic
// loader) from where the game's modules lie; `file` is the path it was opened from.
struct ModuleEntry {
    void* entry = nullptr;
    std::string file;
    std::string error;
};
ModuleEntry openModuleEntry(const std::string& fileName, const char* entryName);

// `Table` of the module, checked against this build's version of it; `what` names the module in
// the error ("ad server", "web view").
template <class Table>
ModuleTable<Table> loadModuleTable(const std::string& fileName, const char* entryName,
                                   const std::string& what) {
    ModuleEntry found = openModuleEntry(fileName, entryName);
    if (!found.error.empty()) return {nullptr, found.error};
    using Entry = const Table* (*)();
    const Table* table = found.entry ? reinterpret_cast<Entry>(found.entry)() : nullptr;
    if (!table || table->version != Table::kVersion)
        return {nullptr, found.file + " is not this game's " + what + " module"};
    return {table, ""};
}

// Where a module's log lines go: the game's log, at the level given as an engine::LogLevel.
void writeModuleLog(int level, const char* text, std::size_t length);

}  // namespace engine
