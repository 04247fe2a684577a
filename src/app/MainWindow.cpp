// The main window's creation, closing and destruction, its message handlers and its simple
// commands: Exit, About, Visit homepage, Show/hide, the network drives, Disk information and the
// four open commands.
#include "app/MAin.h"

#include <shellapi.h>
#include <winnetwk.h>

#include "app/PathTerms.h"
#include "app/ResStrings.h"
#include "app/about.h"
#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Dialogs.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"
#include "diskinfo/DiskDialog.h"
#include "queue/ShuttexGrid.h"
#include "trayicon/CoolTrayIcon.h"

namespace {
// The shell calls of the open commands: no owner, no parameters, no working folder, a normal
// window; the result is ignored.
void ShellOpen(const char* verb, const std::string& file)
{
    ShellExecuteA(nullptr, verb, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void SetEnabledOf(TObject* Sender, bool value)
{
    if (auto* action = dynamic_cast<TAction*>(Sender))
        action->SetEnabled(value);
}
} // namespace

// Runs once through Application->CreateForm, after the base form has loaded the settings and
// before the window is first shown.
void TShuttexForm::FormCreate(TObject* Sender)
{
    JobGrid1 = MakeOwned<TJobGrid>(this);
    JobGrid1->SetParent(this);
    JobGrid1->SetVisible(true);
    JobGrid1->PopupMenu = PopupMenu2;

    std::string title = GetVersionString(false);
    Application->SetTitle(title);
    SetCaption(title);

    JobGrid1->CoolTrayIcon1 = CoolTrayIcon1;

    Timer1->SetEnabled(AutoSave);
    // An interval of 0 (AutoSaveMin 0 in a hand-edited file) never fires.
    Timer1->SetInterval(static_cast<unsigned>(AutoSaveMin > 0 ? AutoSaveMin : 0) * 60000u);

    DragAcceptFiles(Handle(), TRUE);

    FBatchFileName = ProgramFolder() + "\\Batch\\Default.shx";
    if (GetFileAttributesA(FBatchFileName.c_str()) != INVALID_FILE_ATTRIBUTES)
        LoadBatch(FBatchFileName);
}

// Every close request: the batch is saved, then every task paused. A save that fails raises:
// the close request ends there, the window stays open and no task is paused.
void TShuttexForm::FormClose(TObject* Sender, TCloseAction& Action)
{
    if (FBatchFileName == LoadResString(IDS_UNNAMED_BATCH) &&
        MessageDlg("Do you want to save the list of files?", mtWarning, {mbYes, mbNo}, 0) != mrYes)
        return;
    actBatchSave->Execute();
    actPauseAll->Execute();
}

void TShuttexForm::FormDestroy(TObject* Sender)
{
    if (HandleAllocated())
        DragAcceptFiles(FHandle, FALSE);
}

LRESULT TShuttexForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COPYDATA:
        return WMCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_DROPFILES:
        WMDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    default:
        return TFormINI::WndProc(msg, wParam, lParam);
    }
}

void TShuttexForm::actExitExecute(TObject* Sender) { Close(); }

void TShuttexForm::actAboutExecute(TObject* Sender)
{
    if (AboutBox)
        AboutBox->ShowModal();
}

void TShuttexForm::actInfoDiskExecute(TObject* Sender)
{
    if (DiskDlg)
        DiskDlg->ShowModal();
}

void TShuttexForm::actOpenHomeExecute(TObject* Sender)
{
    ShellOpen("open", LoadResString(IDS_HOME_URL));
}

void TShuttexForm::actShowExecute(TObject* Sender)
{
    if (IsWindowVisible(Handle()))
        CoolTrayIcon1->HideMainForm();
    else
        CoolTrayIcon1->ShowMainForm();
}

void TShuttexForm::actConnectDriveExecute(TObject* Sender)
{
    WNetConnectionDialog(Handle(), RESOURCETYPE_DISK);
}

void TShuttexForm::actDisconnectDriveExecute(TObject* Sender)
{
    WNetDisconnectDialog(Handle(), RESOURCETYPE_DISK);
}

void TShuttexForm::actOpenSourceUpdate(TObject* Sender) { SetEnabledOf(Sender, CurrentTask() != nullptr); }

void TShuttexForm::actOpenSourceExecute(TObject* Sender)
{
    if (TGridCollectionItem* task = CurrentTask())
        ShellOpen(nullptr, task->Source);
}

void TShuttexForm::actOpenDirectorySourceUpdate(TObject* Sender)
{
    SetEnabledOf(Sender, CurrentTask() != nullptr);
}

void TShuttexForm::actOpenDirectorySourceExecute(TObject* Sender)
{
    if (TGridCollectionItem* task = CurrentTask())
        ShellOpen("explore", OpenCommandFolder(task->Source));
}

void TShuttexForm::actOpenFileUpdate(TObject* Sender)
{
    TGridCollectionItem* task = CurrentTask();
    SetEnabledOf(Sender, task && task->Status == stCompleted);
}

void TShuttexForm::actOpenFileExecute(TObject* Sender)
{
    if (TGridCollectionItem* task = CurrentTask())
        ShellOpen(nullptr, task->Destination);
}

void TShuttexForm::actOpenDesinationUpdate(TObject* Sender) { SetEnabledOf(Sender, CurrentTask() != nullptr); }

void TShuttexForm::actOpenDesinationExecute(TObject* Sender)
{
    if (TGridCollectionItem* task = CurrentTask())
        ShellOpen("explore", OpenCommandFolder(task->Destination));
}
