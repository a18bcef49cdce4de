/*
 * Turns instants in UTC seconds into local dates and times. TimeZone::load checks the name, reads
 * the whole zone file into memory and walks it with Reader, which yields the transitions and the
 * offset that holds before the first. offsetAt searches those transitions; dateTime adds the
 * offset it finds and splits the sum into day and time, and date cuts that text short.
 */
#include "adserver/storage/time_zone.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace adserver {
namespace {

// A TZif file (RFC 8536): a header, then the data; version 2 and later repeat it all with 64-bit
// times, which is the part read here. Debian's files are "fat": their transitions run to 2037,
// and past the last one its offset is kept.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    // Goes false at the first read or skip past the end and stays so, which lets load read whole
    // tables and check once afterwards.
    bool ok = true;

    std::uint64_t unsignedOf(int size) {
        if (at + std::size_t(size) > bytes.size()) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at++]);
        return v;
    }
    std::int64_t signedOf(int size) {
        const std::uint64_t v = unsignedOf(size);
        // Narrowed first so the sign carries over: FF FF FF FF is -1, not 4294967295.
        if (size == 4) return std::int32_t(std::uint32_t(v));
        return std::int64_t(v);
    }
    void skip(std::size_t n) {
        if (at + n > bytes.size()) ok = false;
        // Stopping at the end keeps `at` a valid position for the compare in header(), which would
        // throw beyond it.
        at = std::min(bytes.size(), at + n);
    }
};

struct Header {
    std::uint64_t isUtc, isStd, leaps, times, types, chars;
};

bool header(Reader& r, char& version, Header& h) {
    if (r.bytes.compare(r.at, 4, "TZif") != 0) return false;
    r.skip(4);
    version = r.at < r.bytes.size() ? r.bytes[r.at] : 0;
    r.skip(16);
    h = {r.unsignedOf(4), r.unsignedOf(4), r.unsignedOf(4),
         r.unsignedOf(4), r.unsignedOf(4), r.unsignedOf(4)};
    // load takes the first type's offset without a further check, so a header with no types is
    // refused.
    return r.ok && h.types > 0;
}

// The name is joined to a folder path, so a leading slash and dots are refused; slashes inside, as
// in "Europe/Madrid", pass.
bool safeName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '/') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+';
        if (!ok) return false;
    }
    return true;
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void civil(std::int64_t days, int& y, unsigned& m, unsigned& d) {
    // Counts from 0000-03-01 instead, so that the leap day ends the year. Day 0 becomes 719468:
    // era 4, year 369 of it, day 306, month index 10. That is January, which belongs to the
    // March-based year before, so the year is 1600 + 369 + 1 = 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(std::int64_t(yoe) + era * 400 + (m <= 2));
}

// Rounds down where `/` rounds towards zero: -3600 / 86400 gives -1, so an hour before the epoch
// falls on the previous day at 23:00.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

TimeZone::TimeZone() = default;

engine::Result<TimeZone> TimeZone::load(std::string_view name, std::string_view folder) {
    using Loaded = engine::Result<TimeZone>;
    TimeZone zone;
    if (name == "UTC" || name == "Etc/UTC") return Loaded::success(zone);
    if (!safeName(name))
        return Loaded::failure("time zone \"" + std::string(name) + "\" is no zone name");
    const std::string path = std::string(folder) + "/" + std::string(name);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && bytes.empty())
        return Loaded::failure("time zone " + std::string(name) + " not found in " +
                               std::string(folder));
    Reader r{bytes};
    char version = 0;
    Header h{};
    if (!header(r, version, h)) return Loaded::failure(path + " is not a time zone file");
    int timeSize = 4;
    if (version >= '2') {
        // Skip the 32-bit data block to its 64-bit repetition.
        r.skip(h.times * 5 + h.types * 6 + h.chars + h.leaps * 8 + h.isStd + h.isUtc);
        if (!header(r, version, h)) return Loaded::failure(path + " is damaged");
        timeSize = 8;
    }
    std::vector<std::int64_t> times(h.times);
    for (auto& t : times) t = r.signedOf(timeSize);
    std::vector<std::uint8_t> index(h.times);
    for (auto& i : index) i = std::uint8_t(r.unsignedOf(1));
    std::vector<std::int32_t> offsets(h.types);
    for (auto& o : offsets) {
        o = std::int32_t(r.signedOf(4));
        r.skip(2);  // is-DST flag and abbreviation index
    }
    if (!r.ok) return Loaded::failure(path + " is damaged");
    zone.name_ = std::string(name);
    zone.initial_ = offsets[0];
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (index[i] >= offsets.size()) return Loaded::failure(path + " is damaged");
        zone.transitions_.emplace_back(times[i], offsets[index[i]]);
    }
    return Loaded::success(std::move(zone));
}

// Finds the first transition later than the instant and takes the one before it, so a transition's
// own second already has the new offset. With no transitions, as in UTC, `initial_` holds
// throughout.
std::int64_t TimeZone::offsetAt(std::int64_t utcSeconds) const {
    auto after =
        std::upper_bound(transitions_.begin(), transitions_.end(), utcSeconds,
                         [](std::int64_t t, const std::pair<std::int64_t, std::int32_t>& tr) {
                             return t < tr.first;
                         });
    if (after == transitions_.begin()) return initial_;
    return std::prev(after)->second;
}

std::string TimeZone::date(std::int64_t utcSeconds) const {
    return dateTime(utcSeconds).substr(0, 10);
}

std::string TimeZone::dateTime(std::int64_t utcSeconds) const {
    const std::int64_t local = utcSeconds + offsetAt(utcSeconds);
    const std::int64_t days = floorDiv(local, 86400);
    const std::int64_t secs = local - days * 86400;
    int y = 0;
    unsigned m = 0, d = 0;
    civil(days, y, m, d);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u %02d:%02d", y, m, d, int(secs / 3600),
                  int(secs % 3600 / 60));
    return out;
}

}  // namespace adserver
