#pragma once
// Scripted input for the headless runtime: a plain-text list of timed steps, one per line, run
// between frames. It is how a bug is reported and replayed.
//
//   # comment
//   wait 30              frames
//   wait 1.5s            seconds of game time
//   touch down 270 480   finger 0 goes down at pixel x y (also: touch move X Y, touch up X Y)
//   tilt 0.3 0 -0.95     accelerometer reading in g
//   joystick 0 1         on-screen joystick deflection (h v); "joystick release" lets go
//   back                 the back key
//   click btnPlay        clicks the active button with that object name
//   dump CanvasNiveles   logs the object's subtree: names, active flags, texts, button state,
//                        and what is faded, see-through, hidden or switched off
//   dump                 the same for every root object of the scene, the surviving ones too
//   log some text        writes a line to the log (marks in a replay)
//
// The program may add commands of its own (ScriptCommand): the game's adds "ad ..." and
// "analytics ...", which this backend knows nothing of.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.hpp"

namespace engine {
class Runtime;
}

namespace headless {

struct ScriptStep {
    enum Kind {
        WaitFrames,
        WaitSeconds,
        TouchDown,
        TouchMove,
        TouchUp,
        Tilt,
        Joystick,
        JoystickRelease,
        Back,
        Click,
        Dump,
        Log,
        Command
    };
    Kind kind;
    double a = 0, b = 0, c = 0;
    std::string name;
    std::vector<std::string> args;  // a command's words after its name
    int line = 0;
};

// A step of the program's own, by its first word.
struct ScriptCommand {
    std::string name;
    // What is wrong with a step's words after the name; "" when they are right.
    std::function<std::string(const std::vector<std::string>& args)> check;
    std::function<void(const std::vector<std::string>& args, engine::Runtime& rt)> run;
};

// The steps in order, or the first problem with its line.
engine::Result<std::vector<ScriptStep>> parseScript(
    std::string_view text, const std::vector<ScriptCommand>& commands = {});

// Runs a script against a runtime, one frame at a time.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(std::vector<ScriptStep> steps, std::vector<ScriptCommand> commands = {})
        : steps_(std::move(steps)), commands_(std::move(commands)) {}
    // Applies the steps due before the next frame. False once every step has run.
    bool beforeFrame(engine::Runtime& rt);

  private:
    void apply(const ScriptStep& step, engine::Runtime& rt);
    std::vector<ScriptStep> steps_;
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    long waitFrames_ = 0;
    double waitUntil_ = -1;
};

// The subtree of `name` as text lines (what "dump NAME" logs).
std::vector<std::string> dumpObject(engine::Runtime& rt, std::string_view name);
// Every root object's subtree, in creation order (what "dump" logs): wherever a dialog or a popup
// was placed, it is in there.
std::vector<std::string> dumpScene(engine::Runtime& rt);
// Clicks the active button of that name; false (logged) when there is none.
bool clickNamed(engine::Runtime& rt, std::string_view name);

}  // namespace headless
