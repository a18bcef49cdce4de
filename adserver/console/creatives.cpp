/*
 * Keeps a campaign's files in its folder under the static root and turns them into states for the
 * history. Names and contents are judged by static checks that touch no disk; read, write and
 * remove repeat the name check, but write does not look at the contents, so callers run
 * contentRefusal first. The folder is reached one step at a time from an open descriptor, which
 * keeps links out of the path below the root. creativeState packs a file into JSON text, and
 * creativeStateBytes takes the bytes out again after checking them.
 */
#include "adserver/console/creatives.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include "adserver/base/query_values.hpp"
#include "adserver/reports/admin_access.hpp"

namespace adserver {

namespace {

// An extension and the check its contents get. Several extensions can share a kind.
struct FileType {
    std::string_view extension;
    enum class Kind { Page, Text, Png, Jpeg, Webp } kind;
};
// Adding a row widens both what is accepted and the list in the messages. No extension here ends
// with another, so the order does not decide a match.
constexpr FileType kFileTypes[] = {
    {".html", FileType::Kind::Page}, {".js", FileType::Kind::Text},
    {".css", FileType::Kind::Text},  {".png", FileType::Kind::Png},
    {".jpg", FileType::Kind::Jpeg},  {".jpeg", FileType::Kind::Jpeg},
    {".webp", FileType::Kind::Webp},
};

// The folders from the static folder down to the campaigns' ones.
constexpr std::array<const char*, 2> kCampaignsPath = {"publi", "campanyas"};

// The name must be longer than the extension, so ".html" alone has no type. Case counts: "a.PNG"
// has none either.
const FileType* typeOf(std::string_view name) {
    for (const FileType& t : kFileTypes)
        if (name.size() > t.extension.size() && name.ends_with(t.extension)) return &t;
    return nullptr;
}

// A name as a message quotes it: whatever a client sent, of bounded length.
std::string shownName(std::string_view name) {
    if (name.size() <= 80) return "\"" + std::string(name) + "\"";
    // The cut must not fall inside a UTF-8 character. If one takes up bytes 79 and 80, byte 80 is
    // a continuation byte and the cut moves back to 79, leaving the character out whole.
    std::size_t cut = 80;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + std::string(name.substr(0, cut)) + "...\"";
}

// Spelled out for ASCII, so the result does not depend on the locale. A zero byte fails too, so an
// accepted name survives c_str() uncut.
bool plainNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// A descriptor closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    // The source is left at -1, so that only one of the two closes the descriptor.
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        // The old descriptor goes to `other` and is closed when that one is destroyed. Assigning a
        // fresh Descriptor() therefore closes at the end of the statement.
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_;
};

std::string systemError(const std::string& what) {
    // Reads errno, so it has to be called before another system call can change it.
    return what + ": " + std::strerror(errno);
}

// The folder `name` inside `parent`, never through a link; made when missing and `create`.
engine::Result<Descriptor> openFolderIn(int parent, const char* name, bool create) {
    using Opened = engine::Result<Descriptor>;
    // Opening fails for anything but a folder and for a link in the last part of the name, and a
    // started program does not inherit the descriptor.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor fd(::openat(parent, name, kFlags));
    // EEXIST means that another made the folder in between, which is just as good. The second
    // opening uses the same flags, so a link put there is still refused.
    if (!fd.ok() && errno == ENOENT && create) {
        if (::mkdirat(parent, name, 0755) != 0 && errno != EEXIST)
            return Opened::failure(systemError(std::string("cannot make the folder ") + name));
        fd = Descriptor(::openat(parent, name, kFlags));
    }
    if (!fd.ok()) {
        // A missing folder is no failure: it is a success whose descriptor is not ok(). Callers
        // must test both.
        if (errno == ENOENT) return Opened::success(Descriptor());
        // Systems differ in which of the two errors they give for a link opened as a folder.
        if (errno == ELOOP || errno == ENOTDIR)
            return Opened::failure(std::string(name) + " is not a plain folder (a link?)");
        return Opened::failure(systemError(std::string("cannot open the folder ") + name));
    }
    return Opened::success(std::move(fd));
}

}  // namespace

// Gives ".html, .js, .css, .png, .jpg, .jpeg, .webp", in the order of the table, for the refusals
// below.
std::string CreativeFolder::acceptedTypes() {
    std::string out;
    for (const FileType& t : kFileTypes)
        out += (out.empty() ? "" : ", ") + std::string(t.extension);
    return out;
}

// Returns the first reason against the name, or none if it can be used. What passes is a single
// path part of ASCII characters with a known extension.
std::optional<std::string> CreativeFolder::nameRefusal(std::string_view name) {
    const std::string shown = shownName(name);
    if (name.empty()) return "a file needs a name";
    // Two dots are refused anywhere, so "a..b.html" fails as well as "../a.html".
    if (name.find("..") != std::string_view::npos)
        return shown + " steps out of the campaign's folder (\"..\")";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return shown + " names a folder: only files of the campaign's own folder are taken";
    if (name.size() > 64) return shown + " is longer than 64 characters";
    // This also keeps accepted names apart from the temporary ones that write makes, which start
    // with a dot.
    if (name.front() == '.') return shown + " is a hidden name (it starts with a dot)";
    if (!std::all_of(name.begin(), name.end(), plainNameCharacter))
        return shown + " has characters other than letters, digits, \".\", \"_\" and \"-\"";
    if (!typeOf(name)) return shown + " is none of the types taken (" + acceptedTypes() + ")";
    return std::nullopt;
}

// Compares the beginning of the contents with what the extension promises. Pictures are not
// decoded, so a right signature with damaged data after it passes.
std::optional<std::string> CreativeFolder::contentRefusal(std::string_view name,
                                                          std::string_view bytes) {
    const FileType* type = typeOf(name);
    const std::string shown = shownName(name);
    if (!type) return shown + " is none of the types taken (" + acceptedTypes() + ")";
    if (bytes.empty()) return shown + " is empty";
    // The shift turns bytes into whole MiB for the message: 2097152 >> 20 is 2.
    if (bytes.size() > kMostBytes)
        return shown + " is larger than " + std::to_string(kMostBytes >> 20) + " MiB";
    switch (type->kind) {
        case FileType::Kind::Page:
        case FileType::Kind::Text: {
            if (!isStorableText(bytes)) return shown + " is not UTF-8 text";
            std::string_view text = bytes;
            // A byte order mark and white space may come before the first character that counts. A
            // file of white space alone has none: it is refused as a page but passes as a script
            // or style sheet.
            if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
            const std::size_t first = text.find_first_not_of(" \t\r\n");
            const bool markup = first != std::string_view::npos && text[first] == '<';
            if (type->kind == FileType::Kind::Page && !markup)
                return shown + " is not a page: it does not start with markup";
            if (type->kind == FileType::Kind::Text && markup)
                return shown + " holds markup, not a " +
                       std::string(type->extension == ".js" ? "script" : "style sheet");
            return std::nullopt;
        }
        case FileType::Kind::Png:
            if (!bytes.starts_with("\x89PNG\r\n\x1a\n")) return shown + " is not a PNG picture";
            return std::nullopt;
        case FileType::Kind::Jpeg:
            if (!bytes.starts_with("\xFF\xD8\xFF")) return shown + " is not a JPEG picture";
            return std::nullopt;
        case FileType::Kind::Webp:
            // The container's name stands at the start and the format's at byte 8, after a
            // four-byte length. The size is tested first, because substr(8, 4) throws on fewer
            // than 8 bytes.
            if (bytes.size() < 12 || !bytes.starts_with("RIFF") || bytes.substr(8, 4) != "WEBP")
                return shown + " is not a WebP picture";
            return std::nullopt;
    }
    return std::nullopt;
}

CreativeFolder::CreativeFolder(std::filesystem::path staticRoot, std::string folder)
    : root_(std::move(staticRoot)), folder_(std::move(folder)) {}

std::string CreativeFolder::addressOf(std::string_view name) const {
    // Has to agree with kCampaignsPath, which leads to the same folder on disk. For folder
    // "spring" and "index.html" it gives "/publi/campanyas/spring/index.html".
    return "/publi/campanyas/" + folder_ + "/" + std::string(name);
}

namespace {

// The campaign's folder, opened without following a link on the way; none when it (or a folder
// above it) does not exist and `create` is false.
engine::Result<Descriptor> openCampaignFolder(const std::filesystem::path& root,
                                              const std::string& folder, bool create) {
    using Opened = engine::Result<Descriptor>;
    if (root.empty()) return Opened::failure("this server has no static folder");
    // The folder's name is held to one plain path part, so ".." or a slash in it cannot lead
    // elsewhere.
    if (folder.empty() || folder.front() == '.' ||
        !std::all_of(folder.begin(), folder.end(), plainNameCharacter))
        return Opened::failure("the campaign's folder \"" + folder + "\" is not a plain name");
    // Links are followed here only: the root comes from the server's settings and may be one.
    Descriptor at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.ok()) return Opened::failure(systemError("cannot open the static folder"));
    std::array<const char*, 3> path = {kCampaignsPath[0], kCampaignsPath[1], folder.c_str()};
    // Each folder is opened relative to the one before, so renaming a folder above meanwhile does
    // not divert the walk. A failed or missing step ends it and is handed to the caller as it is.
    for (const char* name : path) {
        auto next = openFolderIn(at.get(), name, create);
        if (!next.ok() || !next.value().ok()) return next;
        at = std::move(next.value());
    }
    return Opened::success(std::move(at));
}

}  // namespace

// Lists plain files only, sorted by name. A folder not made yet gives an empty list, not a
// failure.
engine::Result<std::vector<CreativeFolder::Entry>> CreativeFolder::list() const {
    using Listed = engine::Result<std::vector<Entry>>;
    auto folder = openCampaignFolder(root_, folder_, false);
    if (!folder.ok()) return Listed::failure(folder.error());
    std::vector<Entry> entries;
    if (!folder.value().ok()) return Listed::success(std::move(entries));
    // The stream takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate; the original is still needed for fstatat.
    DIR* dir = ::fdopendir(::dup(folder.value().get()));
    if (!dir) return Listed::failure(systemError("cannot list the campaign's folder"));
    while (dirent* e = ::readdir(dir)) {
        // Skips "." and ".." and also the temporary files of uploads in progress.
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        // Looks at a link itself and not at its target, so links fail the test for plain files. A
        // file that vanished since readdir is passed over.
        if (::fstatat(folder.value().get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) entries.push_back({e->d_name, std::uintmax_t(st.st_size)});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return Listed::success(std::move(entries));
}

// Three results: the bytes, none when the file or its folder does not exist, or a failure for what
// is there but cannot be taken.
engine::Result<std::optional<std::string>> CreativeFolder::read(std::string_view name) const {
    using Read = engine::Result<std::optional<std::string>>;
    if (auto why = nameRefusal(name)) return Read::failure(*why);
    auto folder = openCampaignFolder(root_, folder_, false);
    if (!folder.ok()) return Read::failure(folder.error());
    if (!folder.value().ok()) return Read::success(std::nullopt);
    const std::string file(name);
    // Without O_NONBLOCK, opening a named pipe would wait for a writer. This way it opens at once,
    // and the check of the open descriptor refuses it.
    Descriptor fd(::openat(folder.value().get(), file.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) {
        if (errno == ENOENT) return Read::success(std::nullopt);
        if (errno == ELOOP) return Read::failure("\"" + file + "\" is a link, not a file");
        return Read::failure(systemError("cannot read " + file));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Read::failure("\"" + file + "\" is not a plain file");
    // Files put here by other means may be over the upload limit and can still be replaced, up to
    // eight times that limit, as their old bytes go into the history.
    if (std::uintmax_t(st.st_size) > 8 * kMostBytes)
        return Read::failure("\"" + file + "\" is too large to keep in the history");
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    // One read may return less than was asked, so it goes on until the size is reached or the file
    // ends; a read broken off by a signal is repeated.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    // If the file shrank since its size was taken, the unread zero bytes at the end are dropped.
    bytes.resize(got);
    return Read::success(std::move(bytes));
}

// Writes into a temporary file beside the target and renames it over the name, so a reader finds
// the old file or the new one, not a half. Makes the campaign's folder if it is missing, and syncs
// the folder last so that the new name lasts too.
Status CreativeFolder::write(std::string_view name, std::string_view bytes) const {
    if (auto why = nameRefusal(name)) return Status::failure(*why);
    auto folder = openCampaignFolder(root_, folder_, true);
    if (!folder.ok()) return Status::failure(folder.error());
    const int dir = folder.value().get();
    const std::string file(name);
    struct stat st {};
    // A rename would silently replace a link, so one found there beforehand is refused, as is
    // anything else but a plain file.
    if (::fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return Status::failure("\"" + file +
                               "\" is there and is not a plain file (a link?): left "
                               "alone");
    std::array<unsigned char, 8> random{};
    if (RAND_bytes(random.data(), int(random.size())) != 1)
        return Status::failure("no random bytes for a temporary name");
    std::string temporary = ".upload-";
    // Each byte gives two hex digits, 0x3f becoming "3f", so eight bytes make a suffix of sixteen.
    for (unsigned char b : random) {
        temporary += "0123456789abcdef"[b >> 4];
        temporary += "0123456789abcdef"[b & 15];
    }
    // O_EXCL makes the opening fail if the name exists, so no other upload's file is written into.
    Descriptor out(::openat(dir, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.ok()) return Status::failure(systemError("cannot write into the campaign's folder"));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(out.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += std::size_t(n);
    }
    // The data must be on disk before the rename, or a crash could leave the name pointing at an
    // incomplete file.
    const bool whole = written == bytes.size() && ::fsync(out.get()) == 0;
    out = Descriptor();
    // A rename replaces the name itself: a link put there meanwhile is replaced, never followed.
    if (!whole || ::renameat(dir, temporary.c_str(), dir, file.c_str()) != 0) {
        // The message is made before the clean-up, since unlinkat can change errno.
        const std::string why = systemError("cannot write " + file);
        ::unlinkat(dir, temporary.c_str(), 0);
        return Status::failure(why);
    }
    ::fsync(dir);
    return Status::success();
}

// A missing file or folder counts as removed, so repeating it does no harm. A link is itself
// removed, not what it points to.
Status CreativeFolder::remove(std::string_view name) const {
    if (auto why = nameRefusal(name)) return Status::failure(*why);
    auto folder = openCampaignFolder(root_, folder_, false);
    if (!folder.ok()) return Status::failure(folder.error());
    if (!folder.value().ok()) return Status::success();
    const std::string file(name);
    if (::unlinkat(folder.value().get(), file.c_str(), 0) != 0 && errno != ENOENT)
        return Status::failure(systemError("cannot remove " + file));
    return Status::success();
}

// The file as the history keeps it, bytes included, so that it can be put back from the database
// alone. revertPost compares these texts for equality, so a change to the fields or their order
// makes older entries look altered.
std::string creativeState(std::string_view name, std::string_view bytes) {
    // Base64 turns every three bytes begun into four characters: 5 bytes give 4 * ((5 + 2) / 3) =
    // 8. The encoder also writes a closing zero, which lands on the string's own terminator.
    std::string encoded(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    encoded.resize(std::size_t(std::max(n, 0)));
    nlohmann::ordered_json j;
    j["name"] = name;
    j["size"] = bytes.size();
    j["sha256"] = sha256Hex(bytes);
    j["bytes"] = encoded;
    return j.dump();
}

// The reverse of creativeState. It fails unless the size fits the decoded bytes and the checksum
// matches.
engine::Result<std::string> creativeStateBytes(std::string_view state) {
    using Bytes = engine::Result<std::string>;
    auto j = nlohmann::ordered_json::parse(state, nullptr, false);
    // The types are tested before get is called, which throws on a wrong one. Text that is no JSON
    // is discarded and fails as not being an object.
    if (!j.is_object() || !j.contains("bytes") || !j["bytes"].is_string() || !j.contains("size") ||
        !j["size"].is_number_unsigned())
        return Bytes::failure("the history's state of the file cannot be read");
    const std::string encoded = j["bytes"].get<std::string>();
    // Room for three bytes per four characters, padding included: 8 characters need 6.
    std::string bytes(3 * (encoded.size() / 4), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(encoded.data()),
                                  int(encoded.size()));
    // For a file of 5 bytes the decoder returns 6, and the stored size cuts off the extra one. A
    // size above what was decoded means that part of the text is lost.
    const std::size_t size = j["size"].get<std::size_t>();
    // The decoder counts the padding as bytes: the state says how many there are.
    if (n < 0 || size > std::size_t(n)) return Bytes::failure("the history's file is damaged");
    bytes.resize(size);
    // Catches damage that leaves the length right. A state without a checksum compares with an
    // empty text and is refused.
    if (sha256Hex(bytes) != j.value("sha256", ""))
        return Bytes::failure("the history's file does not match its checksum");
    return Bytes::success(std::move(bytes));
}

}  // namespace adserver
