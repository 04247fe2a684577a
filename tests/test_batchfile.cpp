/*
 * Checks the batch file format and the way it is written and read, by comparing exact bytes on
 * disk with the tasks in a grid. A task takes three lines: source, destination and status number.
 * Most tests fill the fixture's grid, write or plant a file in a temporary folder, load it and
 * compare through TasksOf. The failure tests check what survives: the old file when a save fails,
 * and the groups before the bad one when a load stops. Fill adds to the list, whereas a load that
 * gets as far as reading the file replaces it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/BatchFile.h"
#include "settings/defaults.h"
#include "queue/JobGrid.h"
#include "support/TestSupport.h"

namespace {
using Task = std::tuple<std::string, std::string, int>;

// The names in a folder, files and folders alike.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    // A folder that cannot be listed gives an empty result, the same as an empty folder.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The system promises no order for the names it finds, so they are sorted to be comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a shell command of the host system (Wine starts Unix programs too) and waits until the
// given Windows path exists or does not, as wanted.
bool RunHostShell(const std::string& command, const std::string& path, bool exists)
{
    // The command is wrapped in double quotes, so the commands passed in quote their paths with
    // single ones.
    std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Neither the process nor its exit code is watched. The path appearing or vanishing is the
    // only sign of success, so the command must end with a change visible there.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const DWORD until = GetTickCount() + 10000;
    // The left side is true while the path exists, so the loop runs as long as that differs from
    // what is wanted.
    while ((GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) != exists) {
        // The signed difference stays right when the tick counter wraps past zero within the ten
        // seconds; comparing the two values directly would not.
        if (int(GetTickCount() - until) > 0)
            return false;
        Sleep(20);
    }
    return true;
}

// A small tmpfs of the host mounted as a drive letter of this Wine prefix: a disk that fills
// up. Needs a host where mounting is allowed (root); Failure says why it is not there.
class SmallDrive {
public:
    // A failure does not throw: Mounted() stays false and Failure tells why, so that the test can
    // be skipped.
    explicit SmallDrive(int kib)
    {
        char prefix[MAX_PATH] = {};
        // The prefix becomes part of a shell command, so it has to be a host path starting with a
        // slash. Returning here leaves FLink empty, which tells the destructor that there is
        // nothing to undo.
        if (!GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix) || prefix[0] != '/') {
            Failure = "WINEPREFIX (a host path) is not set";
            return;
        }
        DWORD used = GetLogicalDrives();
        char letter = 'Y';
        // Bit 0 of the mask stands for A, so Y is bit 24. The search goes down from Y past the
        // letters in use and goes no lower than M.
        while (letter > 'M' && (used & (1u << (letter - 'A'))))
            --letter;
        FRoot = std::string(1, letter) + ":";
        // Wine finds a drive through a link in dosdevices named by the lower-case letter: drive Y
        // is the link "y:".
        FLink = std::string(prefix) + "/dosdevices/" + char(letter + 'a' - 'A') + ":";
        FMount = "/tmp/shuttex-smalldrive-" + std::to_string(GetCurrentProcessId()) + letter;
        // Each step runs only if the one before succeeded, so "ready" seen through the drive
        // letter proves that both the mount and the link work.
        std::string command = "mkdir -p '" + FMount + "' && mount -t tmpfs -o size=" + std::to_string(kib) + "k tmpfs '" +
                              FMount + "' && ln -s '" + FMount + "' '" + FLink + "' && touch '" + FMount + "/ready'";
        FMounted = RunHostShell(command, FRoot + "\\ready", true);
        if (!FMounted)
            Failure = "cannot mount a " + std::to_string(kib) + " KiB tmpfs as drive " + FRoot + " (mounting needs root)";
        else
            DeleteFileA((FRoot + "\\ready").c_str());
    }
    ~SmallDrive()
    {
        // This also runs after a failed mount, which may have got part of the way. The link is
        // removed only if it points to this object's mount folder, so a drive made by somebody
        // else under that letter stays. The semicolons let the later steps run even if an earlier
        // one fails.
        if (!FLink.empty())
            RunHostShell("if [ $(readlink '" + FLink + "') = '" + FMount + "' ]; then rm -f '" + FLink + "'; fi; umount '" +
                             FMount + "'; rmdir '" + FMount + "'",
                         FRoot + "\\", false);
    }
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Root() const { return FRoot; }
    std::string Failure;

private:
    std::string FRoot, FLink, FMount;
    bool FMounted = false;
};

// Flattens the grid into plain tuples, so that whole lists can be compared at once, order
// included.
std::vector<Task> TasksOf(const TJobGrid& grid)
{
    std::vector<Task> tasks;
    for (int i = 0; i < grid.Items()->Count(); ++i) {
        const TGridCollectionItem* t = grid.Items()->GetItem(i);
        tasks.emplace_back(t->Source, t->Destination, t->Status);
    }
    return tasks;
}

class BatchFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettingsToDefaults();
        // no scheduler tick runs here (nothing pumps), but keep it from touching the list anyway
        AutoErase = false;
    }
    // The settings are global, and some tests change AutoStart; resetting them keeps that from
    // reaching the next test.
    void TearDown() override { ResetSettingsToDefaults(); }

    // Appends to whatever the grid holds; several tests rely on this to extend a list already
    // saved. The status is set after AddTask, so the one AddTask picks from the settings does not
    // matter.
    void Fill(const std::vector<Task>& tasks)
    {
        for (const auto& [source, destination, status] : tasks) {
            grid->AddTask(source, destination);
            grid->Items()->GetItem(grid->Items()->Count() - 1)->Status = static_cast<tStatus>(status);
        }
    }

    TempFolder dir;
    // Declared before grid, whose initialiser takes its address.
    TComponent owner{nullptr};
    TJobGrid* grid = MakeOwned<TJobGrid>(&owner);
};
}

TEST_F(BatchFile, EmptyListIsAnEmptyFileAndBack)
{
    WriteBatchFile(*grid->Items(), dir / "empty.shx");
    EXPECT_EQ(ReadFileBytes(dir / "empty.shx"), "");

    // The task added here shows that loading an empty file clears the list instead of leaving it
    // as it was.
    Fill({{"C:\\a", "D:\\a", stPaused}});
    ReadBatchFile(*grid, dir / "empty.shx");
    EXPECT_TRUE(TasksOf(*grid).empty());
}

TEST_F(BatchFile, StatusesRoundTripAndStartedComesBackWaiting)
{
    // Cyrillic file names in code page 1251 ("Отчёт"), written and read back byte for byte
    const std::string cyrillic = "\xce\xf2\xf7\xb8\xf2";
    const std::vector<Task> saved = {{"\\\\srv\\share\\" + cyrillic + ".doc", "C:\\Dl\\" + cyrillic + ".doc", stWaiting},
                                     {"C:\\s\\b", "C:\\d\\b", stStarted},
                                     {"C:\\s\\c", "C:\\d\\c", stPaused},
                                     {"C:\\s\\d", "C:\\d\\d", stError},
                                     {"C:\\s\\e", "C:\\d\\e", stCompleted}};
    Fill(saved);
    WriteBatchFile(*grid->Items(), dir / "b.shx");
    EXPECT_EQ(ReadFileBytes(dir / "b.shx"),
              "\\\\srv\\share\\" + cyrillic + ".doc\r\nC:\\Dl\\" + cyrillic + ".doc\r\n0\r\n"
              "C:\\s\\b\r\nC:\\d\\b\r\n1\r\nC:\\s\\c\r\nC:\\d\\c\r\n2\r\n"
              "C:\\s\\d\r\nC:\\d\\d\r\n3\r\nC:\\s\\e\r\nC:\\d\\e\r\n4\r\n");

    std::vector<Task> expected = saved;
    // Only the second task differs after loading: it is stored as 1 (started) and comes back as 0
    // (waiting).
    std::get<2>(expected[1]) = stWaiting;
    // AutoStart off would make new tasks paused; the file's status wins, waiting included
    for (bool autoStart : {true, false}) {
        AutoStart = autoStart;
        ReadBatchFile(*grid, dir / "b.shx");
        EXPECT_EQ(TasksOf(*grid), expected) << "AutoStart " << autoStart;
    }
}

TEST_F(BatchFile, ReaderTakesGroupsByPosition)
{
    using namespace std::string_literals;
    // The text is a std::string because one case contains a zero byte; its literals carry the s
    // suffix, without which the text would end at that byte.
    struct Case { const char* what; std::string text; std::vector<Task> tasks; };
    // In the last case only the low 8 bits of the number count: 258 is 256 + 2 and gives 2, 257
    // gives 1, which is started and so becomes 0, and -1 gives 255. A 7, which is no known status,
    // is kept as it is. In the first case the dropped group's 3 must not slip to the task after
    // it.
    const std::vector<Case> cases = {
        {"second of two equal destinations dropped with its status",
         "a\r\nX\r\n2\r\nb\r\nX\r\n3\r\nc\r\nY\r\n4\r\n", {{"a", "X", 2}, {"c", "Y", 4}}},
        {"one extra line break is one more empty task", "a\r\nX\r\n2\r\n\r\n", {{"a", "X", 2}, {"", "", 0}}},
        {"LF alone ends a line", "a\nX\n3\nb\nY\n2\n", {{"a", "X", 3}, {"b", "Y", 2}}},
        {"missing number reads as 0", "a\r\nX\r\n", {{"a", "X", 0}}},
        {"missing destination reads as empty", "a\r\n", {{"a", "", 0}}},
        {"missing lines of the last group", "a\r\nX\r\n2\r\nb\r\n", {{"a", "X", 2}, {"b", "", 0}}},
        {"number line without its break", "a\r\nX\r\n3", {{"a", "X", 3}}},
        {"number line cut between CR and LF", "a\r\nX\r\n3\r\nb\r\nY\r\n4\r", {{"a", "X", 3}, {"b", "Y", 4}}},
        {"blanks and tabs before the word, the rest of its line skipped",
         "a\r\nX\r\n  \t3 junk 9\r\nb\r\nY\r\n4", {{"a", "X", 3}, {"b", "Y", 4}}},
        {"paths are not trimmed", " a \r\n X\t\r\n0\r\n", {{" a ", " X\t", 0}}},
        // The system reads a path up to a zero byte: both groups name one file.
        {"destination with a zero byte inside", "a\r\nC:\\d\\n.bin\0x\r\n2\r\nb\r\nC:\\d\\n.bin\r\n3\r\n"s,
         {{"a", "C:\\d\\n.bin\0x"s, 2}}},
        {"low 8 bits; 1 as 0; others kept", "a\r\nA\r\n258\r\nb\r\nB\r\n257\r\nc\r\nC\r\n7\r\nd\r\nD\r\n-1\r\n",
         {{"a", "A", 2}, {"b", "B", 0}, {"c", "C", 7}, {"d", "D", 255}}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir / "r.shx", c.text);
        // The list is not cleared between cases, so each load also has to remove the tasks of the
        // one before.
        ReadBatchFile(*grid, dir / "r.shx");
        EXPECT_EQ(TasksOf(*grid), c.tasks) << c.what;
    }
}

TEST_F(BatchFile, WordOfLettersStopsTheLoadKeepingEarlierGroups)
{
    // This task must be gone afterwards: by the time the bad word is met, the old list has already
    // been replaced.
    Fill({{"old", "OLD", stPaused}});
    WriteFileBytes(dir / "bad.shx", "a\r\nX\r\n2\r\nb\r\nY\r\nthree\r\nc\r\nZ\r\n0\r\n");
    try {
        ReadBatchFile(*grid, dir / "bad.shx");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message.find(dir / "bad.shx"), std::string::npos) << e.Message;
    }
    // The group with the bad word is left out entirely, although its two paths were readable, and
    // the group after it is not read.
    EXPECT_EQ(TasksOf(*grid), (std::vector<Task>{{"a", "X", 2}}));
}

// The writer ends every line: a path line that reaches the end of the file without its break
// was cut, and a cut destination may name somebody else's file.
TEST_F(BatchFile, PathLineCutByTheEndOfTheFileStopsTheLoadKeepingEarlierGroups)
{
    struct Case { const char* what; std::string text; std::vector<Task> kept; };
    // A lone CR at the end does not complete a path line, while the reader accepts it after a
    // number. A file that ends right after a complete source line is no error either; "a\r\n"
    // loads as a task with an empty destination. What counts here is a path without its LF.
    const std::vector<Case> cases = {
        {"destination cut", "C:\\src\\a\r\nC:\\dst\\a\r\n2\r\nC:\\src\\c.bin\r\nC:\\dst\\c.b",
         {{"C:\\src\\a", "C:\\dst\\a", 2}}},
        {"destination cut before its LF", "a\r\nX\r\n2\r\nb\r\nY\r", {{"a", "X", 2}}},
        {"destination cut after an empty source", "a\r\nX\r\n2\r\n\r\nY", {{"a", "X", 2}}},
        {"source cut", "a\r\nX\r\n4\r\nC:\\sr", {{"a", "X", 4}}},
        {"source cut in the first group", "a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill({{"old", "OLD", stPaused}});
        WriteFileBytes(dir / "cut.shx", c.text);
        try {
            ReadBatchFile(*grid, dir / "cut.shx");
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_NE(e.Message.find(dir / "cut.shx"), std::string::npos) << e.Message;
        }
        EXPECT_EQ(TasksOf(*grid), c.kept);
        // The grid keeps the title row and at least one row below it, so no task and one task both
        // give 2 rows.
        EXPECT_EQ(grid->RowCount(), std::max<int>(2, c.kept.size() + 1));
    }
}

TEST_F(BatchFile, MissingFileRaisesAndLeavesTheListAlone)
{
    const std::vector<Task> tasks = {{"a", "X", stPaused}, {"b", "Y", stCompleted}};
    Fill(tasks);
    // Unlike a damaged file, one that cannot be opened must not cost the user the current list.
    EXPECT_THROW(ReadBatchFile(*grid, dir / "missing.shx"), EInOutError);
    EXPECT_EQ(TasksOf(*grid), tasks);
}

TEST_F(BatchFile, WriterMakesMissingFoldersAndReplacesOnlyAfterACompleteWrite)
{
    Fill({{"a", "X", stPaused}});
    const std::string deep = dir / "Batch\\sub\\Default.shx";
    // Neither "Batch" nor "sub" exists yet; the writer has to create both.
    WriteBatchFile(*grid->Items(), deep);
    EXPECT_EQ(ReadFileBytes(deep), "a\r\nX\r\n2\r\n");

    Fill({{"b", "Y", stError}});
    // the temporary file cannot be made while another program holds its name
    {
        // Share mode 0 keeps everyone else from opening the name until the handle is closed, so
        // the save fails before the batch file is touched.
        HANDLE held = CreateFileA((deep + ".tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_THROW(WriteBatchFile(*grid->Items(), deep), EInOutError);
        CloseHandle(held);
        EXPECT_EQ(ReadFileBytes(deep), "a\r\nX\r\n2\r\n");
    }
    // the batch file's name taken by a folder: the text is written but cannot take its place
    const std::string folder = dir / "taken.shx";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    try {
        WriteBatchFile(*grid->Items(), folder);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message.find(folder), std::string::npos) << e.Message;
    }
    // The folder must survive the failed replacement, and the temporary file beside it must be
    // removed.
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_FALSE(FileExists(folder + ".tmp"));

    // Closing the handle above left an empty ".tmp" file behind. This save has to overwrite such a
    // leftover, and afterwards the name must be free again.
    WriteBatchFile(*grid->Items(), deep);
    EXPECT_EQ(ReadFileBytes(deep), "a\r\nX\r\n2\r\nb\r\nY\r\n3\r\n");
    EXPECT_FALSE(FileExists(deep + ".tmp"));
}

TEST_F(BatchFile, AFailedWriteOnAFullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    SmallDrive drive(64);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.Failure;
    const std::string folder = drive.Root() + "\\Batch";
    const std::string file = folder + "\\Default.shx";
    Fill({{"a", "X", stPaused}});
    // This small save fits on the disk and provides the old contents that the failed saves below
    // must not harm.
    WriteBatchFile(*grid->Items(), file);
    ASSERT_EQ(ReadFileBytes(file), "a\r\nX\r\n2\r\n");

    // about 100 KiB of text for a disk of 64 KiB, in one write and in several
    for (int tasks : {100, 1000}) {
        SCOPED_TRACE(tasks);
        grid->Items()->Clear();
        // The sources add up to about 100000 characters either way: 100 tasks of 1000 each, or
        // 1000 tasks of 100 each. The numbers keep the destinations distinct.
        for (int i = 0; i < tasks; ++i)
            grid->AddTask(std::string(100000 / tasks, 's') + std::to_string(i), "D" + std::to_string(i));
        try {
            WriteBatchFile(*grid->Items(), file);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_NE(e.Message.find(folder), std::string::npos) << e.Message;
        }
        // The unfinished temporary file would also fill the disk, so it has to be gone after each
        // failure.
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Default.shx"});
        EXPECT_EQ(ReadFileBytes(file), "a\r\nX\r\n2\r\n");
    }
}

// ".tmp" after such a name would pass the longest path the system takes.
TEST_F(BatchFile, ABatchPathOf256To259CharactersIsSavedAndReplaced)
{
    const std::string folder = dir / std::string(236 - dir.Path().size() - 1, 'f');
    // The subtracted 1 in the name's length is the backslash between the two parts.
    ASSERT_EQ(folder.size(), 236u);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // MAX_PATH is 260 and counts the closing zero, so 259 characters is the longest path. With
    // four more for ".tmp", a path of 255 still fits, while 256 is the first that does not.
    for (size_t length = 256; length < MAX_PATH; ++length) {
        SCOPED_TRACE(length);
        // The 11 stands for "Default" and ".shx", the other 1 for the backslash. With the folder
        // at 236 characters, a length of 256 needs 8 fillers and 259 needs 11.
        const std::string name = "Default" + std::string(length - folder.size() - 1 - 11, 'x') + ".shx";
        const std::string file = folder + "\\" + name;
        ASSERT_EQ(file.size(), length);
        grid->Items()->Clear();
        Fill({{"a", "X", stPaused}});
        WriteBatchFile(*grid->Items(), file);
        Fill({{"b", "Y", stError}});
        // The first save creates the file and this one replaces it; both need a temporary name
        // that fits.
        WriteBatchFile(*grid->Items(), file);
        EXPECT_EQ(ReadFileBytes(file), "a\r\nX\r\n2\r\nb\r\nY\r\n3\r\n");
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{name});
        ReadBatchFile(*grid, file);
        EXPECT_EQ(TasksOf(*grid), (std::vector<Task>{{"a", "X", 2}, {"b", "Y", 3}}));
        // Removed so that the next length finds the folder empty and NamesIn can expect a single
        // name.
        DeleteFileA(file.c_str());
    }
    // the name taken by a folder: the text cannot take its place, and nothing stays behind
    const std::string taken = folder + "\\" + std::string(MAX_PATH - 1 - folder.size() - 1, 't');
    ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
    EXPECT_THROW(WriteBatchFile(*grid->Items(), taken), EInOutError);
    // The expected name is the part of the path after the folder and its backslash.
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{std::string(taken, folder.size() + 1)});
}

TEST_F(BatchFile, LongListRoundTripsAcrossTheWriteBuffer)
{
    std::vector<Task> tasks;
    // The changing lengths let line ends fall at many different places in the buffer. Each
    // destination ends in the task's number, because the reader drops a task whose destination
    // repeats. Started is swapped for paused, since it would come back as waiting and spoil the
    // comparison.
    for (int i = 0; i < 1500; ++i)
        // gcc 12 sees an overlap in std::string's copy here that cannot happen (a false positive of -Wrestrict).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        tasks.emplace_back(std::string(i % 700, 's') + std::to_string(i), "D" + std::string(i % 13, 'd') + std::to_string(i),
                           i % 5 == stStarted ? stPaused : i % 5);
#pragma GCC diagnostic pop
    tasks.emplace_back(std::string(300000, 'L'), "long", stError); // longer than any write buffer
    // Two empty paths and a number still make a whole group, so the reader must not take the blank
    // lines for the end of the list.
    tasks.emplace_back("", "", stCompleted);
    Fill(tasks);
    std::string expected;
    for (const auto& [source, destination, status] : tasks)
        expected += source + "\r\n" + destination + "\r\n" + std::to_string(status) + "\r\n";

    WriteBatchFile(*grid->Items(), dir / "long.shx");
    const std::string written = ReadFileBytes(dir / "long.shx");
    // Sizes are compared first, and the contents through a plain ==, so that a mismatch does not
    // print hundreds of kilobytes.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    ReadBatchFile(*grid, dir / "long.shx");
    EXPECT_TRUE(TasksOf(*grid) == tasks);
}

TEST_F(BatchFile, LoadLeavesOneRowPerTaskPlusTheTitleRow)
{
    Fill({{"a", "A", stPaused}, {"b", "B", stPaused}, {"c", "C", stPaused}});
    ASSERT_EQ(grid->RowCount(), 4);
    struct Case { const char* what; std::string text; int tasks; bool fails; };
    // The first text has three groups, but the second repeats destination X and is dropped: 2
    // tasks, 3 rows. The empty file gives 0 tasks and the stopped load 1, and both end with 2
    // rows.
    for (const Case& c : {Case{"two of three groups taken", "a\r\nX\r\n2\r\nb\r\nX\r\n3\r\nc\r\nY\r\n4\r\n", 2, false},
                          Case{"empty file", "", 0, false},
                          Case{"stopped by a word after one group", "a\r\nX\r\n2\r\nb\r\nY\r\nthree\r\n", 1, true}}) {
        WriteFileBytes(dir / "rows.shx", c.text);
        if (c.fails)
            EXPECT_THROW(ReadBatchFile(*grid, dir / "rows.shx"), EInOutError) << c.what;
        else
            ReadBatchFile(*grid, dir / "rows.shx");
        EXPECT_EQ(grid->Items()->Count(), c.tasks) << c.what;
        EXPECT_EQ(grid->RowCount(), std::max(2, c.tasks + 1)) << c.what;
    }
    // The grid is not left updating: the next task gets its row at once.
    grid->AddTask("z", "Z");
    // The stopped load left one task, so with this one there are two, plus the title row. A load
    // that failed without ending its update would leave the count at 2.
    EXPECT_EQ(grid->RowCount(), 3);

    // Inside an outer update the rows follow only when it ends.
    WriteFileBytes(dir / "rows.shx", "a\r\nX\r\n2\r\nb\r\nY\r\n3\r\nc\r\nZ\r\n0\r\n");
    {
        TJobGridUpdate outer(*grid);
        ReadBatchFile(*grid, dir / "rows.shx");
        // Three tasks are loaded by now, but the count is still that of the two before. It becomes
        // 4 when outer is destroyed at the closing brace, so the reader's own update must not end
        // the outer one.
        EXPECT_EQ(grid->RowCount(), 3);
    }
    EXPECT_EQ(grid->RowCount(), 4);
}
