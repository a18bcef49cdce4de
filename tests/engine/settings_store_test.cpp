#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/data_file.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/store/settings_text.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using engine::SettingsStore;
using engine::SettingsValues;
using testing_support::LogCapture;

// Binary mode keeps carriage returns and NUL bytes as they are, so comparisons are byte for byte.
// A file that cannot be opened gives an empty string and no error.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    SettingsStoreTest() { LogCapture::start(); }
    // The stream is a temporary, closed at the end of the statement, so the whole text is in the
    // file before a store opens it.
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // A directory iterator gives names in no set order; sorting lets a test compare them with
        // a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Matches by prefix because the rest of the name differs from copy to copy.
    std::vector<std::string> copies() const {
        std::vector<std::string> out;
        for (const std::string& name : files())
            if (name.starts_with("settings.txt.damaged-")) out.push_back(name);
        return out;
    }
    testing_support::TempFolder temp;
    // Members are initialized in the order they are declared: temp has to come before dir, and dir
    // before file, as each is derived from the one before.
    const fs::path dir = temp.path(), file = dir / "settings.txt";
};

TEST_F(SettingsStoreTest, ValuesSurviveAFlushAndAnAbsentKeyReadsItsDefault) {
    {
        // The inner scope ends this store before the next one opens the path, so the values
        // checked below can only have come from the file.
        SettingsStore s(file);
        EXPECT_EQ(s.getInt("LevelPassed", 0), 0);
        EXPECT_EQ(s.getInt("clevel", 1), 1);
        s.setInt("LevelPassed", 14);
        // A blank separates key from value in the file and % starts an escape, so this key comes
        // back only if both are encoded. The lowest 32-bit value is written as a subtraction
        // because 2147483648 does not fit an int, and the literal would take a wider type.
        s.setInt("key with spaces%", -2147483647 - 1);
        EXPECT_TRUE(s.flush());
    }
    SettingsStore again(file);
    EXPECT_EQ(again.getInt("LevelPassed", 0), 14);
    EXPECT_EQ(again.getInt("key with spaces%", 0), -2147483647 - 1);
    // Only the settings file is left behind: the temporary one was renamed over it.
    EXPECT_EQ(files(), (std::vector<std::string>{"settings.txt"}));
}

TEST_F(SettingsStoreTest, UnflushedWritesArePersistedByANormalExit) {
    {
        // The runtime is declared after the platform whose services it uses, so it is destroyed
        // first. The setting has to be saved during that teardown, as nothing here flushes it.
        headless::HeadlessPlatform platform;
        engine::Runtime rt(platform.services(), {dir, {}});
        rt.settings().setInt("clevel", 7);  // no flush
    }
    EXPECT_EQ(SettingsStore(file).getInt("clevel", 1), 7);
}

// ----- What the store finds at its path -----

enum class Found {
    Whole,      // every key read, nothing kept aside, nothing logged
    Repaired,   // the good keys read, a copy kept aside, the next flush rewrites the file
    LeftAlone,  // nothing read; the path is never written; this run keeps its settings in memory
};

// One row of the table: make runs on the path before a store opens it, and found selects the
// expectations that apply afterwards.
struct PathCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    Found found;
    SettingsValues values;  // what the store reads
    const char* logged;     // part of a log line; nullptr: nothing at warning level or above
    bool needsNonRoot = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase. Without it a failure would print the row as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// Returns a maker for a table row. The text is captured by value because the maker outlives this
// call.
std::function<void(const fs::path&)> text(std::string t) {
    return [t](const fs::path& file) { std::ofstream(file, std::ios::binary) << t; };
}

// A repaired row lists the values of its good lines only. DuplicateKey keeps the first value, 3,
// and not the later 5; CutInsideALine drops clevel although its 1 parses, since a cut number can
// still look like a number. The end line belongs to version 2: a version 1 file is whole without
// it, even when its last line has no newline.
const PathCase kPathCases[] = {
    {"Missing", [](const fs::path&) {}, Found::Whole, {}, nullptr},
    {"Written",
     text("maze3d-settings 2\nLevelPassed 14\nclevel 3\nend\n"),
     Found::Whole,
     {{"LevelPassed", 14}, {"clevel", 3}},
     nullptr},
    {"Version1",
     text("maze3d-settings 1\nLevelPassed 14\n"),
     Found::Whole,
     {{"LevelPassed", 14}},
     nullptr},
    {"Crlf",
     text("maze3d-settings 2\r\nLevelPassed 14\r\nend\r\n"),
     Found::Whole,
     {{"LevelPassed", 14}},
     nullptr},
    {"TrailingBlanksAndBlankLines",
     text("\nmaze3d-settings 2 \nLevelPassed 14 \t\n\n  \nend \n\n"),
     Found::Whole,
     {{"LevelPassed", 14}},
     nullptr},
    {"NoFinalNewline",
     text("maze3d-settings 1\nLevelPassed 14"),
     Found::Whole,
     {{"LevelPassed", 14}},
     nullptr},
    {"NoNewlineAfterTheEnd",
     text("maze3d-settings 2\nLevelPassed 14\nend"),
     Found::Whole,
     {{"LevelPassed", 14}},
     nullptr},
    {"PlusSign",
     text("maze3d-settings 1\nLevelPassed +42\n"),
     Found::Whole,
     {{"LevelPassed", 42}},
     nullptr},
    {"ByteOrderMark",
     text("\xEF\xBB\xBFmaze3d-settings 1\nclevel 2\n"),
     Found::Whole,
     {{"clevel", 2}},
     nullptr},
    {"DuplicateKey",
     text("maze3d-settings 1\nLevelPassed 3\nLevelPassed 5\nclevel 2\n"),
     Found::Repaired,
     {{"LevelPassed", 3}, {"clevel", 2}},
     "line 3 repeats the key 'LevelPassed'"},
    {"OneDamagedLine",
     text("maze3d-settings 1\nLevelPassed 4x\nclevel 7\n"),
     Found::Repaired,
     {{"clevel", 7}},
     "line 2: '4x' is not a 32-bit integer"},
    {"CutAtALineEnd",
     text("maze3d-settings 2\nLevelPassed 14\n"),
     Found::Repaired,
     {{"LevelPassed", 14}},
     "without its end line"},
    {"CutInsideALine",
     text("maze3d-settings 2\nLevelPassed 14\nclevel 1"),
     Found::Repaired,
     {{"LevelPassed", 14}},
     "line 3 is cut off"},
    {"NoHeader",
     text("LevelPassed 3\n"),
     Found::Repaired,
     {{"LevelPassed", 3}},
     "line 1 is not the settings header"},
    {"Empty", text(""), Found::Repaired, {}, "the file is empty"},
    {"LaterFormat",
     text("maze3d-settings 3\nLevelPassed 3\nend\n"),
     Found::LeftAlone,
     {},
     "later format"},
    {"Folder",
     [](const fs::path& file) { fs::create_directory(file); },
     Found::LeftAlone,
     {},
     "is a folder"},
    {"Fifo",
     [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
     Found::LeftAlone,
     {},
     "is a FIFO"},
    {"LinkToDevZero",
     [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
     Found::LeftAlone,
     {},
     "is a device"},
    // Sparse: two gigabytes that take no disk, and must take no time or memory either.
    {"TooLarge",
     [](const fs::path& file) {
         // The file starts with a valid header, so its size is what gets it turned away.
         text("maze3d-settings 1\n")(file);
         // Growing a file this way fills it with zero bytes. The size is 2 * 2^30 = 2147483648
         // bytes, one more than a 32-bit int holds, hence the unsigned long long literal.
         fs::resize_file(file, 2ull << 30);
     },
     Found::LeftAlone,
     {},
     "is larger than"},
    // Fails for root too: a link to itself cannot be opened.
    {"LinkLoop",
     [](const fs::path& file) { fs::create_symlink(file.filename(), file); },
     Found::LeftAlone,
     {},
     "cannot be opened"},
    {"PermissionDenied",
     [](const fs::path& file) {
         // The text must be written before the permissions go, because afterwards an ordinary user
         // could not open the file for writing.
         text("maze3d-settings 1\nLevelPassed 14\n")(file);
         fs::permissions(file, fs::perms::none);
     },
     Found::LeftAlone,
     {},
     "Permission denied",
     true},
};

// What sits at the path, as far as the store may change it.
std::string pathState(const fs::path& file) {
    std::error_code ec;
    // Looks at a link itself and not at its target, so replacing a link with a file changes the
    // state. With an error code a missing path does not throw here but gives its own file type.
    const fs::file_status st = fs::symlink_status(file, ec);
    std::string state =
        std::to_string(int(st.type())) + "/" + std::to_string(int(st.permissions()));
    if (st.type() == fs::file_type::symlink) state += " -> " + fs::read_symlink(file).string();
    if (st.type() == fs::file_type::regular) {
        const auto size = fs::file_size(file);
        state += " size " + std::to_string(size);
        // Contents are added only for small, readable regular files. The two-gigabyte file is
        // compared by type, permissions and size, and a FIFO is never opened, which would block
        // until a writer came.
        if (size < 4096 && (st.permissions() & fs::perms::owner_read) != fs::perms::none)
            state += " " + fileText(file);
    }
    return state;
}

// Joins the fixture's folder and log capture with the table row, so that each row runs in a new
// folder.
class SettingsPaths : public SettingsStoreTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SettingsPaths, ReadWhatCanBeReadAndLeaveAloneWhatCannot) {
    const PathCase& c = GetParam();
    if (c.needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its permissions; LinkLoop covers an "
                        "unreadable file for root";
    c.make(file);
    // Taken before the store exists, so the comparison at the end covers both opening the path and
    // trying to save to it.
    const std::string before = pathState(file);
    std::error_code ec;
    // The type is tested first, so the size is not asked of a folder or a device. For the link
    // loop the check fails into the error code and gives false instead of throwing.
    const std::string original =
        fs::is_regular_file(file, ec) && fs::file_size(file) < 4096 ? fileText(file) : "";

    SettingsStore s(file);
    // No row holds -99, so a key the store did not read cannot pass by way of its default.
    for (const auto& [key, value] : c.values) EXPECT_EQ(s.getInt(key, -99), value) << key;
    EXPECT_EQ(s.getInt("absent", -99), -99);
    if (c.logged) {
        EXPECT_TRUE(LogCapture::contains(c.logged)) << c.logged;
    } else {
        for (const auto& e : LogCapture::entries())
            EXPECT_EQ(e.level, engine::LogLevel::Info) << e.text;
    }
    const std::vector<std::string> aside = copies();
    EXPECT_EQ(aside.size(), c.found == Found::Repaired ? 1u : 0u);
    // A wrong count above does not end the test, so the index needs its own check.
    if (!aside.empty()) {
        EXPECT_EQ(fileText(dir / aside[0]), original);
    }
    // A repaired store is dirty before anything is set, which makes the next flush replace the
    // damaged file even if no value changes.
    EXPECT_EQ(s.dirty(), c.found == Found::Repaired) << "a repaired file is written at once";
    EXPECT_EQ(s.memoryOnlyReason().empty(), c.found != Found::LeftAlone);

    // The run goes on: a change is kept in memory, and saved unless the path is left alone.
    s.setInt("clevel", 9);
    EXPECT_EQ(s.getInt("clevel", 0), 9);
    const bool saved = s.flush();
    if (c.found == Found::LeftAlone) {
        EXPECT_FALSE(saved);
        // The path must be as it was after a changed setting and a refused flush, not just after
        // opening.
        EXPECT_EQ(pathState(file), before) << "never moved, overwritten or replaced";
        return;
    }
    EXPECT_TRUE(saved);
    // Drops the messages of the first store, so that the count at the end covers only the second
    // one's reading.
    LogCapture::clear();
    SettingsStore again(file);
    EXPECT_EQ(again.getInt("clevel", 0), 9);
    for (const auto& [key, value] : c.values) {
        // This key was set to 9 above, so the row's value no longer applies; in the Written row it
        // was 3.
        if (key == "clevel") continue;
        EXPECT_EQ(again.getInt(key, -99), value) << key;
    }
    EXPECT_EQ(LogCapture::entries().size(), 0u) << "the rewritten file reads whole";
}

// The row's name becomes part of the test's name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Store, SettingsPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, EachDamagedCopyKeepsItsOwnNameEvenWithinOneSecond) {
    for (int i = 0; i < 3; ++i) {
        // The text differs in each round, so a copy that replaced another would also show as a
        // missing text.
        write("maze3d-settings 1\nLevelPassed bad" + std::to_string(i) + "\n");
        SettingsStore s(file);
    }
    const std::vector<std::string> aside = copies();
    ASSERT_EQ(aside.size(), 3u);
    // The set merges equal texts: three files of which two held the same text would give a size of
    // 2.
    std::set<std::string> texts;
    for (const std::string& name : aside) texts.insert(fileText(dir / name));
    EXPECT_EQ(texts.size(), 3u) << "no copy overwrote another";
}

// A file damaged at every start (a broken disk, a tool that keeps writing it) keeps only the
// newest copies beside it.
TEST_F(SettingsStoreTest, OnlyTheNewestDamagedCopiesAreKept) {
    for (int i = 0; i < 5; ++i) {
        write("maze3d-settings 1\nLevelPassed bad" + std::to_string(i) + "\n");
        SettingsStore s(file);
    }
    std::set<std::string> texts;
    for (const std::string& name : copies()) texts.insert(fileText(dir / name));
    EXPECT_EQ(texts, (std::set<std::string>{"maze3d-settings 1\nLevelPassed bad2\n",
                                            "maze3d-settings 1\nLevelPassed bad3\n",
                                            "maze3d-settings 1\nLevelPassed bad4\n"}));
}

// A file of the first format (no header, no end line) the reader takes is rewritten in the
// current one even at the very limit, so it is repaired once and never set aside again; one
// byte more is too large to read.
TEST_F(SettingsStoreTest, AnOldFileAtTheLimitIsRepairedOnceAndOneByteMoreIsLeftAlone) {
    std::string old = "LevelPassed 14\nbroken\n";
    std::string filler = "k ";
    filler.append(engine::kMaxSettingsLineBytes - old.size() - filler.size() - 2, '0');
    old += filler + "7\n";
    ASSERT_EQ(old.size(), engine::kMaxSettingsLineBytes);
    write(old);
    {
        SettingsStore s(file);
        EXPECT_EQ(s.getInt("LevelPassed", 0), 14);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_EQ(SettingsStore(file).getInt("k", 0), 7);
    EXPECT_EQ(copies().size(), 1u) << "the repaired file is whole";

    write(old.substr(0, old.size() - 2) + "07\n");
    SettingsStore tooLarge(file);
    EXPECT_FALSE(tooLarge.memoryOnlyReason().empty());
    EXPECT_EQ(engine::writeSettingsText({}).size(), engine::kSettingsFramingBytes);
}

TEST_F(SettingsStoreTest, ADamagedFileWhoseCopyCannotBeMadeIsLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    write("maze3d-settings 1\nLevelPassed 14\nclevel x\n");
    // Without the write right the folder can still be entered and its files read, but no new file
    // can be made in it. The settings are therefore read while the copy fails.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    SettingsStore s(file);
    // The right to write is back before the flush below, so its failure shows that the store keeps
    // to what it decided when it opened the file.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(s.getInt("LevelPassed", 0), 14) << "the good keys are still played with";
    EXPECT_FALSE(s.memoryOnlyReason().empty());
    s.setInt("LevelPassed", 15);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(fileText(file), "maze3d-settings 1\nLevelPassed 14\nclevel x\n");
}

// ----- Writing -----

TEST_F(SettingsStoreTest, KeysTheFileCanHoldRoundTripAndOthersAreRefused) {
    // The keys strain the format in different ways: blanks and line breaks that would split a
    // line, % and %41 that look like escapes, and a key that reads like the end line. The s suffix
    // keeps the NUL, at which a plain literal would stop, and the last key is exactly as long as
    // allowed.
    const std::string keys[] = {" ",
                                "two words",
                                "line\nbreak",
                                "tab\tcr\r",
                                "%",
                                "%41",
                                "end",
                                "#hash",
                                "ñandú",
                                "nul\0in"s,
                                std::string(engine::kMaxSettingsKeyBytes, 'k')};
    {
        SettingsStore s(file);
        std::int32_t n = 0;
        // Each key gets its place in the list, 1 to 11, as its value, so two keys that were mixed
        // up or merged would show in the second loop.
        for (const std::string& key : keys) s.setInt(key, ++n);
        s.setInt("", 5);
        s.setInt(std::string(engine::kMaxSettingsKeyBytes + 1, 'k'), 6);
        // The two refused keys are the empty one and the one a single byte over the limit.
        // Refusing them does not stop the others from being saved.
        EXPECT_EQ(LogCapture::count("refused"), 2u);
        EXPECT_EQ(s.getInt("", -1), -1);
        ASSERT_TRUE(s.flush());
    }
    LogCapture::clear();
    SettingsStore again(file);
    std::int32_t n = 0;
    for (const std::string& key : keys) EXPECT_EQ(again.getInt(key, 0), ++n) << key;
    EXPECT_EQ(LogCapture::entries().size(), 0u);
}

TEST_F(SettingsStoreTest, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "keep me";
    // Left from before this run: a link of the new form, a stale temporary of a run that died
    // mid-save, and a folder that only looks like one. The start clears the first two.
    fs::create_symlink(victim, dir / "settings.txt.tmp-1-0-1");
    // Opening the store has to remove this file and the link above it, but not the link's target
    // or the folder, whose name starts the same way.
    std::ofstream(dir / "settings.txt.tmp-99999-3-7") << "half";
    fs::create_directory(dir / "settings.txt.tmp-folder");
    SettingsStore s(file);
    EXPECT_EQ(files(), (std::vector<std::string>{"settings.txt.tmp-folder", "victim"}));

    // Planted during the run, at the name earlier builds wrote to.
    fs::create_symlink(victim, dir / "settings.txt.tmp");
    s.setInt("LevelPassed", 3);
    ASSERT_TRUE(s.flush());
    // An unchanged target shows that the save did not follow the link; the next line shows that it
    // still reached the settings file.
    EXPECT_EQ(fileText(victim), "keep me");
    EXPECT_EQ(SettingsStore(file).getInt("LevelPassed", 0), 3);
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeFailsTheFlushAndKeepsTheValues) {
    SettingsStore s(dir / "data" / "settings.txt");
    s.setInt("LevelPassed", 3);
    // Placed after the store was opened, so the failure falls in the flush: a regular file holds
    // the name that the folder needs.
    std::ofstream(dir / "data") << "a file where the folder goes";
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(LogCapture::contains("settings could not be saved"));
    // The store stays dirty after a failed flush, so the change still counts as unsaved.
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(s.getInt("LevelPassed", 0), 3);
}

// Two games on one data folder, saving in a loop, while something reads the file.
TEST_F(SettingsStoreTest, TwoStoresSavingIntoOneFolderNeverLeaveAFileTheReaderRejects) {
    constexpr int kSaves = 300;
    std::atomic<int> failedSaves{0};
    std::atomic<bool> writing{true};
    auto game = [&](std::string key) {
        SettingsStore s(file);
        for (int i = 1; i <= kSaves; ++i) {
            s.setInt(key, i);
            s.setInt("LevelPassed", i);
            if (!s.flush()) ++failedSaves;
        }
    };
    std::vector<std::string> rejected;
    int reads = 0;
    std::thread reader([&] {
        while (writing) {
            engine::DataFileRead read = engine::readDataFile(file, engine::kMaxSettingsFileBytes);
            if (read.outcome == engine::DataFileRead::Outcome::Missing) continue;
            ++reads;
            engine::SettingsText parsed = engine::readSettingsText(read.text);
            if (read.outcome != engine::DataFileRead::Outcome::Read || !parsed.skipped.empty())
                rejected.push_back(read.why + (parsed.skipped.empty() ? "" : parsed.skipped[0]));
        }
    });
    std::thread a(game, "gameA"), b(game, "gameB");
    a.join();
    b.join();
    writing = false;
    reader.join();
    EXPECT_EQ(failedSaves, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(rejected, std::vector<std::string>{});
    SettingsStore last(file);
    EXPECT_EQ(last.getInt("LevelPassed", 0), kSaves);
    // Each game's own key is there: a save writes over the other game's, never instead of it.
    EXPECT_EQ(last.getInt("gameA", 0), kSaves);
    EXPECT_EQ(last.getInt("gameB", 0), kSaves);
    EXPECT_EQ(files(), (std::vector<std::string>{"settings.txt"})) << "no temporary left";
}

// Game B pauses after its second win; game A wins up to level 105 and changes the control mode;
// B wins level 3 and saves. Nothing A saved is undone: B reads what A saved before it decides,
// and its save writes only what B changed.
TEST_F(SettingsStoreTest, ASecondGameOnTheFolderNeverUndoesTheFirstsProgress) {
    SettingsStore a(file), b(file);
    auto win = [](SettingsStore& s, int level) {
        s.raiseInt("LevelPassed", level);
        s.setInt("clevel", level + 1);
        ASSERT_TRUE(s.flush());
    };
    win(b, 1);
    win(b, 2);
    for (int level = 1; level <= 105; ++level) win(a, level);
    a.setInt("modoJuego", 0);
    ASSERT_TRUE(a.flush());
    win(b, 3);
    SettingsStore disk(file);
    EXPECT_EQ(disk.getInt("LevelPassed", 0), 105);
    EXPECT_EQ(disk.getInt("modoJuego", 1), 0);
    EXPECT_EQ(disk.getInt("clevel", 0), 4) << "B's own change is saved";
    EXPECT_EQ(b.getInt("LevelPassed", 0), 105);
}

// The other game's save lands between this game's write and its save: a raise keeps the higher
// value and an addition adds to what the other saved, while a replacement replaces.
TEST_F(SettingsStoreTest, AWriteJoinsWhatAnotherGameSavedBeforeItsSave) {
    SettingsStore a(file), b(file);
    b.raiseInt("LevelPassed", 2);
    b.addInt("Coins", 1);
    b.setInt("modoJuego", 0);
    a.raiseInt("LevelPassed", 50);
    a.addInt("Coins", 3);
    a.setInt("modoJuego", 1);
    ASSERT_TRUE(a.flush());
    EXPECT_EQ(b.getInt("LevelPassed", 0), 50) << "a read takes in the other's save";
    EXPECT_EQ(b.getInt("Coins", 0), 4);
    ASSERT_TRUE(b.flush());
    SettingsStore disk(file);
    EXPECT_EQ(disk.getInt("LevelPassed", 0), 50);
    EXPECT_EQ(disk.getInt("Coins", 0), 4);
    EXPECT_EQ(disk.getInt("modoJuego", -1), 0);
    // A raise that is no higher changes nothing; an addition stops at the 32-bit limit.
    disk.raiseInt("LevelPassed", 7);
    EXPECT_FALSE(disk.dirty());
    disk.setInt("Coins", 2147483646);
    disk.addInt("Coins", 5);
    EXPECT_EQ(disk.getInt("Coins", 0), 2147483647);
}

// ----- The text form -----

TEST(SettingsText, TakesEachGoodLineAndNamesEachBadOne) {
    // One sign is accepted, so +1 is taken and +-1 is not. 2147483648 is one above the 32-bit
    // maximum, and in "k 1 2" everything after the first blank is the value, which makes it no
    // integer.
    struct Case {
        const char* line;
        const char* skipped;  // nullptr: taken as key "k" with value 1 or -1
    } cases[] = {
        {"k 1", nullptr},
        {"k\t\t1", nullptr},
        {"  k 1  ", nullptr},
        {"k +1", nullptr},
        {"k -1", nullptr},
        {"k", "has a key and no value"},
        {"k 1.5", "not a 32-bit"},
        {"k 2147483648", "not a 32-bit"},
        {"k +-1", "not a 32-bit"},
        {"k ++1", "not a 32-bit"},
        {"k 1 2", "not a 32-bit"},
        {"k%4 1", "not readable"},
        {"k%zz 1", "not readable"},
        {"k\x01 1", "not readable"},
        {"end", "follows the end line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text =
            std::string("maze3d-settings 2\nother 5\n") + c.line + "\nlast 6\nend\n";
        engine::SettingsText parsed = engine::readSettingsText(text);
        EXPECT_EQ(parsed.values.at("other"), 5);
        if (std::string_view(c.line) == "end") {
            // An early end: what follows it is not taken.
            EXPECT_FALSE(parsed.values.contains("last"));
            ASSERT_FALSE(parsed.skipped.empty());
            EXPECT_NE(parsed.skipped[0].find(c.skipped), std::string::npos) << parsed.skipped[0];
            continue;
        }
        EXPECT_EQ(parsed.values.at("last"), 6);
        if (!c.skipped) {
            EXPECT_EQ(parsed.skipped, std::vector<std::string>{});
            // The good lines give 1 or -1, and the absolute value covers both.
            EXPECT_EQ(std::abs(parsed.values.at("k")), 1);
        } else {
            ASSERT_EQ(parsed.skipped.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(parsed.skipped[0].rfind("line 3", 0), 0u) << parsed.skipped[0];
            EXPECT_NE(parsed.skipped[0].find(c.skipped), std::string::npos) << parsed.skipped[0];
        }
    }
}

TEST(SettingsText, AForeignFileNamesItsFirstBadLinesAndCountsTheRest) {
    std::string junk;
    for (int i = 0; i < 500; ++i) junk += "junk\n";
    engine::SettingsText parsed = engine::readSettingsText(junk);
    EXPECT_TRUE(parsed.values.empty());
    // 500 bad lines give at most 21 entries, so the list does not grow with the file; the last
    // entry stands for the lines not named.
    ASSERT_LE(parsed.skipped.size(), 21u);
    EXPECT_NE(parsed.skipped.back().find("more lines"), std::string::npos) << parsed.skipped.back();
}

TEST(SettingsText, WritesWhatItReadsBack) {
    const SettingsValues values = {
        {"Coins", -3}, {"clevel", 12}, {"min", -2147483647 - 1}, {"max", 2147483647}};
    const std::string text = engine::writeSettingsText(values);
    // The keys come out in byte order, not in the order given: capitals before small letters, so
    // Coins precedes clevel, and max precedes min.
    EXPECT_EQ(text,
              "maze3d-settings 2\nCoins -3\nclevel 12\nmax 2147483647\nmin -2147483648\nend\n");
    engine::SettingsText parsed = engine::readSettingsText(text);
    EXPECT_EQ(parsed.values, values);
    EXPECT_EQ(parsed.skipped, std::vector<std::string>{});
    // No settings at all must also read back without complaint, unlike an empty file, which counts
    // as damaged.
    EXPECT_EQ(engine::readSettingsText(engine::writeSettingsText({})).skipped,
              std::vector<std::string>{});
}

}  // namespace
