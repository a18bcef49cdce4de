#pragma once
// The console's history: every change to an app, a campaign or a campaign's page, with who made
// it, when, the revision it replaced and the one it made, and the state before and after as JSON
// (an app's or a campaign's settings, a page's bytes). A change is written in the same
// transaction as what it changed, so the history never misses one nor names one that did not
// happen. Undoing a change is a change too, which names the one it undid.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adserver/storage/database.hpp"
#include "engine/core/result.hpp"

namespace adserver {

struct Change {
    std::int64_t id = 0;
    std::int64_t atMs = 0;
    std::string user;
    std::string subject;    // "app", "campaign" or "creative"
    std::string subjectId;  // the app's id, the campaign's id, or "campaign/file"
    std::optional<std::int64_t> revisionBefore;
    std::optional<std::int64_t> revisionAfter;
    std::optional<std::string> before;  // JSON; none: it did not exist
    std::optional<std::string> after;   // JSON; none: it was removed
    std::string summary;
    std::optional<std::int64_t> reverts;
};

// Stores `change` (its id is the database's): the new id.
engine::Result<std::int64_t> recordChange(Database& db, const Change& change);
// The newest changes first, at most `limit`; of one subject only when `subject` is given (a
// campaign's include those of its pages). Without the states, which can be large: findChange
// has them.
engine::Result<std::vector<Change>> listChanges(Database& db, std::size_t limit,
                                                const std::string& subject = "",
                                                const std::string& subjectId = "");
engine::Result<std::optional<Change>> findChange(Database& db, std::int64_t id);
// The state (JSON) `subject` `subjectId` had at `revision`, as the history knows it: what the
// change that made that revision left, else what the first change after it found; none when
// the history holds neither.
engine::Result<std::optional<std::string>> stateAtRevision(Database& db, const std::string& subject,
                                                           const std::string& subjectId,
                                                           std::int64_t revision);

}  // namespace adserver
