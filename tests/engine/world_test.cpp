/*
 * Steps a headless runtime by sixtieths of a second and checks the life of objects and components:
 * waking, starting, updating, activation, cloning, destruction and scene loads. Callback order is
 * observed through a component that appends its label and the callback's name to a trace shared
 * with the fixture. Tests clear that trace after their setup when only later callbacks matter,
 * then compare it whole or search it for single entries.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"

namespace {

// Points at the running fixture's trace, and is null outside a test, when notes are dropped.
// Components reach the trace through it because the world creates them and they hold no link to
// the fixture.
std::vector<std::string>* gTrace = nullptr;
void note(std::string what) {
    if (gTrace) gTrace->push_back(std::move(what));
}

// Cloneable through its own type, so a clone of the object carries a Traced with the same label,
// and its notes read like the original's.
struct Traced : engine::Cloneable<Traced> {
    std::string label;
    void awake() override { note(label + ".awake"); }
    void onEnable() override { note(label + ".onEnable"); }
    void start() override { note(label + ".start"); }
    void update() override { note(label + ".update"); }
    void onDisable() override { note(label + ".onDisable"); }
    void onDestroy() override { note(label + ".onDestroy"); }
};

class WorldTest : public ::testing::Test {
  protected:
    WorldTest() : rt(platform.services(), {}) {
        testing_support::LogCapture::start();
        gTrace = &trace;
    }
    // Runs before the members are destroyed, so callbacks fired while the runtime is torn down
    // record nothing.
    ~WorldTest() override { gTrace = nullptr; }
    void frame() { rt.frame(1.0 / 60); }
    // The label is set only after addComponent returns: a callback run inside that call would be
    // noted with an empty label.
    Traced* traced(engine::GameObject* o, std::string label) {
        auto* t = o->addComponent<Traced>();
        t->label = std::move(label);
        return t;
    }
    // Declaration order matters: the runtime is built from the platform's services, so it comes
    // after the platform and is destroyed before it.
    std::vector<std::string> trace;
    headless::HeadlessPlatform platform;
    engine::Runtime rt;
};

TEST_F(WorldTest, SceneObjectsWakeThenTheLoadIsAnnouncedThenTheyStartNextFrame) {
    rt.registerScene("A", [this](engine::Runtime& r) {
        traced(r.world().createObject("one"), "one");
        traced(r.world().createObject("two"), "two");
    });
    rt.subscribeSceneLoaded([this](const std::string& s) { trace.push_back("loaded " + s); });
    rt.loadSceneNow("A");
    // The labels are present in the awake notes, so waking waited until the scene's builder had
    // finished with both objects.
    EXPECT_EQ(trace, (std::vector<std::string>{"one.awake", "one.onEnable", "two.awake",
                                               "two.onEnable", "loaded A"}));
    trace.clear();
    frame();
    // Starts form a pass of their own: both objects start before either updates.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"one.start", "two.start", "one.update", "two.update"}));
}

TEST_F(WorldTest, DestructionWaitsForTheEndOfTheFrameAndStaleHandlesReadAsNone) {
    engine::GameObject* doomed = rt.world().createObject("doomed");
    engine::ObjectRef ref = doomed;
    rt.world().destroy(doomed);
    EXPECT_TRUE(ref);  // still there during the frame
    frame();
    EXPECT_FALSE(ref);
    // The freed slot is reused; the old handle still reads as none.
    engine::GameObject* reuse = rt.world().createObject("reuse");
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_NE(reuse, nullptr);
}

TEST_F(WorldTest, AComponentMayDestroyAnotherDuringTheUpdatePass) {
    struct Killer : engine::Component {
        engine::ObjectRef victim;
        void update() override {
            // The handle reads as none once the victim is gone, so the second frame does not
            // request its destruction again.
            if (engine::GameObject* v = victim.get()) gameObject().world().destroy(v);
        }
    };
    engine::GameObject* a = rt.world().createObject("a");
    engine::GameObject* b = rt.world().createObject("b");
    traced(b, "b");
    a->addComponent<Killer>()->victim = b;
    frame();  // b still updates in the frame it is destroyed
    frame();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.update"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.onDestroy"), 1);
}

TEST_F(WorldTest, LookupsSeeOnlyActiveObjectsAndChildrenKeepTheirOrder) {
    auto& w = rt.world();
    engine::GameObject* root = w.createObject("root");
    engine::GameObject* c1 = w.createObject("c1", root);
    engine::GameObject* c2 = w.createObject("c2", root);
    engine::GameObject* leaf = w.createObject("leaf", c2);
    leaf->setTag("star");
    EXPECT_EQ(root->child(0), c1);
    EXPECT_EQ(root->child(1), c2);
    EXPECT_EQ(root->child(2), nullptr);
    EXPECT_EQ(root->findChild("c2/leaf"), leaf);
    EXPECT_EQ(w.findWithTag("star"), leaf);
    // The list leaves out the root itself and puts each parent before its children.
    EXPECT_EQ(root->descendants(), (std::vector<engine::GameObject*>{c1, c2, leaf}));
    c2->setActive(false);
    EXPECT_EQ(w.find("leaf"), nullptr);
    EXPECT_EQ(w.findWithTag("star"), nullptr);
    EXPECT_FALSE(leaf->activeInHierarchy());
    // Deactivating c2 leaves the leaf's own flag set; only its state in the hierarchy changes,
    // which is what hides it from both lookups.
    EXPECT_TRUE(leaf->activeSelf());
}

TEST_F(WorldTest, ActivationDrivesEnableAndDisableAcrossTheSubtree) {
    auto& w = rt.world();
    engine::GameObject* parent = w.createObject("p");
    engine::GameObject* child = w.createObject("c", parent);
    traced(child, "c");
    trace.clear();
    parent->setActive(false);
    parent->setActive(true);
    // The parent carries no traced component, so both notes come from the child, whose own flag
    // was never touched.
    EXPECT_EQ(trace, (std::vector<std::string>{"c.onDisable", "c.onEnable"}));
}

TEST_F(WorldTest, CloneCopiesTheSubtreeAndItsComponentsAndWakesTheCopy) {
    auto& w = rt.world();
    engine::GameObject* original = w.createObject("page");
    original->setLocalPosition({5, 0, 0});
    engine::GameObject* item = w.createObject("item", original);
    // The label is changed after the component was added, so "copy" in the expected trace shows
    // that the clone takes the current field value and has it before it wakes.
    traced(item, "item")->label = "copy";
    item->setTag("t");
    trace.clear();
    engine::GameObject* copy = w.clone(*original);
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->child(0)->name(), "item");
    EXPECT_EQ(copy->child(0)->tag(), "t");
    EXPECT_EQ(copy->localPosition().x, 5);
    EXPECT_EQ(trace, (std::vector<std::string>{"copy.awake", "copy.onEnable"}));
    EXPECT_NE(copy->child(0)->getComponent<Traced>(), item->getComponent<Traced>());
}

TEST_F(WorldTest, ASceneLoadKeepsOnlyWhatSurvivesAndUnknownScenesAreRefused) {
    rt.registerScene("A", [](engine::Runtime& r) {
        engine::GameObject* keep = r.world().createObject("keeper");
        r.world().setSurviveSceneLoads(keep);
        r.world().createObject("scenery");
    });
    rt.registerScene("B", [](engine::Runtime& r) { r.world().createObject("b-only"); });
    rt.loadSceneNow("A");
    // Unlike loadSceneNow, this request is followed by a frame before its result is checked.
    rt.loadScene("B");
    frame();
    EXPECT_NE(rt.world().find("keeper"), nullptr);
    EXPECT_EQ(rt.world().find("scenery"), nullptr);
    EXPECT_NE(rt.world().find("b-only"), nullptr);
    rt.loadScene("Nowhere");
    frame();
    // The refused request leaves the earlier scene active.
    EXPECT_EQ(rt.activeScene(), "B");
    EXPECT_TRUE(testing_support::LogCapture::contains("\"Nowhere\" is not registered"));
}

TEST_F(WorldTest, AFailingCallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::Component {
        void update() override { throw engine::MissingReference("star"); }
    };
    rt.world().createObject("bad")->addComponent<Thrower>();
    // Created after the throwing object, so its update note shows the pass went on beyond the
    // exception.
    traced(rt.world().createObject("good"), "good");
    frame();
    EXPECT_TRUE(testing_support::LogCapture::contains("missing reference: star"));
    EXPECT_NE(std::find(trace.begin(), trace.end(), "good.update"), trace.end());
}

// A component starts once, in the first frame it is enabled on an active object: an inactive
// template's components never start (nor wait in the frame's start pass), a copy's start when the
// copy is shown, and one disabled before its start starts when it is enabled again.
TEST_F(WorldTest, AComponentStartsOnceInTheFirstFrameItIsEnabled) {
    auto& w = rt.world();
    engine::GameObject* templ = w.createObject("template");
    templ->setActive(false);
    traced(templ, "t");
    engine::GameObject* later = w.createObject("later");
    Traced* off = traced(later, "off");
    off->setEnabled(false);
    trace.clear();
    for (int i = 0; i < 3; ++i) frame();
    // Neither component leaves a note: one sits on an inactive object, the other is itself
    // disabled.
    EXPECT_EQ(trace, std::vector<std::string>{});

    engine::GameObject* copy = w.clone(*templ);
    copy->setActive(true);
    off->setEnabled(true);
    off->setEnabled(false);  // before its start: it waits for the next enable
    // Drops the notes made by waking and enabling, so the comparison covers the frame alone.
    trace.clear();
    frame();
    // Nothing from "off", as its brief enable ended before a frame ran.
    EXPECT_EQ(trace, (std::vector<std::string>{"t.start", "t.update"}));
    off->setEnabled(true);
    copy->setActive(false);
    copy->setActive(true);
    trace.clear();
    frame();
    frame();
    // The copy started already: shown again it does not start again.
    EXPECT_EQ(trace, (std::vector<std::string>{"off.start", "off.update", "t.update", "off.update",
                                               "t.update"}));
}

}  // namespace
