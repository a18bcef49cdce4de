/*
 * Sends the statements that open and end a transaction; `open_` records whether an end is still
 * owed.
 */
#include "adserver/storage/transaction.hpp"

namespace adserver {

engine::Result<Transaction> Transaction::begin(Database& db) {
    const Status begun =
        db.execute(db.dialect() == Dialect::SQLite ? "BEGIN IMMEDIATE;" : "BEGIN;");
    if (!begun.ok()) return engine::Result<Transaction>::failure(begun.error());
    return engine::Result<Transaction>::success(Transaction(db));
}

Status Transaction::commit() {
    if (!open_) return Status::failure("the transaction has ended");
    open_ = false;
    const Status committed = db_.execute("COMMIT;");
    // rollback() does nothing once `open_` is false, so a failed commit is undone here; the caller
    // gets the commit's error.
    if (!committed.ok()) (void)db_.execute("ROLLBACK;");
    return committed;
}

void Transaction::rollback() {
    if (!open_) return;
    open_ = false;
    (void)db_.execute("ROLLBACK;");
}

}  // namespace adserver
