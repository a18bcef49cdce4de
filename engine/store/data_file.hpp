#pragma once
// Reading and replacing the small files of the data folder, where whatever sits at a path may
// not be what we wrote: a folder, a FIFO, a link to a device, a file of gigabytes, one we may not
// read, a link planted where a temporary file goes. Nothing here blocks on what it finds, reads
// more than it was asked to, or writes through a link.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace engine {

struct DataFileRead {
    enum class Outcome {
        Read,        // `text` holds the whole file
        Missing,     // nothing at the path
        NotRegular,  // a folder, FIFO, device or socket: never read
        TooLarge,    // larger than asked for: never read whole
        Unreadable,  // it cannot be opened or read (permissions, a loop of links, an I/O error)
    };
    Outcome outcome = Outcome::Missing;
    std::string text;
    // What was found, for a log line ("is a folder", "cannot be opened: Permission denied");
    // empty for Read and Missing.
    std::string why;
};

// Reads a regular file of at most `maxBytes`, following links. Never blocks on a FIFO.
DataFileRead readDataFile(const std::filesystem::path& file, std::size_t maxBytes);

// Writes `data` into a new file beside `target` (a unique name, created exclusively and never
// through a link), syncs it, renames it over `target` and syncs the folder, so `target` holds
// either its old or its new contents whatever happens. Or why it did not; the
// temporary file is gone either way. Call it holding the folder's DataFolderLock.
Result<bool> replaceDataFile(const std::filesystem::path& target, std::string_view data);

// Writes `data` into a new file named `prefix` followed by a number that makes it unique (the
// first free one from `firstNumber` on), created exclusively: an earlier file of that prefix is
// never overwritten. The new file's path, or why there is none.
Result<std::filesystem::path> writeNewDataFile(const std::filesystem::path& prefix,
                                               std::string_view data, unsigned firstNumber = 1);

// Removes what replaceDataFile leaves behind when a run dies mid-save: files beside `target`
// named as its temporaries. Call it holding the folder's DataFolderLock, so no other game's save
// in progress loses its file.
void removeStaleTemporaries(const std::filesystem::path& target);

// An advisory lock (flock) on a folder, held while the object lives. Two games on one data
// folder take turns saving; a holder that never lets go makes the other give up after `patience`
// instead of hanging.
class DataFolderLock {
  public:
    explicit DataFolderLock(const std::filesystem::path& folder,
                            std::chrono::milliseconds patience = std::chrono::seconds(2));
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock is not held; empty when it is.
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace engine
