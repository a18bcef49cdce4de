/*
 * Drives coroutines on behalf of components: start() runs one to its first wait, and each resume()
 * pass steps those whose wait is due. Stopping only marks an entry dead; sweep() destroys the
 * coroutine frames, and only while resuming_ is zero, so a routine can stop itself or another
 * without destroying a frame that is still executing.
 */
#include "engine/core/routine.hpp"

#include <algorithm>

#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    stopEverything();
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine, std::string name) {
    // From here the entry holds the coroutine frame, and sweep() destroys it. An empty routine
    // gives back a default handle.
    Routine::Handle h = routine.release();
    if (!h) return {};
    h.promise().clock = &time_;
    auto entry = std::make_unique<Entry>(Entry{nextId_++, owner, std::move(name), h});
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    RoutineHandle result{e.id};
    // Runs up to the first wait right away, as the caller expects.
    ++resuming_;
    if (!step(e)) e.dead = true;
    --resuming_;
    // When a running routine starts another, resuming_ goes from 1 to 2 and back to 1, so the
    // sweep is left to the outer call.
    if (resuming_ == 0) sweep();
    return result;
}

bool RoutineScheduler::step(Entry& e) {
    e.handle.resume();
    auto& promise = e.handle.promise();
    // An exception kept in the promise is logged and ends this routine alone; the others carry on.
    if (promise.error) {
        Log::error(std::string("routine ") + (e.name.empty() ? "" : e.name + " ") +
                   "failed: " + describe(promise.error));
        return false;
    }
    return !e.handle.done();
}

void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& e : entries_)
        if (e->id == handle.id) e->dead = true;
    if (resuming_ == 0) sweep();
}

void RoutineScheduler::stop(const Component* owner, std::string_view name) {
    for (auto& e : entries_)
        if (e->owner == owner && e->name == name) e->dead = true;
    if (resuming_ == 0) sweep();
}

void RoutineScheduler::stopAllOf(const Component* owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->dead = true;
    if (resuming_ == 0) sweep();
}

void RoutineScheduler::stopEverything() {
    for (auto& e : entries_) e->dead = true;
    if (resuming_ == 0) sweep();
}

std::size_t RoutineScheduler::running() const {
    return std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; });
}

bool RoutineScheduler::due(const WaitState& w, bool endOfFrame) const {
    if (endOfFrame) return w.kind == WaitKind::EndOfFrame;
    // A wait with frame 7 is not due until frameCount reaches 8, even if its time has already
    // passed, so a routine cannot pass two such waits in one frame.
    if (w.kind == WaitKind::EndOfFrame || w.frame >= time_.frameCount) return false;
    switch (w.kind) {
        case WaitKind::Start:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledSeconds:
            return time_.time >= w.until;
        case WaitKind::UnscaledSeconds:
            return time_.unscaledTime >= w.until;
        case WaitKind::Until:
            // A missing condition counts as met.
            return !w.condition || w.condition();
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::resume(bool endOfFrame) {
    ++resuming_;
    // Routines started while resuming are not visited in this pass.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The reference survives a routine being started inside step(): entries_ may reallocate,
        // but it holds pointers and the Entry itself stays put.
        Entry& e = *entries_[i];
        // `dead` is checked at each turn because a routine stepped earlier in this pass may have
        // stopped this one.
        if (e.dead || !due(e.handle.promise().wait, endOfFrame)) continue;
        if (!step(e)) e.dead = true;
    }
    --resuming_;
    if (resuming_ == 0) sweep();
}

void RoutineScheduler::sweep() {
    // The stable partition keeps the survivors in the order they were started, which is the order
    // they are resumed in.
    auto dead = std::stable_partition(entries_.begin(), entries_.end(),
                                      [](const auto& e) { return !e->dead; });
    // Destroying a frame may destroy objects captured by it; move them out first.
    std::vector<std::unique_ptr<Entry>> doomed(std::make_move_iterator(dead),
                                               std::make_move_iterator(entries_.end()));
    entries_.erase(dead, entries_.end());
    // entries_ now holds only live routines, so a destructor run from here can call stop() and
    // start a nested sweep without meeting these entries again.
    for (auto& e : doomed) e->handle.destroy();
}

}  // namespace engine
