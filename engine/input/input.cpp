#include "engine/input/input.hpp"

#include <algorithm>

namespace engine {

void Input::pointerDown(int id, Vec2 p) {
    events_.push_back({Event::Down, id, p});
}
void Input::pointerMove(int id, Vec2 p) {
    events_.push_back({Event::Move, id, p});
}
void Input::pointerUp(int id, Vec2 p) {
    events_.push_back({Event::Up, id, p});
}
void Input::pointerCancel(int id) {
    events_.push_back({Event::Cancel, id, {}});
}

Input::Finger* Input::finger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void Input::beginFrame() {
    backDown_ = backQueued_;
    backQueued_ = false;

    // Fingers that ended last frame are gone now.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) {
                                      return f.phase == TouchPhase::Ended ||
                                             f.phase == TouchPhase::Cancelled;
                                  }),
                   fingers_.end());
    for (auto& f : fingers_) {
        f.lastPosition = f.position;
        f.phase = TouchPhase::Stationary;
    }

    // Apply queued events until one would be a second phase change for the same finger this
    // frame; the rest wait, so a down and an up sent together still show as began, then ended.
    std::vector<int> changed;
    while (!events_.empty()) {
        Event e = events_.front();
        Finger* f = finger(e.fingerId);
        bool isChange = e.kind != Event::Move;
        bool alreadyChanged =
            std::find(changed.begin(), changed.end(), e.fingerId) != changed.end();
        if (isChange && alreadyChanged) break;
        events_.pop_front();
        switch (e.kind) {
            case Event::Down:
                if (f) break;  // already down: ignore the repeat
                fingers_.push_back({e.fingerId, e.position, e.position, TouchPhase::Began});
                changed.push_back(e.fingerId);
                break;
            case Event::Move:
                if (!f) break;
                f->position = e.position;
                if (f->phase == TouchPhase::Stationary) f->phase = TouchPhase::Moved;
                break;
            case Event::Up:
                if (!f) break;
                f->position = e.position;
                f->phase = TouchPhase::Ended;
                changed.push_back(e.fingerId);
                break;
            case Event::Cancel:
                if (!f) break;
                f->phase = TouchPhase::Cancelled;
                changed.push_back(e.fingerId);
                break;
        }
    }
    touches_.clear();
    for (const auto& f : fingers_) {
        TouchPhase phase = f.phase;
        // A move that lands back where it started is not a move.
        if (phase == TouchPhase::Moved && f.position == f.lastPosition)
            phase = TouchPhase::Stationary;
        touches_.push_back({f.id,
                            f.position,
                            {f.position.x - f.lastPosition.x, f.position.y - f.lastPosition.y},
                            phase});
    }
    // The first finger down is touch 0.
}

}  // namespace engine
