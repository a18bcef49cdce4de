#pragma once
// A write transaction on a database whose lock the caller holds: begun at once for writing
// (SQLite takes its write lock now, so two writers never both read and then fail to write), and
// rolled back when it goes out of scope without commit(), whatever left the scope (a refusal, a
// failed statement, an exception). What it wrote is seen by nobody else until commit().

#include "adserver/storage/database.hpp"

namespace adserver {

class Transaction {
  public:
    // The open transaction, or why it cannot begin.
    static engine::Result<Transaction> begin(Database& db);
    Transaction(Transaction&& other) noexcept : db_(other.db_), open_(other.open_) {
        other.open_ = false;
    }
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction() { rollback(); }

    Status commit();
    // Drops what it wrote; safe to call twice.
    void rollback();

  private:
    explicit Transaction(Database& db) : db_(db), open_(true) {}
    Database& db_;
    bool open_;
};

}  // namespace adserver
