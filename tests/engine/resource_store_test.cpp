/*
 * Writes template files into a temporary folder and loads them through a runtime pointed at it.
 * Good text becomes a template that can be instanced into the world; a bad file or path gives null
 * and a log line naming the reason. Either answer is kept for the run, so files must be in place
 * before their first load.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/resource_store.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

class ResourceStoreTest : public ::testing::Test {
  protected:
    ResourceStoreTest() {
        testing_support::LogCapture::start();
        fs::create_directories(dir / "resources/Prefabs");
    }
    // Takes the name as loadTemplate does, without folder or extension, and replaces an existing
    // file. The stream is a temporary, so the text is written and closed when the statement ends.
    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir / "resources" / (name + ".txt")) << text;
    }
    // Must stay ahead of dir, which is initialised from its path.
    testing_support::TempFolder temp;
    const fs::path dir = temp.path();
};

TEST_F(ResourceStoreTest, InstancesATemplateWithItsTagsBoxesAndLooks) {
    put("Prefabs/room",
        "object room\n  position 1 0 2\n  object Spawn\n    position 0 0.5 0\n  end\n"
        "  object Goal\n    tag star\n    box 0 0 0 1 1 1 trigger\n    look goal\n"
        "    object View\n    end\n  end\nend\n");
    headless::HeadlessPlatform platform;
    engine::Runtime rt(platform.services(), {{}, dir});
    auto room = rt.resources().loadTemplate("Prefabs/room");
    ASSERT_TRUE(room);
    EXPECT_EQ(rt.resources().loadTemplate("Prefabs/room"), room) << "parsed once, then kept";
    engine::GameObject* o = rt.resources().instantiate(rt.world(), *room);
    // position() is in world space: the room's {1, 0, 2} plus the child's own {0, 0.5, 0}.
    EXPECT_EQ(o->findChild("Spawn")->position(), (engine::Vec3{1, 0.5f, 2}));
    engine::GameObject* goal = rt.world().findWithTag("star");
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->getComponent<engine::BoxCollider>()->isTrigger);
    EXPECT_EQ(goal->getComponent<engine::MeshRenderer>()->material, "goal");
    EXPECT_EQ(goal->child(0)->name(), "View");
}

TEST_F(ResourceStoreTest, MissingMalformedAndEscapingPathsGiveNoTemplate) {
    put("Prefabs/broken", "object broken\n  position 1 2\nend\n");
    put("Prefabs/flat", "object flat\n  scale 1 0 1\nend\n");
    put("Prefabs/empty_box", "object b\n  box 0 0 0 1 1 0\nend\n");
    fs::create_directory(dir / "resources/Prefabs/folder.txt");
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so the loader
    // has to check the kind of file first or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "resources/Prefabs/fifo.txt").c_str(), 0644), 0);
    // Sparse: only a read of the whole file would take time or memory.
    put("Prefabs/huge", "object huge\nend\n");
    // One byte past the limit. The text at its start is well formed, so size is the reason for
    // refusal.
    fs::resize_file(dir / "resources/Prefabs/huge.txt", engine::kTemplateMaxBytes + 1);
    // Lies one level above resources and is well formed, so "../secret" would load if the path
    // were followed.
    std::ofstream(dir / "secret.txt") << "object secret\nend\n";
    headless::HeadlessPlatform platform;
    engine::Runtime rt(platform.services(), {{}, dir});
    struct Case {
        const char* path;
        const char* logged;
    } cases[] = {
        {"Prefabs/none", "no template at Prefabs/none"},
        {"Prefabs/broken", "is malformed: line 2"},
        {"Prefabs/flat", "Prefabs/flat is malformed: line 2: 'scale' must be above 0"},
        {"Prefabs/empty_box", "Prefabs/empty_box is malformed: line 2: 'box' size must be above 0"},
        {"Prefabs/folder", "template Prefabs/folder is a folder"},
        {"Prefabs/fifo", "template Prefabs/fifo is a FIFO"},
        {"Prefabs/huge", "template Prefabs/huge is larger than 1048576 bytes"},
        {"../secret", "resource path refused"},
        {"/etc/passwd", "resource path refused"},
        {"Prefabs//x", "resource path refused"},
    };
    for (const Case& c : cases) {
        // Several cases expect the same message, so an earlier one left in the log would hide a
        // missing one.
        testing_support::LogCapture::clear();
        EXPECT_EQ(rt.resources().loadTemplate(c.path), nullptr) << c.path;
        EXPECT_TRUE(testing_support::LogCapture::contains(c.logged)) << c.path;
    }
}

TEST_F(ResourceStoreTest, ATemplateThatFailedIsRememberedNotReadAgain) {
    put("Prefabs/broken", "object broken\n  position 1 2\nend\n");
    headless::HeadlessPlatform platform;
    engine::Runtime rt(platform.services(), {{}, dir});
    EXPECT_EQ(rt.resources().loadTemplate("Prefabs/broken"), nullptr);
    // Mended on disk: the run keeps its first answer, and says nothing more about it.
    put("Prefabs/broken", "object broken\nend\n");
    testing_support::LogCapture::clear();
    // The file would parse now, so null shows that the answer came from memory.
    EXPECT_EQ(rt.resources().loadTemplate("Prefabs/broken"), nullptr);
    EXPECT_EQ(testing_support::LogCapture::entries().size(), 0u);
}

}  // namespace
