/*
 * Queues events and writes them in batches, with one worker thread per database connection.
 * record() puts an event and its callback in the shared queue; a worker takes up to maxBatch_ of
 * them, commits them in one transaction and then calls each callback with the result. The mutex
 * covers the queue, the stop flag and the counters, but is released during the write.
 */
#include "adserver/storage/event_writer.hpp"

#include <algorithm>
#include <vector>

namespace adserver {

// A batch size of 0 is raised to 1, since a worker would otherwise take nothing off the queue and
// spin.
EventWriter::EventWriter(std::vector<Database*> connections, std::size_t maxBatch)
    : connections_(std::move(connections)), maxBatch_(std::max<std::size_t>(maxBatch, 1)) {
    for (Database* db : connections_) threads_.emplace_back([this, db] { run(*db); });
}

bool EventWriter::unavailable() const {
    for (const Database* db : connections_)
        if (db->unavailable()) return true;
    return false;
}

EventWriter::~EventWriter() {
    stop();
}

void EventWriter::record(TrackingEvent event, Done done) {
    {
        std::unique_lock lock(mutex_);
        if (stopping_) {
            // The callback runs on the caller's thread with the mutex released, so it can call the
            // writer without deadlocking.
            lock.unlock();
            return done(Status::failure("the server is stopping"));
        }
        queue_.push_back(Pending{std::move(event), std::move(done)});
    }
    wake_.notify_one();
}

void EventWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The joinable() test lets the destructor call stop() again after an explicit stop.
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

std::size_t EventWriter::writtenEvents() {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t EventWriter::committedBatches() {
    std::lock_guard lock(mutex_);
    return batches_;
}

void EventWriter::run(Database& db) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping does not end a worker while events are queued, so they are still attempted.
        wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;  // stopping, and everything is written
        std::deque<Pending> batch;
        while (!queue_.empty() && batch.size() < maxBatch_) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        lock.unlock();
        const Status written = write(db, batch);
        // The batch shares one status: if the transaction fails, every event in it is reported as
        // failed and none is queued again.
        for (Pending& p : batch) p.done(written);
        lock.lock();
        if (written.ok()) {
            events_ += batch.size();
            ++batches_;
        }
    }
}

Status EventWriter::write(Database& db, std::deque<Pending>& batch) {
    std::vector<TrackingEvent> events;
    events.reserve(batch.size());
    for (const Pending& p : batch) events.push_back(p.event);
    // Held until the return, so that others who take this lock cannot run statements inside the
    // transaction.
    auto guard = db.lock();
    if (Status s = db.execute("BEGIN;"); !s.ok()) return s;
    if (Status s = recordEvents(db, events); !s.ok()) {
        (void)db.execute("ROLLBACK;");
        return s;
    }
    if (Status s = db.execute("COMMIT;"); !s.ok()) {
        (void)db.execute("ROLLBACK;");
        return s;
    }
    return Status::success();
}

}  // namespace adserver
