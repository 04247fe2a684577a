/*
 * Tests the grid's tick, which erases completed tasks, retries failed ones, starts waiting ones
 * and updates the tray icon. The fixture replaces the clock with a variable and calls the tick by
 * hand, so a test decides what time it is and when the scheduler acts. Workers run on threads of
 * their own and report through messages, so a task's status moves on only while a test pumps
 * messages. Separate tests cover the tray icon's animation and the timer class.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/FileUtils.h"
#include "classlib/ImgList.h"
#include "classlib/Timer.h"
#include "queue/ShuttexGrid.h"
#include "support/TestSupport.h"
#include "trayicon/CoolTrayIcon.h"

namespace {
// The time as a fraction of a day. It is atomic because workers may ask for the time while a test
// sets it.
std::atomic<double> Now{0};

// Gives a time without a date: At(6, 0, 0) is 0.25.
TDateTime At(unsigned h, unsigned m, unsigned s, unsigned ms = 0) { return EncodeTime(h, m, s, ms); }

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettingsToDefaults();
        // Completed tasks stay in the list unless a test asks for them to be erased, so their
        // status can still be read after a tick.
        AutoErase = false;
        Now = At(10, 0, 0);
        SetClock([] { return Now.load(); });
        for (const char* name : {"WAITING", "STARTED", "PAUSED"})
            icons.AddIconResource(name);
        // No notification area under Xvfb: the shell would take seconds to refuse the icon.
        tray.SetIconVisible(false);
        tray.SetIconList(&icons);
    }
    void TearDown() override
    {
        // Let every worker finish before its task goes.
        EXPECT_TRUE(PumpUntil([&] {
            // Thread() is null once a task has no worker. Workers need the message loop to finish,
            // so this pumps messages instead of just waiting.
            for (int i = 0; i < grid->Items()->Count(); ++i)
                if (Task(i)->Thread())
                    return false;
            return true;
        }));
        // The grid goes while the test clock is still set; only then is the clock given back.
        grid.reset();
        SetClock(nullptr);
    }
    TGridCollectionItem* Task(int i) { return grid->Items()->GetItem(i); }
    // Adds a task whose source does not exist, so a worker started for it ends in an error without
    // copying. The names in one list must differ: AddTask refuses a destination already listed,
    // and the last item would then be an older task, whose status would be overwritten.
    TGridCollectionItem* Add(const std::string& name, tStatus status)
    {
        grid->AddTask(dir / ("missing-" + name), dir / ("out\\" + name));
        TGridCollectionItem* t = Task(grid->Items()->Count() - 1);
        t->Status = status;
        return t;
    }
    void Tick() { grid->TimerTick(nullptr); }
    // One digit per task in list order, 1 where a worker exists. It looks at the thread and not at
    // the status, so a task merely set to stStarted shows as 0.
    std::string Started()
    {
        std::string s;
        for (int i = 0; i < grid->Items()->Count(); ++i)
            s += Task(i)->Thread() ? '1' : '0';
        return s;
    }

    TempFolder dir;
    TImageList icons{nullptr};
    TCoolTrayIcon tray{nullptr};
    // Declared last and so destroyed first, while the tray icon, the images and the folder it may
    // refer to still exist.
    std::unique_ptr<TJobGrid> grid = std::make_unique<TJobGrid>(nullptr);
};
} // namespace

TEST_F(Scheduler, GridIsBuiltAsTheTaskListNeedsIt)
{
    EXPECT_EQ(grid->ColCount(), 9);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->Options(), 0x108Fu);
    EXPECT_EQ(grid->DefaultRowHeight(), 19);
    EXPECT_EQ(grid->GridLineWidth(), 0);
    EXPECT_EQ(grid->Align(), alClient);
    const int widths[9] = {20, 150, 70, 70, 50, 70, 70, 80, 300};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(grid->ColWidths(c), widths[c]);
    // The timer is found among the grid's components; the test only needs it to be enabled with a
    // one-second interval.
    TTimer* timer = nullptr;
    for (int i = 0; i < grid->ComponentCount(); ++i)
        if (auto* t = dynamic_cast<TTimer*>(grid->Components(i)))
            timer = t;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1000u);
}

TEST_F(Scheduler, AddTaskRefusesADestinationFileThatIsListed)
{
    grid->AddTask("C:\\a", "C:\\Out\\File.bin");
    grid->AddTask("C:\\b", "C:\\Out\\Other.bin");
    grid->AddTask("C:\\c", "C:\\out\\file.BIN"); // the same file in other letters, other source: nothing
    ASSERT_EQ(grid->Items()->Count(), 2);
    // Two tasks and the title row.
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(Task(1)->Source, "C:\\b");

    // Every way a task leaves the list frees its destination again.
    grid->Items()->Delete(0);
    grid->AddTask("C:\\d", "c:\\OUT\\file.bin");
    EXPECT_EQ(grid->Items()->Count(), 2);
    grid->Items()->Clear();
    grid->AddTask("C:\\e", "C:\\out\\file.bin");
    grid->AddTask("C:\\f", "C:\\Out\\Other.bin");
    EXPECT_EQ(grid->Items()->Count(), 2);
    // Erasing by the tick is the third way out of the list, after Delete and Clear. AutoStart is
    // off so that the tick starts no worker for the other task.
    Task(0)->Status = stCompleted;
    AutoErase = true;
    AutoStart = false;
    Tick();
    ASSERT_EQ(grid->Items()->Count(), 1);
    grid->AddTask("C:\\g", "C:\\OUT\\.\\FILE.BIN");
    grid->AddTask("C:\\h", "C:\\Out\\other.bin");
    ASSERT_EQ(grid->Items()->Count(), 2);
    // Other.bin is still in the list, so the task from C:\h was refused and the one from C:\g is
    // the second item.
    EXPECT_EQ(Task(1)->Source, "C:\\g");
}

TEST_F(Scheduler, DestinationWithoutAFolderFailsWithoutWritingAndTheTasksBehindGoOn)
{
    AutoStart = true;
    MaxTask = 1;
    // The process id keeps runs going on at the same time from seeing each other's files.
    const std::string name = "shuttex-no-folder-" + std::to_string(GetCurrentProcessId()) + ".bin";
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    // Where a bare file name would end up if it were resolved against the current folder.
    const std::string beside = std::string(current) + "\\" + name;
    const std::string inRoot = "\\" + name;
    WriteFileBytes(dir / "in.bin", "some bytes");
    grid->AddTask(dir / "in.bin", name);
    grid->AddTask(dir / "in.bin", inRoot);
    grid->AddTask(dir / "in.bin", dir / "out\\copy.bin");
    // One task at a time: each tick starts the next waiting one.
    for (int tick = 0; tick < 3; ++tick) {
        // The clock stands still, so a failed task is not retried and the next tick goes to the
        // task behind it.
        Tick();
        ASSERT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
    }
    // Looked up before the cleanup and checked after it, so stray files are removed even when the
    // test fails.
    const bool besideMade = FileExists(beside), inRootMade = FileExists(inRoot);
    DeleteFileA(beside.c_str());
    DeleteFileA(inRoot.c_str());
    EXPECT_EQ(Task(0)->Status, stError);
    EXPECT_EQ(Task(1)->Status, stError);
    EXPECT_EQ(Task(2)->Status, stCompleted);
    EXPECT_FALSE(besideMade);
    EXPECT_FALSE(inRootMade);
    EXPECT_EQ(ReadFileBytes(dir / "out\\copy.bin"), "some bytes");
}

// A path that is not full would be read or written relative to the current folder, which the
// file dialogs change: such a task fails before anything is opened, made or written.
TEST_F(Scheduler, RelativePathsFailWithoutTouchingAnythingAndTheTasksBehindGoOn)
{
    AutoStart = true;
    MaxTask = 1;
    // The current folder lies inside the temporary one, so anything written by mistake stays there
    // too.
    const std::string current = dir / "current";
    ASSERT_TRUE(ForceDirectories(current));
    TCurrentFolderKept keep;
    ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
    WriteFileBytes(dir / "in.bin", "some bytes");
    // Both relative sources lead to existing files, this one and in.bin in the folder above, so an
    // error can only come from the path not being full.
    WriteFileBytes(current + "\\rel-in.bin", "other bytes");
    struct Case {
        std::string source;
        std::string destination;
    };
    const std::vector<Case> cases = {
        {dir / "in.bin", "..\\up.bin"},
        {dir / "in.bin", "sub\\rel.bin"},
        {dir / "in.bin", "C:sub2\\drv.bin"},
        {"rel-in.bin", dir / "from-relative\\copy.bin"},
        {"..\\in.bin", dir / "from-parent\\copy.bin"},
    };
    for (const Case& c : cases)
        grid->AddTask(c.source, c.destination);
    grid->AddTask(dir / "in.bin", dir / "out\\copy.bin");
    // One tick more than there are cases: five for the failing tasks and a sixth for the good one
    // at the end.
    for (size_t tick = 0; tick <= cases.size(); ++tick) {
        Tick();
        ASSERT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].source + " -> " + cases[i].destination);
        const std::string target = FullPathOf(cases[i].destination);
        const std::string folder = target.substr(0, target.find_last_of('\\'));
        EXPECT_EQ(Task(int(i))->Status, stError);
        EXPECT_FALSE(FileExists(target));
        // No folder may have been made on the way. The exception is the first case, whose folder
        // is the temporary folder itself and exists anyway.
        EXPECT_EQ(FolderExists(folder), folder == dir.Path());
        DeleteFileA(target.c_str());
        // RemoveDirectoryA fails on a folder that is not empty, so the temporary folder with
        // in.bin in it stays.
        RemoveDirectoryA(folder.c_str());
    }
    EXPECT_EQ(Task(int(cases.size()))->Status, stCompleted);
    EXPECT_EQ(ReadFileBytes(dir / "out\\copy.bin"), "some bytes");
}

TEST_F(Scheduler, RetryWaitsMoreThanTimeOutWholeSecondsAndPausesBeyondMaxError)
{
    MaxTask = 0; // nothing starts, so the retry's own result stays visible
    struct Case {
        const char* what;
        TDateTime error, now;
        int countError, maxError;
        tStatus status;
        int countAfter;
    };
    // Elapsed time is cut to whole seconds and must exceed the default TimeOut of 5: 5.999 s
    // counts as 5 and keeps waiting, 6 s retries. Across midnight, 23:59:58 to 0:00:04 counts as 2
    // + 4 = 6 seconds. An error time of 0 is treated as midnight. The error count is compared only
    // after that wait: 2 with a limit of 2 still retries, 3 pauses and clears the count, but 3 s
    // after the error nothing changes yet.
    const Case cases[] = {
        {"5 s after", At(10, 0, 0), At(10, 0, 5), 0, 0, stError, 0},
        {"5.999 s after", At(10, 0, 0), At(10, 0, 5, 999), 0, 0, stError, 0},
        {"6 s after", At(10, 0, 0), At(10, 0, 6), 0, 0, stWaiting, 0},
        {"no error time, 5 s past midnight", 0, At(0, 0, 5), 0, 0, stError, 0},
        {"no error time, in the day", 0, At(10, 0, 0), 0, 0, stWaiting, 0},
        {"4 s across midnight", At(23, 59, 58), At(0, 0, 2), 0, 0, stError, 0},
        {"6 s across midnight", At(23, 59, 58), At(0, 0, 4), 0, 0, stWaiting, 0},
        {"errors within MaxError", At(10, 0, 0), At(11, 0, 0), 2, 2, stWaiting, 2},
        {"errors beyond MaxError", At(10, 0, 0), At(11, 0, 0), 3, 2, stPaused, 0},
        {"MaxError lowered below the count", At(10, 0, 0), At(11, 0, 0), 5, 1, stPaused, 0},
        {"beyond MaxError but within TimeOut", At(10, 0, 0), At(10, 0, 3), 3, 2, stError, 3},
    };
    for (const Case& c : cases) {
        // Each case adds the same destination again, which AddTask would refuse if the old task
        // were still listed.
        grid->Items()->Clear();
        TGridCollectionItem* t = Add("a", stError);
        t->ErrorTime = c.error;
        t->CountError = c.countError;
        MaxError = c.maxError;
        Now = c.now;
        Tick();
        EXPECT_EQ(t->Status, c.status) << c.what;
        EXPECT_EQ(t->CountError, c.countAfter) << c.what;
    }
    // Without AutoStart nothing is retried.
    AutoStart = false;
    grid->Items()->Clear();
    TGridCollectionItem* t = Add("a", stError);
    Now = At(12, 0, 0);
    Tick();
    EXPECT_EQ(t->Status, stError);
}

TEST_F(Scheduler, StartsWaitingTasksInListOrderWhileFewerThanMaxTaskRun)
{
    // In "SWSWWWW" two tasks already run, so a limit of 3 leaves one slot for the first waiting
    // task. In "PWCWEWW" none runs, so the waiting ones at 1, 3 and 5 start and the last stays. A
    // negative limit acts like 0.
    struct Case { int maxTask; const char* statuses; const char* started; };
    // statuses: S started, W waiting, P paused, E error (fresh), C completed
    for (const Case& c : {Case{3, "SWSWWWW", "0100000"}, Case{3, "PWCWEWW", "0101010"},
                          Case{0, "WWW", "000"}, Case{-1, "WWW", "000"}, Case{1, "SW", "00"}}) {
        // The workers of the previous case must have ended before their tasks are removed from the
        // list.
        ASSERT_TRUE(PumpUntil([&] { return Started().find('1') == std::string::npos; }));
        grid->Items()->Clear();
        MaxTask = c.maxTask;
        std::string statuses = c.statuses;
        for (size_t i = 0; i < statuses.size(); ++i) {
            tStatus s = statuses[i] == 'S' ? stStarted : statuses[i] == 'W' ? stWaiting
                      : statuses[i] == 'P' ? stPaused  : statuses[i] == 'E' ? stError : stCompleted;
            TGridCollectionItem* t = Add(std::to_string(i), s);
            // The error has only just happened, so the E task is not retried and takes no slot.
            t->ErrorTime = Now;
        }
        Tick();
        EXPECT_EQ(Started(), c.started) << "MaxTask " << c.maxTask << ", " << c.statuses;
    }
}

TEST_F(Scheduler, RetriedTaskStartsInTheSameTick)
{
    MaxTask = 1;
    TGridCollectionItem* t = Add("a", stError);
    // An hour before the clock's 10:00, so the retry is long due.
    t->ErrorTime = At(9, 0, 0);
    Tick();
    // The worker exists, but its report has not been handled yet, so the task still reads as
    // waiting.
    EXPECT_EQ(t->Status, stWaiting);
    EXPECT_NE(t->Thread(), nullptr);
}

TEST_F(Scheduler, TaskStillOpeningItsFilesKeepsItsSlot)
{
    MaxTask = 1;
    WriteFileBytes(dir / "a.src", PatternBytes(3000));
    grid->AddTask(dir / "a.src", dir / "a.dst");
    grid->AddTask(dir / "b.src", dir / "b.dst");
    TGridCollectionItem* a = Task(0);
    Tick();
    // Kept to tell later whether the second tick left this worker in place or made a new one.
    TShuttexThread* worker = a->Thread();
    ASSERT_NE(worker, nullptr);
    // No message is served between the ticks, so the worker cannot report: A is still waiting.
    EXPECT_EQ(a->Status, stWaiting);
    Tick();
    EXPECT_EQ(a->Thread(), worker); // Start called again, no second worker
    EXPECT_EQ(Started(), "10");
    // Once served, A copies to the end; the next tick with AutoErase removes it.
    ASSERT_TRUE(PumpUntil([&] { return a->Status == stCompleted && !a->Thread(); }));
    EXPECT_EQ(ReadFileBytes(dir / "a.dst"), PatternBytes(3000));
    AutoErase = true;
    Tick();
    // For B to start in the tick that removes A, the finished A must no longer hold the only slot.
    ASSERT_EQ(grid->Items()->Count(), 1);
    EXPECT_EQ(Task(0)->Destination, dir / "b.dst");
    EXPECT_NE(Task(0)->Thread(), nullptr); // B got the free slot in that same tick
}

TEST_F(Scheduler, ThirdErrorWithMaxErrorTwoPausesTheTask)
{
    MaxTask = 1;
    MaxError = 2;
    TGridCollectionItem* t = Add("a", stWaiting); // its source does not exist
    std::vector<std::string> seen;
    for (int tick = 0; tick < 4; ++tick) {
        Tick();
        ASSERT_TRUE(PumpUntil([&] { return !t->Thread(); }));
        seen.push_back(std::to_string(t->Status) + "/" + std::to_string(t->CountError));
        // Six seconds, as a fraction of a day, is just past the default TimeOut of 5, so each
        // further tick finds the retry due.
        Now = Now + 6 / SecsPerDay;
    }
    // error 1, retry -> error 2, retry -> error 3, then paused with the count cleared
    EXPECT_EQ(seen, (std::vector<std::string>{"3/1", "3/2", "3/3", "2/0"}));
}

TEST_F(Scheduler, TrayAnimationFollowsStartedTasksAndIconIndexIsLeftAloneWhenIdle)
{
    grid->CoolTrayIcon1 = &tray;
    AutoStart = false;
    // Starts out animated so that the first tick has something to stop.
    tray.SetCycleIcons(true); // as the main window's layout starts it
    tray.SetIconIndex(2);
    Tick();
    EXPECT_FALSE(tray.CycleIcons());
    // Stopping the animation sets the image to 1. The index is then moved to 2 to show that later
    // idle ticks do not set it again.
    EXPECT_EQ(tray.IconIndex(), 1);
    tray.SetIconIndex(2);
    Tick(); // idle and already still: IconIndex not touched
    EXPECT_EQ(tray.IconIndex(), 2);
    // The status alone starts the animation; this task has no worker.
    TGridCollectionItem* t = Add("a", stStarted);
    Tick();
    EXPECT_TRUE(tray.CycleIcons());
    t->Status = stPaused;
    Tick();
    EXPECT_FALSE(tray.CycleIcons());
    EXPECT_EQ(tray.IconIndex(), 1);
}

TEST_F(Scheduler, HintCountsTasksPerStatus)
{
    grid->CoolTrayIcon1 = &tray;
    AutoStart = false;
    // The two tasks with status 9 match no line of the hint and are left out of it, while Paused
    // is shown although its count is 0.
    for (auto [status, n] : {std::pair{stStarted, 2}, std::pair{stCompleted, 10}, std::pair{stWaiting, 3},
                             std::pair{stError, 1}, std::pair{tStatus(9), 2}})
        for (int i = 0; i < n; ++i)
            Add(std::to_string(status) + "-" + std::to_string(i), status);
    Tick();
    EXPECT_EQ(tray.Hint(), "Shuttex \r\nRuning: 2 \r\nCompleted: 10 \r\nPaused: 0 \r\nWaiting: 3 \r\nErrors: 1");
}

TEST_F(Scheduler, WithoutTrayIconTheTickStillWorksButLeavesRowsAlone)
{
    MaxTask = 1;
    Add("a", stCompleted);
    TGridCollectionItem* b = Add("b", stWaiting);
    // Deliberately wrong for two tasks, so any step that sets the row count shows itself by
    // changing the 7.
    grid->SetRowCount(7);
    Tick(); // AutoErase off: no row count from step 1, no tray: none at the end
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_NE(b->Thread(), nullptr);
    grid->CoolTrayIcon1 = &tray;
    Tick();
    // Two tasks and the title row, set by the part of the tick that needs a tray icon.
    EXPECT_EQ(grid->RowCount(), 3);
    AutoErase = true;
    grid->Items()->Clear();
    grid->CoolTrayIcon1 = nullptr;
    grid->SetRowCount(7);
    Tick(); // the erase step restores the rows on its own
    // An empty list keeps one blank row under the titles.
    EXPECT_EQ(grid->RowCount(), 2);
}

TEST(TrayIcon, CyclesThroughTheImagesAndKeepsItsValuesWhileHidden)
{
    TImageList icons(nullptr);
    for (const char* name : {"WAITING", "STARTED", "PAUSED"})
        icons.AddIconResource(name);
    TCoolTrayIcon tray(nullptr);
    tray.SetIconVisible(false);
    tray.SetIconList(&icons);
    tray.SetHint("two\r\nlines");
    tray.SetIconIndex(1);
    EXPECT_FALSE(tray.IconShown());
    EXPECT_EQ(tray.Hint(), "two\r\nlines");
    EXPECT_EQ(tray.CycleInterval(), 500u);
    tray.SetCycleInterval(10);
    // The three images are 0 to 2, so starting from 1 the cycle goes to 2 and then wraps to 0.
    tray.SetCycleIcons(true);
    std::vector<int> order;
    ASSERT_TRUE(PumpUntil([&] {
        // The condition is checked many times per image, so an index is noted only when it differs
        // from the last one.
        if (order.empty() || order.back() != tray.IconIndex())
            order.push_back(tray.IconIndex());
        return order.size() >= 4;
    }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
    tray.SetCycleIcons(false);
    int stopped = tray.IconIndex();
    // Six intervals of 10 ms, enough for a cycle still running to show itself.
    PumpFor(std::chrono::milliseconds(60));
    EXPECT_EQ(tray.IconIndex(), stopped);
}

TEST(Timer, TicksGoOnAfterAnExceptionAndAnIntervalOfZeroNeverFires)
{
    std::vector<std::string> reports;
    // Application outlives this test and the new handler writes to a local vector, so the old
    // handler has to be put back before the test ends.
    auto oldHandler = Application->OnException;
    Application->OnException = [&](const std::string& message, const std::string&) { reports.push_back(message); };
    int ticks = 0, zeroTicks = 0, depth = 0, maxDepth = 0;
    TTimer failing(nullptr);
    failing.SetInterval(10);
    failing.SetOnTimer([&](TObject*) {
        ++ticks;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // The throw skips the end of the handler, so the depth is lowered here first; otherwise
        // the next tick would seem nested.
        if (ticks == 1) {
            --depth;
            throw Exception("tick failed");
        }
        // Pumping for 50 ms covers about five intervals. If one of them entered the handler again,
        // maxDepth would reach 2.
        if (ticks == 2)
            PumpFor(std::chrono::milliseconds(50)); // a nested loop does not re-enter the tick
        --depth;
    });
    TTimer zero(nullptr);
    // Runs alongside the other timer, so it had several ticks' time in which to fire.
    zero.SetInterval(0);
    zero.SetOnTimer([&](TObject*) { ++zeroTicks; });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 4; }));
    Application->OnException = oldHandler;
    EXPECT_EQ(reports, std::vector<std::string>{"tick failed"});
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(zeroTicks, 0);

    // A timer may free itself from its own tick.
    auto* self = new TTimer(nullptr);
    bool fired = false;
    self->SetInterval(5);
    self->SetOnTimer([&](TObject* sender) {
        // Set before the delete: the handler belongs to the timer and may go with it, so nothing
        // captured is used afterwards.
        fired = true;
        delete sender;
    });
    EXPECT_TRUE(PumpUntil([&] { return fired; }));
}
