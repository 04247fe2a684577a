// TShuttexForm: the main window, home of every command. Its layout is built in MAin.cpp; the
// handlers live in the files named after the work they do (MainWindow, MainIntake, MainBatch,
// MainTaskCommands, MainPreferences).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/Formini.h"

class TAction;
class TActionList;
class TCoolBar;
class TCoolTrayIcon;
class TGridCollectionItem;
class TImageList;
class TJobGrid;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TSaveDialog;
class TStatusBar;
class TTimer;
class TToolBar;

class TShuttexForm : public TFormINI {
public:
    explicit TShuttexForm(TComponent* AOwner);
    ~TShuttexForm() override;

    // Components of the layout, owned by the form. JobGrid1 is made by FormCreate.
    TCoolBar* CoolBar1 = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr; // the tray icon's menu
    TPopupMenu* PopupMenu2 = nullptr; // the task grid's context menu
    TMenuItem* WWWShuttex1 = nullptr;
    TImageList* ImageList1 = nullptr; // the 8 tray images
    TImageList* ImageList2 = nullptr; // the 25 glyphs
    TActionList* ActionList1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TTimer* Timer1 = nullptr;
    TCoolTrayIcon* CoolTrayIcon1 = nullptr;
    TJobGrid* JobGrid1 = nullptr;

    // The 32 actions, in the order of the action list.
    TAction* actNew = nullptr;
    TAction* actAddFolder = nullptr;
    TAction* actStart = nullptr;
    TAction* actPause = nullptr;
    TAction* actReload = nullptr;
    TAction* actErase = nullptr;
    TAction* actOptions = nullptr;
    TAction* actOpenDesination = nullptr;
    TAction* actOpenFile = nullptr;
    TAction* actOpenSource = nullptr;
    TAction* actOpenDirectorySource = nullptr;
    TAction* actPreferences = nullptr;
    TAction* actOpenHome = nullptr;
    TAction* actAbout = nullptr;
    TAction* actShow = nullptr;
    TAction* actExit = nullptr;
    TAction* actStartAll = nullptr;
    TAction* actPauseAll = nullptr;
    TAction* actEraseAll = nullptr;
    TAction* actUp = nullptr;
    TAction* actDown = nullptr;
    TAction* actBatchNew = nullptr;
    TAction* actBatchLoad = nullptr;
    TAction* actBatchSave = nullptr;
    TAction* actBatchSaveAs = nullptr;
    TAction* actEraseCompleted = nullptr;
    TAction* actConnectDrive = nullptr;
    TAction* actDisconnectDrive = nullptr;
    TAction* actInfoDisk = nullptr;
    TAction* actIptoName = nullptr;
    TAction* actMoveUp = nullptr;
    TAction* actMoveDown = nullptr;

    // The window's own events (MainWindow.cpp).
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);

    // Simple commands (MainWindow.cpp).
    void actExitExecute(TObject* Sender);
    void actAboutExecute(TObject* Sender);
    void actInfoDiskExecute(TObject* Sender);
    void actOpenHomeExecute(TObject* Sender);
    void actShowExecute(TObject* Sender);
    void actConnectDriveExecute(TObject* Sender);
    void actDisconnectDriveExecute(TObject* Sender);
    void actOpenSourceExecute(TObject* Sender);
    void actOpenSourceUpdate(TObject* Sender);
    void actOpenDirectorySourceExecute(TObject* Sender);
    void actOpenDirectorySourceUpdate(TObject* Sender);
    void actOpenFileExecute(TObject* Sender);
    void actOpenFileUpdate(TObject* Sender);
    void actOpenDesinationExecute(TObject* Sender);
    void actOpenDesinationUpdate(TObject* Sender);

    // Task intake (MainIntake.cpp).
    void actNewExecute(TObject* Sender);
    void actAddFolderExecute(TObject* Sender);
    // Appends the folder's entries, walk order: files, and each sub-folder (with a closing "\")
    // directly before its own entries.
    void ListFolder(const std::string& Path, std::vector<std::string>& List);
    // WM_COPYDATA: a path handed over by a start of the program. The result is 0. A path that
    // comes while a new file task is in progress waits, and is offered after it; a program that
    // is ending refuses it (see RefuseHandOvers).
    LRESULT WMCopyData(HWND Sender, const COPYDATASTRUCT* Data);
    // Marks the window as ending, for a start of the program to see before and after its
    // hand-over (HandOversRefused): from then on, no hand-over is taken. Called as the end begins.
    void RefuseHandOvers();
    // WM_DROPFILES: the drop handle is released on every way out.
    void WMDropFiles(HDROP Drop);

    // Batch files (MainBatch.cpp).
    void actBatchNewExecute(TObject* Sender);
    void actBatchLoadExecute(TObject* Sender);
    void actBatchSaveExecute(TObject* Sender);
    void actBatchSaveAsExecute(TObject* Sender);
    // The batch reader: the list replaced by the file's tasks, without a repaint. FormCreate
    // calls it for the default batch file when that exists.
    void LoadBatch(const std::string& FileName);

    // Task commands (MainTaskCommands.cpp).
    void actStartExecute(TObject* Sender);
    void actStartUpdate(TObject* Sender);
    void actPauseExecute(TObject* Sender);
    void actPauseUpdate(TObject* Sender);
    void actReloadExecute(TObject* Sender);
    void actReloadUpdate(TObject* Sender);
    void actEraseExecute(TObject* Sender);
    void actEraseUpdate(TObject* Sender);
    void actOptionsExecute(TObject* Sender);
    void actOptionsUpdate(TObject* Sender);
    void actMoveUpExecute(TObject* Sender);
    void actMoveDownExecute(TObject* Sender);
    // Serves actMoveUp and actMoveDown: sets the Enabled of the sender (a TAction).
    void actMoveUpUpdate(TObject* Sender);
    void actStartAllExecute(TObject* Sender);
    void actStartAllUpdate(TObject* Sender);
    void actPauseAllExecute(TObject* Sender);
    void actPauseAllUpdate(TObject* Sender);
    void actEraseAllExecute(TObject* Sender);
    void actEraseAllUpdate(TObject* Sender);
    void actEraseCompletedExecute(TObject* Sender);
    void actEraseCompletedUpdate(TObject* Sender);

    // Preferences (MainPreferences.cpp).
    void actPreferencesExecute(TObject* Sender);

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend struct TShuttexFormTestAccess;
    void BuildActions();
    void BuildMenus();
    void BuildBars();
    // The task of the grid's current row, or null when the row holds none.
    TGridCollectionItem* CurrentTask() const;

    // The current batch file's full path, or "Unnamed.shx" while the batch has no file.
    std::string FBatchFileName;
};

extern TShuttexForm* ShuttexForm;

// True when the window, maybe of another process, belongs to a program that has begun to end.
bool HandOversRefused(HWND MainWindow);
