// The main window's layout: image lists, the 32 actions, the menus, the bars, the dialogs, the
// autosave timer and the tray icon, each bound to its handlers.
#include "app/MAin.h"

#include "settings/defaults.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Dialogs.h"
#include "classlib/ImgList.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"
#include "classlib/ToolBars.h"
#include "queue/ShuttexGrid.h"
#include "trayicon/CoolTrayIcon.h"

// Null while there is no main window: the destructor clears it again, so code that may run late
// has to test it.
TShuttexForm* ShuttexForm = nullptr;

namespace {
// The image strips of resources/app.rc; magenta is transparent.
constexpr COLORREF StripMask = RGB(255, 0, 255);
} // namespace

// The build order matters: image lists, then actions, then the menus and bars that take both. The
// base constructor has already loaded the settings by the time this body runs. JobGrid1 is still
// null at the end of it, since FormCreate makes the grid.
TShuttexForm::TShuttexForm(TComponent* AOwner) : TFormINI(AOwner, "TShuttexForm")
{
    // The designed size; the base form's CreateParams puts the stored placement over it.
    SetBounds(0, 0, 760, 292);

    // MakeOwned gives the component to the form, so the fields are plain pointers and the
    // destructor deletes none of them.
    ImageList2 = MakeOwned<TImageList>(this);
    ImageList2->AddBitmapResource("GLYPHS", StripMask);
    ImageList1 = MakeOwned<TImageList>(this);
    ImageList1->AddBitmapResource("TRAYIMAGES", StripMask);

    // BuildMenus and BuildBars copy the action pointers as they stand, so with BuildActions run
    // later they would be handed nulls.
    BuildActions();
    BuildMenus();
    BuildBars();

    // Both file dialogs are built once and reused for each command. Save, Save as and the autosave
    // share SaveDialog1.
    OpenDialog1 = MakeOwned<TOpenDialog>(this);
    OpenDialog1->Title = "Load batch file";
    OpenDialog1->Filter = "Batch file|*.shx";
    OpenDialog1->DefaultExt = "*.shx";
    SaveDialog1 = MakeOwned<TSaveDialog>(this);
    SaveDialog1->Title = "Save batch file";
    SaveDialog1->Filter = "Batch file|*.shx";
    SaveDialog1->DefaultExt = "*.shx";

    Timer1 = MakeOwned<TTimer>(this);
    // Built stopped, because a tick saves the batch and that reads JobGrid1, which does not exist
    // before FormCreate.
    Timer1->SetEnabled(false);
    // Sender has to be passed on unchanged: actBatchSaveExecute compares it with Timer1 to tell an
    // autosave tick from the user's command, and skips the tick while a save dialog or the close
    // question is open.
    Timer1->SetOnTimer([this](TObject* Sender) { actBatchSaveExecute(Sender); });

    CoolTrayIcon1 = MakeOwned<TCoolTrayIcon>(this);
    CoolTrayIcon1->SetIconVisible(false);
    CoolTrayIcon1->SetIconList(ImageList1);
    CoolTrayIcon1->SetCycleInterval(500);
    CoolTrayIcon1->SetCycleIcons(true);
    CoolTrayIcon1->SetHint("Shuttex");
    CoolTrayIcon1->SetIconIndex(2);
    // Needs BuildMenus to have run; before it PopupMenu1 is null and the icon would get no menu.
    CoolTrayIcon1->PopupMenu = PopupMenu1;
    // Minimising then hides the window into the tray, which is why TFormINI::DoShow applies a
    // stored minimised state at the first showing only.
    CoolTrayIcon1->MinimizeToTray = true;

    // An error of the start-up load is reported; the window is created all the same.
    OnCreate = [this](TObject* Sender) {
        Guarded("FormCreate", 0, [&] {
            FormCreate(Sender);
            return 0;
        });
    };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    // RunOnDestroy moves this handler out before calling it, so it runs once although both
    // destructors call that function.
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
}

// The handler set in the constructor calls a member of this class, so it cannot be left to the
// base destructor, which runs after this part of the object is gone. The base's own RunOnDestroy
// then finds OnDestroy empty and goes straight on to saving.
TShuttexForm::~TShuttexForm()
{
    // FormDestroy runs while this object is whole; the base form then saves the settings.
    RunOnDestroy();
    // Only the form the global points to clears it; destroying another instance leaves the pointer
    // alone.
    if (ShuttexForm == this)
        ShuttexForm = nullptr;
}

// Creates each action once and binds its handlers; menus and bars later refer to these same
// objects. ImageList2 must exist already.
void TShuttexForm::BuildActions()
{
    ActionList1 = MakeOwned<TActionList>(this);
    ActionList1->Images = ImageList2;
    using Handler = void (TShuttexForm::*)(TObject*);
    // Turns one table row below into an action. The handlers are member pointers, wrapped in
    // lambdas that hold this form's address, so no action may fire once the form is gone. The
    // caption serves as the hint too.
    auto make = [this](const char* caption, TShortCut shortCut, int image, Handler execute, Handler update) {
        auto* action = new TAction(ActionList1);
        action->SetCaption(caption);
        action->SetHint(caption);
        action->SetShortCut(shortCut);
        action->SetImageIndex(image);
        // A null handler leaves the event unset, rather than binding a lambda that would call
        // through a null member pointer.
        if (execute)
            action->OnExecute = [this, execute](TObject* Sender) { (this->*execute)(Sender); };
        // Without an update handler nothing here alters the enabled state, so New task or Exit
        // stays available even with an empty list.
        if (update)
            action->OnUpdate = [this, update](TObject* Sender) { (this->*update)(Sender); };
        return action;
    };
    const TShortCut none{};
    using F = TShuttexForm;
    // The image numbers are positions in the GLYPHS strip, counted from 0, so inserting a picture
    // in the middle of the strip shifts the ones after it; -1 is used for an action without a
    // picture.
    actNew = make("New task: File", ShortCut(VK_INSERT), 3, &F::actNewExecute, nullptr);
    actAddFolder = make("New task: Folder", ShortCut(VK_INSERT, ssAlt), 16, &F::actAddFolderExecute, nullptr);
    actStart = make("Start", ShortCut('B', ssCtrl), 0, &F::actStartExecute, &F::actStartUpdate);
    actPause = make("Pause", ShortCut('P', ssCtrl), 1, &F::actPauseExecute, &F::actPauseUpdate);
    actReload = make("Restart", ShortCut('R', ssCtrl), 7, &F::actReloadExecute, &F::actReloadUpdate);
    actErase = make("Delete", ShortCut(VK_DELETE), 5, &F::actEraseExecute, &F::actEraseUpdate);
    actOptions = make("Task options...", none, 6, &F::actOptionsExecute, &F::actOptionsUpdate);
    actOpenDesination = make("Open destination folder", none, -1, &F::actOpenDesinationExecute,
                             &F::actOpenDesinationUpdate);
    actOpenFile = make("Open destination file", none, -1, &F::actOpenFileExecute, &F::actOpenFileUpdate);
    actOpenSource = make("Open source file", none, -1, &F::actOpenSourceExecute, &F::actOpenSourceUpdate);
    actOpenDirectorySource = make("Open source folder", none, -1, &F::actOpenDirectorySourceExecute,
                                  &F::actOpenDirectorySourceUpdate);
    actPreferences = make("Preferences...", none, 4, &F::actPreferencesExecute, nullptr);
    actOpenHome = make("Visit homepage", none, 13, &F::actOpenHomeExecute, nullptr);
    actAbout = make("About...", none, 2, &F::actAboutExecute, nullptr);
    actShow = make("Show\\hide Shuttex", none, -1, &F::actShowExecute, nullptr);
    actExit = make("Exit", ShortCut('X', ssAlt), -1, &F::actExitExecute, nullptr);
    // Start, Pause and Delete keep their key for the whole list and add a modifier: Ctrl+B starts
    // the current task, Ctrl+Alt+B all of them. Delete all is Ctrl+Delete, one modifier away from
    // Delete.
    actStartAll = make("Start all", ShortCut('B', ssCtrl | ssAlt), 10, &F::actStartAllExecute, &F::actStartAllUpdate);
    actPauseAll = make("Pause all", ShortCut('P', ssCtrl | ssAlt), 11, &F::actPauseAllExecute, &F::actPauseAllUpdate);
    actEraseAll = make("Delete all", ShortCut(VK_DELETE, ssCtrl), 12, &F::actEraseAllExecute, &F::actEraseAllUpdate);
    // Placed nowhere and running nothing; they share the Move up rule.
    actUp = make("Move up", none, -1, nullptr, &F::actMoveUpUpdate);
    actDown = make("Move down", none, -1, nullptr, &F::actMoveUpUpdate);
    actBatchNew = make("New batch", ShortCut('N', ssCtrl), 14, &F::actBatchNewExecute, nullptr);
    actBatchLoad = make("Load batch", ShortCut('O', ssCtrl), 8, &F::actBatchLoadExecute, nullptr);
    actBatchSave = make("Save batch", ShortCut('S', ssCtrl), 9, &F::actBatchSaveExecute, nullptr);
    actBatchSaveAs = make("Save batch as...", ShortCut('S', ssCtrl | ssAlt), -1, &F::actBatchSaveAsExecute, nullptr);
    actEraseCompleted = make("Delete completed tasks", none, 15, &F::actEraseCompletedExecute,
                             &F::actEraseCompletedUpdate);
    actConnectDrive = make("Map network drive", none, 17, &F::actConnectDriveExecute, nullptr);
    actDisconnectDrive = make("Disconnect network drive", none, 18, &F::actDisconnectDriveExecute, nullptr);
    actInfoDisk = make("Disk information", none, -1, &F::actInfoDiskExecute, nullptr);
    actIptoName = make("IP <-> Name", none, -1, nullptr, nullptr);
    actMoveUp = make("Move up", none, 22, &F::actMoveUpExecute, &F::actMoveUpUpdate);
    // Shares actMoveUpUpdate with Move up: that handler sets the state of whichever action sent
    // the event, so each action gets its own result.
    actMoveDown = make("Move down", none, 21, &F::actMoveDownExecute, &F::actMoveUpUpdate);
}

// Places existing actions in the main menu, the tray menu and the grid's menu. A command appearing
// in several of them is one TAction, so its behaviour is changed in BuildActions and not per menu.
void TShuttexForm::BuildMenus()
{
    MainMenu1 = MakeOwned<TMainMenu>(this);
    MainMenu1->SetImages(ImageList2);
    TMenuItem* batch = MainMenu1->Items()->Add("Batch");
    for (TAction* a : {actBatchNew, actBatchLoad, actBatchSave, actBatchSaveAs})
        batch->Add(a);
    batch->AddLine();
    batch->Add(actPreferences);
    batch->AddLine();
    batch->Add(actExit);

    TMenuItem* task = MainMenu1->Items()->Add("Task");
    for (TAction* a : {actNew, actAddFolder, actStart, actPause, actErase, actReload})
        task->Add(a);
    task->AddLine();
    for (TAction* a : {actStartAll, actPauseAll, actEraseCompleted, actEraseAll})
        task->Add(a);
    task->AddLine();
    for (TAction* a : {actOpenSource, actOpenDirectorySource, actOpenFile, actOpenDesination})
        task->Add(a);
    task->AddLine();
    task->Add(actOptions);

    TMenuItem* tools = MainMenu1->Items()->Add("Tools");
    for (TAction* a : {actConnectDrive, actDisconnectDrive, actInfoDisk})
        tools->Add(a);

    TMenuItem* help = MainMenu1->Items()->Add("Help");
    // The one menu item kept in a field and given a name; the others are reached through their
    // menus.
    WWWShuttex1 = help->Add(actOpenHome);
    WWWShuttex1->Name = "WWWShuttex1";
    help->AddLine();
    help->Add(actAbout);

    PopupMenu1 = MakeOwned<TPopupMenu>(this);
    PopupMenu1->SetImages(ImageList2);
    TMenuItem* tray = PopupMenu1->Items();
    // The second argument gives this entry its own text, while the action keeps the caption set in
    // BuildActions.
    tray->Add(actShow, "Show/hide Shuttex")->SetDefault(true);
    tray->AddLine();
    tray->Add(actNew);
    tray->Add(actAddFolder);
    tray->AddLine();
    tray->Add(actStartAll);
    tray->Add(actPauseAll);
    tray->AddLine();
    for (TAction* a : {actConnectDrive, actDisconnectDrive, actInfoDisk})
        tray->Add(a);
    tray->AddLine();
    tray->Add(actPreferences, "Options...");
    tray->Add(actAbout, "About Shuttex");
    tray->AddLine();
    tray->Add(actExit);

    PopupMenu2 = MakeOwned<TPopupMenu>(this);
    PopupMenu2->SetImages(ImageList2);
    TMenuItem* grid = PopupMenu2->Items();
    for (TAction* a : {actNew, actAddFolder, actStart, actPause, actReload, actErase})
        grid->Add(a);
    grid->AddLine();
    grid->Add(actStartAll);
    grid->Add(actPauseAll);
    // Shorter text for this menu alone; the Task menu shows the action's full caption.
    grid->Add(actEraseCompleted, "Delete completed");
    grid->Add(actEraseAll);
    grid->AddLine();
    for (TAction* a : {actOpenSource, actOpenDirectorySource, actOpenFile, actOpenDesination})
        grid->Add(a);
    grid->AddLine();
    grid->Add(actOptions, "Task properties...");
}

void TShuttexForm::BuildBars()
{
    CoolBar1 = MakeOwned<TCoolBar>(this);
    CoolBar1->SetParent(this);
    CoolBar1->Show();
    ToolBar1 = MakeOwned<TToolBar>(this);
    ToolBar1->SetImages(ImageList2);
    ToolBar1->AddButton(actNew);
    ToolBar1->AddButton(actAddFolder);
    ToolBar1->AddSeparator();
    // None of the menus holds Move up or Move down and neither has a shortcut, so this bar is the
    // one place built here that offers them.
    for (TAction* a : {actStart, actPause, actMoveUp, actMoveDown, actOptions, actReload, actErase})
        ToolBar1->AddButton(a);
    ToolBar1->AddSeparator();
    for (TAction* a : {actStartAll, actPauseAll, actEraseCompleted, actEraseAll})
        ToolBar1->AddButton(a);
    ToolBar1->AddSeparator();
    ToolBar1->AddButton(actPreferences);
    // The tool bar gets no SetParent or Show of its own, unlike the cool bar and the status bar:
    // it is handed over as a band, once its buttons are in.
    CoolBar1->AddBand(ToolBar1);

    StatusBar1 = MakeOwned<TStatusBar>(this);
    StatusBar1->SetParent(this);
    StatusBar1->Show();
}

// The pointer refers to an entry of the grid's collection, so fetch it afresh after anything that
// can change the list, such as a batch load or a dialog that lets other commands run.
TGridCollectionItem* TShuttexForm::CurrentTask() const
{
    // Covers calls made before FormCreate has built the grid.
    if (!JobGrid1)
        return nullptr;
    TGridCollection* items = JobGrid1->Items();
    // Grid row 0 is the heading, so tasks start at row 1: row 3 is item 2. On an empty list row 1
    // gives index 0, which is not below a count of 0, and the result is null.
    int index = JobGrid1->Row() - 1;
    if (index < 0 || items->Count() <= index)
        return nullptr;
    return items->GetItem(index);
}
