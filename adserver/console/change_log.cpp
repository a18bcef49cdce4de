/*
 * Stores entries in the changes table and reads them back. Listing and lookup by id share one
 * column list and one function that turns a row into a Change, so the two have to agree on the
 * order. A list leaves the before and after documents out; the lookup adds them behind the shared
 * columns. A statement's error is looked at after stepping it and comes back as a failure result
 * with its text. Nothing here opens a transaction, so an entry and what it describes are stored
 * together only when the caller holds one around both.
 */
#include "adserver/console/change_log.hpp"

namespace adserver {

namespace {

// An absent value is stored as NULL, which keeps a revision of 0 or an empty document distinct
// from none when the row is read back.
void bindOptional(Statement& st, int index, const std::optional<std::int64_t>& value) {
    if (value)
        st.bind(index, *value);
    else
        st.bindNull(index);
}

void bindOptional(Statement& st, int index, const std::optional<std::string>& value) {
    if (value)
        st.bind(index, *value);
    else
        st.bindNull(index);
}

std::optional<std::int64_t> optionalInteger(const Statement& st, int column) {
    if (st.isNull(column)) return std::nullopt;
    return st.integer(column);
}

// changeOf reads these by position, 0 to 8, so a column added or moved here has to move there too.
// findChange appends two more, which become 9 and 10.
constexpr const char* kChangeColumns =
    "id, at_ms, user_name, subject, subject_id, revision_before, revision_after, summary, "
    "reverts";

// Leaves before and after unset, since the shared columns do not hold them.
Change changeOf(const Statement& st) {
    Change c;
    c.id = st.integer(0);
    c.atMs = st.integer(1);
    c.user = st.text(2);
    c.subject = st.text(3);
    c.subjectId = st.text(4);
    c.revisionBefore = optionalInteger(st, 5);
    c.revisionAfter = optionalInteger(st, 6);
    c.summary = st.text(7);
    c.reverts = optionalInteger(st, 8);
    return c;
}

}  // namespace

engine::Result<std::int64_t> recordChange(Database& db, const Change& c) {
    Statement st = db.prepare(
        "INSERT INTO changes (at_ms, user_name, subject, subject_id, revision_before, "
        "revision_after, before_doc, after_doc, summary, reverts) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) RETURNING id;");
    st.bind(1, c.atMs).bind(2, c.user).bind(3, c.subject).bind(4, c.subjectId);
    bindOptional(st, 5, c.revisionBefore);
    bindOptional(st, 6, c.revisionAfter);
    bindOptional(st, 7, c.before);
    bindOptional(st, 8, c.after);
    st.bind(9, c.summary);
    bindOptional(st, 10, c.reverts);
    // The id has to be read while the statement stands on its row, before the loop steps past it.
    // 0 means that no row came back, and is reported as a failure even when the statement shows no
    // error.
    const std::int64_t id = st.step() ? st.integer(0) : 0;
    // SQLite finishes the statement (and the insert) only when it is stepped to its end.
    while (st.step()) {
    }
    if (!st.ok() || id == 0)
        return engine::Result<std::int64_t>::failure(st.ok() ? "no id for the change" : st.error());
    return engine::Result<std::int64_t>::success(id);
}

engine::Result<std::vector<Change>> listChanges(Database& db, std::size_t limit,
                                                const std::string& subject,
                                                const std::string& subjectId) {
    using Changes = engine::Result<std::vector<Change>>;
    // Without a subject the SQL has no ?2 and ?3, so they are bound only when this is true.
    const bool one = !subject.empty();
    // For campaign "abc" the first 4 characters of the subject id must be "abc/": "abc/index.html"
    // matches and "abcd/index.html" does not. Comparing a prefix, not using LIKE, keeps % and _ in
    // an id literal.
    const std::string pages =
        subject == "campaign"
            ? " OR (subject = 'creative' AND substr(subject_id, 1, length(?3) + 1) = ?3 || '/')"
            : "";
    Statement st = db.prepare(std::string("SELECT ") + kChangeColumns + " FROM changes" +
                              (one ? " WHERE (subject = ?2 AND subject_id = ?3)" + pages : "") +
                              " ORDER BY id DESC LIMIT ?1;");
    st.bind(1, std::int64_t(limit));
    if (one) st.bind(2, subject).bind(3, subjectId);
    std::vector<Change> changes;
    while (st.step()) changes.push_back(changeOf(st));
    if (!st.ok()) return Changes::failure(st.error());
    return Changes::success(std::move(changes));
}

// An unknown id is a success holding no value; a failure means that the statement went wrong.
engine::Result<std::optional<Change>> findChange(Database& db, std::int64_t id) {
    using Found = engine::Result<std::optional<Change>>;
    Statement st = db.prepare(std::string("SELECT ") + kChangeColumns +
                              ", before_doc, after_doc FROM changes WHERE id = ?1;");
    st.bind(1, id);
    std::optional<Change> change;
    if (st.step()) {
        change = changeOf(st);
        if (!st.isNull(9)) change->before = st.text(9);
        if (!st.isNull(10)) change->after = st.text(10);
    }
    if (!st.ok()) return Found::failure(st.error());
    return Found::success(std::move(change));
}

engine::Result<std::optional<std::string>> stateAtRevision(Database& db, const std::string& subject,
                                                           const std::string& subjectId,
                                                           std::int64_t revision) {
    using State = engine::Result<std::optional<std::string>>;
    // The queries run in order and the first document found wins. If the history begins with a
    // change from revision 3 to 4, asking for 3 finds no after_doc and falls through to that
    // change's before_doc, while asking for 2 finds nothing. Where several entries carry the same
    // revision, the first query takes the newest and the second the oldest.
    for (const char* sql :
         {"SELECT after_doc FROM changes WHERE subject = ?1 AND subject_id = ?2 AND "
          "revision_after = ?3 AND after_doc IS NOT NULL ORDER BY id DESC LIMIT 1;",
          "SELECT before_doc FROM changes WHERE subject = ?1 AND subject_id = ?2 AND "
          "revision_before = ?3 AND before_doc IS NOT NULL ORDER BY id LIMIT 1;"}) {
        Statement st = db.prepare(sql);
        st.bind(1, subject).bind(2, subjectId).bind(3, revision);
        std::optional<std::string> state;
        if (st.step()) state = st.text(0);
        // Checked before the state is used, so a failed first query ends the search and is not
        // taken for a missing entry.
        if (!st.ok()) return State::failure(st.error());
        if (state) return State::success(std::move(state));
    }
    return State::success(std::nullopt);
}

}  // namespace adserver
