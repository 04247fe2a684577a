// The copy worker on real files: report sequences, failures, stop requests, tasks that leave
// the list while their workers run, and copies checked byte for byte (one of them past 4 GiB).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "settings/defaults.h"
#include "classlib/FileUtils.h"
#include "queue/GridCollection.h"
#include "queue/JobGrid.h"
#include "queue/ShuttexThread.h"
#include "support/TestSupport.h"

namespace {

using Reports = std::vector<std::string>;
const TDateTime TestNow = EncodeTime(12, 34, 56, 0);

// Runs tasks against real files and keeps, per task, the list of reports its workers make. The
// report hook, the clock and the settings are global, so SetUp puts them into a known state and
// TearDown puts them back. A test can act in the middle of a run through OnEach, and lists in Gone
// the tasks it is about to free, so that any report arriving for them later is counted.
class CopyWorkerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetSettingsToDefaults();
        // A clock that stands still lets StartTime and ErrorTime be compared for equality.
        SetClock([] { return TestNow; });
        TShuttexThread::OnReport = [this](TGridCollectionItem* task, const std::string& report) {
            // The task may already be freed here, so its pointer serves just as a key and is not
            // followed.
            if (Gone.count(task))
                ++LateReports;
            // Recorded before OnEach runs, because OnEach may pause the task or delete it.
            Seen[task].push_back(report);
            if (OnEach)
                OnEach(task, report);
        };
    }
    void TearDown() override
    {
        // Workers can outlive their tasks, and the hook captures this fixture. It is taken away
        // after the last worker has ended, or a late report would reach a destroyed object.
        EXPECT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
        TShuttexThread::OnReport = nullptr;
        SetClock(nullptr);
        ResetSettingsToDefaults();
    }

    // Starts the task and serves its reports until no worker reports to it any more.
    void Run(TGridCollectionItem* task)
    {
        task->Start();
        ASSERT_TRUE(PumpUntil([&] { return !task->HasWorkers(); }));
    }

    TempFolder Folder;
    TGridCollection Tasks;
    // Keyed by address, which tells tasks apart as long as they stay in the list; the looping
    // tests therefore leave their finished tasks in Tasks.
    std::map<TGridCollectionItem*, Reports> Seen;
    std::function<void(TGridCollectionItem*, const std::string&)> OnEach;
    std::set<TGridCollectionItem*> Gone;
    int LateReports = 0;
};

TEST_F(CopyWorkerTest, ReportSequencesOfOneRun)
{
    struct Case {
        const char* name;
        int64_t source;
        int64_t existing; // length of a destination already there, -1 for none
        int blockKB;
        Reports reports;
        tStatus status;
        // Last and with a default, so that just the row that needs missing folders has to name a
        // destination.
        const char* destination = "out.bin";
    };
    // 2500 bytes in blocks of 1024 give 1024, 2048 and then a short block of 452, which ends the
    // copy.
    const Reports fresh2500 = {"Init(2500,0)", "Started", "Progress(0)", "Progress(1024)",
                               "Progress(2048)", "Progress(2500)", "Completed"};
    // The lists follow from a copy that ends at its first short block. With 2048 bytes both blocks
    // are full, so an empty third one ends the run and Progress(2048) comes twice; an empty source
    // gives Progress(0) twice for the same reason. Blocks count from the resume offset, hence
    // 1000, 2024, 2500. A complete destination skips Started and all progress, and block sizes of
    // zero or below act as 1 KiB.
    const std::vector<Case> cases = {
        {"new", 2500, -1, 1, fresh2500, stCompleted},
        {"resumed", 2500, 1000, 1,
         {"Init(2500,1000)", "Started", "Progress(1000)", "Progress(2024)", "Progress(2500)", "Completed"}, stCompleted},
        {"exact multiple", 2048, -1, 1,
         {"Init(2048,0)", "Started", "Progress(0)", "Progress(1024)", "Progress(2048)", "Progress(2048)", "Completed"}, stCompleted},
        {"empty source", 0, -1, 1, {"Init(0,0)", "Started", "Progress(0)", "Progress(0)", "Completed"}, stCompleted},
        {"already complete", 2500, 2500, 1, {"Init(2500,2500)", "Completed"}, stCompleted},
        {"empty and complete", 0, 0, 1, {"Init(0,0)", "Completed"}, stCompleted},
        {"two-KiB blocks", 2500, -1, 2,
         {"Init(2500,0)", "Started", "Progress(0)", "Progress(2048)", "Progress(2500)", "Completed"}, stCompleted},
        {"block of 0 KiB", 2500, -1, 0, fresh2500, stCompleted},
        {"negative block", 2500, -1, -3, fresh2500, stCompleted},
        {"missing folders are made", 2500, -1, 1, fresh2500, stCompleted, "new\\deeper\\out.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, or the copy left by the previous one would be found and
        // resumed.
        TempFolder folder;
        const std::string source = PatternBytes(c.source, 3);
        const std::string sourcePath = folder / "in.bin";
        const std::string destinationPath = folder / c.destination;
        WriteFileBytes(sourcePath, source);
        std::string existing;
        if (c.existing >= 0) {
            // The existing file has to hold the source's own first bytes to be resumed: for 1000
            // it is source.substr(0, 1000).
            existing = c.existing <= c.source ? source.substr(0, c.existing) : PatternBytes(c.existing, 9);
            WriteFileBytes(destinationPath, existing);
        }
        BlockKB = c.blockKB;
        TGridCollectionItem* task = Tasks.AddItem(sourcePath, destinationPath);
        Run(task);

        EXPECT_EQ(Seen[task], c.reports);
        EXPECT_EQ(task->Status, c.status);
        EXPECT_EQ(task->Size, c.source);
        EXPECT_EQ(task->StartTime, TestNow);
        EXPECT_EQ(task->Thread(), nullptr);
        EXPECT_EQ(ReadFileBytes(destinationPath), c.status == stCompleted ? source : existing);
        EXPECT_EQ(task->Loaded, c.status == stCompleted ? c.source : c.existing);
    }
}

// Only a file that ends like this source at the same offset is resumed; any other file is an
// error and stays as it was, like every failed run.
TEST_F(CopyWorkerTest, ResumesOnlyAPrefixOfItsOwnSource)
{
    const int64_t size = 200000; // more than the end of a prefix that is compared
    const std::string source = PatternBytes(size, 3);
    // XOR with a nonzero value changes the byte whatever it was, so the case cannot turn into an
    // equal file by chance.
    auto changed = [](std::string bytes, size_t at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string existing;
        bool resumes;
    };
    // The compared end is 64 KiB long. For the prefix of 150000 bytes it begins at 150000 - 65536
    // = 84464, and a change in exactly that byte must be noticed. A prefix of 1000 bytes is
    // shorter than this, so its comparison has to reach down to byte 0.
    const std::vector<Case> cases = {
        {"empty file", "", true},
        {"short prefix", source.substr(0, 1000), true},
        {"prefix longer than the compared end", source.substr(0, 150000), true},
        {"complete copy", source, true},
        {"a user's own file", PatternBytes(1000, 8), false},
        {"another source of the same length", PatternBytes(size, 8), false},
        {"same length, last byte differs", changed(source, size - 1), false},
        {"first compared byte differs", changed(source.substr(0, 150000), 150000 - 65536), false},
        {"short prefix, first byte differs", changed(source.substr(0, 1000), 0), false},
        {"longer than the source", source + "tail", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteFileBytes(folder / "in.bin", source);
        WriteFileBytes(folder / "out.bin", c.existing);
        BlockKB = 16;
        TGridCollectionItem* task = Tasks.AddItem(folder / "in.bin", folder / "out.bin");
        Run(task);

        if (c.resumes) {
            ASSERT_GE(Seen[task].size(), 2u);
            // The second number of Init is the offset at which the copy goes on, here the length
            // of the file found.
            EXPECT_EQ(Seen[task].front(), "Init(200000," + std::to_string(c.existing.size()) + ")");
            EXPECT_EQ(Seen[task].back(), "Completed");
            EXPECT_EQ(task->Status, stCompleted);
            EXPECT_EQ(task->Loaded, size);
            EXPECT_EQ(ReadFileBytes(folder / "out.bin"), source);
        } else {
            // Error is the sole report: the comparison with the source comes before Init and
            // before any write.
            EXPECT_EQ(Seen[task], Reports{"Error"});
            EXPECT_EQ(task->Status, stError);
            EXPECT_EQ(task->ErrorTime, TestNow);
            EXPECT_EQ(task->CountAllError, 1);
            EXPECT_EQ(ReadFileBytes(folder / "out.bin"), c.existing);
        }
    }
}

// Files that agree with the source at their end but not elsewhere: a newer version of a file
// whose end did not change, disk images that end in zeros, a copy of another source that was
// cut short. None is resumed or taken as complete; true partial copies still are.
TEST_F(CopyWorkerTest, ResumeComparesHeadMiddleAndEndWithTheSource)
{
    const size_t KiB = 1024;
    const std::string source = PatternBytes(1024 * KiB, 3);
    // `bytes` with the range [at, at + count) taken from another pattern.
    auto differing = [](std::string bytes, size_t at, size_t count) {
        // As many bytes go in as come out, so the length stays the same and just the content can
        // give the file away.
        return bytes.replace(at, count, PatternBytes(count, 8));
    };
    const std::string zeros(768 * KiB, '\0');
    // Both images are 1 MiB: 64 KiB in common, 192 KiB that differ, then 768 KiB of zeros.
    // Comparing head and end alone would take one for the other, so the difference between 64 and
    // 256 KiB has to be found by a look in between.
    const std::string image = PatternBytes(64 * KiB, 4) + PatternBytes(192 * KiB, 5) + zeros;
    const std::string otherImage = PatternBytes(64 * KiB, 4) + PatternBytes(192 * KiB, 6) + zeros;
    struct Case {
        const char* name;
        // A reference, so it has to name a string that outlives the table; source and image are
        // locals declared before it.
        const std::string& source;
        std::string existing;
        bool resumes;
    };
    // The differing middle block covers 480 to 544 KiB, around the centre of the 1 MiB file. The
    // image cut at 700 KiB also ends in zeros, yet it is a true prefix and must be resumed: zeros
    // at the end are no reason to refuse.
    std::vector<Case> cases = {
        {"same length, first 4 KiB differ", source, differing(source, 0, 4 * KiB), false},
        {"same length, a 64 KiB block in the middle differs", source, differing(source, 480 * KiB, 64 * KiB), false},
        {"disk images that share their first 64 KiB and end in zeros", image, otherImage, false},
        {"shorter, first 4 KiB differ", source, differing(source.substr(0, 300 * KiB), 0, 4 * KiB), false},
        {"longer than the source", source, source + "x", false},
        {"image cut short", image, image.substr(0, 700 * KiB), true},
    };
    // Lengths below, at and just above the 64 KiB that are compared at a time, where the compared
    // ranges overlap or shrink, up to one byte short of the source. The size_t casts give the
    // braced list a single element type, without which the loop does not compile.
    for (size_t length : {size_t(1), size_t(4095), 64 * KiB, 64 * KiB + 1, 128 * KiB + 5, 200 * KiB, 1024 * KiB - 1})
        cases.push_back({"true partial copy", source, source.substr(0, length), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.existing.size()) + " bytes");
        TempFolder folder;
        WriteFileBytes(folder / "in.bin", c.source);
        WriteFileBytes(folder / "out.bin", c.existing);
        BlockKB = 64;
        TGridCollectionItem* task = Tasks.AddItem(folder / "in.bin", folder / "out.bin");
        Run(task);

        if (c.resumes) {
            ASSERT_FALSE(Seen[task].empty());
            EXPECT_EQ(Seen[task].front(), "Init(" + std::to_string(c.source.size()) + "," +
                                              std::to_string(c.existing.size()) + ")");
            EXPECT_EQ(task->Status, stCompleted);
            // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of bytes.
            EXPECT_TRUE(ReadFileBytes(folder / "out.bin") == c.source);
        } else {
            EXPECT_EQ(Seen[task], Reports{"Error"});
            EXPECT_EQ(task->Status, stError);
            EXPECT_TRUE(ReadFileBytes(folder / "out.bin") == c.existing);
        }
    }
}

// Two names of one file, and a later task onto the file that an erased task left: the file
// keeps the bytes of one source.
TEST_F(CopyWorkerTest, NoDestinationEverMixesTwoSources)
{
    AutoStart = true;
    AutoErase = true;
    BlockKB = 64;
    const std::string first = PatternBytes(1000000, 1);
    const std::string second = PatternBytes(1500000, 2);
    ForceDirectories(Folder / "a");
    ForceDirectories(Folder / "b");
    WriteFileBytes(Folder / "a\\Same.bin", first);
    WriteFileBytes(Folder / "b\\Same.bin", second);
    const std::string copy = Folder / "dst\\Same.bin";
    TJobGrid grid(nullptr);
    // One tick starts the waiting task, and the pump then serves its worker to the end. A
    // completed task is still listed after that and is erased by the following tick, so the first
    // part of the test needs two calls.
    auto tickAndSettle = [&] {
        grid.TimerTick(nullptr);
        return PumpUntil([] { return TShuttexThread::Running() == 0; });
    };

    grid.AddTask(Folder / "a\\Same.bin", copy);
    grid.AddTask(Folder / "b\\Same.bin", Folder / "dst\\SAME.BIN");
    // The second name differs just in case, which Windows treats as the same file, so the task was
    // not added.
    ASSERT_EQ(grid.Items()->Count(), 1);
    ASSERT_TRUE(tickAndSettle());
    EXPECT_EQ(grid.Items()->GetItem(0)->Status, stCompleted);
    ASSERT_TRUE(tickAndSettle());
    ASSERT_EQ(grid.Items()->Count(), 0); // erased

    grid.AddTask(Folder / "b\\Same.bin", Folder / "dst\\same.bin");
    // With the first task erased, no entry in the list holds the name and the task is accepted.
    // What protects the file now is the comparison at the start of the run: 1000000 bytes against
    // a source of 1500000 would pass for a partial copy by length alone.
    ASSERT_EQ(grid.Items()->Count(), 1);
    ASSERT_TRUE(tickAndSettle());
    EXPECT_EQ(grid.Items()->GetItem(0)->Status, stError);
    EXPECT_EQ(ReadFileBytes(copy), first);

    // Restart's way: the file erased first, the copy is the second source's alone.
    DeleteFileA(copy.c_str());
    // Back to waiting, so that the next tick starts the failed task again.
    grid.Items()->GetItem(0)->Status = stWaiting;
    ASSERT_TRUE(tickAndSettle());
    EXPECT_EQ(grid.Items()->GetItem(0)->Status, stCompleted);
    EXPECT_EQ(ReadFileBytes(copy), second);
}

// A folder's long and short name in two tasks queued before the folder exists, when no name can
// tell them apart: the sources differ only in their first 4 KiB. The first task makes the
// folder and completes; the second finds a file that is not a prefix of its source and fails.
TEST_F(CopyWorkerTest, OneFileUnderItsLongAndItsShortNameGetsTheBytesOfOneSource)
{
    AutoStart = true;
    // Finished tasks stay listed, so that indexes 0 and 1 still mean the first and the second task
    // at the end.
    AutoErase = false;
    // One worker at a time makes the order certain: the first tick runs the first task, the second
    // tick the other.
    MaxTask = 1;
    BlockKB = 64;
    const std::string longFolder = Folder / "dst\\A folder with a long name";
    ASSERT_TRUE(ForceDirectories(longFolder));
    char shortName[MAX_PATH];
    // Windows gives a short name just for a path that exists. The folder is therefore made, asked
    // for its name and removed again before the tasks are queued.
    ASSERT_GT(GetShortPathNameA(longFolder.c_str(), shortName, MAX_PATH), 0u);
    const std::string shortFolder = shortName;
    // On a volume without short names both strings are equal and the test would have nothing to
    // tell apart, so it stops here.
    ASSERT_NE(shortFolder, longFolder);
    RemoveDirectoryA(longFolder.c_str());

    const std::string first = PatternBytes(300 * 1024, 1);
    // From byte 4096 on both sources are identical and equally long, so the head is the one place
    // where the comparison can see the difference.
    const std::string second = PatternBytes(4096, 2) + first.substr(4096);
    WriteFileBytes(Folder / "first.bin", first);
    WriteFileBytes(Folder / "second.bin", second);
    TJobGrid grid(nullptr);
    grid.AddTask(Folder / "first.bin", longFolder + "\\copy.bin");
    grid.AddTask(Folder / "second.bin", shortFolder + "\\copy.bin");
    ASSERT_EQ(grid.Items()->Count(), 2);

    for (int tick = 0; tick < 2; ++tick) {
        grid.TimerTick(nullptr);
        ASSERT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
    }
    char shortAgain[MAX_PATH] = "";
    GetShortPathNameA(longFolder.c_str(), shortAgain, MAX_PATH);
    // The file system picks the short name anew when the first task makes the folder. Unless it
    // picks the same one, the second task went to another folder and the checks below mean
    // nothing.
    ASSERT_EQ(shortAgain, shortFolder) << "the folder made again has another short name";
    EXPECT_EQ(grid.Items()->GetItem(0)->Status, stCompleted);
    EXPECT_EQ(grid.Items()->GetItem(1)->Status, stError);
    EXPECT_TRUE(ReadFileBytes(longFolder + "\\copy.bin") == first);

    // Now that the folder exists, the short name is known for the long one's.
    grid.Items()->Delete(1);
    grid.AddTask(Folder / "second.bin", shortFolder + "\\copy.bin");
    // The same pair of names was accepted as two tasks above; this time the second is refused.
    EXPECT_EQ(grid.Items()->Count(), 1);
}

TEST_F(CopyWorkerTest, FailuresEndInErrorWithoutTouchingMore)
{
    struct Case {
        const char* name;
        // Prepares the files; the handle returned is held open during the run.
        std::function<TFileHandle(const std::string& source, const std::string& destination)> prepare;
        const char* destination = "out.bin";
        int blockKB = 1;
    };
    // A share mode of 0 shuts out every other open of the file while the handle lives.
    auto open = [](const std::string& path, DWORD access, DWORD share) {
        return TFileHandle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
    };
    // Each row fails at another step. The deny-write row gives the destination a true prefix of
    // the source, so the content is no reason to refuse and the failure comes from opening it for
    // writing. The folder row leads the path through in.bin, which is a file. The last row asks
    // for 2000000 KiB, about 1.9 GiB, and no out.bin may be left behind when that block cannot be
    // had.
    const std::vector<Case> cases = {
        {"missing source", [](auto&, auto&) { return TFileHandle(); }, "not\\made\\out.bin"},
        {"source locked by another program",
         [&](auto& s, auto&) { WriteFileBytes(s, "abc"); return open(s, GENERIC_READ | GENERIC_WRITE, 0); }, "not\\made\\out.bin"},
        {"destination held with deny-write",
         [&](auto& s, auto& d) {
             WriteFileBytes(s, "abcdef");
             WriteFileBytes(d, "abc");
             return open(d, GENERIC_READ, FILE_SHARE_READ);
         }},
        {"destination folder is a file",
         [](auto& s, auto& d) { WriteFileBytes(s, "abc"); return TFileHandle(); }, "in.bin\\sub\\out.bin"},
        {"destination is a folder",
         [](auto& s, auto& d) { WriteFileBytes(s, "abc"); ForceDirectories(d); return TFileHandle(); }},
        {"block too large to allocate", [](auto& s, auto&) { WriteFileBytes(s, "abc"); return TFileHandle(); },
         "out.bin", 2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string sourcePath = folder / "in.bin";
        const std::string destinationPath = folder / c.destination;
        // Keeps the file locked through the run and the checks. Declared after folder, it is
        // closed before folder is destroyed.
        TFileHandle held = c.prepare(sourcePath, destinationPath);
        // Asks for the attributes because the destination may be a folder, which counts as being
        // there too.
        const bool destinationWasThere = GetFileAttributesA(destinationPath.c_str()) != INVALID_FILE_ATTRIBUTES;
        const std::string before = FileExists(destinationPath) ? ReadFileBytes(destinationPath) : "";
        BlockKB = c.blockKB;
        TGridCollectionItem* task = Tasks.AddItem(sourcePath, destinationPath);
        Run(task);

        EXPECT_EQ(Seen[task], Reports{"Error"});
        EXPECT_EQ(task->Status, stError);
        EXPECT_EQ(task->ErrorTime, TestNow);
        EXPECT_EQ(task->CountAllError, 1);
        EXPECT_EQ(task->CountError, 0);
        EXPECT_EQ(GetFileAttributesA(destinationPath.c_str()) != INVALID_FILE_ATTRIBUTES, destinationWasThere);
        if (FileExists(destinationPath)) {
            EXPECT_EQ(ReadFileBytes(destinationPath), before);
        }
    }
    // The source is opened before the destination's folder is made.
    EXPECT_FALSE(FolderExists(Folder / "not"));
}

TEST_F(CopyWorkerTest, ErrorCountersFollowMaxError)
{
    // Every failed run adds to CountAllError, while CountError moves just when MaxError is above
    // zero. After two runs that is 2 and 0 for a limit of 0, and 2 and 2 for a limit of 2.
    for (int maxError : {0, 2}) {
        MaxError = maxError;
        TGridCollectionItem* task = Tasks.AddItem(Folder / "missing.bin", Folder / "out.bin");
        Run(task);
        Run(task);
        EXPECT_EQ(task->CountAllError, 2);
        EXPECT_EQ(task->CountError, maxError > 0 ? 2 : 0);
    }
}

TEST_F(CopyWorkerTest, StopDuringTheLastBlockPausesWithEverythingLoaded)
{
    WriteFileBytes(Folder / "in.bin", PatternBytes(2500));
    TGridCollectionItem* task = Tasks.AddItem(Folder / "in.bin", Folder / "out.bin");
    // The request arrives when the last byte is already written. The stop still wins over the
    // completion, so the run ends as Paused although Loaded equals Size.
    OnEach = [&](TGridCollectionItem* t, const std::string& report) {
        if (report == "Progress(2500)")
            t->Pause();
    };
    Run(task);
    EXPECT_EQ(Seen[task].back(), "Paused");
    EXPECT_EQ(task->Status, stPaused);
    EXPECT_EQ(task->Loaded, task->Size);

    Seen[task].clear();
    Run(task);
    // The next run finds a destination of full length and completes without copying. It makes no
    // progress report, so the hook, which is still set, does not pause it again.
    EXPECT_EQ(Seen[task], (Reports{"Init(2500,2500)", "Completed"}));
    EXPECT_EQ(task->Status, stCompleted);
}

TEST_F(CopyWorkerTest, StopRequestBeforeTheWorkerBeginsMakesNoReport)
{
    WriteFileBytes(Folder / "in.bin", PatternBytes(2500));
    TGridCollectionItem* task = Tasks.AddItem(Folder / "in.bin", Folder / "out.bin");
    // Made suspended, which leaves time to ask for the stop before the thread begins. The block
    // size is given in bytes here, unlike BlockKB.
    TShuttexThread* worker = TShuttexThread::Create(true, task->Source, task->Destination, 1024, task);
    worker->Terminate();
    worker->Start();
    // A worker that did no work must still detach from its task, or this wait would run into its
    // time limit.
    ASSERT_TRUE(PumpUntil([&] { return !task->HasWorkers(); }));
    EXPECT_TRUE(Seen[task].empty());
    EXPECT_FALSE(FileExists(Folder / "out.bin"));
    EXPECT_EQ(task->Status, stWaiting);
}

TEST_F(CopyWorkerTest, StartTwiceMakesOneWorkerAndPauseAfterTheEndOnlyPauses)
{
    WriteFileBytes(Folder / "in.bin", PatternBytes(2500));
    TGridCollectionItem* task = Tasks.AddItem(Folder / "in.bin", Folder / "out.bin");
    task->Start();
    TShuttexThread* first = task->Thread();
    ASSERT_NE(first, nullptr);
    // The task still has its worker, so this call has to leave it in place: two workers would
    // write to one destination.
    task->Start();
    EXPECT_EQ(task->Thread(), first);
    ASSERT_TRUE(PumpUntil([&] { return !task->HasWorkers(); }));
    EXPECT_EQ(Seen[task], (Reports{"Init(2500,0)", "Started", "Progress(0)", "Progress(1024)", "Progress(2048)",
                                   "Progress(2500)", "Completed"}));

    task->Pause();
    EXPECT_EQ(task->Status, stPaused);
    EXPECT_EQ(task->Loaded, 2500);
    // Gives a report that should not come the time to arrive; the seven are those of the finished
    // run.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(Seen[task].size(), 7u);
}

TEST_F(CopyWorkerTest, TaskDeletedInsideAReportGetsNoLateReport)
{
    const std::string source = PatternBytes(64 * 1024);
    WriteFileBytes(Folder / "in.bin", source);
    TGridCollectionItem* task = Tasks.AddItem(Folder / "in.bin", Folder / "out.bin");
    OnEach = [&](TGridCollectionItem* t, const std::string& report) {
        if (report == "Progress(10240)") {
            // Noted before the deletion, as t is a dangling pointer afterwards. From then on the
            // address is just compared.
            Gone.insert(t);
            Tasks.Delete(t->Index());
        }
    };
    task->Start();
    // Waits on the count of all workers, because the task that could be asked for its own is gone.
    ASSERT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
    EXPECT_EQ(Tasks.Count(), 0);
    EXPECT_EQ(LateReports, 0);
    // The worker got its stop request with the task and ended after that block.
    EXPECT_EQ(ReadFileBytes(Folder / "out.bin"), source.substr(0, 10240));
}

TEST_F(CopyWorkerTest, ListFreedWhileWorkersRun)
{
    // A list of its own, so that the test can free it while the fixture and its hook live on.
    auto tasks = std::make_unique<TGridCollection>();
    std::vector<std::string> sources;
    for (int i = 0; i < 3; ++i) {
        // 16 MiB in small blocks takes long enough that the workers should still be copying when
        // the list is freed, and a different pattern per file shows up bytes that went to the
        // wrong copy.
        sources.push_back(PatternBytes(16 << 20, i + 1));
        std::string name = "in" + std::to_string(i);
        WriteFileBytes(Folder / name, sources.back());
        tasks->AddItem(Folder / name, Folder / ("out" + std::to_string(i)))->Start();
    }
    // Every task must have copied something first, or a worker that had not begun would make the
    // case trivial.
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = 0; i < tasks->Count(); ++i)
            if (tasks->GetItem(i)->Loaded == 0)
                return false;
        return true;
    }));
    // Collected while the items can still be reached; after the reset there is no way to ask for
    // them.
    for (int i = 0; i < tasks->Count(); ++i)
        Gone.insert(tasks->GetItem(i));
    tasks.reset();
    ASSERT_TRUE(PumpUntil([] { return TShuttexThread::Running() == 0; }));
    EXPECT_EQ(LateReports, 0);
    for (int i = 0; i < 3; ++i) {
        std::string copied = ReadFileBytes(Folder / ("out" + std::to_string(i)));
        // The stop may fall after any block, so the length is open, but what was written must be
        // the beginning of its own source.
        EXPECT_EQ(copied, sources[i].substr(0, copied.size())) << i;
    }
}

TEST_F(CopyWorkerTest, CopyPausedAndResumedManyTimesEqualsItsSource)
{
    // The extra 321 bytes make the length a multiple of none of the block sizes, so the last block
    // is a short one.
    const std::string source = PatternBytes((3 << 20) + 321, 5);
    WriteFileBytes(Folder / "in.bin", source);
    TGridCollectionItem* task = Tasks.AddItem(Folder / "in.bin", Folder / "sub\\out.bin");
    int64_t pausedAt = 0;
    OnEach = [&](TGridCollectionItem* t, const std::string& report) {
        // Pauses once at least 200 KiB were added since the last pause. A resumed run first
        // reports the old offset, which stays below this limit, so each run moves forward.
        if (report.rfind("Progress(", 0) == 0 && t->Loaded >= pausedAt + 200 * 1024) {
            pausedAt = t->Loaded;
            t->Pause();
        }
    };
    const int blocks[] = {1, 7, 64};
    int runs = 0;
    while (task->Status != stCompleted && runs < 100) {
        // The block size changes from run to run, so resume offsets are often no multiple of the
        // next block. The runs move 200, 203 and 256 KiB in turn, which makes about 15 for 3 MiB;
        // the limit of 100 ends a loop that makes no headway.
        BlockKB = blocks[runs++ % 3];
        Run(task);
        ASSERT_NE(task->Status, stError);
    }
    EXPECT_GE(runs, 10);
    EXPECT_EQ(task->Loaded, int64_t(source.size()));
    EXPECT_EQ(ReadFileBytes(Folder / "sub\\out.bin"), source);
}

// Writes bytes at an offset of a file made as long as length (sparse where nothing is written).
void WriteSparse(const std::string& path, int64_t length, const std::vector<std::pair<int64_t, std::string>>& marks)
{
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    // A failed ASSERT leaves just this function, which has to return void for it; the calling test
    // goes on.
    ASSERT_TRUE(file);
    LARGE_INTEGER at;
    at.QuadPart = length;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN));
    // The length is set first, so a file can be made longer than its last mark and the marks do
    // not change its size.
    ASSERT_TRUE(SetEndOfFile(file.Get()));
    for (auto& [offset, bytes] : marks) {
        at.QuadPart = offset;
        DWORD written = 0;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN));
        ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
    }
}

std::string ReadAt(const std::string& path, int64_t offset, size_t count)
{
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes(count, '\0');
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD read = 0;
    if (!file || !SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) ||
        !ReadFile(file.Get(), bytes.data(), DWORD(count), &read, nullptr))
        return "";
    // Near the end of the file fewer bytes arrive than were asked for. Cutting the string to that
    // number lets a caller see where the file ends.
    bytes.resize(read);
    return bytes;
}

TEST_F(CopyWorkerTest, ResumePastFourGiBCopiesOnlyTheTail)
{
    const int64_t size = (4ll << 30) + (3 << 20) + 5;
    // Both lengths lie above 4 GiB: an offset cut to 32 bits would be 1048676 and the copy would
    // go on in the wrong place. 2097057 bytes are left to copy.
    const int64_t have = (4ll << 30) + (1 << 20) + 100;
    const std::string inside = "inside the resumed part......";
    const std::string across = "across the resume offset.....";
    const std::string tail = "the last bytes of the source.";
    // One mark lies wholly before the resume offset, one straddles it with 10 bytes before and 19
    // after, and one ends with the source.
    const int64_t insideAt = have - 5000, acrossAt = have - 10, tailAt = size - int64_t(tail.size());
    WriteSparse(Folder / "big.bin", size, {{insideAt, inside}, {acrossAt, across}, {tailAt, tail}});
    // The copy gets just the 10 bytes of the straddling mark that belong to its part; the other 19
    // have to come from the run. Both marks before the offset must match the source, or the file
    // would be refused as no prefix.
    WriteSparse(Folder / "copy.bin", have, {{insideAt, inside}, {acrossAt, across.substr(0, 10)}});

    BlockKB = 64;
    TGridCollectionItem* task = Tasks.AddItem(Folder / "big.bin", Folder / "copy.bin");
    Run(task);
    ASSERT_GE(Seen[task].size(), 2u);
    EXPECT_EQ(Seen[task].front(), "Init(" + std::to_string(size) + "," + std::to_string(have) + ")");
    EXPECT_EQ(Seen[task].back(), "Completed");
    EXPECT_EQ(task->Loaded, size);
    EXPECT_EQ(task->Size, size);
    EXPECT_EQ(ReadAt(Folder / "copy.bin", acrossAt, across.size()), across);
    // Starts one byte early and asks for 10 too many: a zero, the tail and nothing more show that
    // the tail sits at its exact place and that the file ends with it.
    EXPECT_EQ(ReadAt(Folder / "copy.bin", tailAt - 1, tail.size() + 10), std::string(1, '\0') + tail);
    EXPECT_EQ(ReadAt(Folder / "copy.bin", insideAt, inside.size()), inside);
}

TEST(ForceDirectories, MakesEveryMissingParent)
{
    TempFolder folder;
    WriteFileBytes(folder / "file.txt", "x");
    struct Case {
        std::string path;
        bool made;
    };
    // The rows run in order: the third asks for a\b, which the first has made, and an existing
    // folder counts as success. So does a drive root. A path through a file fails.
    for (const Case& c : {Case{folder / "a\\b\\c", true}, Case{folder / "d\\e\\", true}, Case{folder / "a\\b", true},
                          Case{folder.Path(), true}, Case{"C:\\", true}, Case{"", false},
                          Case{folder / "file.txt\\sub", false}}) {
        EXPECT_EQ(ForceDirectories(c.path), c.made) << c.path;
        if (c.made) {
            EXPECT_TRUE(FolderExists(c.path)) << c.path;
        }
    }
}

TEST(ForceDirectories, MakesNothingRelativeToTheCurrentFolder)
{
    TempFolder folder;
    TCurrentFolderKept keep;
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
    const std::string parent = folder.Path().substr(0, folder.Path().find_last_of('\\'));
    // The process id keeps two test runs at the same time from meeting in the shared parent
    // folder.
    const std::string up = "shuttex-up-" + std::to_string(GetCurrentProcessId());
    // A plain name, a step upwards, and a drive without a backslash, which Windows resolves
    // against the current folder of that drive.
    for (const std::string& path : {std::string("sub\\deeper"), "..\\" + up, std::string("C:sub2")}) {
        EXPECT_FALSE(ForceDirectories(path)) << path;
    }
    // Looked up and removed before the checks, so that a failing run leaves no folder behind
    // outside its own.
    const bool upMade = FolderExists(parent + "\\" + up);
    RemoveDirectoryA((parent + "\\" + up).c_str());
    EXPECT_FALSE(FolderExists(folder / "sub"));
    EXPECT_FALSE(FolderExists(folder / "sub2"));
    EXPECT_FALSE(upMade);
}

TEST(IsFullPath, NeedsADriveWithItsBackslashOrAServerAndShare)
{
    using namespace std::string_literals;
    struct Case {
        std::string path;
        bool full;
    };
    // The s suffix keeps the zero bytes inside the strings; a plain literal would end at the first
    // one and test another path. A zero byte after a full beginning does not matter, one within
    // the server name does. A server and share need the backslash behind the share as well, so
    // \\srv\share alone is not full.
    for (const Case& c : {Case{"C:\\x", true}, Case{"z:\\", true}, Case{"\\\\srv\\share\\x", true},
                          Case{"\\\\srv\\share\\", true}, Case{"C:\\x\0y"s, true}, Case{"C:", false},
                          Case{"C:x", false}, Case{"C:/x", false}, Case{"1:\\x", false}, Case{"\\x", false},
                          Case{"x", false}, Case{"..\\x", false}, Case{"", false}, Case{"\\\\srv\\share", false},
                          Case{"\\\\srv\\", false}, Case{"\\\\\\share\\x", false}, Case{"\\\\srv\\\\x", false},
                          Case{"\0C:\\x"s, false}, Case{"\\\\srv\0\\share\\x"s, false}}) {
        EXPECT_EQ(IsFullPath(c.path), c.full) << c.path;
    }
}

} // namespace
