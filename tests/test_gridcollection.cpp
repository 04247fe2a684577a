// The task record and the task list: creation, the running-time and speed sampler with a
// replaced clock, TimeLeft, SpeedSum, Exchange and the change notifications.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "settings/defaults.h"
#include "classlib/FileUtils.h"
#include "queue/DestinationKey.h"
#include "queue/GridCollection.h"
#include "queue/ShuttexThread.h"
#include "support/TestSupport.h"

namespace {

const TDateTime Second = 1.0 / SecsPerDay;

class GridCollectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetSettingsToDefaults();
        SetClock([this] { return Now; });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        ResetSettingsToDefaults();
    }

    // A started task whose sample point is the clock's time: Start sets it, and the worker
    // ends at once on the missing source; then the task is made to look started.
    TGridCollectionItem* StartedTask()
    {
        TGridCollectionItem* task = Tasks.AddItem(Folder / "missing.bin", Folder / "out.bin");
        task->Start();
        EXPECT_TRUE(PumpUntil([&] { return !task->HasWorkers(); }));
        task->Status = stStarted;
        return task;
    }

    TDateTime Now = EncodeTime(10, 0, 0, 0);
    TempFolder Folder;
    TGridCollection Tasks;
};

TEST_F(GridCollectionTest, NewTaskFollowsAutoStartAndStartsFromZero)
{
    for (bool autoStart : {true, false}) {
        AutoStart = autoStart;
        TGridCollectionItem* task = Tasks.AddItem("C:\\a.bin", "D:\\b.bin");
        EXPECT_EQ(task->Status, autoStart ? stWaiting : stPaused);
        EXPECT_EQ(task->Source, "C:\\a.bin");
        EXPECT_EQ(task->Destination, "D:\\b.bin");
        EXPECT_EQ(task->Size, 0);
        EXPECT_EQ(task->Loaded, 0);
        EXPECT_EQ(task->Speed(), 0);
        EXPECT_EQ(task->TimeCur(), 0);
        EXPECT_EQ(task->CountError + task->CountAllError, 0);
        EXPECT_EQ(task->ErrorTime + task->StartTime, 0);
        EXPECT_EQ(task->Thread(), nullptr);
        EXPECT_EQ(task->Index(), Tasks.Count() - 1);
    }
    EXPECT_EQ(Tasks[0]->GetDisplayName(), "C:\\a.bin");
    EXPECT_EQ(Tasks.AddItem("", "x")->GetDisplayName(), "TGridCollectionItem");
}

TEST_F(GridCollectionTest, SamplerAdvancesRunningTimeAndSmoothsSpeed)
{
    TGridCollectionItem* task = StartedTask();

    Now += 3.4 * Second;
    task->Loaded = 3072000;
    EXPECT_NEAR(task->TimeCur(), 3.4 * Second, 1e-9);
    EXPECT_DOUBLE_EQ(task->Speed(), 500); // 3 whole seconds: 1000 KiB/s, halved against 0

    Now += 2 * Second;
    task->Loaded = 5120000;
    task->TimeCur();
    EXPECT_DOUBLE_EQ(task->Speed(), 750);

    // Half a second: time grows, speed stays, and those bytes never enter a sample.
    Now += 0.5 * Second;
    task->Loaded = 6000000;
    EXPECT_NEAR(task->TimeCur(), 5.9 * Second, 1e-9);
    EXPECT_DOUBLE_EQ(task->Speed(), 750);
    Now += 1 * Second;
    task->Loaded = 6000000 + 1024000;
    task->TimeCur();
    EXPECT_DOUBLE_EQ(task->Speed(), 875);

    // Not started: a plain read that moves no sample point...
    task->Status = stPaused;
    TDateTime stored = task->TimeCur();
    Now += 10 * Second;
    task->Loaded += 1024 * 1000;
    EXPECT_EQ(task->TimeCur(), stored);
    EXPECT_EQ(task->TimeCur(), stored);
    EXPECT_DOUBLE_EQ(task->Speed(), 875);
    // ...so the whole gap enters the next sample once it runs again.
    task->Status = stStarted;
    EXPECT_NEAR(task->TimeCur(), stored + 10 * Second, 1e-9);
    EXPECT_DOUBLE_EQ(task->Speed(), (100 + 875) / 2.0);
}

TEST_F(GridCollectionTest, IntervalAcrossMidnightCountsTheTimeThatPassed)
{
    Now = EncodeTime(23, 59, 59, 0);
    TGridCollectionItem* task = StartedTask();
    Now = EncodeTime(0, 0, 1, 0);
    task->Loaded = 2 * 1024 * 1000;
    EXPECT_NEAR(task->TimeCur(), 2 * Second, 1e-9);
    EXPECT_DOUBLE_EQ(task->Speed(), 500);
}

TEST_F(GridCollectionTest, FirstSampleOfAResumedRunCountsOnlyItsOwnBytes)
{
    WriteFileBytes(Folder / "in.bin", PatternBytes(2500));
    WriteFileBytes(Folder / "out.bin", PatternBytes(2500));
    TGridCollectionItem* task = Tasks.AddItem(Folder / "in.bin", Folder / "out.bin");
    task->Start();
    ASSERT_TRUE(PumpUntil([&] { return !task->HasWorkers(); }));
    ASSERT_EQ(task->Loaded, 2500); // the destination's length, reported when the run began
    task->Status = stStarted;
    Now += 1 * Second;
    task->Loaded += 10240;
    task->TimeCur();
    EXPECT_DOUBLE_EQ(task->Speed(), 5);
}

TEST_F(GridCollectionTest, TimeLeftAndSpeedSum)
{
    TGridCollectionItem* task = StartedTask();
    // Under one whole second of running time SpeedSum has nothing to divide by.
    Now += 0.9 * Second;
    task->Loaded = 1000000;
    task->TimeCur();
    EXPECT_EQ(task->SpeedSum(), 0);

    Now += 9.1 * Second;
    task->TimeCur();
    task->Size = 4000000;
    EXPECT_NEAR(task->TimeLeft(), -30 * Second, 1e-9);
    task->Loaded = 10240000;
    EXPECT_DOUBLE_EQ(task->SpeedSum(), 1000);

    task->Loaded = 0;
    EXPECT_EQ(task->TimeLeft(), 0);
    EXPECT_EQ(task->SpeedSum(), 0);
    task->Loaded = 1000000;
    task->Status = stPaused;
    EXPECT_EQ(task->TimeLeft(), 0);
}

TEST_F(GridCollectionTest, ExchangeSwapsTwoTasksAndKeepsTheRest)
{
    struct Case {
        int first, second;
        const char* expected;
    };
    for (Case c : {Case{0, 3, "DBCA"}, Case{3, 0, "DBCA"}, Case{1, 2, "ACBD"}, Case{2, 2, "ABCD"}}) {
        TGridCollection tasks;
        for (const char* name : {"A", "B", "C", "D"})
            tasks.AddItem(name, name);
        tasks.Exchange(c.first, c.second);
        std::string order;
        for (int i = 0; i < tasks.Count(); ++i)
            order += tasks[i]->Source;
        EXPECT_EQ(order, c.expected) << c.first << "," << c.second;
    }
    Tasks.AddItem("A", "A");
    EXPECT_THROW(Tasks.Exchange(0, 1), EListError);
    EXPECT_THROW(Tasks.GetItem(-1), EListError);
}

TEST_F(GridCollectionTest, OnChangeSeesWholeTasksJoinAndLeave)
{
    std::vector<std::string> seen;
    Tasks.OnChange = [&](TGridCollectionItem* task, TCollectionNotification action) {
        seen.push_back((action == TCollectionNotification::cnAdded ? "+" : "-") + task->Destination);
    };
    Tasks.AddItem("s1", "d1");
    Tasks.AddItem("s2", "d2");
    Tasks.AddItem("s3", "d3");
    Tasks.Delete(1);
    Tasks.Clear();
    EXPECT_EQ(seen, (std::vector<std::string>{"+d1", "+d2", "+d3", "-d2", "-d3", "-d1"}));
}

TEST_F(GridCollectionTest, DestinationIndexFollowsEveryTaskThatJoinsOrLeaves)
{
    const int n = 1000; // enough for the index to grow and for runs of colliding slots
    // gcc 12 sees an overlap in std::string's copy here that cannot happen (a false positive of -Wrestrict).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int i = 0; i < n; ++i)
        Tasks.AddItem("s", "D" + std::to_string(i));
    for (int i = n - 1; i >= 0; i -= 3)
        Tasks.Delete(i);
    auto wrong = [&](auto listed) {
        std::string bad;
        for (int i = 0; i < n; ++i)
            if (Tasks.HasDestination("D" + std::to_string(i)) != listed(i))
                bad += " D" + std::to_string(i);
        return bad;
    };
#pragma GCC diagnostic pop
    EXPECT_EQ(wrong([](int i) { return i % 3 != 0; }), "");
    EXPECT_EQ(Tasks.AddItemIfNew("t", "D1"), nullptr);
    EXPECT_NE(Tasks.AddItemIfNew("t", "D3"), nullptr);

    // A task given another destination is found under the new one only.
    TGridCollectionItem moved(nullptr, "s", "moved");
    Tasks.SetItem(0, &moved);
    EXPECT_TRUE(Tasks.HasDestination("moved"));
    EXPECT_FALSE(Tasks.HasDestination("D1"));
    // A task deleted without Delete leaves the index as well.
    delete Tasks[0];
    EXPECT_FALSE(Tasks.HasDestination("moved"));

    Tasks.Clear();
    EXPECT_EQ(wrong([](int) { return false; }), "");
    EXPECT_NE(Tasks.AddItemIfNew("s", "D5"), nullptr);
    EXPECT_EQ(Tasks.AddItemIfNew("t", "D5"), nullptr);
}

// The key takes a short cut past the system for plain full paths: it must give what the system
// gives, for plain paths and for every kind of path that only looks plain.
TEST(DestinationKey, IsTheFullPathTheSystemGivesInUpperCase)
{
    const std::vector<std::string> paths = {
        "C:\\Dl\\a.bin", "c:\\dl\\x y\\A.Bin", "C:\\Dl\\caf\xE9.bin", "C:\\Dl\\a.bin.", "C:\\Dl\\a ",
        "C:\\Dl\\a. .", "C:\\Dl\\NUL", "C:\\Dl\\com1", "C:\\Dl\\lpt9.txt", "C:\\Dl\\conin$",
        "C:\\Dl\\console", "C:\\Dl\\com0", "C:\\Dl\\..\\x", "C:\\Dl\\.\\x", "C:\\Dl\\\\x", "C:\\",
        "C:\\Dl\\", "\\\\srv\\share\\x", "C:\\Dl\\a:stream", "C:\\Dl.\\x",
        "C:\\Dl \\x", "C:\\" + std::string(200, 'n') + "\\" + std::string(200, 'm') + "\\x",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string system(32768, '\0');
        DWORD length = GetFullPathNameA(path.c_str(), DWORD(system.size()), system.data(), nullptr);
        // A path the system cannot expand stands as it is.
        system = length > 0 ? system.substr(0, length) : path;
        CharUpperBuffA(system.data(), DWORD(system.size()));
        std::string key;
        DestinationKey(path, key);
        EXPECT_EQ(key, system);
    }
}

// Spellings of one file that the key must see through, and paths that depend on the current
// folder, which it must keep apart from the full path they would name today.
TEST(DestinationKey, SeesShortNamesAndZeroBytesAndKeepsRelativePathsApart)
{
    TempFolder folder;
    const std::string longFolder = folder / "A folder with a long name";
    ASSERT_TRUE(ForceDirectories(longFolder));
    WriteFileBytes(longFolder + "\\A file with a long name.bin", "x");
    auto shortOf = [](const std::string& path) {
        char name[MAX_PATH] = "";
        GetShortPathNameA(path.c_str(), name, MAX_PATH);
        return std::string(name);
    };
    const std::string shortFolder = shortOf(longFolder);
    const std::string shortFile = shortOf(longFolder + "\\A file with a long name.bin");
    ASSERT_NE(shortFolder, longFolder);
    ASSERT_EQ(shortFile.rfind(shortFolder, 0), 0u);
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    const std::string here = current;
    using namespace std::string_literals;
    struct Case {
        std::string first;
        std::string second;
        bool sameKey;
    };
    const std::vector<Case> cases = {
        {longFolder + "\\new.bin", shortFolder + "\\new.bin", true},
        {longFolder + "\\new.bin", shortFolder + "\\NEW.BIN", true},
        {longFolder + "\\not yet\\new.bin", shortFolder + "\\not yet\\new.bin", true},
        {longFolder + "\\A file with a long name.bin", shortFile, true},
        {longFolder + "\\A file with a long name.bin", shortFolder + "\\A file with a long name.bin", true},
        {longFolder + "\\new.bin", shortFolder + "\\other.bin", false},
        {folder / "a~1.bin", folder / "A~1.BIN", true}, // a tilde that is no short name of anything
        {folder / "n.bin\0x"s, folder / "n.bin", true},
        {folder / "n.bin\0x"s, folder / "n.bin\0y"s, true},
        {folder / "n.bin\0x"s, folder / "n.binx", false},
        {"..\\x", FullPathOf("..\\x"), false},
        {"sub\\x", here + "\\sub\\x", false},
        {"C:x", FullPathOf("C:x"), false},
        {"\\x", FullPathOf("\\x"), false},
        {"x", here + "\\x", false},
        {"sub\\x", "SUB\\X", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " | " + c.second);
        std::string first, second;
        DestinationKey(c.first, first);
        DestinationKey(c.second, second);
        EXPECT_EQ(first == second, c.sameKey) << first << " | " << second;
    }
}

// Destinations are told apart as the file system does: by full path, letter case aside.
TEST_F(GridCollectionTest, DestinationIndexComparesPathsAsTheFileSystemDoes)
{
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    const std::string here = current;
    struct Case {
        std::string listed;
        std::string candidate;
        bool sameFile;
    };
    const std::vector<Case> cases = {
        {"C:\\Dl\\a.BIN", "C:\\Dl\\a.BIN", true},
        {"C:\\Dl\\a.BIN", "c:\\dl\\A.bin", true},
        {"C:\\Dl\\a.BIN", "C:\\Dl\\.\\a.bin", true},
        {"C:\\Dl\\a.bin", "C:\\Dl\\sub\\..\\A.BIN", true},
        {"C:\\Dl\\a.bin", "C:\\Dl\\\\a.bin", true},
        {"C:\\Dl\\a.bin", "C:\\Dl\\a.bin.", true},
        {"C:\\Dl\\a.bin  ", "c:\\DL\\A.BIN", true},
        {"\\\\srv\\share\\a.bin", "\\\\SRV\\Share\\A.BIN", true},
        {"C:\\Dl\\caf\xE9.bin", "C:\\DL\\CAF\xC9.BIN", true}, // e acute, code page 1252
        {"C:\\Dl\\a.bin", "C:\\Dl\\a.bin2", false},
        {"C:\\Dl\\a.bin", "D:\\Dl\\a.bin", false},
        {"C:\\Dl\\a.bin", "C:\\Dl\\sub\\a.bin", false},
        {"C:\\Dl\\a.bin", "", false},
        {"", "", true},
        // Not full paths: their tasks fail without touching a file, so they keep no other out.
        {"rel.bin", here + "\\REL.bin", false},
        {"C:\\Dl\\a.bin", "C:/Dl/a.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed + " | " + c.candidate);
        TGridCollection tasks;
        // Other tasks around it, so that the index has to probe past them.
        for (int i = 0; i < 50; ++i)
            // gcc 12 sees an overlap in std::string's copy here that cannot happen (a false positive of -Wrestrict).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            tasks.AddItem("s", "C:\\Other\\f" + std::to_string(i));
#pragma GCC diagnostic pop
        ASSERT_NE(tasks.AddItemIfNew("s", c.listed), nullptr);
        EXPECT_EQ(tasks.HasDestination(c.candidate), c.sameFile);
        EXPECT_EQ(tasks.AddItemIfNew("t", c.candidate) == nullptr, c.sameFile);
        EXPECT_EQ(tasks.Count(), c.sameFile ? 51 : 52);
    }
}

} // namespace
