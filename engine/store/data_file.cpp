/*
 * Reads, replaces and creates small files through POSIX calls, and locks the folder they sit in.
 * Both writers go through createExclusively and finishNewFile, so new bytes land in a file that
 * did not exist before and are synced before success is reported. Failures come back as text built
 * from errno, so errno has to be read before another call can change it. None of the functions
 * takes the folder lock itself; a caller holds a DataFolderLock around replacing and sweeping.
 */
#include "engine/store/data_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Both the naming of temporaries and the sweep for them rely on this mark; after a change,
// leftovers with the former mark are no longer found.
constexpr std::string_view kTemporaryMark = ".tmp";

std::string errnoText(int error) {
    return std::strerror(error);
}

// Called for modes that already failed S_ISREG, so the last line covers whatever kind is left.
std::string fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// write may take fewer bytes than offered, so the view shrinks by what each call took: 10 bytes
// taken as 6 and then 4 need two rounds. On false, errno still holds the cause for the caller.
bool writeWholly(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

// Writes, syncs and closes `fd`; empty when all of it worked, else why not.
std::string finishNewFile(int fd, std::string_view data) {
    std::string error;
    if (!writeWholly(fd, data)) {
        error = "cannot be written: " + errnoText(errno);
    } else if (::fsync(fd) != 0) {
        error = "cannot be synced: " + errnoText(errno);
    }
    // Runs after a failure too, so the descriptor is not leaked; a close error counts only when
    // nothing failed earlier, which keeps the first cause.
    if (::close(fd) != 0 && error.empty()) error = "cannot be closed: " + errnoText(errno);
    return error;
}

// Creates `path` for writing; fails (with errno) when anything is there, a link included.
int createExclusively(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// A bare file name has an empty parent path, which open would reject.
fs::path folderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// pid, a per-process count and a random part: unique among the games sharing the folder, and
// not guessable by someone who would plant a link there first (O_EXCL refuses it anyway).
std::string temporarySuffix() {
    // The counter is shared between threads and so is atomic; the generator's state would be
    // corrupted by concurrent calls, so each thread has its own. For pid 4242 the first suffix is
    // ".tmp-4242-0-" and then the random number.
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    return std::string(kTemporaryMark) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random());
}

}  // namespace

// Checks the kind by path and again on the open descriptor, then reads. The size from fstat gives
// an early refusal and the first buffer; the bytes actually read decide. An empty file is Read
// with empty text.
DataFileRead readDataFile(const fs::path& file, std::size_t maxBytes) {
    using Outcome = DataFileRead::Outcome;
    DataFileRead result;
    // Clears the text so that a partly filled buffer never reaches the caller.
    auto fail = [&](Outcome outcome, std::string why) {
        result.outcome = outcome;
        result.why = std::move(why);
        result.text.clear();
        return result;
    };
    // Look before opening: a device is never opened, a FIFO never waited on.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // stat follows links, so a link whose target is gone is Missing as well.
        if (errno == ENOENT) return fail(Outcome::Missing, "");
        return fail(Outcome::Unreadable, "cannot be opened: " + errnoText(errno));
    }
    if (!S_ISREG(st.st_mode)) return fail(Outcome::NotRegular, fileKind(st.st_mode));
    // If a FIFO took the path since the stat, O_NONBLOCK makes the open return at once instead of
    // waiting for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return fail(Outcome::Missing, "");
        return fail(Outcome::Unreadable, "cannot be opened: " + errnoText(errno));
    }
    // What was opened may have replaced what was looked at.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        return fail(Outcome::Unreadable, "cannot be read: " + errnoText(errno));
    if (!S_ISREG(st.st_mode)) return fail(Outcome::NotRegular, fileKind(st.st_mode));
    const auto tooLarge = [&] {
        return fail(Outcome::TooLarge, "is larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (std::uintmax_t(st.st_size) > maxBytes) return tooLarge();
    // One byte more than allowed tells a file that grew since fstat.
    result.text.resize(std::size_t(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        // A full buffer means the file may be longer than fstat said. With maxBytes 100 and a
        // 10-byte file that keeps growing, the buffer goes 11, 23, 47, 95, 101, and a full 101 is
        // refused.
        if (used == result.text.size()) {
            if (used > maxBytes) return tooLarge();
            result.text.resize(std::min(used * 2 + 1, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, result.text.data() + used, result.text.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Outcome::Unreadable, "cannot be read: " + errnoText(errno));
        }
        // The buffer has room at each read, so zero can only mean the end of the file.
        if (n == 0) break;
        used += std::size_t(n);
    }
    if (used > maxBytes) return tooLarge();
    result.text.resize(used);
    result.outcome = Outcome::Read;
    return result;
}

// The temporary shares the target's folder because rename replaces a file in one step only within
// a file system. A failure up to the rename leaves the old file as it was; a failure to sync the
// folder is reported although `target` already has the new data.
Result<bool> replaceDataFile(const fs::path& target, std::string_view data) {
    using Replaced = Result<bool>;
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = target;
        temporary += temporarySuffix();
        fd = createExclusively(temporary);
        // Only a taken name is worth another try with a fresh suffix; other errors end the loop at
        // once.
        if (fd < 0 && errno != EEXIST)
            return Replaced::failure("the temporary file cannot be created: " + errnoText(errno));
    }
    if (fd < 0) return Replaced::failure("no unused temporary file name");
    std::string error = finishNewFile(fd, data);
    // Skipped when writing failed, so half a file never replaces a whole one.
    if (error.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = "cannot be renamed over the old file: " + errnoText(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return Replaced::failure(error);
    }
    // The rename itself must reach the disk too.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Replaced::failure("the folder cannot be opened to sync it: " + errnoText(errno));
    if (::fsync(folder) != 0) error = "the folder cannot be synced: " + errnoText(errno);
    ::close(folder);
    return error.empty() ? Replaced::success(true) : Replaced::failure(error);
}

// The number is appended to the last name in `prefix`: "x-" with firstNumber 3 tries "x-3", then
// "x-4". Only a taken name moves on to the next number, for at most 1000 of them.
Result<fs::path> writeNewDataFile(const fs::path& prefix, std::string_view data,
                                  unsigned firstNumber) {
    using Written = Result<fs::path>;
    for (unsigned n = firstNumber; n < firstNumber + 1000; ++n) {
        fs::path path = prefix;
        path += std::to_string(n);
        const int fd = createExclusively(path);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Written::failure("cannot be created: " + errnoText(errno));
        }
        std::string error = finishNewFile(fd, data);
        if (error.empty()) return Written::success(std::move(path));
        ::unlink(path.c_str());
        return Written::failure(error);
    }
    return Written::failure("no unused name");
}

void removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Neither symlink_status nor unlink follows a link, so a matching link is removed itself
        // and its target stays.
        if (!name.starts_with(prefix) || it->symlink_status(ec).type() == fs::file_type::directory)
            continue;
        ::unlink(it->path().c_str());
    }
}

// Polls every 2 ms, since a blocking flock has no time limit. The first try comes before the
// deadline is checked, so zero patience still gets a free lock. Each object opens the folder anew,
// so a second one waits even within the same process.
DataFolderLock::DataFolderLock(const fs::path& folder, std::chrono::milliseconds patience) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "the folder cannot be opened: " + errnoText(errno);
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, as the calls below may change errno.
        const int why = errno;
        if (why == EINTR) continue;
        if (why != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
            error_ = why == EWOULDBLOCK ? "another program holds the folder's lock"
                                        : "the folder cannot be locked: " + errnoText(why);
            ::close(fd_);
            // held() and the destructor both go by this value; leaving the old number would close
            // it twice.
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace engine
