#include "adserver/storage/event_writer.hpp"

#include <algorithm>
#include <vector>

namespace adserver {

EventWriter::EventWriter(Database& db, std::size_t maxBatch)
    : db_(db), maxBatch_(std::max<std::size_t>(maxBatch, 1)), thread_([this] { run(); }) {}

EventWriter::~EventWriter() {
    stop();
}

void EventWriter::record(TrackingEvent event, Done done) {
    {
        std::unique_lock lock(mutex_);
        if (stopping_) {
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
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

std::size_t EventWriter::writtenEvents() {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t EventWriter::committedBatches() {
    std::lock_guard lock(mutex_);
    return batches_;
}

void EventWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;  // stopping, and everything is written
        std::deque<Pending> batch;
        while (!queue_.empty() && batch.size() < maxBatch_) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        lock.unlock();
        const Status written = write(batch);
        for (Pending& p : batch) p.done(written);
        lock.lock();
        if (written.ok()) {
            events_ += batch.size();
            ++batches_;
        }
    }
}

Status EventWriter::write(std::deque<Pending>& batch) {
    std::vector<TrackingEvent> events;
    events.reserve(batch.size());
    for (const Pending& p : batch) events.push_back(p.event);
    auto guard = db_.lock();
    if (Status s = db_.execute("BEGIN;"); !s.ok()) return s;
    if (Status s = recordEvents(db_, events); !s.ok()) {
        (void)db_.execute("ROLLBACK;");
        return s;
    }
    if (Status s = db_.execute("COMMIT;"); !s.ok()) {
        (void)db_.execute("ROLLBACK;");
        return s;
    }
    return Status::success();
}

}  // namespace adserver
