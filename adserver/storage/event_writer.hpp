#pragma once
// Writes page events in batches. A request hands its event over with what to do once the batch it
// went into is written: the events queued while the previous batch was being written go in one
// transaction together, so a burst costs one commit per batch instead of one per event, servers
// writing to the same PostgreSQL database take no lock from each other, and no thread waits for a
// commit but the writer's own.
//
// A request is answered only once its event is committed. A server killed mid-batch has answered
// none of the batch; the client sends those events again (to this server or another), and an
// event whose batch did commit before its answer was lost is not stored twice (its impression id
// and kind are unique, event_log.hpp). So counts are exact: none lost, none twice.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "adserver/storage/database.hpp"
#include "adserver/storage/event_log.hpp"
#include "adserver/storage/status.hpp"

namespace adserver {

class EventWriter {
  public:
    // `connections` are what the writer's threads write through, a thread each (their own for
    // PostgreSQL, where batches commit side by side and the database flushes their commits
    // together; the server's one for SQLite); they must outlive the writer. At most `maxBatch`
    // events a batch.
    explicit EventWriter(std::vector<Database*> connections, std::size_t maxBatch = 256);
    ~EventWriter();  // stop()
    EventWriter(const EventWriter&) = delete;
    EventWriter& operator=(const EventWriter&) = delete;

    // What record() calls, on the writer's thread: success once the event is committed, or why
    // its batch failed (then nothing of the batch was stored).
    using Done = std::function<void(const Status&)>;
    // Queues the event. After stop(), refuses it at once (calling `done` here).
    void record(TrackingEvent event, Done done);

    // Writes everything queued, then ends the thread. Safe to call twice.
    void stop();

    // Whether the database it writes to is not answering (Database::unavailable).
    bool unavailable() const;

    // Events written and batches committed so far (for the log and the benchmarks).
    std::size_t writtenEvents();
    std::size_t committedBatches();

  private:
    struct Pending {
        TrackingEvent event;
        Done done;
    };
    void run(Database& db);
    Status write(Database& db, std::deque<Pending>& batch);

    const std::vector<Database*> connections_;
    const std::size_t maxBatch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::size_t events_ = 0;
    std::size_t batches_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace adserver
