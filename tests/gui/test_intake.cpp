// Task intake through the whole main window under Xvfb: the new-task and folder-task dialogs with
// their answers, the hand-over by WM_COPYDATA, dropped files and the folder walk. The dialogs of
// our own are filled and clicked from inside their modal loops; message boxes and the shell's
// folder browser are answered by DialogAnswerer.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Dlg_opt.h"
#include "app/FolderPicker.h"
#include "app/MAin.h"
#include "app/TaskFolder.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/FileUtils.h"
#include "classlib/StdCtrls.h"
#include "classlib/SysUtils.h"
#include "classlib/Timer.h"
#include "queue/ShuttexGrid.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {
using Tasks = std::vector<std::pair<std::string, std::string>>;
using Steps = std::vector<std::function<void()>>;

// "Сannot copy directory into itself" and "Неверные параметры задания" in code page 1251.
const char IntoItself[] = "\xD1" "annot copy directory into itself";
const char WrongParametersRu[] = "\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE5\x20\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB\x20\xE7"
                                 "\xE0\xE4\xE0\xED\xE8\xFF";

Tasks Listed()
{
    Tasks tasks;
    TGridCollection& items = *ShuttexForm->JobGrid1->Items();
    for (int i = 0; i < items.Count(); ++i)
        tasks.emplace_back(items[i]->Source, items[i]->Destination);
    return tasks;
}

Tasks Sorted(Tasks tasks)
{
    std::sort(tasks.begin(), tasks.end());
    return tasks;
}

// A message box's text with its line breaks as "\n".
std::string Lines(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// As the button does on BN_CLICKED (a synthesised mouse click grabs the X pointer for seconds).
void Click(TButton* button) { button->Click(); }

DialogAnswer MessageBoxAnswer(int button)
{
    DialogAnswer answer;
    answer.ClassName = "#32770";
    answer.ButtonId = button;
    return answer;
}

// Runs the steps on the user-interface thread, one per timer tick, while the dialog is shown
// modally; a step may open a message box of its own (the next tick waits for it).
class DuringModal {
public:
    DuringModal(TForm* dialog, Steps steps) : FDialog(dialog), FSteps(std::move(steps))
    {
        FTimer.SetInterval(30);
        FTimer.SetOnTimer([this](TObject*) {
            if (FNext < FSteps.size() && FDialog->Modal() && IsWindowVisible(FDialog->Handle()))
                FSteps[FNext++]();
        });
    }
    bool AllRan() const { return FNext == FSteps.size(); }
    size_t Ran() const { return FNext; }

private:
    TForm* FDialog;
    Steps FSteps;
    size_t FNext = 0;
    TTimer FTimer{nullptr};
};

// Sends the path to the main window from a thread of its own, as a second start does, and
// serves messages until the send has returned.
LRESULT HandOver(const void* data, DWORD bytes)
{
    COPYDATASTRUCT record{0, bytes, const_cast<void*>(data)};
    HWND target = ShuttexForm->Handle();
    LRESULT result = -1;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        result = SendMessageA(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    sender.join();
    return result;
}

// A drop block as the shell makes it: the header, then the names, each ended by a zero, and a
// second zero at the end. The handler owns it once it is sent.
HGLOBAL DropOf(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += name + '\0';
    list += '\0';
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(block);
    return block;
}

class Intake : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Application->CreateForm(ShuttexForm);
        Application->CreateForm(DlgNewTask);
        Application->CreateForm(DlgTaskFolder);
        // No autosave into the test programs' shared folder: another program would load it.
        ShuttexForm->Timer1->SetEnabled(false);
        ShuttexForm->Show();
        Application->ProcessMessages();
    }

    // The forms go as the program frees them, before the other units' statics end.
    static void TearDownTestSuite()
    {
        while (Application->ComponentCount() > 0)
            delete Application->Components(Application->ComponentCount() - 1);
    }

    void SetUp() override
    {
        ResetSettingsToDefaults();
        AutoStart = false; // tasks stay paused: nothing copies behind the test's back
        AutoErase = false;
        ShuttexForm->JobGrid1->Items()->Clear();
        DlgNewTask->EditRename->SetText("");
        DlgTaskFolder->EditRename->SetText("");
        DlgTaskFolder->chkCopyEmptyDir->SetChecked(true);
    }

    void TearDown() override
    {
        SetFolderPicker(nullptr);
        ShuttexForm->JobGrid1->Items()->Clear();
    }

    // New task: File with the fields set as given, then OK.
    static Steps FillAndOk(TDlgNewTask* d, std::string source, std::string destination, std::string rename)
    {
        return {[=] {
            d->EditSource->SetText(source);
            d->EditDestination->SetText(destination);
            d->EditRename->SetText(rename);
            Click(d->OKBtn);
        }};
    }

    TempFolder temp;
};

TEST_F(Intake, NewFileTaskQueuesTheTargetAndKeepsTheNewNameForTheNextUse)
{
    std::string dl = temp / "Dl";
    CreateDirectoryA(dl.c_str(), nullptr);
    DefaultDirs = {dl, "C:\\", "", "E:\\Arc"};
    DlgNewTask->EditSource->SetText("left from before");

    std::vector<std::string> listShown;
    std::string sourceShown, destinationShown;
    Steps steps = {[&] {
        sourceShown = DlgNewTask->EditSource->Text();
        destinationShown = DlgNewTask->EditDestination->Text();
        listShown = DlgNewTask->EditDestination->Items.Strings();
    }};
    for (auto& step : FillAndOk(DlgNewTask, "\\\\srv\\share\\a.zip", dl + "\\", "b.zip"))
        steps.push_back(step);
    DuringModal run(DlgNewTask, steps);
    ShuttexForm->actNew->Execute();

    ASSERT_TRUE(run.AllRan());
    EXPECT_EQ(sourceShown, "");
    EXPECT_EQ(destinationShown, dl);
    EXPECT_EQ(listShown, (std::vector<std::string>{dl, "C:\\", "E:\\Arc"}));
    EXPECT_EQ(Listed(), (Tasks{{"\\\\srv\\share\\a.zip", dl + "\\b.zip"}}));
    // With its trailing backslash the destination is a new entry; the free slot moves along.
    EXPECT_EQ(DefaultDirs, (std::array<std::string, 9>{dl + "\\", dl, "C:\\", "", "E:\\Arc"}));

    // The next use shows the new name again; Cancel changes nothing, the history included.
    std::string renameShown;
    DuringModal cancel(DlgNewTask, {[&] {
                                        renameShown = DlgNewTask->EditRename->Text();
                                        Click(DlgNewTask->CancelBtn);
                                    }});
    auto history = DefaultDirs;
    ShuttexForm->actNew->Execute();
    ASSERT_TRUE(cancel.AllRan());
    EXPECT_EQ(renameShown, "b.zip");
    EXPECT_EQ(Listed().size(), 1u);
    EXPECT_EQ(DefaultDirs, history);
}

// A history of free slots alone (a hand-edited settings file) lists nothing and selects nothing:
// each box keeps the text it held when its dialog last closed.
TEST_F(Intake, EmptyHistoryKeepsTheDestinationText)
{
    DefaultDirs = {};
    struct Case {
        TForm* dialog;
        TComboBox* box;
        TButton* cancel;
        TAction* command;
    };
    for (const Case& c : {Case{DlgNewTask, DlgNewTask->EditDestination, DlgNewTask->CancelBtn, ShuttexForm->actNew},
                          Case{DlgTaskFolder, DlgTaskFolder->EditDestination, DlgTaskFolder->CancelBtn,
                               ShuttexForm->actAddFolder}}) {
        SCOPED_TRACE(c.dialog->Caption());
        c.box->Items.Add("D:\\Old entry");
        c.box->SetText("Z:\\Typed last time");
        std::string shown = "not shown";
        std::vector<std::string> listShown{"not shown"};
        DuringModal run(c.dialog, {[&] {
                                       shown = c.box->Text();
                                       listShown = c.box->Items.Strings();
                                       Click(c.cancel);
                                   }});
        c.command->Execute();
        ASSERT_TRUE(run.AllRan());
        EXPECT_EQ(shown, "Z:\\Typed last time");
        EXPECT_TRUE(listShown.empty());
        EXPECT_EQ(SendMessageA(c.box->Handle(), CB_GETCOUNT, 0, 0), 0);
    }
    EXPECT_EQ(DefaultDirs, (std::array<std::string, 9>{}));
}

TEST_F(Intake, MissingFolderIsCreatedOnOkAndCancelQueuesNothingButKeepsTheHistory)
{
    struct Case {
        int answer;
        const char* rename;
        const char* askedFolder; // below the destination
    };
    for (const Case& c : {Case{IDOK, "sub\\b.zip", "\\sub"}, Case{IDCANCEL, "", ""}}) {
        SCOPED_TRACE(c.answer);
        ShuttexForm->JobGrid1->Items()->Clear();
        std::string dest = temp / (c.answer == IDOK ? "New1\\Deep" : "New2\\Deep");
        std::string folder = dest + c.askedFolder;
        DuringModal run(DlgNewTask, FillAndOk(DlgNewTask, "C:\\src\\a.zip", dest, c.rename));
        DialogAnswerer question(MessageBoxAnswer(c.answer));
        ShuttexForm->actNew->Execute();

        ASSERT_TRUE(question.Answered());
        EXPECT_EQ(Lines(question.Text()), "Folder " + folder + " does not exists!\nCreate?");
        EXPECT_EQ(DefaultDirs[0], dest);
        if (c.answer == IDOK) {
            EXPECT_TRUE(FolderExists(folder));
            EXPECT_EQ(Listed(), (Tasks{{"C:\\src\\a.zip", folder + "\\b.zip"}}));
        } else {
            EXPECT_FALSE(FolderExists(dest));
            EXPECT_TRUE(Listed().empty());
        }
    }
}

TEST_F(Intake, EmptyFieldsAreRefusedAndTheDialogStaysOpen)
{
    // Each dialog: an empty source, then an empty destination, each refused with its own text;
    // then a source of blanks passes.
    struct Case {
        TForm* dialog;
        TEdit* source;
        TComboBox* destination;
        TButton* ok;
        std::string message;
        TAction* command;
    };
    std::string dir = temp.Path();
    for (const Case& c : {Case{DlgNewTask, DlgNewTask->EditSource, DlgNewTask->EditDestination, DlgNewTask->OKBtn,
                               "Wrong parameters", ShuttexForm->actNew},
                          Case{DlgTaskFolder, DlgTaskFolder->EditSource, DlgTaskFolder->EditDestination,
                               DlgTaskFolder->OKBtn, WrongParametersRu, ShuttexForm->actAddFolder}}) {
        SCOPED_TRACE(c.dialog->Caption());
        // Each refusal is answered by an answerer of its own: a shared one could find the first
        // box again while it is still closing.
        auto refused = [&](const std::string& source, const std::string& destination) {
            c.source->SetText(source);
            c.destination->SetText(destination);
            DialogAnswerer error(MessageBoxAnswer(IDOK));
            Click(c.ok);
            EXPECT_TRUE(error.Answered());
            EXPECT_EQ(error.Text(), c.message);
            EXPECT_TRUE(c.dialog->Modal()); // still open
        };
        DuringModal run(c.dialog, {[&] { refused("", dir); },
                                   [&] { refused(dir, ""); },
                                   [&] {
                                       EXPECT_EQ(c.source->Text(), dir); // nothing was reset
                                       c.source->SetText("   ");
                                       c.destination->SetText(dir);
                                       Click(c.ok);
                                   }});
        c.command->Execute();
        ASSERT_TRUE(run.AllRan());
        EXPECT_EQ(DefaultDirs[0], dir); // the blanks passed: the history was updated after OK
        ShuttexForm->JobGrid1->Items()->Clear();
    }
}

TEST_F(Intake, CancelledDestinationBrowseKeepsTheFileDialogsFieldAndEmptiesTheFolderDialogs)
{
    SetFolderPicker([](HWND, size_t) { return std::string(); });
    std::string newTaskField, folderTaskField;
    DuringModal file(DlgNewTask, {[&] {
                                      Click(DlgNewTask->Button1);
                                      newTaskField = DlgNewTask->EditDestination->Text();
                                      Click(DlgNewTask->CancelBtn);
                                  }});
    ShuttexForm->actNew->Execute();
    DuringModal folder(DlgTaskFolder, {[&] {
                                           Click(DlgTaskFolder->Button1);
                                           folderTaskField = DlgTaskFolder->EditDestination->Text();
                                           Click(DlgTaskFolder->CancelBtn);
                                       }});
    ShuttexForm->actAddFolder->Execute();
    ASSERT_TRUE(file.AllRan() && folder.AllRan());
    EXPECT_EQ(newTaskField, "C:\\");
    EXPECT_EQ(folderTaskField, "");

    // A picked folder goes into the fields as the picker gives it.
    SetFolderPicker([](HWND, size_t) { return std::string("C:\\Picked"); });
    DuringModal pick(DlgTaskFolder, {[&] {
                                         Click(DlgTaskFolder->Button2);
                                         Click(DlgTaskFolder->Button1);
                                         folderTaskField = DlgTaskFolder->EditSource->Text() + "|" +
                                                           DlgTaskFolder->EditDestination->Text();
                                         Click(DlgTaskFolder->CancelBtn);
                                     }});
    ShuttexForm->actAddFolder->Execute();
    EXPECT_EQ(folderTaskField, "C:\\Picked|C:\\Picked");
}

TEST_F(Intake, HandOverOpensTheDialogWithThePathAndAnswersZero)
{
    for (const std::string path : {"C:\\Docs\\a.txt", ""}) {
        SCOPED_TRACE(path);
        DlgNewTask->EditSource->SetText("left from before");
        auto history = DefaultDirs;
        std::string shown = "(not shown)";
        DuringModal run(DlgNewTask, {[&] {
                                         shown = DlgNewTask->EditSource->Text();
                                         Click(DlgNewTask->CancelBtn);
                                     }});
        // The bytes carry no terminating zero; what follows them must not be read.
        std::string bytes = path + "garbage";
        EXPECT_EQ(HandOver(bytes.data(), static_cast<DWORD>(path.size())), 0);
        EXPECT_EQ(shown, path);
        EXPECT_TRUE(Listed().empty());
        EXPECT_EQ(DefaultDirs, history);
    }

    // OK queues the handed-over file like a typed one, also when the user changed it.
    std::string dest = temp.Path();
    std::string path = "C:\\Docs\\a.txt";
    DuringModal ok(DlgNewTask, {[&] {
                                    DlgNewTask->EditSource->SetText(DlgNewTask->EditSource->Text() + "x");
                                    DlgNewTask->EditDestination->SetText(dest);
                                    Click(DlgNewTask->OKBtn);
                                }});
    EXPECT_EQ(HandOver(path.data(), static_cast<DWORD>(path.size())), 0);
    EXPECT_EQ(Listed(), (Tasks{{"C:\\Docs\\a.txtx", dest + "\\a.txtx"}}));
}

TEST_F(Intake, MalformedHandOverIsRefusedWithoutADialog)
{
    std::string big(40000, 'a');
    struct Case {
        const void* data;
        DWORD bytes;
    };
    for (const Case& c : {Case{nullptr, 5}, Case{big.data(), static_cast<DWORD>(big.size())}}) {
        DuringModal run(DlgNewTask, {[] { Click(DlgNewTask->CancelBtn); }});
        COPYDATASTRUCT record{0, c.bytes, const_cast<void*>(c.data)};
        EXPECT_EQ(SendMessageA(ShuttexForm->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)), 0);
        PumpFor(std::chrono::milliseconds(100));
        EXPECT_EQ(run.Ran(), 0u);
    }
}

TEST_F(Intake, CommandsArrivingWhileTheirDialogIsOpenLeaveItAlone)
{
    // A hand-over and a second New task: File reach the open file dialog through its modal loop;
    // a second New task: Folder the open folder dialog. The handed-over path waits for its turn.
    std::string typed = "C:\\typed\\by\\user.txt";
    std::string afterHandOver, afterCommand, folderAfterCommand, offeredNext;
    DuringModal file(DlgNewTask, {[&] {
                                      DlgNewTask->EditSource->SetText(typed);
                                      std::string other = "C:\\other.txt";
                                      COPYDATASTRUCT record{0, static_cast<DWORD>(other.size()), other.data()};
                                      SendMessageA(ShuttexForm->Handle(), WM_COPYDATA, 0,
                                                   reinterpret_cast<LPARAM>(&record));
                                      afterHandOver = DlgNewTask->EditSource->Text();
                                      ShuttexForm->actNewExecute(nullptr);
                                      afterCommand = DlgNewTask->EditSource->Text();
                                      Click(DlgNewTask->CancelBtn);
                                  },
                                  [&] {
                                      offeredNext = DlgNewTask->EditSource->Text();
                                      Click(DlgNewTask->CancelBtn);
                                  }});
    ShuttexForm->actNew->Execute();
    DuringModal folder(DlgTaskFolder, {[&] {
                                           DlgTaskFolder->EditSource->SetText(typed);
                                           ShuttexForm->actAddFolderExecute(nullptr);
                                           folderAfterCommand = DlgTaskFolder->EditSource->Text();
                                           Click(DlgTaskFolder->CancelBtn);
                                       }});
    ShuttexForm->actAddFolder->Execute();
    ASSERT_TRUE(file.AllRan() && folder.AllRan());
    EXPECT_EQ(afterHandOver, typed);
    EXPECT_EQ(afterCommand, typed);
    EXPECT_EQ(offeredNext, "C:\\other.txt");
    EXPECT_EQ(folderAfterCommand, typed);
    EXPECT_TRUE(Listed().empty());
}

// Two real second starts while the dialog is open: each ends at once, its path taken; after the
// open dialog has been answered, each path is offered in turn with the whole dialog flow.
TEST_F(Intake, FilesHandedOverWhileTheDialogIsOpenAreOfferedAfterItInTheirOrder)
{
    const std::string program = ProgramFolder() + "\\..\\bin\\Shuttex.exe";
    ASSERT_TRUE(FileExists(program)) << program;
    const std::string typed = "C:\\typed.txt";
    const std::string dest = temp / "dst";
    ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));

    // The second starts run from a thread of their own: this thread serves the dialog meanwhile.
    std::atomic<int> startsEnded{0};
    std::atomic<bool> allEndedWithZero{true};
    std::thread starts;
    std::vector<std::string> shown;
    int showing = 0;
    TTimer answer(nullptr);
    answer.SetInterval(50);
    answer.SetOnTimer([&](TObject*) {
        if (!DlgNewTask->Modal() || !IsWindowVisible(DlgNewTask->Handle()))
            return;
        if (showing == 0) {
            showing = 1;
            DlgNewTask->EditSource->SetText(typed);
            starts = std::thread([&] {
                for (const char* name : {"a.txt", "b.txt"}) {
                    std::string line = "\"" + program + "\" " + name;
                    STARTUPINFOA si{};
                    si.cb = sizeof si;
                    PROCESS_INFORMATION pi{};
                    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, temp.Path().c_str(), &si, &pi)) {
                        allEndedWithZero = false;
                        continue;
                    }
                    DWORD code = 1;
                    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0 || !GetExitCodeProcess(pi.hProcess, &code) || code != 0) {
                        TerminateProcess(pi.hProcess, 1);
                        allEndedWithZero = false;
                    }
                    CloseHandle(pi.hThread);
                    CloseHandle(pi.hProcess);
                    ++startsEnded;
                }
            });
            return;
        }
        if (showing == 1) {
            // The open dialog keeps what the user typed until both starts have ended.
            if (startsEnded < 2)
                return;
            shown.push_back(DlgNewTask->EditSource->Text());
            showing = 2;
            Click(DlgNewTask->CancelBtn);
            return;
        }
        // The offers that follow, one per showing.
        shown.push_back(DlgNewTask->EditSource->Text());
        DlgNewTask->EditDestination->SetText(dest);
        Click(DlgNewTask->OKBtn);
    });
    ShuttexForm->actNew->Execute();
    answer.SetEnabled(false);
    if (starts.joinable())
        starts.join();

    EXPECT_EQ(startsEnded, 2);
    EXPECT_TRUE(allEndedWithZero) << "a second start whose path is taken ends at once";
    EXPECT_EQ(shown, (std::vector<std::string>{typed, temp / "a.txt", temp / "b.txt"}));
    EXPECT_EQ(Listed(), (Tasks{{temp / "a.txt", dest + "\\a.txt"}, {temp / "b.txt", dest + "\\b.txt"}}));
}

TEST_F(Intake, DroppedFilesGoIntoOnePickedFolder)
{
    std::string in = temp / "in";
    CreateDirectoryA(in.c_str(), nullptr);
    std::vector<std::string> names = {in + "\\one.txt", in + "\\two.txt", in + "\\three.txt"};
    for (const std::string& name : names)
        WriteFileBytes(name, "x");

    struct Case {
        bool supportDrop;
        bool pick;
        const char* into;
    };
    for (const Case& c : {Case{true, true, "Drop\\Deep"}, Case{false, true, "Off"}, Case{true, false, "Cancelled"}}) {
        SCOPED_TRACE(c.into);
        ShuttexForm->JobGrid1->Items()->Clear();
        std::string folder = temp / c.into;
        // "two" is queued already with the very target the drop would give it.
        ShuttexForm->JobGrid1->AddTask("C:\\elsewhere\\two.txt", folder + "\\two.txt");
        SupportDagDrop = c.supportDrop;
        int shown = 0;
        size_t buffer = 0;
        SetFolderPicker([&](HWND owner, size_t size) {
            ++shown;
            buffer = size;
            EXPECT_EQ(owner, ShuttexForm->Handle());
            return c.pick ? folder : std::string();
        });
        auto history = DefaultDirs;
        SendMessageA(ShuttexForm->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(names)), 0);

        EXPECT_EQ(DefaultDirs, history);
        if (c.supportDrop && c.pick) {
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(buffer, 5024u);
            EXPECT_TRUE(FolderExists(folder));
            EXPECT_EQ(Listed(), (Tasks{{"C:\\elsewhere\\two.txt", folder + "\\two.txt"},
                                       {names[0], folder + "\\one.txt"},
                                       {names[2], folder + "\\three.txt"}}));
        } else {
            EXPECT_EQ(shown, c.supportDrop ? 1 : 0);
            EXPECT_EQ(Listed().size(), 1u);
        }
    }
}

TEST_F(Intake, FolderPickerIsTheShellsBrowserRootedAtTheDesktop)
{
    DialogAnswerer cancel(MessageBoxAnswer(IDCANCEL));
    EXPECT_EQ(BrowseForFolder(ShuttexForm->Handle()), "");
    ASSERT_TRUE(cancel.Answered());
    EXPECT_NE(cancel.Text().find("Select folder"), std::string::npos) << cancel.Text();

    // With no initial selection the root is chosen: the desktop, as its file-system folder.
    char desktop[MAX_PATH] = "";
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
    DialogAnswerer ok(MessageBoxAnswer(IDOK));
    EXPECT_EQ(BrowseForFolder(ShuttexForm->Handle(), 5024), desktop);
    ASSERT_TRUE(ok.Answered());
}

// The tree of the folder task tests: hidden and system files, two levels, an empty folder.
struct Tree {
    explicit Tree(const std::string& root) : Root(root)
    {
        for (const char* folder : {"", "\\2020", "\\2020\\Deeper", "\\Empty"})
            CreateDirectoryA((Root + folder).c_str(), nullptr);
        for (const char* file : {"\\a.txt", "\\hidden.txt", "\\system.txt", "\\2020\\b.jpg", "\\2020\\Deeper\\c.txt"})
            WriteFileBytes(Root + file, file);
        SetFileAttributesA((Root + "\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesA((Root + "\\system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    }
    ~Tree() { SetFileAttributesA((Root + "\\system.txt").c_str(), FILE_ATTRIBUTE_NORMAL); }
    Tasks TasksInto(const std::string& tree) const
    {
        Tasks tasks;
        for (const char* file : {"\\a.txt", "\\hidden.txt", "\\system.txt", "\\2020\\b.jpg", "\\2020\\Deeper\\c.txt"})
            tasks.emplace_back(Root + file, tree + file);
        return Sorted(tasks);
    }
    std::string Root;
};

Steps FolderOk(std::string source, std::string destination, std::string rename, bool copyEmpty)
{
    return {[=] {
        DlgTaskFolder->EditSource->SetText(source);
        DlgTaskFolder->EditDestination->SetText(destination);
        DlgTaskFolder->EditRename->SetText(rename);
        DlgTaskFolder->chkCopyEmptyDir->SetChecked(copyEmpty);
        Click(DlgTaskFolder->OKBtn);
    }};
}

TEST_F(Intake, FolderTaskQueuesEveryFileOfTheTreeAndASecondRunNothingNew)
{
    Tree tree(temp / "Photos");
    std::string back = temp / "Back";
    {
        DuringModal run(DlgTaskFolder, FolderOk(tree.Root, back, "Old\\Pics\\", true));
        ShuttexForm->actAddFolder->Execute();
        ASSERT_TRUE(run.AllRan());
    }
    std::string r = back + "\\Old\\Pics";
    EXPECT_EQ(Sorted(Listed()), tree.TasksInto(r));
    EXPECT_TRUE(FolderExists(r + "\\Empty"));
    EXPECT_TRUE(FolderExists(r + "\\2020\\Deeper"));
    EXPECT_FALSE(FileExists(r + "\\a.txt")); // tasks are paused: nothing was copied yet
    EXPECT_EQ(DefaultDirs[0], back);
    Tasks listed = Listed();

    auto history = DefaultDirs;
    {
        DuringModal again(DlgTaskFolder, {[&] {
                                             // The new name and the check box kept their state.
                                             EXPECT_EQ(DlgTaskFolder->EditRename->Text(), "Old\\Pics\\");
                                             EXPECT_TRUE(DlgTaskFolder->chkCopyEmptyDir->Checked());
                                         },
                                         FolderOk(tree.Root, back, "Old\\Pics", true)[0]});
        ShuttexForm->actAddFolder->Execute();
        ASSERT_TRUE(again.AllRan());
    }
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(DefaultDirs, history);
}

TEST_F(Intake, EmptyFoldersAreMadeOnlyWhenTicked)
{
    Tree tree(temp / "Photos");
    std::string back = temp / "Back";
    DuringModal run(DlgTaskFolder, FolderOk(tree.Root, back, "", false));
    ShuttexForm->actAddFolder->Execute();
    ASSERT_TRUE(run.AllRan());
    EXPECT_EQ(Sorted(Listed()), tree.TasksInto(back + "\\Photos"));
    EXPECT_TRUE(FolderExists(back + "\\Photos"));
    EXPECT_FALSE(FolderExists(back + "\\Photos\\Empty"));
    EXPECT_FALSE(FolderExists(back + "\\Photos\\2020"));
}

TEST_F(Intake, FolderIntoItselfIsRefusedBeforeAnythingChanges)
{
    Tree tree(temp / "Photos");
    std::string lower = tree.Root;
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    for (const std::string& dest : {tree.Root + "\\Copy", lower + "\\copy2"}) {
        SCOPED_TRACE(dest);
        auto history = DefaultDirs;
        DuringModal run(DlgTaskFolder, FolderOk(tree.Root, dest, "", true));
        DialogAnswerer warning(MessageBoxAnswer(IDOK));
        ShuttexForm->actAddFolder->Execute();
        ASSERT_TRUE(warning.Answered());
        EXPECT_EQ(warning.Text(), IntoItself);
        EXPECT_TRUE(Listed().empty());
        EXPECT_EQ(DefaultDirs, history);
        EXPECT_FALSE(FolderExists(dest));
    }
}

// A path that is not full names a place relative to the current folder, which the file dialogs
// change. No intake makes a folder there or walks one; a file task is queued all the same and
// fails when it runs, as the worker refuses it.
TEST_F(Intake, RelativePathsMakeNothingRelativeToTheCurrentFolder)
{
    const std::string current = temp / "current";
    ASSERT_TRUE(ForceDirectories(current));
    Tree tree(temp / "Photos");
    Tree relativeTree(current + "\\Photos");
    TCurrentFolderKept keep;
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> notMade; // relative to the current folder
        Tasks queued;
    };
    auto newFileTask = [](std::string destination) {
        return [destination] {
            DuringModal run(DlgNewTask, FillAndOk(DlgNewTask, "C:\\src\\a.zip", destination, ""));
            DialogAnswerer question(MessageBoxAnswer(IDOK));
            ShuttexForm->actNew->Execute();
            EXPECT_TRUE(run.AllRan());
            EXPECT_FALSE(question.Answered()) << question.Text();
        };
    };
    auto folderTask = [](std::string source, std::string destination) {
        return [source, destination] {
            DuringModal run(DlgTaskFolder, FolderOk(source, destination, "", true));
            ShuttexForm->actAddFolder->Execute();
            EXPECT_TRUE(run.AllRan());
        };
    };
    Tasks intoRelative;
    for (const auto& [source, target] : tree.TasksInto("tree"))
        intoRelative.emplace_back(source, "reldest\\Photos" + target.substr(4));
    const std::vector<Case> cases = {
        {"new file task into sub", newFileTask("sub"), {"sub"}, {{"C:\\src\\a.zip", "sub\\a.zip"}}},
        {"new file task into ..\\up", newFileTask("..\\up"), {"..\\up"}, {{"C:\\src\\a.zip", "..\\up\\a.zip"}}},
        {"new file task into C:sub2", newFileTask("C:sub2"), {"C:sub2"}, {{"C:\\src\\a.zip", "C:sub2\\a.zip"}}},
        {"folder task into a relative folder", folderTask(tree.Root, "reldest"),
         {"reldest", "reldest\\Photos\\Empty"}, intoRelative},
        {"folder task from a relative folder", folderTask("Photos", temp / "Back"), {}, {}},
        {"drop into a relative folder",
         [&] {
             SetFolderPicker([](HWND, size_t) { return std::string("reldrop"); });
             SendMessageA(ShuttexForm->Handle(), WM_DROPFILES,
                          reinterpret_cast<WPARAM>(DropOf({tree.Root + "\\a.txt"})), 0);
         },
         {"reldrop"}, {{tree.Root + "\\a.txt", "reldrop\\a.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShuttexForm->JobGrid1->Items()->Clear();
        // The file dialogs leave the current folder wherever the user browsed last.
        ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
        c.run();
        EXPECT_EQ(Sorted(Listed()), Sorted(c.queued));
        for (const std::string& folder : c.notMade) {
            const std::string place = FullPathOf(folder);
            EXPECT_FALSE(FolderExists(place)) << place;
            RemoveTree(place);
        }
        EXPECT_FALSE(FolderExists(temp / "Back\\Photos"));
        RemoveTree(temp / "Back");
    }
}

TEST_F(Intake, WalkServesMessagesAndQueuesOnlyAfterItEnded)
{
    // A message posted as OK is clicked arrives inside the walk: by then the tree folder exists,
    // no task is queued yet, and a nested walk of its own runs to its end.
    Tree tree(temp / "Photos");
    Tree other(temp / "Other");
    std::string back = temp / "Back";
    constexpr UINT Probe = WM_APP + 0x2B7;
    bool served = false, treeMade = false;
    size_t queuedMeanwhile = 99, nestedEntries = 0;
    Application->SetMessageHandler(Probe, [&](WPARAM, LPARAM) -> LRESULT {
        served = true;
        treeMade = FolderExists(back + "\\Photos");
        queuedMeanwhile = Listed().size();
        std::vector<std::string> nested;
        ShuttexForm->ListFolder(other.Root, nested);
        nestedEntries = nested.size();
        return 0;
    });
    Steps steps = FolderOk(tree.Root, back, "", true);
    steps[0] = [first = steps[0]] {
        first();
        PostMessageA(Application->Handle(), Probe, 0, 0);
    };
    DuringModal run(DlgTaskFolder, steps);
    ShuttexForm->actAddFolder->Execute();
    Application->SetMessageHandler(Probe, nullptr);

    ASSERT_TRUE(served);
    EXPECT_TRUE(treeMade);
    EXPECT_EQ(queuedMeanwhile, 0u);
    EXPECT_EQ(nestedEntries, 8u); // 5 files and 3 folders
    EXPECT_EQ(Sorted(Listed()), tree.TasksInto(back + "\\Photos"));
}

TEST_F(Intake, ListFolderPutsEachFolderDirectlyBeforeItsContents)
{
    Tree tree(temp / "Photos");
    std::vector<std::string> entries;
    ShuttexForm->ListFolder(tree.Root, entries);
    std::vector<std::string> expected = {"\\a.txt", "\\hidden.txt", "\\system.txt", "\\2020\\", "\\2020\\b.jpg",
                                         "\\2020\\Deeper\\", "\\2020\\Deeper\\c.txt", "\\Empty\\"};
    for (std::string& e : expected)
        e = tree.Root + e;
    std::vector<std::string> sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // Depth first: the entries below a folder follow its own entry, all together.
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& folder = entries[i];
        if (folder.back() != '\\')
            continue;
        auto below = [&](const std::string& e) { return e.size() > folder.size() && e.compare(0, folder.size(), folder) == 0; };
        size_t count = std::count_if(entries.begin(), entries.end(), below);
        for (size_t k = 1; k <= count; ++k)
            EXPECT_TRUE(i + k < entries.size() && below(entries[i + k])) << folder;
    }
    std::vector<std::string> none;
    ShuttexForm->ListFolder(temp / "missing", none);
    EXPECT_TRUE(none.empty());
}
} // namespace
