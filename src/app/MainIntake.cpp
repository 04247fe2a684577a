// Task intake of the main window: New task: File, New task: Folder, the folder walk, the hand-over
// from a start of the program and dropped files.
#include "app/MAin.h"

#include <shellapi.h>

#include <chrono>
#include <deque>

#include "app/Dlg_opt.h"
#include "app/FolderPicker.h"
#include "app/History.h"
#include "app/PathTerms.h"
#include "app/TaskFolder.h"
#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/Dialogs.h"
#include "classlib/FileUtils.h"
#include "classlib/StdCtrls.h"
#include "queue/ShuttexGrid.h"

namespace {
// A path is never this long; a bigger hand-over is refused unread.
constexpr DWORD MaxHandOverBytes = 32 * 1024;
// Characters of one dropped name, its terminating zero included.
constexpr UINT DropNameChars = 1024;
// The folder picker's buffer in the drop handler.
constexpr size_t DropPickerChars = 5024;

// "Сannot copy directory into itself": the first letter is the Cyrillic capital Es (code page 1251).
const char IntoItselfWarning[] = "\xD1" "annot copy directory into itself";

bool IsFolder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// History fill: the box lists the non-empty history entries, newest first, and shows the first.
void FillFromHistory(TComboBox* box)
{
    box->Items.Clear();
    for (const std::string& entry : HistoryEntries())
        box->Items.Add(entry);
    if (box->Items.Count() > 0)
        box->SetItemIndex(0);
}

// History update with the destination as the box holds it after OK.
void RememberDestination(const std::string& destination) { UpdateHistory(destination); }

// Top of the window order; a hidden window stays hidden.
void BringToTop(HWND wnd) { SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

// A command that would show a dialog already open (its modal loop runs the command) brings the
// open one forward instead and leaves what the user has typed.
bool AlreadyShowing(TForm* dialog)
{
    if (!dialog->Modal())
        return false;
    BringForward(dialog->Handle());
    return true;
}

// The walk serves pending messages after an entry unless it did so less than this long ago. Every
// look at the queue is a round trip to the window server under Wine (about 50 us, four times the
// cost of one entry of the walk); a round per millisecond keeps the window just as responsive.
constexpr std::chrono::microseconds MessageRoundGap{1000};

void ServePendingMessages()
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point lastRound{};
    Clock::time_point now = Clock::now();
    if (now - lastRound < MessageRoundGap)
        return;
    Application->ProcessMessages();
    lastRound = Clock::now();
}

// The drop handle belongs to the handler: released on every way out.
class TDropRelease {
public:
    explicit TDropRelease(HDROP drop) : FDrop(drop) {}
    ~TDropRelease() { DragFinish(FDrop); }
    TDropRelease(const TDropRelease&) = delete;
    TDropRelease& operator=(const TDropRelease&) = delete;

private:
    HDROP FDrop;
};

class TFindSearch {
public:
    TFindSearch(const std::string& pattern, WIN32_FIND_DATAA& found) : Handle(FindFirstFileA(pattern.c_str(), &found)) {}
    ~TFindSearch()
    {
        if (Handle != INVALID_HANDLE_VALUE)
            FindClose(Handle);
    }
    TFindSearch(const TFindSearch&) = delete;
    TFindSearch& operator=(const TFindSearch&) = delete;
    const HANDLE Handle;
};

// The mark of a main window whose program has begun to end; other processes read it too.
const char EndingProperty[] = "ShuttexEnding";

// Paths handed over while a new file task is in progress, in the order they came.
std::deque<std::string> WaitingHandOvers;
bool NewFileTaskRunning = false;

// A new file task once the caller has set the source: the dialog, the history, the
// missing-folder question and AddTask. True when AddTask was reached.
bool RunNewFileTask(TJobGrid* grid)
{
    TDlgNewTask* dialog = DlgNewTask;
    FillFromHistory(dialog->EditDestination);
    if (dialog->ShowModal() != mrOk)
        return false;
    std::string source = dialog->EditSource->Text();
    std::string destination = dialog->EditDestination->Text();
    RememberDestination(destination);
    std::string target = FileTaskTarget(destination, dialog->EditRename->Text(), source);
    std::string folder = FolderOfTarget(target);
    // A target that is not a full path has no folder of its own to make: its task fails.
    if (IsFullPath(target) && !IsFolder(folder)) {
        std::string question = "Folder " + folder + " does not exists!\r\nCreate?";
        if (MessageDlg(question, mtWarning, {mbOK, mbCancel}, 0) != mrOk)
            return false;
        ForceDirectories(folder);
    }
    grid->AddTask(source, target);
    return true;
}

// The new file task whose source the caller has set, then one for each path handed over
// meanwhile, each with the whole dialog flow. The end of the program offers nothing more.
void RunNewFileTasks(TShuttexForm* form)
{
    NewFileTaskRunning = true;
    struct TRunningEnd {
        ~TRunningEnd() { NewFileTaskRunning = false; }
    } runningEnd;
    RunNewFileTask(form->JobGrid1);
    while (!WaitingHandOvers.empty() && !Application->Terminated()) {
        std::string path = std::move(WaitingHandOvers.front());
        WaitingHandOvers.pop_front();
        BringToTop(form->Handle());
        DlgNewTask->EditSource->SetText(path);
        RunNewFileTask(form->JobGrid1);
    }
    WaitingHandOvers.clear();
}
} // namespace

void TShuttexForm::actNewExecute(TObject* Sender)
{
    if (!DlgNewTask || AlreadyShowing(DlgNewTask))
        return;
    DlgNewTask->EditSource->SetText("");
    RunNewFileTasks(this);
}

LRESULT TShuttexForm::WMCopyData(HWND Sender, const COPYDATASTRUCT* Data)
{
    if (!Data || Data->cbData > MaxHandOverBytes || (Data->cbData > 0 && !Data->lpData))
        return 0;
    if (Application->Terminated()) {
        RefuseHandOvers();
        return 0;
    }
    if (!DlgNewTask)
        return 0;
    std::string path(static_cast<const char*>(Data->lpData), Data->cbData);
    // The open dialog keeps what the user typed and comes forward; this path comes after it.
    if (NewFileTaskRunning || DlgNewTask->Modal()) {
        AlreadyShowing(DlgNewTask);
        WaitingHandOvers.push_back(std::move(path));
        return 0;
    }
    BringToTop(Handle());
    DlgNewTask->EditSource->SetText(path);
    RunNewFileTasks(this);
    // A dialog ended by the end of the program took nothing: the sender offers its path again.
    if (Application->Terminated())
        RefuseHandOvers();
    return 0;
}

void TShuttexForm::RefuseHandOvers()
{
    if (HandleAllocated())
        SetPropA(FHandle, EndingProperty, reinterpret_cast<HANDLE>(1));
}

bool HandOversRefused(HWND MainWindow) { return GetPropA(MainWindow, EndingProperty) != nullptr; }

void TShuttexForm::WMDropFiles(HDROP Drop)
{
    TDropRelease release(Drop);
    if (!SupportDagDrop)
        return;
    std::string folder = PickFolder(Handle(), DropPickerChars);
    if (folder.empty())
        return;
    BringToTop(Handle());
    UINT count = DragQueryFileA(Drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // A longer name would be cut short into another path: it is left out.
        UINT length = DragQueryFileA(Drop, i, nullptr, 0);
        if (length == 0 || length >= DropNameChars)
            continue;
        char name[DropNameChars];
        UINT copied = DragQueryFileA(Drop, i, name, DropNameChars);
        std::string source(name, copied);
        std::string target = WithTrailingBackslash(folder) + FileNamePart(source);
        if (!IsFolder(folder))
            ForceDirectories(folder);
        JobGrid1->AddTask(source, target);
    }
}

void TShuttexForm::actAddFolderExecute(TObject* Sender)
{
    TDlgTaskFolder* dialog = DlgTaskFolder;
    if (!dialog || AlreadyShowing(dialog))
        return;
    dialog->EditSource->SetText("");
    FillFromHistory(dialog->EditDestination);
    if (dialog->ShowModal() != mrOk)
        return;
    // Read once at OK: commands that run inside the walk may show the dialog again.
    const std::string source = dialog->EditSource->Text();
    const std::string destination = dialog->EditDestination->Text();
    const std::string rename = dialog->EditRename->Text();
    const bool copyEmptyFolders = dialog->chkCopyEmptyDir->Checked();

    if (CopiesIntoItself(source, destination)) {
        MessageDlg(IntoItselfWarning, mtWarning, {mbOK}, 0);
        return;
    }
    std::string name = FolderTaskName(source, "");
    RememberDestination(destination);
    if (!rename.empty())
        name = FolderTaskName(source, rename);
    const std::string tree = TreeFolder(destination, name);
    // A source that is not a full path would walk whatever the current folder is.
    if (!IsFullPath(WithTrailingBackslash(source)))
        return;
    ForceDirectories(WithoutTrailingBackslash(tree));

    std::vector<std::string> entries;
    ListFolder(source, entries);
    // A walk cut short by the end of the program queues nothing.
    if (Application->Terminated())
        return;
    // One row count and one repaint for the whole tree; no message is served in this loop.
    TJobGridUpdate update(*JobGrid1);
    for (const std::string& entry : entries) {
        bool fileEntry = !FileNamePart(entry).empty();
        if (fileEntry) {
            if (IsFile(entry))
                JobGrid1->AddTask(entry, EntryTarget(entry, source, tree));
        } else if (copyEmptyFolders) {
            ForceDirectories(WithoutTrailingBackslash(EntryTarget(entry, source, tree)));
        }
    }
}

// Depth first, in the file system's order; pending messages are served after the entries, so
// the window stays usable during a long walk (commands included, which may walk in turn).
void TShuttexForm::ListFolder(const std::string& Path, std::vector<std::string>& List)
{
    WIN32_FIND_DATAA found;
    TFindSearch search(Path + "\\*.*", found);
    if (search.Handle == INVALID_HANDLE_VALUE)
        return;
    do {
        const char* name = found.cFileName;
        bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
        if (!dots) {
            std::string entry = Path + '\\' + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                List.push_back(entry + '\\');
                ListFolder(entry, List);
            } else {
                List.push_back(std::move(entry));
            }
        }
        ServePendingMessages();
        if (Application->Terminated())
            return;
    } while (FindNextFileA(search.Handle, &found));
}
