/*
 * Turns script text into a list of steps and plays them against a runtime between its frames.
 * parseScript checks the whole text before anything runs and stops at the first bad line.
 * ScriptPlayer::beforeFrame, which needs one call ahead of each frame, then applies steps until a
 * wait holds it back, keeping its place in next_ and the pending wait in waitFrames_ or
 * waitUntil_. Touches, tilt and back go to the runtime's input, while joystick, click and dump
 * look objects up in its world.
 */
#include "platform/headless/script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/overlay_group.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"

namespace headless {
namespace {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be used up, so "12px" is no number. from_chars itself accepts "inf" and
// "nan", hence the finite check.
bool number(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

engine::Result<std::vector<ScriptStep>> parseScript(std::string_view text,
                                                    const std::vector<ScriptCommand>& commands) {
    using Parsed = engine::Result<std::vector<ScriptStep>>;
    std::vector<ScriptStep> steps;
    int lineNo = 0;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before comments and blank lines are dropped, so an error names the line as an
        // editor shows it.
        ++lineNo;
        // A '#' cuts the line wherever it stands, in the text of a log step too.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        ScriptStep step;
        step.kind = ScriptStep::Log;
        step.line = lineNo;
        auto fail = [&](const std::string& why) {
            return Parsed::failure("line " + std::to_string(lineNo) + ": " + why);
        };
        // The count must match exactly: "touch down 270 480" has four words, read from word 2 with
        // a count of 2, so a becomes 270 and b 480, while a fifth word fails the step.
        auto numbers = [&](std::size_t from, std::size_t count) {
            if (w.size() != from + count) return false;
            double* slots[] = {&step.a, &step.b, &step.c};
            for (std::size_t k = 0; k < count; ++k)
                if (!number(w[from + k], *slots[k])) return false;
            return true;
        };
        std::string_view cmd = w[0];
        if (cmd == "wait" && w.size() == 2) {
            std::string_view v = w[1];
            bool seconds = !v.empty() && v.back() == 's';
            if (seconds) v.remove_suffix(1);
            if (!number(v, step.a) || step.a < 0)
                return fail("wait needs a count of frames or seconds");
            // "wait 1.5s" passes, since the s is already noted and cut off; "wait 1.5" stops here.
            if (!seconds && step.a != std::floor(step.a)) return fail("frames are whole numbers");
            step.kind = seconds ? ScriptStep::WaitSeconds : ScriptStep::WaitFrames;
        } else if (cmd == "touch" && w.size() >= 2) {
            std::string_view what = w[1];
            // Log stands for an unknown word here, and the check below turns it into an error.
            step.kind = what == "down"   ? ScriptStep::TouchDown
                        : what == "move" ? ScriptStep::TouchMove
                        : what == "up"   ? ScriptStep::TouchUp
                                         : ScriptStep::Log;
            if (step.kind == ScriptStep::Log || !numbers(2, 2))
                return fail("touch needs down, move or up and a pixel x y");
        } else if (cmd == "tilt") {
            step.kind = ScriptStep::Tilt;
            if (!numbers(1, 3)) return fail("tilt needs x y z in g");
        } else if (cmd == "joystick") {
            if (w.size() == 2 && w[1] == "release") {
                step.kind = ScriptStep::JoystickRelease;
            } else {
                step.kind = ScriptStep::Joystick;
                if (!numbers(1, 2)) return fail("joystick needs h v (or release)");
            }
        } else if (cmd == "back" && w.size() == 1) {
            step.kind = ScriptStep::Back;
        } else if ((cmd == "click" || cmd == "dump") && w.size() == 2) {
            step.kind = cmd == "click" ? ScriptStep::Click : ScriptStep::Dump;
            step.name = std::string(w[1]);
        } else if (cmd == "dump" && w.size() == 1) {
            step.kind = ScriptStep::Dump;  // the whole scene
        } else if (cmd == "log") {
            step.kind = ScriptStep::Log;
            // Taken from the line and not from the split words, so spacing inside the text is
            // kept. The first "log" in the line is the command itself, as it is the first word.
            std::string_view rest = line.substr(line.find("log") + 3);
            auto first = rest.find_first_not_of(" \t");
            step.name = first == std::string_view::npos ? "" : std::string(rest.substr(first));
        } else if (auto c = std::find_if(commands.begin(), commands.end(),
                                         [&](const ScriptCommand& k) { return k.name == cmd; });
                   c != commands.end()) {
            // Reached only when no built-in step took the line. The check runs at parse time, so
            // wrong words are reported before the script starts; a command without a check takes
            // any words.
            step.kind = ScriptStep::Command;
            step.name = c->name;
            for (std::size_t k = 1; k < w.size(); ++k) step.args.emplace_back(w[k]);
            if (std::string why = c->check ? c->check(step.args) : ""; !why.empty())
                return fail(c->name + ": " + why);
        } else {
            return fail("unknown step \"" + std::string(cmd) + "\"");
        }
        steps.push_back(std::move(step));
    }
    return Parsed::success(std::move(steps));
}

// Each call returns true to let a frame run or, with no steps left, false. Steps with no wait
// between them are applied in the same call: a touch down directly followed by a touch up reaches
// the input before the same frame.
bool ScriptPlayer::beforeFrame(engine::Runtime& rt) {
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    if (waitUntil_ >= 0) {
        // Game time adds up from frame lengths such as 1/60 s, so it can land a hair under the
        // target; the 1e-9 keeps that rounding from costing one more frame.
        if (rt.time().time + 1e-9 < waitUntil_) return true;
        waitUntil_ = -1;
    }
    while (next_ < steps_.size()) {
        const ScriptStep& s = steps_[next_++];
        if (s.kind == ScriptStep::WaitFrames) {
            // Returning here already lets one frame go by, so "wait 30" stores 29: 29 more calls
            // count it down and the one after goes on with the next step. "wait 0" costs no frame.
            if (s.a < 1) continue;
            waitFrames_ = long(s.a) - 1;
            return true;
        }
        if (s.kind == ScriptStep::WaitSeconds) {
            // Counted from the current game time: at 2.0, "wait 1.5s" holds until 3.5. Even "wait
            // 0s" lets one frame run, unlike "wait 0".
            waitUntil_ = rt.time().time + s.a;
            return true;
        }
        apply(s, rt);
    }
    return false;
}

void ScriptPlayer::apply(const ScriptStep& s, engine::Runtime& rt) {
    auto& input = rt.input();
    engine::Vec2 p{float(s.a), float(s.b)};
    switch (s.kind) {
        case ScriptStep::TouchDown:
            input.pointerDown(0, p);
            break;
        case ScriptStep::TouchMove:
            input.pointerMove(0, p);
            break;
        case ScriptStep::TouchUp:
            input.pointerUp(0, p);
            break;
        case ScriptStep::Tilt:
            input.setAcceleration({float(s.a), float(s.b), float(s.c)});
            break;
        case ScriptStep::Joystick:
        case ScriptStep::JoystickRelease: {
            auto* js = rt.world().findComponent<engine::Joystick>();
            if (!js) {
                engine::Log::warning("script line " + std::to_string(s.line) +
                                     ": no joystick on screen");
                break;
            }
            js->setDeflection(s.kind == ScriptStep::Joystick ? p : engine::Vec2{});
            break;
        }
        case ScriptStep::Back:
            input.pressBack();
            break;
        case ScriptStep::Click:
            clickNamed(rt, s.name);
            break;
        case ScriptStep::Dump:
            for (const std::string& line : s.name.empty() ? dumpScene(rt) : dumpObject(rt, s.name))
                engine::Log::info(line);
            break;
        case ScriptStep::Log:
            engine::Log::info(s.name);
            break;
        case ScriptStep::Command:
            // Looked up by name in the player's own list, so that list must hold the commands the
            // script was parsed with; a name not found does nothing.
            for (const ScriptCommand& c : commands_)
                if (c.name == s.name && c.run) c.run(s.args, rt);
            break;
        case ScriptStep::WaitFrames:
        case ScriptStep::WaitSeconds:
            break;
    }
}

// A missing button is logged as a warning, one that is there but switched off as plain
// information. Both return false, which the player ignores, so a script carries on with its next
// step.
bool clickNamed(engine::Runtime& rt, std::string_view name) {
    engine::GameObject* o = rt.world().find(name);
    engine::Button* b = o ? o->getComponent<engine::Button>() : nullptr;
    if (!b) {
        engine::Log::warning("click: no active button named \"" + std::string(name) + "\"");
        return false;
    }
    if (!b->interactable || !b->enabled()) {
        engine::Log::info("click: \"" + std::string(name) + "\" is not interactable");
        return false;
    }
    engine::World::guarded(b, "click", [&] { b->click(); });
    return true;
}

namespace {

// The lines of `root`'s subtree, appended to `lines`.
void dumpTree(engine::GameObject& root, std::vector<std::string>& lines) {
    // What the window would draw, in words: a faded group, a see-through colour, a hidden text
    // and a switched-off button are told, full opacity and the rest pose are not.
    auto describe = [](engine::GameObject& o, int depth) {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(2);
        s << std::string(std::size_t(depth) * 2, ' ') << o.name()
          << (o.activeSelf() ? "" : " [inactive]");
        if (!o.tag().empty()) s << " tag=" << o.tag();
        if (auto* g = o.getComponent<engine::OverlayGroup>(); g && g->alpha < 1)
            s << " alpha=" << g->alpha;
        if (auto* t = o.getComponent<engine::Text>()) {
            s << " text=\"" << t->text << "\"";
            if (t->color.a < 1) s << " (alpha " << t->color.a << ")";
            if (!t->enabled()) s << " (hidden)";
        }
        if (auto* b = o.getComponent<engine::Button>())
            s << " button("
              << (!b->enabled()     ? "disabled"
                  : b->interactable ? "interactable"
                                    : "not interactable")
              << ", " << b->clickActionCount() << " actions)";
        if (auto* i = o.getComponent<engine::Image>()) {
            s << " image(" << (i->picture.empty() ? "colour" : i->picture);
            if (i->color.a < 1) s << ", alpha " << i->color.a;
            s << (i->enabled() ? "" : ", disabled") << ")";
        }
        return s.str();
    };
    // Depth first with an explicit stack. Children go on last to first, so the first child comes
    // off next and its whole subtree is listed before the second child.
    std::vector<std::pair<engine::GameObject*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto [o, depth] = stack.back();
        stack.pop_back();
        lines.push_back(describe(*o, depth));
        for (std::size_t k = o->childCount(); k-- > 0;)
            if (engine::GameObject* c = o->child(k)) stack.push_back({c, depth + 1});
    }
}

}  // namespace

std::vector<std::string> dumpObject(engine::Runtime& rt, std::string_view name) {
    std::vector<std::string> lines;
    engine::GameObject* root = rt.world().find(name);
    if (!root)
        lines.push_back("dump: no active object named \"" + std::string(name) + "\"");
    else
        dumpTree(*root, lines);
    return lines;
}

std::vector<std::string> dumpScene(engine::Runtime& rt) {
    std::vector<std::string> lines;
    // Inactive roots are listed and marked as such; only destroyed ones are left out.
    for (engine::GameObject* root : rt.world().roots())
        if (!root->destroyed()) dumpTree(*root, lines);
    return lines;
}

}  // namespace headless
